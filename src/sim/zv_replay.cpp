/*
 * Keeps a match as seed, tuning, sides, start values and a flat list of inputs, then plays it
 * again or converts it to and from bytes. Recording appends x and y for each seat, tick after
 * tick; play rebuilds the starting state and feeds those ticks to the simulation in order.
 * to_bytes writes version 6, while from_bytes also reads versions 3 to 5 and gives nothing when a
 * check fails. The seat count follows from the sides, so they must be in place before recording:
 * changing their number later would cut the same inputs into different ticks.
 */
#include "sim/zv_replay.hpp"

#include <cstring>

#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

// Sections: set-up and recording, re-simulation, file layout, writing, reading.

namespace {
// --- file layout -----------------------------------------------------------
// Header lengths by version; the tuning array follows the header.
constexpr int64_t HEADER_V3 = 16; // magic, seed, K, T
constexpr int64_t HEADER_V4 = 20; // + N
constexpr int64_t HEADER_V5 = 24; // + S
constexpr int64_t HEADER_V6 = 36; // + start generator state (u32), start puck_vx (f64)

// Newer headers only append, so an offset holds in every version that has the field. Check the
// version before reading: byte 16 is the seat count from version 4 on, but the first tuning value
// in version 3.
constexpr int64_t OFFSET_SEED = 4;
constexpr int64_t OFFSET_TICKS = 8;
constexpr int64_t OFFSET_TUNING_COUNT = 12;
constexpr int64_t OFFSET_SEATS = 16;
constexpr int64_t OFFSET_SIDE_COUNT = 20;
constexpr int64_t OFFSET_START_RNG = 24;
constexpr int64_t OFFSET_START_VX = 28;

// The side array length older versions fall back to when the body does not
// tell it: the shortest array a side accepts.
constexpr int64_t INFERRED_SIDE_MIN = ZVSide::FIELD_COUNT;

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>((v >> (8 * k)) & 0xFFu));
}

// The bit pattern is stored rather than a rounded text form, so the simulation gets back exactly
// the recorded double.
void put_f64(std::vector<uint8_t>& out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int k = 0; k < 8; ++k) out.push_back(static_cast<uint8_t>((bits >> (8 * k)) & 0xFFu));
}

void put_all(std::vector<uint8_t>& out, std::span<const double> values) {
    for (double v : values) put_f64(out, v);
}

// Readers for offsets already checked against the length.
uint32_t get_u32(std::span<const uint8_t> b, int64_t at) {
    size_t i = static_cast<size_t>(at);
    uint32_t v = 0;
    // Widened before the shift, because a byte promoted to int could reach the sign bit when moved
    // up by 24.
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(b[i + static_cast<size_t>(k)]) << (8 * k);
    return v;
}

double get_f64(std::span<const uint8_t> b, int64_t at) {
    size_t i = static_cast<size_t>(at);
    uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits |= static_cast<uint64_t>(b[i + static_cast<size_t>(k)]) << (8 * k);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::vector<double> get_all(std::span<const uint8_t> b, int64_t at, int64_t count) {
    std::vector<double> out(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) out[static_cast<size_t>(i)] = get_f64(b, at + i * 8);
    return out;
}

// Returns 0 for an unknown magic; from_bytes must reject that before calling header_of, whose
// default case is the version 6 length.
int64_t version_of(uint32_t magic) {
    switch (magic) {
    case ZVReplay::MAGIC_V3:
        return 3;
    case ZVReplay::MAGIC_V4:
        return 4;
    case ZVReplay::MAGIC_V5:
        return 5;
    case ZVReplay::MAGIC_V6:
        return 6;
    default:
        return 0;
    }
}

int64_t header_of(int64_t version) {
    switch (version) {
    case 3:
        return HEADER_V3;
    case 4:
        return HEADER_V4;
    case 5:
        return HEADER_V5;
    default:
        return HEADER_V6;
    }
}
} // namespace

// --- set-up and recording --------------------------------------------------

ZVReplay ZVReplay::create(int64_t seed, const ZVTuning* t, int64_t places) {
    ZVReplay r;
    r.seed_value = seed;
    // The replay holds its own tuning, so later changes to the caller's leave the recording alone.
    r.tuning = t ? t->copy() : ZVTuning();
    int64_t n = places > MIN_SEATS ? places : MIN_SEATS;
    r.sides.assign(static_cast<size_t>(n), ZVSide::from_tuning(*r.tuning));
    return r;
}

// Copies the sides, so play that goes on in s does not alter the record. This also sets the seat
// count.
void ZVReplay::capture_sides(const ZVState& s) {
    sides.clear();
    sides.reserve(s.sides.size());
    for (const auto& side : s.sides) sides.emplace_back(side->copy());
}

// A nonzero start_rng is what marks the start as captured; start_state ignores start_puck_vx
// without it.
void ZVReplay::capture_start(const ZVState& s) {
    start_rng = s.rng.state;
    start_puck_vx = s.puck_vx;
}

int64_t ZVReplay::seats() const {
    int64_t n = static_cast<int64_t>(sides.size());
    return n > MIN_SEATS ? n : MIN_SEATS;
}

// A slot added here is empty, which means the side comes from the tuning. Growing the list can
// move it, so take this reference again after a call to side1 that adds a slot.
std::optional<ZVSide>& ZVReplay::side0() {
    if (sides.empty()) sides.resize(1);
    return sides[0];
}

std::optional<ZVSide>& ZVReplay::side1() {
    if (sides.size() < 2) sides.resize(2);
    return sides[1];
}

void ZVReplay::record(const ZVInput& in0, const ZVInput& in1) {
    const ZVInput both[] = {in0, in1};
    record_all(both);
}

// Writes exactly two doubles per seat, since tick positions are found by arithmetic alone. Missing
// seats get a default input and surplus ones are dropped: with 4 seats, 2 inputs still add 8
// doubles.
void ZVReplay::record_all(std::span<const ZVInput> in) {
    int64_t n = seats();
    for (int64_t p = 0; p < n; ++p) {
        ZVInput v = static_cast<size_t>(p) < in.size() ? in[static_cast<size_t>(p)] : ZVInput();
        inputs.push_back(v.x);
        inputs.push_back(v.y);
    }
}

// The division drops an unfinished tick: with 4 seats, 20 doubles make 2 ticks and leave 4 over.
int64_t ZVReplay::tick_count() const { return static_cast<int64_t>(inputs.size()) / (seats() * 2); }

ZVInput ZVReplay::input_at(int64_t tick, int64_t seat) const {
    int64_t n = seats();
    if (tick < 0 || tick >= tick_count() || seat < 0 || seat >= n) return ZVInput();
    // With 4 seats, tick 3 and seat 1 give (3 * 4 + 1) * 2 = 26, so x is at 26 and y at 27.
    size_t i = static_cast<size_t>((tick * n + seat) * 2);
    return ZVInput{inputs[i], inputs[i + 1]};
}

void ZVReplay::inputs_at(int64_t tick, std::vector<ZVInput>& out) const {
    int64_t n = seats();
    out.resize(static_cast<size_t>(n));
    for (int64_t p = 0; p < n; ++p) out[static_cast<size_t>(p)] = input_at(tick, p);
}

// --- re-simulation ---------------------------------------------------------

ZVState ZVReplay::start_state(std::shared_ptr<const ZVSuperTable> supers) const {
    ZVState s = ZVState::create(seed_value, std::move(supers), tuning ? &*tuning : nullptr, seats());
    size_t n = sides.size() < s.sides.size() ? sides.size() : s.sides.size();
    // Each play gets fresh copies, so stepping the state cannot change the replay and it can be
    // played again. An empty slot keeps the side that create made.
    for (size_t p = 0; p < n; ++p)
        if (sides[p]) s.sides[p] = std::make_shared<ZVSide>(sides[p]->copy());
    // The live match served again when its powers settled: with a serve spread
    // that drew once more, so its generator and toss are taken from the record.
    if (start_rng != 0) {
        s.rng.state = start_rng & ZVRng::MASK;
        s.puck_vx = start_puck_vx;
    }
    return s;
}

ZVState ZVReplay::play(std::shared_ptr<const ZVSuperTable> supers) const {
    ZVState s = start_state(std::move(supers));
    std::vector<ZVInput> tick_inputs;
    int64_t ticks = tick_count();
    for (int64_t t = 0; t < ticks; ++t) {
        inputs_at(t, tick_inputs);
        ZVSim::step_all(s, tick_inputs);
    }
    return s;
}

// --- writing ---------------------------------------------------------------

std::vector<uint8_t> ZVReplay::to_bytes() const {
    const ZVTuning table = tuning ? *tuning : ZVTuning();
    const int64_t n = seats();
    const int64_t ticks = tick_count();
    const std::vector<double> tuning_values = table.to_array();
    std::vector<std::vector<double>> side_values;
    side_values.reserve(static_cast<size_t>(n));
    for (int64_t p = 0; p < n; ++p) {
        size_t i = static_cast<size_t>(p);
        // Seats without a side are written out in full from the tuning, as the layout has no mark
        // for an absent one.
        bool present = i < sides.size() && sides[i];
        side_values.push_back(present ? sides[i]->to_array() : ZVSide::from_tuning(table).to_array());
    }
    // The header has a single length for all sides, taken from the first, so every array must have
    // that many values.
    const int64_t side_count = static_cast<int64_t>(side_values[0].size());

    // A replay whose start was never captured still gets a valid start: the
    // one create gives (a generator never holds 0, so 0 cannot be written).
    // Read back, it starts exactly as an uncaptured replay re-simulates (the
    // first serve draws nothing from the super table).
    uint32_t rng_word = static_cast<uint32_t>(start_rng & ZVRng::MASK);
    double vx = start_puck_vx;
    if (rng_word == 0) {
        ZVState fresh = ZVState::create(seed_value, ZVSuperTable::empty(), &table, n);
        rng_word = static_cast<uint32_t>(fresh.rng.state & ZVRng::MASK);
        vx = fresh.puck_vx;
    }

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(HEADER_V6 + 8 * static_cast<int64_t>(tuning_values.size()) +
                                    8 * n * side_count + 16 * n * ticks));
    put_u32(out, MAGIC_V6);
    put_u32(out, static_cast<uint32_t>(seed_value & ZVRng::MASK));
    put_u32(out, static_cast<uint32_t>(ticks));
    put_u32(out, static_cast<uint32_t>(tuning_values.size()));
    put_u32(out, static_cast<uint32_t>(n));
    put_u32(out, static_cast<uint32_t>(side_count));
    put_u32(out, rng_word);
    put_f64(out, vx);
    put_all(out, tuning_values);
    for (const auto& values : side_values) put_all(out, values);
    // Whole ticks only: a partly recorded tick is not part of the match.
    put_all(out, std::span<const double>(inputs.data(), static_cast<size_t>(ticks * n * 2)));
    return out;
}

// --- reading ---------------------------------------------------------------

std::optional<ZVReplay> ZVReplay::from_bytes(std::span<const uint8_t> bytes) {
    // Every size below is computed in 64 bits from 32-bit header values and at
    // most 64 seats, so no product can wrap (the largest is under 2^43).
    const int64_t length = static_cast<int64_t>(bytes.size());
    // Covers the fields common to all versions; the longer headers are checked once the magic has
    // told which one applies.
    if (length < HEADER_V3) return std::nullopt;
    const int64_t version = version_of(get_u32(bytes, 0));
    if (version == 0) return std::nullopt;
    const int64_t header = header_of(version);
    if (length < header) return std::nullopt;

    const int64_t n = version == 3 ? 2 : static_cast<int64_t>(get_u32(bytes, OFFSET_SEATS));
    if (n < MIN_SEATS || n > MAX_SEATS) return std::nullopt;
    const int64_t ticks = get_u32(bytes, OFFSET_TICKS);
    const int64_t tuning_count = get_u32(bytes, OFFSET_TUNING_COUNT);
    const int64_t input_bytes = ticks * n * 16;

    int64_t side_count = INFERRED_SIDE_MIN;
    if (version >= 5) {
        side_count = get_u32(bytes, OFFSET_SIDE_COUNT);
    } else {
        // Versions 3 and 4 store no side length, so it is worked out from the bytes left over.
        // With 2 seats and 480 bytes left, each side has 480 / 16 = 30 values. A remainder that
        // does not divide evenly keeps the minimum.
        int64_t rest = length - (header + tuning_count * 8) - input_bytes;
        if (rest > 0 && rest % (n * 8) == 0) side_count = rest / (n * 8);
    }

    const int64_t tuning_at = header;
    const int64_t sides_at = tuning_at + tuning_count * 8;
    const int64_t inputs_at = sides_at + n * side_count * 8;
    // Must come before any get_all: it bounds the untested counts by the real length, so no array
    // is allocated or read beyond the data. Extra bytes at the end are accepted.
    if (length < inputs_at + input_bytes) return std::nullopt;

    ZVReplay r;
    r.version = version;
    r.seed_value = get_u32(bytes, OFFSET_SEED);
    if (version == 6) {
        r.start_rng = get_u32(bytes, OFFSET_START_RNG);
        // Zero would read as an uncaptured start and make start_state skip the stored puck_vx, so
        // such data is refused.
        if (r.start_rng == 0) return std::nullopt;
        r.start_puck_vx = get_f64(bytes, OFFSET_START_VX);
    }

    ZVTuning table;
    // from_array can refuse the values, for the tuning here and for each side below; one refusal
    // discards the whole replay.
    if (!table.from_array(get_all(bytes, tuning_at, tuning_count))) return std::nullopt;
    r.tuning = table;
    r.sides.reserve(static_cast<size_t>(n));
    for (int64_t p = 0; p < n; ++p) {
        ZVSide side;
        if (!side.from_array(get_all(bytes, sides_at + p * side_count * 8, side_count))) return std::nullopt;
        r.sides.emplace_back(side);
    }
    r.inputs = get_all(bytes, inputs_at, ticks * n * 2);
    return r;
}
