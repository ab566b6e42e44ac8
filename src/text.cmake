# zv_text_layout: text layout and glyph rasterising for the 2D interface layer
# (ICU line breaking and bidi, HarfBuzz shaping, FreeType coverage atlas). CPU only.
find_package(Freetype REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)

add_library(zv_text_layout STATIC
  platform/zv_glyph_atlas.cpp
  platform/zv_font_chain.cpp
  platform/zv_text_shaper.cpp
)
target_include_directories(zv_text_layout PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(zv_text_layout PRIVATE ${ZV_WARNINGS})
target_link_libraries(zv_text_layout
  PUBLIC zv_base
  PRIVATE Freetype::Freetype PkgConfig::ZV_HARFBUZZ ICU::uc ICU::i18n)

# Cold and cached layout timings of typical HUD labels: `bench_text`.
if(ZV_BUILD_BENCH AND NOT ZV_GATE_ONLY)
  find_package(benchmark REQUIRED)
  add_executable(bench_text ${CMAKE_CURRENT_SOURCE_DIR}/../bench/bench_text.cpp)
  target_link_libraries(bench_text PRIVATE zv_text_layout benchmark::benchmark)
  target_compile_options(bench_text PRIVATE ${ZV_WARNINGS})
endif()
