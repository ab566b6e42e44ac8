// Text layout of HUD labels: cold (shaped and rasterised) against cached.
#include <benchmark/benchmark.h>

#include <string>

#include "text/zv_text_shaper.hpp"

namespace {

const char* const LABEL = "Manche 2 · 3 — 1 · Vitesse 14,2 m/s";

// Nothing known: the text is shaped and every glyph rasterised.
void BM_label_cold(benchmark::State& state) {
    ZVTextShaper shaper;
    shaper.layout("warm-up", 16); // faces opened outside the timing
    for (auto _ : state) {
        shaper.clear_cache();
        shaper.atlas().reset();
        benchmark::DoNotOptimize(shaper.layout(LABEL, 16, 300).quads.data());
    }
}
BENCHMARK(BM_label_cold);

// A new text whose glyphs are already in the atlas (a score that changed).
void BM_label_new_text(benchmark::State& state) {
    ZVTextShaper shaper;
    shaper.layout(LABEL, 16, 300);
    for (auto _ : state) {
        shaper.clear_cache();
        benchmark::DoNotOptimize(shaper.layout(LABEL, 16, 300).quads.data());
    }
}
BENCHMARK(BM_label_new_text);

void BM_label_cached(benchmark::State& state) {
    ZVTextShaper shaper;
    shaper.layout(LABEL, 16, 300);
    for (auto _ : state) benchmark::DoNotOptimize(shaper.layout(LABEL, 16, 300).quads.data());
}
BENCHMARK(BM_label_cached);

void BM_arabic_cold(benchmark::State& state) {
    ZVTextShaper shaper;
    shaper.layout("النتيجة", 16);
    for (auto _ : state) {
        shaper.clear_cache();
        shaper.atlas().reset();
        benchmark::DoNotOptimize(shaper.layout("النتيجة 12 : 7", 34).quads.data());
    }
}
BENCHMARK(BM_arabic_cold);

} // namespace

BENCHMARK_MAIN();
