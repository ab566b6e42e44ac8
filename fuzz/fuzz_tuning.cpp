// ZVTuningFile::parse on arbitrary bytes, then what the game does with the
// tuning it gives: the array form (HELLO packets, replays) and sanitize().
// A refused text changes nothing; an accepted one holds each named number and
// the built-in default elsewhere; the array form reproduces itself exactly;
// sanitize() puts every clamped field in its range and is idempotent.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/zv_json.hpp"
#include "run/zv_tuning_file.hpp"
#include "sim/zv_num.hpp"
#include "zv_fuzz_check.hpp"

namespace {
constexpr size_t SIZE = static_cast<size_t>(ZVTuning::ARRAY_SIZE);

// Array positions of the integer fields: they hold their value truncated.
bool integer_field(size_t i) { return i == 13 || i == 14 || i == 17 || i == 29 || i == 31; }

// A tuning no parse would give by accident.
ZVTuning marker() {
    std::vector<double> values(SIZE);
    for (size_t i = 0; i < SIZE; ++i) values[i] = -0.25 - static_cast<double>(i);
    ZVTuning t;
    t.from_array(values);
    return t;
}

bool within(double v, double lo, double hi) { return lo <= v && v <= hi; }
bool within(int64_t v, int64_t lo, int64_t hi) { return lo <= v && v <= hi; }

// The ranges the simulation relies on; the upper bounds of the geometry follow
// the table's size and the puck's.
void check_ranges(const ZVTuning& t) {
    ZV_FUZZ_CHECK(within(t.half_w, 0.2, 2.0));
    ZV_FUZZ_CHECK(within(t.half_h, 0.4, 3.0));
    ZV_FUZZ_CHECK(within(t.puck_r, 0.01, t.half_w * 0.25));
    ZV_FUZZ_CHECK(within(t.goal_half_w, 0.02, t.half_w - t.puck_r));
    ZV_FUZZ_CHECK(within(t.mallet_r, 0.015, std::max(t.half_w * 0.5 - t.puck_r, 0.02)));
    ZV_FUZZ_CHECK(within(t.puck_damping, 0.9, 1.0));
    ZV_FUZZ_CHECK(within(t.wall_restitution, 0.1, 1.0));
    ZV_FUZZ_CHECK(within(t.puck_max_speed, 1.0, 40.0));
    ZV_FUZZ_CHECK(within(t.puck_sleep_speed, 0.0, 0.1));
    ZV_FUZZ_CHECK(within(t.rally_start_speed, 0.5, t.puck_max_speed));
    ZV_FUZZ_CHECK(within(t.serve_speed, 0.1, t.puck_max_speed));
    ZV_FUZZ_CHECK(within(t.rally_ramp_hits, int64_t{0}, int64_t{200}));
    ZV_FUZZ_CHECK(within(t.rally_ramp_curve, 0.25, 6.0));
    ZV_FUZZ_CHECK(within(t.goals_to_win, int64_t{1}, int64_t{30}));
    ZV_FUZZ_CHECK(within(t.goal_pause_ticks, int64_t{1}, int64_t{600}));
    ZV_FUZZ_CHECK(within(t.spin_force, 0.0, 40.0));
    ZV_FUZZ_CHECK(within(t.spin_damping, 0.9, 1.0));
    ZV_FUZZ_CHECK(within(t.serve_spread, 0.0, 1.5));
    ZV_FUZZ_CHECK(within(t.puck_stall_speed, 0.0, 0.5));
    ZV_FUZZ_CHECK(within(t.spin_bank, 0.0, 0.6));
    ZV_FUZZ_CHECK(within(t.heat_gain, 0.0, 0.25));
    ZV_FUZZ_CHECK(within(t.spin_transfer, 0.0, 1.0));
    ZV_FUZZ_CHECK(within(t.charge_boost, 0.0, 1.0));
    ZV_FUZZ_CHECK(within(t.charge_gain, 0.0, 2.0));
    ZV_FUZZ_CHECK(within(t.center_damping, 0.9, 1.0));
    ZV_FUZZ_CHECK(within(t.pulse_ticks, int64_t{0}, int64_t{7200}));
    ZV_FUZZ_CHECK(within(t.pulse_gain, 1.0, 1.2));
    ZV_FUZZ_CHECK(within(t.sudden_death_at, int64_t{0}, int64_t{20}));
}

void check_array_form(const ZVTuning& t, size_t cut) {
    std::vector<double> values = t.to_array();
    ZV_FUZZ_CHECK(values.size() == SIZE);
    ZVTuning again;
    ZV_FUZZ_CHECK(again.from_array(values));
    ZV_FUZZ_CHECK(zvfuzz::same(again.to_array(), values));
    ZV_FUZZ_CHECK(zvfuzz::same(t.copy().to_array(), values));

    // A shorter array (an older peer's) sets only the fields it carries; one
    // below FIELD_COUNT is refused whole; a longer one's extra values are ignored.
    std::vector<double> longer = values;
    longer.push_back(-1.0);
    std::span<const double> prefix(longer.data(), cut);
    ZVTuning base;
    const std::vector<double> before = base.to_array();
    bool took = base.from_array(prefix);
    ZV_FUZZ_CHECK(took == (cut >= static_cast<size_t>(ZVTuning::FIELD_COUNT)));
    std::vector<double> after = base.to_array();
    for (size_t i = 0; i < SIZE; ++i)
        ZV_FUZZ_CHECK(zvfuzz::same(after[i], took && i < cut ? values[i] : before[i]));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    ZVTuning out = marker();
    bool accepted = ZVTuningFile::parse(text, out);
    std::optional<ZVJson> doc = ZVJsonIO::parse(text);
    ZV_FUZZ_CHECK(accepted == (doc && doc->is_object()));
    if (!accepted) {
        ZV_FUZZ_CHECK(zvfuzz::same(out.to_array(), marker().to_array()));
        return 0;
    }

    // Fields the record names with a number take it, every other one keeps
    // the built-in default.
    const std::vector<double> defaults = ZVTuning().to_array();
    const std::vector<double> values = out.to_array();
    for (size_t i = 0; i < SIZE; ++i) {
        const ZVJson* v = zvjson::find(*doc, ZVTuning::field_name(static_cast<int>(i)));
        double expected = defaults[i];
        if (v && v->is_number()) {
            double number = v->get<double>();
            expected = integer_field(i) ? static_cast<double>(zvnum::trunc(number)) : number;
        }
        ZV_FUZZ_CHECK(zvfuzz::same(values[i], expected));
    }

    const size_t cut = size % (SIZE + 2);
    check_array_form(out, cut);

    ZVTuning clean = out;
    clean.sanitize();
    check_ranges(clean);
    ZVTuning twice = clean;
    twice.sanitize();
    ZV_FUZZ_CHECK(zvfuzz::same(twice.to_array(), clean.to_array()));
    check_array_form(clean, cut);
    return 0;
}
