// Throughput of the step: two scripted players on the built-in default tuning,
// as in the determinism gate. Reports ticks per second on one core.
#include <benchmark/benchmark.h>

#include "run/zv_content.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "tools/zv_physics_fuzz.hpp"

namespace {

constexpr int64_t SEED = 2026;
constexpr int64_t TICKS = 3600;

// The packaged super table, read once for every benchmark.
const std::shared_ptr<const ZVSuperTable>& packaged_supers() {
    static const std::shared_ptr<const ZVSuperTable> supers = ZVContent::load().supers;
    return supers;
}

// Inputs recorded from the two scripted players of the gate's first match.
const std::vector<ZVInput>& recorded_inputs() {
    static const std::vector<ZVInput> inputs = [] {
        const std::shared_ptr<const ZVSuperTable>& supers = packaged_supers();
        std::vector<ZVInput> out;
        ZVState s = ZVState::create(SEED, supers);
        ZVScriptedPlayer p0(ZVScriptedPlayer::seed_for(SEED, 0), 0);
        ZVScriptedPlayer p1(ZVScriptedPlayer::seed_for(SEED, 1), 1);
        for (int64_t i = 0; i < TICKS; ++i) {
            ZVInput a = p0.think(s), b = p1.think(s);
            out.push_back(a);
            out.push_back(b);
            ZVSim::step(s, a, b);
        }
        return out;
    }();
    return inputs;
}

// The step alone, fed with inputs recorded from the scripted players.
void BM_step(benchmark::State& bench) {
    const std::shared_ptr<const ZVSuperTable>& supers = packaged_supers();
    const std::vector<ZVInput>& inputs = recorded_inputs();
    int64_t total = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        ZVState s = ZVState::create(SEED, supers);
        bench.ResumeTiming();
        for (int64_t i = 0; i < TICKS; ++i) ZVSim::step_all(s, std::span(&inputs[size_t(i) * 2], 2));
        benchmark::DoNotOptimize(s.puck_x);
        total += TICKS;
    }
    bench.counters["ticks/s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_step)->Unit(benchmark::kMicrosecond);

// Goal-pause ticks only: the mallets follow the recorded inputs while the puck
// rests, the pause never running out.
void BM_goal_pause(benchmark::State& bench) {
    const std::shared_ptr<const ZVSuperTable>& supers = packaged_supers();
    const std::vector<ZVInput>& inputs = recorded_inputs();
    int64_t total = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        ZVState s = ZVState::create(SEED, supers);
        s.phase = Phase::GOAL_PAUSE;
        s.phase_timer = TICKS + 1;
        bench.ResumeTiming();
        for (int64_t i = 0; i < TICKS; ++i) ZVSim::step_all(s, std::span(&inputs[size_t(i) * 2], 2));
        benchmark::DoNotOptimize(s.mallets.data());
        total += TICKS;
    }
    bench.counters["ticks/s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_goal_pause)->Unit(benchmark::kMicrosecond);

// A state's clone, as the predicting client makes one every step: a state
// part-way through the recorded match.
void BM_clone(benchmark::State& bench) {
    const std::shared_ptr<const ZVSuperTable>& supers = packaged_supers();
    const std::vector<ZVInput>& inputs = recorded_inputs();
    ZVState s = ZVState::create(SEED, supers);
    for (int64_t i = 0; i < 600; ++i) ZVSim::step_all(s, std::span(&inputs[size_t(i) * 2], 2));
    for (auto _ : bench) {
        ZVState c = s.clone();
        benchmark::DoNotOptimize(c.puck_x);
    }
    bench.counters["bytes"] = double(sizeof(ZVState));
}
BENCHMARK(BM_clone);

// The step with the two scripted players thinking every tick (the gate's loop).
void BM_match(benchmark::State& bench) {
    const std::shared_ptr<const ZVSuperTable>& supers = packaged_supers();
    const int64_t ticks = 3600;
    int64_t total = 0;
    int64_t seed = 1;
    for (auto _ : bench) {
        bench.PauseTiming();
        ZVState s = ZVState::create(seed, supers);
        ZVScriptedPlayer p0(ZVScriptedPlayer::seed_for(seed, 0), 0);
        ZVScriptedPlayer p1(ZVScriptedPlayer::seed_for(seed, 1), 1);
        bench.ResumeTiming();
        for (int64_t i = 0; i < ticks; ++i) {
            ZVInput a = p0.think(s), b = p1.think(s);
            ZVSim::step(s, a, b);
        }
        benchmark::DoNotOptimize(s.puck_x);
        total += ticks;
        seed += 1;
    }
    bench.counters["ticks/s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_match)->Unit(benchmark::kMicrosecond);

// The fuzz workload: whole fuzzing matches (scripted players, the step and the
// per-tick inspection), one core.
void BM_fuzz_workload(benchmark::State& bench) {
    const std::shared_ptr<const ZVSuperTable>& supers = packaged_supers();
    int64_t ticks = 0;
    int64_t i = bench.thread_index() * 1000000;
    for (auto _ : bench) {
        ZVPhysicsFuzz::Match m = ZVPhysicsFuzz::play(i++, supers);
        benchmark::DoNotOptimize(m.ticks);
        ticks += m.ticks;
    }
    bench.counters["ticks/s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_fuzz_workload)->Unit(benchmark::kMicrosecond);
// Every core at once: each thread plays its own matches.
BENCHMARK(BM_fuzz_workload)->Unit(benchmark::kMicrosecond)->ThreadPerCpu()->UseRealTime();

// The balance workload: a duel between two level-3 computer players, one core.
void BM_ai_duel(benchmark::State& bench) {
    const std::shared_ptr<const ZVSuperTable>& supers = packaged_supers();
    int64_t ticks = 0;
    int64_t seed = 9000 + bench.thread_index() * 1000000;
    std::vector<ZVInput> inputs(2);
    for (auto _ : bench) {
        ZVState s = ZVState::create(seed, supers);
        ZVAi a = ZVAi::make_style(seed * 7 + 1, 0, ZVAi::Style::BALANCED, 3);
        ZVAi b = ZVAi::make_style(seed * 13 + 3, 1, ZVAi::Style::BALANCED, 3);
        for (int64_t t = 0; t < 7200 && s.phase != Phase::FINISHED; ++t) {
            inputs[0] = a.think(s);
            inputs[1] = b.think(s);
            ZVSim::step_all(s, inputs);
            ++ticks;
        }
        benchmark::DoNotOptimize(s.puck_x);
        ++seed;
    }
    bench.counters["ticks/s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ai_duel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ai_duel)->Unit(benchmark::kMillisecond)->ThreadPerCpu()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
