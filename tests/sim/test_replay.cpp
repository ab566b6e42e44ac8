/*
 * Checks that a recorded match survives being written to bytes, read back and simulated again, and
 * that malformed files are refused. Files come either from ZVReplay::to_bytes or from Layout,
 * which builds versions 3 to 6 by hand so the reader is tested independently of the writer. For
 * whole matches, record_live plays scripted players and keeps both the replay and the final state,
 * and the fingerprint of a re-simulation must equal that of the live state. A start_rng of 0 marks
 * a replay without a recorded start throughout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sim/zv_power.hpp"
#include "sim/zv_replay.hpp"
#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

namespace {
using Bytes = std::vector<uint8_t>;

// Shifting puts the low byte first whatever the byte order of the host: 0x01020304 is stored as 04
// 03 02 01.
void put_u32(Bytes& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// Copying the bits through memcpy keeps the exact value and avoids reading a double through an
// integer pointer, which is undefined behaviour.
void put_f64(Bytes& b, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int k = 0; k < 8; ++k) b.push_back(static_cast<uint8_t>(bits >> (8 * k)));
}

// Overwrites in place, so the length and later offsets stay the same. The four bytes from at must
// already exist.
void patch_u32(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
}

// Each byte is widened before the shift, because a promoted int could overflow when the top byte
// moves up by 24.
uint32_t read_u32(const Bytes& b, size_t at) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(k)]) << (8 * k);
    return v;
}

// A file of any version laid out field by field, without to_bytes: the header
// counts follow the arrays given.
struct Layout {
    int version = 6;
    uint32_t seed = 5;
    std::vector<double> tuning = ZVTuning().to_array();
    std::vector<std::vector<double>> sides = {ZVSide::from_tuning(ZVTuning()).to_array(),
                                              ZVSide::from_tuning(ZVTuning()).to_array()};
    // The size should be a multiple of two values per seat. ticks() rounds down, so leftover
    // values would be written without being counted.
    std::vector<double> inputs; // per tick, per seat, x then y
    uint32_t start_rng = 12345;
    double start_vx = 0.0;

    uint32_t seats() const { return static_cast<uint32_t>(sides.size()); }
    uint32_t ticks() const {
        // The guard avoids dividing by zero when a test lays out a file with no seats.
        return sides.empty() ? 0 : static_cast<uint32_t>(inputs.size() / (sides.size() * 2));
    }

    Bytes bytes() const {
        const uint32_t magic[] = {ZVReplay::MAGIC_V3, ZVReplay::MAGIC_V4, ZVReplay::MAGIC_V5,
                                  ZVReplay::MAGIC_V6};
        Bytes b;
        // Version 3 is the first entry, so version must lie between 3 and 6.
        put_u32(b, magic[version - 3]);
        put_u32(b, seed);
        put_u32(b, ticks());
        put_u32(b, static_cast<uint32_t>(tuning.size()));
        // Each later version adds to the header: version 4 the seat count, version 5 the values
        // per side, version 6 the starting generator state and puck speed. The header thus grows
        // from 16 bytes to 20, 24 and 36.
        if (version >= 4) put_u32(b, seats());
        // Only the first side's length is stored, so all sides must have the same length for the
        // file to be consistent.
        if (version >= 5) put_u32(b, sides.empty() ? 0 : static_cast<uint32_t>(sides[0].size()));
        if (version >= 6) {
            put_u32(b, start_rng);
            put_f64(b, start_vx);
        }
        for (double v : tuning) put_f64(b, v);
        for (const auto& side : sides)
            for (double v : side) put_f64(b, v);
        for (double v : inputs) put_f64(b, v);
        return b;
    }
};

// The layout of a replay's content in an older version (no recorded start).
Layout layout_of(const ZVReplay& r, int version) {
    Layout l;
    l.version = version;
    l.seed = static_cast<uint32_t>(r.seed_value);
    l.tuning = r.tuning->to_array();
    l.sides.clear();
    for (const auto& s : r.sides) l.sides.push_back(s->to_array());
    l.inputs = r.inputs;
    // The start fields reach the bytes only for version 6; bytes() leaves them out for the older
    // ones.
    l.start_rng = static_cast<uint32_t>(r.start_rng);
    l.start_vx = r.start_puck_vx;
    return l;
}

std::optional<ZVReplay> read(const Bytes& b) { return ZVReplay::from_bytes(b); }

// Gives neighbouring elements different values, so a field read from a shifted position shows up
// in the comparison.
std::vector<double> ramp(size_t n, double from) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = from + 0.01 * static_cast<double>(i);
    return v;
}

// The version is left out on purpose, so a replay read from an older file can be compared with a
// new one. A failed ASSERT leaves only this helper, and the calling test goes on.
void expect_same_replay(const ZVReplay& a, const ZVReplay& b) {
    EXPECT_EQ(a.seed_value, b.seed_value);
    ASSERT_TRUE(a.tuning && b.tuning);
    EXPECT_EQ(a.tuning->to_array(), b.tuning->to_array());
    ASSERT_EQ(a.sides.size(), b.sides.size());
    for (size_t p = 0; p < a.sides.size(); ++p) {
        ASSERT_TRUE(a.sides[p] && b.sides[p]) << p;
        EXPECT_EQ(a.sides[p]->to_array(), b.sides[p]->to_array()) << p;
    }
    EXPECT_EQ(a.inputs, b.inputs);
    EXPECT_EQ(a.start_rng, b.start_rng);
    EXPECT_EQ(a.start_puck_vx, b.start_puck_vx);
}

using S = ZVPower::Scope;
using O = ZVPower::Op;

ZVPower power(std::string id, std::initializer_list<ZVPower::Mod> mods) {
    ZVPower p;
    p.id = std::move(id);
    p.mods = mods;
    return p;
}

// Side and rule fields only: the tuning's serve spread stays as it was.
std::vector<std::vector<ZVPower>> plain_powers() {
    // The outer list is indexed by team: the first entry goes to team 0, the second, with two
    // powers, to team 1.
    return {{power("vif", {{S::SELF, "mallet_max_speed", O::MUL, 1.2}, {S::SELF, "magnet", O::ADD, 0.5}})},
            {power("rabot", {{S::FOE, "mallet_r", O::MUL, 0.9}}),
             power("retour", {{S::SELF, "rewinds", O::ADD, 1}})}};
}

// A table power that widens the serve, with the side powers above.
std::vector<std::vector<ZVPower>> spread_powers() {
    auto lists = plain_powers();
    lists[0].push_back(power("service", {{S::TABLE, "serve_spread", O::ADD, 0.3}}));
    return lists;
}

// The replay holds the start and the inputs, while live is the state after the last tick, the one
// a re-simulation has to reach.
struct Recorded {
    ZVReplay replay;
    ZVState live;
};

// A live match between scripted players, recorded the way the game records one:
// set up (with powers), then the replay made from the settled state.
Recorded record_live(int64_t seed, const ZVTuning& tuning, int64_t seats,
                     const std::vector<std::vector<ZVPower>>* powers, int64_t ticks) {
    ZVState state = ZVState::create(seed, ZVSuperTable::empty(), &tuning, seats);
    // Powers must come before the replay is made, because create() takes the tuning from the state
    // and the captures take its sides and start. A replay made earlier would hold the values
    // without powers.
    if (powers) state.apply_powers_teams(*powers);
    ZVReplay replay = ZVReplay::create(seed, state.tuning.get(), state.player_count());
    replay.capture_sides(state);
    // Must run before the first step: stepping can change the generator and the puck, and the
    // capture would no longer be the start.
    replay.capture_start(state);
    std::vector<ZVScriptedPlayer> players;
    // Adding the seat gives partners different seeds: seats 0 and 2 share the team's base but end
    // up two apart.
    for (int64_t p = 0; p < state.player_count(); ++p)
        players.emplace_back(ZVScriptedPlayer::seed_for(seed, ZVState::team_of(p)) + p, ZVState::team_of(p));
    std::vector<ZVInput> in(players.size());
    for (int64_t t = 0; t < ticks; ++t) {
        // All seats decide from the same state before it is stepped, so no player sees a tick
        // already moved by another one's input.
        for (size_t p = 0; p < players.size(); ++p) in[p] = players[p].think(state);
        replay.record_all(in);
        ZVSim::step_all(state, in);
    }
    return {std::move(replay), std::move(state)};
}
} // namespace

// --- creation and recording ---------------------------------------------------

TEST(Replay, CreateCopiesTheTuningAndGivesAtLeastTwoSides) {
    ZVTuning t;
    t.mallet_r = 0.06;
    // Fewer than two places are raised to two, while larger counts stay as asked.
    for (auto [places, seats] : {std::pair<int64_t, int64_t>{0, 2}, {1, 2}, {2, 2}, {4, 4}}) {
        ZVReplay r = ZVReplay::create(8, &t, places);
        EXPECT_EQ(r.seats(), seats) << places;
        ASSERT_EQ(r.sides.size(), size_t(seats));
        for (const auto& side : r.sides) EXPECT_EQ(side->to_array(), ZVSide::from_tuning(t).to_array());
        EXPECT_EQ(r.start_rng, 0);
        EXPECT_EQ(r.version, ZVReplay::VERSION);
    }
    ZVReplay r = ZVReplay::create(8, &t);
    // Changing the source after create() shows that the replay holds its own copy of the tuning.
    t.mallet_r = 0.07;
    EXPECT_EQ(r.tuning->mallet_r, 0.06);
    EXPECT_EQ(ZVReplay::create(8).tuning->to_array(), ZVTuning().to_array());
}

TEST(Replay, RecordAllFillsTheSeatsTheListLacks) {
    ZVReplay r = ZVReplay::create(1, nullptr, 4);
    // Only seat 0 has an input here, and the other three get zeros. A tick thus always takes 4 * 2
    // = 8 values, which the indexing by tick and seat relies on.
    const ZVInput one[] = {{0.1, -0.2}};
    r.record_all(one);
    r.record({0.3, 0.4}, {-0.5, 0.6});
    EXPECT_EQ(r.inputs, (std::vector<double>{0.1, -0.2, 0, 0, 0, 0, 0, 0, 0.3, 0.4, -0.5, 0.6, 0, 0, 0, 0}));
    EXPECT_EQ(r.tick_count(), 2);
    // Tick 1, seat 1 starts at value (1 * 4 + 1) * 2 = 10 of the flat list.
    EXPECT_EQ(r.input_at(1, 1).x, -0.5);
    std::vector<ZVInput> tick;
    r.inputs_at(0, tick);
    ASSERT_EQ(tick.size(), 4u);
    EXPECT_EQ(tick[3].x, 0.0);
    EXPECT_EQ(tick[3].y, 0.0);
    // A partly stored tick is no tick, and is not written.
    r.inputs.push_back(9.0);
    EXPECT_EQ(r.tick_count(), 2);
    // Two ticks of four seats at 16 bytes each follow the 1220 bytes of an empty four-seat file.
    // The lone seventeenth value isn't among them.
    EXPECT_EQ(r.to_bytes().size(), 1220u + 2 * 4 * 16);
}

TEST(Replay, SideShorthandsGrowTheListWithEmptyEntries) {
    ZVReplay r;
    // Asking for side 1 already grows the list to two, but the new entries stay empty until
    // something is assigned.
    EXPECT_FALSE(r.side1());
    EXPECT_EQ(r.sides.size(), 2u);
    EXPECT_EQ(r.seats(), 2);
    ZVSide wide;
    wide.mallet_r = 0.07;
    r.side1() = wide;
    EXPECT_EQ(r.start_state(ZVSuperTable::empty()).sides[1]->mallet_r, 0.07);
    // An entry left empty is filled from the tuning when the start state is built, so side 0 gets
    // the normal side.
    EXPECT_EQ(r.start_state(ZVSuperTable::empty()).sides[0]->to_array(),
              ZVSide::from_tuning(ZVTuning()).to_array());
}

// --- file layout ----------------------------------------------------------------

TEST(Replay, EmptyMatchFileSizes) {
    struct Case {
        int version;
        int seats;
        size_t bytes;
    };
    // For version 6 with two seats: 36 header bytes, 32 tuning values * 8 = 256 and 2 * 29 side
    // values * 8 = 464 make 756. Two more seats add another 464, and older versions differ only in
    // the shorter header.
    for (Case c : {Case{6, 2, 756}, Case{6, 4, 1220}, Case{5, 2, 744}, Case{4, 2, 740}, Case{3, 2, 736}}) {
        ZVReplay r = ZVReplay::create(3, nullptr, c.seats);
        Bytes b = c.version == 6 ? r.to_bytes() : layout_of(r, c.version).bytes();
        EXPECT_EQ(b.size(), c.bytes) << c.version << " " << c.seats;
        auto back = read(b);
        ASSERT_TRUE(back) << c.version;
        EXPECT_EQ(back->version, c.version);
        EXPECT_EQ(back->seats(), c.seats);
        EXPECT_EQ(back->tick_count(), 0);
    }
}

TEST(Replay, HeaderIsLittleEndianAtFixedOffsets) {
    ZVReplay r = ZVReplay::create(0x01020304);
    // A value other than 0 is needed here; with 0 the writer would put the created start in its
    // place. Four different bytes also make a wrong byte order visible.
    r.start_rng = 0xA1B2C3D4;
    r.start_puck_vx = 0.6;
    r.record({0.25, -0.5}, {0.125, 1.0});
    Bytes b = r.to_bytes();
    ASSERT_EQ(b.size(), 756u + 32);
    EXPECT_EQ((Bytes{b.begin(), b.begin() + 8}), (Bytes{0x36, 0x52, 0x56, 0x5A, 0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(read_u32(b, 8), 1u);   // ticks
    EXPECT_EQ(read_u32(b, 12), 32u); // tuning values
    EXPECT_EQ(read_u32(b, 16), 2u);  // seats
    EXPECT_EQ(read_u32(b, 20), 29u); // side values
    EXPECT_EQ((Bytes{b.begin() + 24, b.begin() + 28}), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));
    // 0.6 is 0x3FE3333333333333: at 28 the start's puck_vx, at 36 half_w.
    const Bytes six_tenths = {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xE3, 0x3F};
    EXPECT_EQ((Bytes{b.begin() + 28, b.begin() + 36}), six_tenths);
    EXPECT_EQ((Bytes{b.begin() + 36, b.begin() + 44}), six_tenths);
    // The last input value, 1.0 = 0x3FF0000000000000.
    EXPECT_EQ((Bytes{b.end() - 8, b.end()}), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
}

TEST(Replay, SeedIsWrittenAsItsLowBitsAndReadUnsigned) {
    // The low 32 bits are all ones and must come back as 4294967295, not as -1.
    ZVReplay r = ZVReplay::create(0x1FFFFFFFFLL);
    auto back = read(r.to_bytes());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->seed_value, 4294967295LL);
}

// --- older versions ----------------------------------------------------------

TEST(Replay, OlderVersionsReadAsTheyWereWritten) {
    ZVTuning t;
    t.serve_spread = 0.2;
    t.goals_to_win = 4;
    Recorded m = record_live(21, t, 2, nullptr, 240);
    for (int version : {3, 4, 5}) {
        auto back = read(layout_of(m.replay, version).bytes());
        ASSERT_TRUE(back) << version;
        EXPECT_EQ(back->version, version);
        EXPECT_EQ(back->start_rng, 0);
        // These versions carry no start, so it is cleared in the expected copy before comparing.
        ZVReplay expected = m.replay;
        expected.start_rng = 0;
        expected.start_puck_vx = 0.0;
        expect_same_replay(*back, expected);
        // Without powers the created start is the live one.
        EXPECT_EQ(back->play(ZVSuperTable::empty()).fingerprint(), m.live.fingerprint()) << version;
    }
}

TEST(Replay, Version4WithTwelveSideValuesKeepsTheRuleFieldsAtDefaults) {
    Layout l;
    l.version = 4;
    l.sides = {ramp(12, 0.1), ramp(12, 0.5)};
    // Version 4 stores no side length, so it follows from the bytes left over. Three ticks take 96
    // bytes, and the 192 remaining after the tuning are 2 sides * 12 values * 8.
    l.inputs = ramp(3 * 2 * 2, -0.3);
    auto r = read(l.bytes());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->sides.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        std::vector<double> got = r->sides[p]->to_array();
        std::vector<double> defaults = ZVSide().to_array();
        EXPECT_EQ(std::vector<double>(got.begin(), got.begin() + 12), l.sides[p]);
        EXPECT_EQ(std::vector<double>(got.begin() + 12, got.end()),
                  std::vector<double>(defaults.begin() + 12, defaults.end()));
    }
    EXPECT_EQ(r->inputs, l.inputs);
}

TEST(Replay, Version3InfersTheSideLengthFromWhatRemains) {
    struct Case {
        const char* name;
        size_t side_values; // per side, in the file
        size_t stray;       // bytes after the inputs
        std::optional<size_t> read_as;
    };
    // The bytes left after tuning and inputs are shared between two sides, rounding down. Six
    // values each plus a stray word is 104 bytes, and 104 / 16 gives 6. Five values plus the stray
    // word is 88 bytes, which gives 5 and is below the minimum of six.
    const Case cases[] = {
        {"six values and a stray word", 6, 8, 6},
        {"twelve values", 12, 0, 12},
        {"odd remainder, short of six values", 5, 8, std::nullopt},
        {"no side values at all", 0, 0, std::nullopt},
        {"five values is a refused side", 5, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        Layout l;
        l.version = 3;
        l.sides = {ramp(c.side_values, 0.1), ramp(c.side_values, 0.7)};
        l.inputs = ramp(2 * 2 * 2, -0.2);
        Bytes b = l.bytes();
        b.insert(b.end(), c.stray, 0xEE);
        auto r = read(b);
        ASSERT_EQ(r.has_value(), c.read_as.has_value()) << c.name;
        // A refused file has no sides to compare, and the assertion above has already checked that
        // the refusal was expected.
        if (!r) continue;
        for (size_t p = 0; p < 2; ++p) {
            std::vector<double> got = r->sides[p]->to_array();
            EXPECT_EQ(std::vector<double>(got.begin(), got.begin() + static_cast<long>(*c.read_as)),
                      l.sides[p])
                << c.name;
        }
        EXPECT_EQ(r->inputs, l.inputs) << c.name;
    }
}

// --- arrays of other lengths -------------------------------------------------

TEST(Replay, LongerArraysKeepTheKnownFields) {
    for (int version : {4, 5, 6}) {
        Layout l;
        l.version = version;
        l.tuning = ramp(34, 0.5);
        // The ramp holds fractions, which integer fields would lose on reading. Giving those
        // fields whole numbers lets the whole array be compared for equality.
        for (int i = 0; i < ZVTuning::ARRAY_SIZE; ++i) // integer fields read truncated
            if (ZVTuning::is_integer_field(i)) l.tuning[size_t(i)] = double(i);
        l.sides = {ramp(31, 0.1), ramp(31, 0.2)};
        l.inputs = ramp(2 * 2 * 2, -0.1);
        auto r = read(l.bytes());
        ASSERT_TRUE(r) << version;
        EXPECT_EQ(r->tuning->to_array(), std::vector<double>(l.tuning.begin(), l.tuning.begin() + 32));
        EXPECT_EQ(r->sides[1]->to_array(), std::vector<double>(l.sides[1].begin(), l.sides[1].begin() + 29));
        // The inputs come after both longer arrays, so they match only if the unknown values are
        // stepped over by their stored length.
        EXPECT_EQ(r->inputs, l.inputs);
        // Writing again uses the current lengths, so the two extra tuning values and the two extra
        // values per side are gone.
        EXPECT_EQ(r->to_bytes().size(), 756u + 2 * 32);
    }
}

TEST(Replay, ShorterArraysStartFromTheRecordDefaults) {
    Layout l;
    l.version = 5;
    ZVTuning spun;
    spun.spin_transfer = 0.3; // index 25, copied to sides by from_tuning
    l.tuning = spun.to_array();
    // Keeps indices 0 to 25, so spin_transfer is the last value present and the fields after it
    // must come from the defaults.
    l.tuning.resize(26);
    l.sides = {ramp(6, 0.1), ramp(6, 0.1)};
    auto r = read(l.bytes());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tuning->spin_transfer, 0.3);
    EXPECT_EQ(r->tuning->center_damping, 1.0);
    EXPECT_EQ(r->tuning->pulse_gain, 1.0);
    // The side lacks spin_transfer: the side default, not the tuning's.
    EXPECT_EQ(r->sides[0]->spin_transfer, 0.0);
    EXPECT_EQ(r->sides[0]->super_charge, 1.0);
    EXPECT_EQ(r->sides[0]->goal_half_w, l.sides[0][5]);

    // 19 values is the shortest tuning accepted, as 18 is refused further down. Index 25 is now
    // missing too and falls back to 0.
    l.tuning.resize(19);
    r = read(l.bytes());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tuning->spin_transfer, 0.0);
}

// --- refusals ------------------------------------------------------------------

TEST(Replay, SeatCountOutsideTwoToSixtyFourIsRefused) {
    for (int version : {4, 6}) {
        for (auto [seats, accepted] :
             {std::pair<size_t, bool>{0, false}, {1, false}, {2, true}, {3, true}, {64, true}, {65, false}}) {
            Layout l;
            l.version = version;
            // Full-length sides and one whole tick keep the rest of the file valid, so the seat
            // count alone decides the outcome.
            l.sides.assign(seats, ZVSide().to_array());
            l.inputs = ramp(seats * 2, 0.0);
            auto r = read(l.bytes());
            EXPECT_EQ(r.has_value(), accepted) << version << " " << seats;
            if (r) {
                EXPECT_EQ(r->seats(), int64_t(seats));
            }
        }
    }
}

TEST(Replay, RefusedFiles) {
    const Bytes v6 = ZVReplay::create(4).to_bytes();
    auto prefix = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
    // Takes the bytes by value, so each case changes its own copy and v6 stays intact for the
    // others.
    auto patched = [](Bytes b, size_t at, uint32_t v) {
        patch_u32(b, at, v);
        return b;
    };
    // Six values per side: a cut older file cannot pass for one with shorter sides.
    auto short_body = [](int version) {
        Layout l;
        l.version = version;
        l.sides = {ramp(6, 0.1), ramp(6, 0.1)};
        l.inputs = ramp(4, 0.0);
        Bytes b = l.bytes();
        // In versions 3 and 4 the missing byte shortens the sides: 95 bytes / 16 gives 5 values,
        // which is refused. Longer sides would still pass with one value fewer.
        b.pop_back();
        return b;
    };
    // The stored count follows the array, so the file is consistent in itself and is refused for
    // having fewer than 19 tuning values.
    Layout short_tuning;
    short_tuning.tuning.resize(18);
    Layout short_sides;
    short_sides.sides = {ramp(5, 0.1), ramp(5, 0.1)};
    // In memory 0 means that no start was captured, but a version 6 file must always carry a real
    // one.
    Layout no_start;
    no_start.start_rng = 0;

    // The cut headers are each one byte short: 35 of 36, 23 of 24, 19 of 20, and 15 of the 16 that
    // version 3 needs.
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"fifteen bytes", prefix(v6, 15)},
        {"magic ZVR7", patched(v6, 0, 0x5A565237)},
        {"magic ZVR2", patched(v6, 0, 0x5A565232)},
        {"magic big-endian", patched(v6, 0, 0x3652565A)},
        {"version 6 header cut", prefix(v6, 35)},
        {"version 5 header cut", prefix(layout_of(ZVReplay::create(4), 5).bytes(), 23)},
        {"version 4 header cut", prefix(layout_of(ZVReplay::create(4), 4).bytes(), 19)},
        {"eighteen tuning values", short_tuning.bytes()},
        {"five side values", short_sides.bytes()},
        {"generator state 0", no_start.bytes()},
        {"version 6 body short", short_body(6)},
        {"version 5 body short", short_body(5)},
        {"version 4 body short", short_body(4)},
        {"version 3 body short", short_body(3)},
    };
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(read(bytes)) << name;
}

TEST(Replay, EveryCutOfACountedFileIsRefused) {
    ZVReplay r = ZVReplay::create(6);
    r.record({0.1, 0.2}, {0.3, 0.4});
    r.record({0.5, 0.6}, {0.7, 0.8});
    // Only versions that store the side length can promise this. In versions 3 and 4 a cut file
    // may look like a whole one with shorter sides.
    for (int version : {5, 6}) {
        Bytes whole = version == 6 ? r.to_bytes() : layout_of(r, 5).bytes();
        ASSERT_TRUE(read(whole));
        for (size_t n = 0; n < whole.size(); ++n)
            EXPECT_FALSE(read(Bytes(whole.begin(), whole.begin() + static_cast<long>(n))))
                << version << " " << n;
    }
}

TEST(Replay, CorruptedHeaderFields) {
    ZVReplay source = ZVReplay::create(6);
    // Setting a start makes the writer store this value instead of working out the created one.
    source.start_rng = 777;
    source.record({0.1, 0.2}, {0.3, 0.4});
    source.record({0.5, 0.6}, {0.7, 0.8});
    const Bytes whole = source.to_bytes();
    struct Case {
        const char* field;
        size_t offset;
        uint32_t value;
        bool accepted;
        // Null for refused cases. It is never called then, since the assertion on the outcome
        // leaves the test first.
        bool (*holds)(const ZVReplay&);
    };
    // Offsets are those of the version 6 header. Fewer ticks pass because the surplus input is
    // just trailing data, while one more tick needs 32 bytes that aren't there. The huge counts no
    // longer fit in 32 bits once multiplied by 8, so sizes must not wrap round to something small.
    // Patching the high word at 32 gives exactly 0.25 because the low word at 28 is zero.
    const Case cases[] = {
        {"magic: foreign", 0, 0x5A565200, false, nullptr},
        {"seed", 4, 99, true, [](const ZVReplay& r) { return r.seed_value == 99; }},
        {"ticks: fewer", 8, 1, true,
         [](const ZVReplay& r) { return r.tick_count() == 1 && r.inputs.size() == 4; }},
        {"ticks: one more", 8, 3, false, nullptr},
        {"ticks: huge", 8, 0xFFFFFFFF, false, nullptr},
        {"tuning count: 18", 12, 18, false, nullptr},
        {"tuning count: 33", 12, 33, false, nullptr},
        {"tuning count: huge", 12, 0xFFFFFFFF, false, nullptr},
        {"seats: 1", 16, 1, false, nullptr},
        {"seats: 3", 16, 3, false, nullptr},
        {"seats: 65", 16, 65, false, nullptr},
        {"seats: huge", 16, 0xFFFFFFFF, false, nullptr},
        {"side count: 5", 20, 5, false, nullptr},
        {"side count: 30", 20, 30, false, nullptr},
        {"side count: huge", 20, 0xFFFFFFFF, false, nullptr},
        {"start generator: 0", 24, 0, false, nullptr},
        {"start generator: other", 24, 0xFFFFFFFF, true,
         [](const ZVReplay& r) { return r.start_rng == 4294967295LL; }},
        {"start puck_vx: high word", 32, 0x3FD00000, true,
         [](const ZVReplay& r) { return r.start_puck_vx == 0.25; }},
    };
    for (const Case& c : cases) {
        Bytes b = whole;
        patch_u32(b, c.offset, c.value);
        auto r = read(b);
        ASSERT_EQ(r.has_value(), c.accepted) << c.field;
        if (r) {
            EXPECT_TRUE(c.holds(*r)) << c.field;
        }
    }
}

TEST(Replay, BytesAfterTheCountedBodyAreIgnored) {
    ZVReplay r = ZVReplay::create(6);
    r.start_rng = 31;
    r.record({0.1, 0.2}, {0.3, 0.4});
    for (int version : {5, 6}) {
        Bytes b = version == 6 ? r.to_bytes() : layout_of(r, 5).bytes();
        // Seven bytes are too few for another value, and the stored counts alone decide where the
        // body ends.
        b.insert(b.end(), {1, 2, 3, 4, 5, 6, 7});
        auto back = read(b);
        ASSERT_TRUE(back) << version;
        EXPECT_EQ(back->inputs, r.inputs) << version;
    }
}

// --- the recorded start --------------------------------------------------------

TEST(Replay, StartStateTakesTheRecordedStart) {
    ZVTuning t;
    t.serve_spread = 0.5;
    ZVReplay r = ZVReplay::create(12, &t);
    ZVState created = ZVState::create(12, ZVSuperTable::empty(), &t);
    // With start_rng still 0, the start is the one that create() makes from the same seed and
    // tuning.
    EXPECT_EQ(r.start_state(ZVSuperTable::empty()).fingerprint(), created.fingerprint());
    r.start_rng = 4242;
    r.start_puck_vx = -0.45;
    ZVState s = r.start_state(ZVSuperTable::empty());
    EXPECT_EQ(s.rng.state, 4242);
    EXPECT_EQ(s.puck_vx, -0.45);
    // Only the generator state and puck_vx are replaced. Everything else still comes from the
    // created state, so the recorded start depends on the same seed and tuning.
    EXPECT_EQ(s.puck_vy, created.puck_vy);
    EXPECT_EQ(s.mallets, created.mallets);
}

TEST(Replay, AStartNeverCapturedIsWrittenAsTheCreatedOne) {
    for (double spread : {0.0, 0.4}) {
        // Seed 0 is included because a generator state of 0 would be refused on reading: the state
        // written must not be 0 even then.
        for (int64_t seed : {int64_t{0}, int64_t{9}}) {
            ZVTuning t;
            t.serve_spread = spread;
            ZVReplay r = ZVReplay::create(seed, &t);
            // The match runs from the replay's own start without capture_start(), so start_rng is
            // still 0 when to_bytes() has to supply the created start.
            ZVState s = r.start_state(ZVSuperTable::empty());
            ZVScriptedPlayer a(1, 0), b(2, 1);
            for (int i = 0; i < 300; ++i) {
                ZVInput in0 = a.think(s), in1 = b.think(s);
                r.record(in0, in1);
                ZVSim::step(s, in0, in1);
            }
            Bytes bytes = r.to_bytes();
            ZVState created = ZVState::create(seed, ZVSuperTable::empty(), &t);
            EXPECT_EQ(read_u32(bytes, 24), static_cast<uint32_t>(created.rng.state)) << spread << " " << seed;
            auto back = read(bytes);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->start_puck_vx, created.puck_vx);
            EXPECT_EQ(back->play(ZVSuperTable::empty()).fingerprint(), s.fingerprint())
                << spread << " " << seed;
        }
    }
}

TEST(Replay, LiveMatchesRoundTripThroughTheFile) {
    enum class Powers { NONE, PLAIN, RAISE_SPREAD };
    struct Case {
        const char* name;
        int64_t seats;
        double spread;
        Powers powers;
        // Whether a re-simulation from the created state alone (no recorded
        // start, as before version 6) still finds the live match: only when
        // set-up and re-simulation drew the same number of times.
        bool created_start_agrees;
    };
    const Case cases[] = {
        {"duel", 2, 0.0, Powers::NONE, true},
        {"duel with spread", 2, 0.35, Powers::NONE, true},
        {"duel with powers", 2, 0.0, Powers::PLAIN, true},
        {"duel, powers open the spread", 2, 0.0, Powers::RAISE_SPREAD, true},
        {"duel, spread and powers", 2, 0.35, Powers::PLAIN, false},
        {"duel, spread widened by powers", 2, 0.2, Powers::RAISE_SPREAD, false},
        {"doubles", 4, 0.0, Powers::NONE, true},
        {"doubles with powers", 4, 0.0, Powers::PLAIN, true},
        {"doubles, spread and powers", 4, 0.35, Powers::RAISE_SPREAD, false},
    };
    const auto plain = plain_powers();
    const auto spread = spread_powers();
    int64_t seed = 400;
    for (const Case& c : cases) {
        ZVTuning t;
        t.serve_spread = c.spread;
        // A high target keeps the match from being won within the 1500 ticks, and powers here
        // don't lower it.
        t.goals_to_win = 30; // the match runs the whole recording
        const auto* powers = c.powers == Powers::PLAIN          ? &plain
                             : c.powers == Powers::RAISE_SPREAD ? &spread
                                                                : nullptr;
        // Each case gets its own seed, counted up from 401, so adding or moving a case changes the
        // matches after it.
        Recorded m = record_live(++seed, t, c.seats, powers, 1500);
        ASSERT_GT(m.live.score0 + m.live.score1, 0) << c.name; // goals were scored: serves replayed too

        auto back = read(m.replay.to_bytes());
        ASSERT_TRUE(back) << c.name;
        // Compares the start as well, so a capture lost in the file fails here, before the
        // fingerprints do.
        expect_same_replay(*back, m.replay);
        EXPECT_EQ(back->play(ZVSuperTable::empty()).fingerprint(), m.live.fingerprint()) << c.name;
        EXPECT_EQ(back->play(ZVSuperTable::empty()).score1, m.live.score1) << c.name;

        ZVReplay created_start = *back;
        // Turns the recorded start off in a copy, leaving sides, tuning and inputs alone, so any
        // difference in the result comes from the start.
        created_start.start_rng = 0;
        bool agrees = created_start.play(ZVSuperTable::empty()).fingerprint() == m.live.fingerprint();
        EXPECT_EQ(agrees, c.created_start_agrees) << c.name;
    }
}
