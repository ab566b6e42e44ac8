# The browser client's page, included by src/CMakeLists.txt for emscripten.
# The program is zelvorant.js and zelvorant.wasm; the packaged data is
# zelvorant.data, preloaded at /zelvorant/data with the samples of
# assets/audio. Everything the page needs is gathered in page/ of the build
# folder, ready to be served as it is:
# index.html, strings.json (the page's own messages), zelvorant.js, .wasm, .data.
set(zv_page_dir ${CMAKE_BINARY_DIR}/page)
set_target_properties(zelvorant PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${zv_page_dir})
target_link_options(zelvorant PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sEXIT_RUNTIME=1
  -sASYNCIFY_STACK_SIZE=65536
  -sDISABLE_EXCEPTION_CATCHING=0
  "SHELL:--preload-file ${ZV_SOURCE_DATADIR}@/zelvorant/data"
  # The samples, where the sound engine looks for them beside the data.
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets/audio@/zelvorant/data/assets/audio"
  # The user folder in IndexedDB (web/page_pre.js).
  -lidbfs.js
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/page_pre.js")
# Data files added or changed relink the program, which packs them again.
file(GLOB_RECURSE zv_page_data CONFIGURE_DEPENDS ${ZV_SOURCE_DATADIR}/* ${PROJECT_SOURCE_DIR}/assets/audio/*)
set_property(TARGET zelvorant APPEND PROPERTY LINK_DEPENDS ${zv_page_data} ${PROJECT_SOURCE_DIR}/web/page_pre.js)
add_custom_command(
  OUTPUT ${zv_page_dir}/index.html ${zv_page_dir}/strings.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zv_page_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/index.html ${zv_page_dir}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${ZV_SOURCE_DATADIR}/strings.json ${zv_page_dir}/strings.json
  DEPENDS ${PROJECT_SOURCE_DIR}/web/index.html ${ZV_SOURCE_DATADIR}/strings.json
  VERBATIM)
add_custom_target(zv_page ALL DEPENDS ${zv_page_dir}/index.html ${zv_page_dir}/strings.json)
add_dependencies(zelvorant zv_page)

# The page tests' probe of the WebSocket and HTTP clients and of the audio
# output (web/test/zv_page_probe.cpp), beside the page in probe/.
add_executable(zv_page_probe ${PROJECT_SOURCE_DIR}/web/test/zv_page_probe.cpp)
target_compile_options(zv_page_probe PRIVATE ${ZV_WARNINGS})
target_link_libraries(zv_page_probe PRIVATE zv_net zv_platform)
set_target_properties(zv_page_probe PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probe)
target_link_options(zv_page_probe PRIVATE -sENVIRONMENT=web -sASYNCIFY=1 -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=1 -sDISABLE_EXCEPTION_CATCHING=0)

# The page tests' online duel (web/test/zv_duel_probe.cpp), beside the probe,
# with the packaged data its super table comes from.
add_executable(zv_duel_probe ${PROJECT_SOURCE_DIR}/web/test/zv_duel_probe.cpp)
target_compile_options(zv_duel_probe PRIVATE ${ZV_WARNINGS})
target_link_libraries(zv_duel_probe PRIVATE zv_net)
set_target_properties(zv_duel_probe PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probe)
target_link_options(zv_duel_probe PRIVATE -sENVIRONMENT=web -sASYNCIFY=1 -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=1 -sDISABLE_EXCEPTION_CATCHING=0 "SHELL:--preload-file ${ZV_SOURCE_DATADIR}@/zelvorant/data")
