// What the metrics endpoint costs the host's loop: the idle poll every tick
// pays when nobody scrapes, and the rendering of the whole exposition text
// the one tick that answers a scrape pays.
#include <benchmark/benchmark.h>

#include "host/zv_metrics.hpp"
#include "host/zv_metrics_listener.hpp"

namespace {
ZVMetricsSample busy_sample() {
    ZVMetricsSample s;
    s.peers = {64, 12};
    s.tables = {28, 2, 1, 1, 0};
    s.queues = {3, 0, 1, 0, 2};
    for (int64_t i = 0; i < 100'000; ++i) s.tick_times.record(400'000 + (i % 97) * 20'000);
    s.ticks = 100'000;
    s.packets_in = {6'000'000, 700'000};
    s.bytes_in = {300'000'000, 40'000'000};
    s.packets_out = {6'100'000, 720'000};
    s.bytes_out = {610'000'000, 70'000'000};
    s.rejected = {12, 3, 4, 5, 6};
    return s;
}

void BM_RenderExposition(benchmark::State& state) {
    const ZVMetricsSample s = busy_sample();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = ZVMetrics::render(s);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderExposition);

void BM_IdlePoll(benchmark::State& state) {
    ZVMetricsListener listener;
    if (!listener.open("127.0.0.1", 0)) {
        state.SkipWithError("no loopback port");
        return;
    }
    const ZVMetricsListener::Render render = [] { return std::string(); };
    int64_t now = 0;
    for (auto _ : state) listener.poll(++now, render);
}
BENCHMARK(BM_IdlePoll);
} // namespace

BENCHMARK_MAIN();
