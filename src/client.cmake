include(${CMAKE_CURRENT_SOURCE_DIR}/text.cmake)

# The client: the platform layer (SDL2 desktop backend, OpenGL ES 3.0 through
# Mesa's EGL), the renderer and screens, and the program `zelvorant`
# (written to the build's bin/).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(ZV_GLES REQUIRED IMPORTED_TARGET glesv2)

add_library(zv_platform STATIC
  platform/zv_clock.cpp
  platform/zv_input_events.cpp
  platform/zv_platform_facts.cpp
  platform/zv_sdl_platform.cpp
)
target_include_directories(zv_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(zv_platform PRIVATE ${ZV_WARNINGS})
target_link_libraries(zv_platform PUBLIC zv_base PkgConfig::ZV_GLES PRIVATE PkgConfig::ZV_SDL2)

# Every source of src/view that the graphics-free libraries do not already
# compile joins zv_view (the renderer's own files and the screens built on it).
file(GLOB ZV_VIEW_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/view/zv_*.cpp)
foreach(lib zv_run zv_view_core)
  if(TARGET ${lib})
    get_target_property(taken ${lib} SOURCES)
    foreach(src ${taken})
      list(REMOVE_ITEM ZV_VIEW_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endforeach()
  endif()
endforeach()
add_library(zv_view STATIC ${ZV_VIEW_SOURCES})
# Start-up shows the developer scene until the game scene's controller is in the tree.
file(GLOB ZV_MATCH_VIEW_SOURCE CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/view/match_view.cpp)
if(ZV_MATCH_VIEW_SOURCE)
  target_compile_definitions(zv_view PUBLIC ZV_HAVE_MATCH_VIEW=1)
endif()
target_include_directories(zv_view PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(zv_view PRIVATE ${ZV_WARNINGS})
target_link_libraries(zv_view PUBLIC zv_platform zv_text_layout zv_net zv_run)
if(TARGET zv_view_core)
  target_link_libraries(zv_view PUBLIC zv_view_core)
endif()

add_executable(zelvorant boot.cpp)
target_compile_options(zelvorant PRIVATE ${ZV_WARNINGS})
target_link_libraries(zelvorant PRIVATE zv_view)
set_target_properties(zelvorant PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_sources(zv_view PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/view/match_view.cpp)
