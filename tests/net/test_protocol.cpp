/*
 * Pins the wire format down to single bytes: packets are encoded and compared with hand-written
 * bytes, then whole, shortened and altered packets are decoded. A packet starts with four magic
 * bytes and a kind byte, and longer numbers go low byte first. The encoders clamp values that do
 * not fit their field, while the decoders check kind, length and counts and refuse with an empty
 * optional. The offsets written out here are what both ends agree on, so a layout change has to
 * touch encoder, decoder and these numbers together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/zv_protocol.hpp"
#include "sim/zv_state.hpp"

namespace {
using P = ZVProtocol;
using Bytes = std::vector<uint8_t>;

// The magic in the order it is sent, lowest byte first.
constexpr uint8_t M0 = 0x31, M1 = 0x4E, M2 = 0x56, M3 = 0x5A;

// Cuts a packet short to test length checks; n must not exceed the packet's size.
Bytes prefix(const Bytes& b, size_t n) {
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

int64_t lobby(P::Lobby l) { return static_cast<int64_t>(l); }

// Writes v low byte first, as the encoders do. The caller must leave four bytes from at onwards.
void put_u32(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
}

ZVTuning numbered_tuning() {
    ZVTuning t;
    std::vector<double> a = t.to_array();
    // Gives 0.5, 1.75, 3.0 and so on. As the values differ, two swapped fields would show up in a
    // comparison.
    for (size_t i = 0; i < a.size(); ++i) a[i] = 0.5 + static_cast<double>(i) * 1.25;
    t.from_array(a);
    return t;
}

ZVSide numbered_side(double base) {
    ZVSide s;
    std::vector<double> a = s.to_array();
    // Thirds have no exact binary form, so an exact round trip needs all 64 bits; a detour through
    // binary32 would change them.
    for (size_t i = 0; i < a.size(); ++i) a[i] = base + static_cast<double>(i) / 3.0;
    s.from_array(a);
    return s;
}
} // namespace

// --- header ------------------------------------------------------------------

TEST(Protocol, KindOfReadsByteFourOnlyAfterTheLittleEndianMagic) {
    struct Case {
        Bytes bytes;
        int64_t kind;
    };
    // Five bytes are the least that hold a kind: the bare magic gives -1. Kind 200 is passed
    // through, since kind_of checks the magic and not the range.
    const std::vector<Case> cases = {
        {{}, -1},
        {{M0, M1, M2, M3}, -1},
        {{M0, M1, M2, M3, 0}, 0},
        {{M0, M1, M2, M3, 8, 99}, 8},
        {{M0, M1, M2, M3, 200}, 200}, // unknown kinds pass; receivers ignore them
        {{M3, M2, M1, M0, 2}, -1},    // big-endian magic
        {{M0, M1, M2, 0x5B, 2}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(P::kind_of(c.bytes), c.kind) << ::testing::PrintToString(c.bytes);
}

TEST(Protocol, EnumerationsHaveTheirWireValues) {
    // These numbers travel in packets, so inserting an enumerator in the middle would make two
    // builds misread each other.
    EXPECT_EQ(static_cast<int>(P::Kind::JOIN), 0);
    EXPECT_EQ(static_cast<int>(P::Kind::SNAPSHOT), 3);
    EXPECT_EQ(static_cast<int>(P::Kind::PING), 8);
    EXPECT_EQ(static_cast<int>(P::Pick::EVENT), 6);
    EXPECT_EQ(static_cast<int>(P::Lobby::LADDER_DOUBLES), 4);
    EXPECT_EQ(static_cast<int>(P::Bye::OUTDATED), 3);
    EXPECT_EQ(static_cast<int>(P::Wait::IN_MENUS), 2);
}

TEST(Protocol, EveryDecoderRefusesAnotherKindAndAnotherMagic) {
    using Decoder = std::function<bool(const Bytes&)>;
    const ZVState state = ZVState::create(5, ZVSuperTable::empty());
    struct Case {
        const char* name;
        Bytes valid;
        Decoder decodes;
    };
    // Pairs a valid packet of each kind that has a decoder with that decoder, reduced to a yes or
    // no. PING carries nothing and has none here.
    const std::vector<Case> cases = {
        {"join", P::encode_join(), [](const Bytes& b) { return P::decode_join(b).has_value(); }},
        {"hello", P::encode_hello(1, 2, ZVTuning{}, ZVSide{}, ZVSide{}, 3),
         [](const Bytes& b) { return P::decode_hello(b).has_value(); }},
        {"input", P::encode_input(4, std::vector<double>(10, 0.5)),
         [](const Bytes& b) { return P::decode_input(b).has_value(); }},
        {"snapshot", P::encode_snapshot(state),
         [](const Bytes& b) { return P::decode_snapshot(b).has_value(); }},
        {"bye", P::encode_bye(2), [](const Bytes& b) { return P::decode_bye(b).has_value(); }},
        {"wait", P::encode_wait(1, 30), [](const Bytes& b) { return P::decode_wait(b).has_value(); }},
        {"run", P::encode_run(ZVJson::object(), ZVJson::object()),
         [](const Bytes& b) { return P::decode_run(b).has_value(); }},
        {"pick", P::encode_pick(5, 3), [](const Bytes& b) { return P::decode_pick(b).has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.decodes(c.valid));
        // Covers the kinds 0 to 8 and the unused 9.
        for (uint8_t kind = 0; kind <= 9; ++kind) {
            if (kind == c.valid[4]) continue;
            Bytes other = c.valid;
            // The body stays valid, so the kind byte alone has to cause the refusal.
            other[4] = kind;
            EXPECT_FALSE(c.decodes(other)) << "kind " << int(kind);
        }
        // Swapping the outer and the inner pair reverses the magic, as a big-endian sender would
        // write it.
        Bytes swapped = c.valid;
        std::swap(swapped[0], swapped[3]);
        std::swap(swapped[1], swapped[2]);
        EXPECT_FALSE(c.decodes(swapped));
        // Four bytes end just before the kind, so the decoder must check the length before reading
        // it.
        EXPECT_FALSE(c.decodes(prefix(c.valid, 4)));
    }
}

// --- JOIN --------------------------------------------------------------------

TEST(Protocol, JoinIsTwentyFourBytesAtTheirOffsets) {
    const Bytes token = {1, 2, 3, 4, 5, 6, 7, 8};
    // 5 + 8 + 1 + 6 + 1 + 1 + 2 = 24 bytes. The dash, the 0 and the 1 fall out of the room text,
    // which leaves exactly six letters. compat is not an argument; the encoder adds it by itself
    // as a 16-bit number.
    const Bytes expected = {M0,  M1,  M2,  M3,  0,              // header
                            1,   2,   3,   4,   5,   6,   7, 8, // token
                            3,                                  // lobby WATCH
                            'A', 'B', 'C', 'D', 'E', 'F',       // room, cleaned
                            4,                                  // target_wins
                            1,                                  // draft_bonus
                            2,   0};                            // compat
    EXPECT_EQ(P::encode_join(token, lobby(P::Lobby::WATCH), "ab-c0d1ef", 4, true), expected);
}

TEST(Protocol, JoinPadsAndCutsTokenAndRoomAndClampsItsBytes) {
    struct Case {
        Bytes token;
        int64_t lobby;
        std::string room;
        int64_t target_wins;
        Bytes token_bytes; // bytes 5..12
        uint8_t lobby_byte;
        Bytes room_bytes; // bytes 14..19
        uint8_t wins_byte;
    };
    // Short tokens and rooms are filled with zeros and long ones cut to 8 and 6 bytes. The lobby
    // is clamped to 0 to 255, the wins to 1 to 255, so 0 wins becomes 1. The last room has no
    // usable character and is sent as six zeros.
    const std::vector<Case> cases = {
        {{}, 0, "", 1, Bytes(8, 0), 0, Bytes(6, 0), 1},
        {{9, 8}, -5, "xy", 0, {9, 8, 0, 0, 0, 0, 0, 0}, 0, {'X', 'Y', 0, 0, 0, 0}, 1},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         300,
         "abcdefgh",
         999,
         {1, 2, 3, 4, 5, 6, 7, 8},
         255,
         {'A', 'B', 'C', 'D', 'E', 'F'},
         255},
        {{}, 255, "0-1 io", 255, Bytes(8, 0), 255, Bytes(6, 0), 255},
    };
    for (const Case& c : cases) {
        const Bytes b = P::encode_join(c.token, c.lobby, c.room, c.target_wins, false);
        ASSERT_EQ(b.size(), P::JOIN_SIZE);
        EXPECT_EQ(Bytes(b.begin() + 5, b.begin() + 13), c.token_bytes);
        EXPECT_EQ(b[13], c.lobby_byte);
        EXPECT_EQ(Bytes(b.begin() + 14, b.begin() + 20), c.room_bytes);
        EXPECT_EQ(b[20], c.wins_byte);
        EXPECT_EQ(b[21], 0);
    }
}

TEST(Protocol, JoinDecodesOnlyTheFieldsItsLengthHolds) {
    const Bytes full =
        P::encode_join(Bytes{1, 2, 3, 4, 5, 6, 7, 8}, lobby(P::Lobby::DOUBLES), "KQ7ZZP", 3, true);
    struct Case {
        size_t size;
        bool token;
        std::string room;
        int64_t target_wins;
        bool draft_bonus;
        int64_t compat;
    };
    // A field counts once its last byte is there. Token and lobby come as a pair: at 13 bytes the
    // token is complete, but without the lobby byte neither is taken. The room needs 20 bytes, the
    // wins 21, the bonus 22, and compat 24, so the half of it present at 23 reads as 0.
    const std::vector<Case> cases = {
        {5, false, "", 1, false, 0},       {13, false, "", 1, false, 0},
        {14, true, "", 1, false, 0},       {19, true, "", 1, false, 0},
        {20, true, "KQ7ZZP", 1, false, 0}, {21, true, "KQ7ZZP", 3, false, 0},
        {22, true, "KQ7ZZP", 3, true, 0},  {23, true, "KQ7ZZP", 3, true, 0},
        {24, true, "KQ7ZZP", 3, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Bytes b = prefix(full, c.size);
        std::optional<ZVJoinPacket> j = P::decode_join(b);
        ASSERT_TRUE(j.has_value());
        EXPECT_EQ(j->token, c.token ? Bytes({1, 2, 3, 4, 5, 6, 7, 8}) : Bytes());
        // The token flag decides the lobby too; 2 is the value of DOUBLES.
        EXPECT_EQ(j->lobby, c.token ? 2 : 0);
        EXPECT_EQ(j->room, c.room);
        EXPECT_EQ(j->target_wins, c.target_wins);
        EXPECT_EQ(j->draft_bonus, c.draft_bonus);
        EXPECT_EQ(j->compat, c.compat);
    }
    // Bytes beyond the 24 are ignored.
    Bytes longer = full;
    longer.push_back(77);
    std::optional<ZVJoinPacket> j = P::decode_join(longer);
    ASSERT_TRUE(j.has_value());
    EXPECT_EQ(j->compat, 2);
}

TEST(Protocol, JoinDecodingTakesRawBytesAsTheyCome) {
    // Starts from a valid packet and overwrites bytes by hand, to reach values the encoder would
    // have clamped or cleaned away.
    Bytes b = P::encode_join();
    b[13] = 200; // lobby: not clamped
    const Bytes room = {'k', 0, '1', 'm', '-', 'n'};
    std::copy(room.begin(), room.end(), b.begin() + 14);
    b[20] = 0; // target_wins raised to 1
    b[21] = 7; // any non-zero is true
    b[22] = 0x34;
    b[23] = 0x12;
    std::optional<ZVJoinPacket> j = P::decode_join(b);
    ASSERT_TRUE(j.has_value());
    EXPECT_TRUE(j->token.empty()); // eight zero bytes
    EXPECT_EQ(j->lobby, 200);
    // The room is cleaned on arrival as well: k is raised to upper case, and the zero byte, the 1
    // and the dash are dropped.
    EXPECT_EQ(j->room, "KMN");
    EXPECT_EQ(j->target_wins, 1);
    EXPECT_TRUE(j->draft_bonus);
    // Low byte first: 0x34 then 0x12 is 0x1234. A compat number unlike the own one is reported,
    // not refused.
    EXPECT_EQ(j->compat, 0x1234);
}

// --- room codes, tokens, ports -----------------------------------------------

TEST(Protocol, CleanRoomUpperCasesFiltersAndCuts) {
    // Characters are dropped before the cut to six, so "ab-c0d1ef" still fills a whole code. I, O,
    // 0 and 1 go in either case. The length 3 is given for the last text because a plain literal
    // would end at its zero byte.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ab-c0d1ef", "ABCDEF"}, {"abcdefgh", "ABCDEF"}, {"", ""},        {"IOio01", ""},
        {"  k 2 ", "K2"},        {"Zz9", "ZZ9"},         {"é\xffq", "Q"}, {std::string("A\0B", 3), "AB"},
    };
    for (const auto& [text, room] : cases) EXPECT_EQ(P::clean_room(text), room) << text;
}

TEST(Protocol, MadeRoomsAndTokensHaveTheirSizeAndAlphabet) {
    // 26 letters and 10 digits without I, O, 0 and 1 leave 32 characters, or 5 bits each; six of
    // them make the 30 bits mentioned below.
    EXPECT_EQ(P::ROOM_ALPHABET.size(), 32u);
    std::set<std::string> rooms;
    std::set<Bytes> tokens;
    for (int i = 0; i < 50; ++i) {
        const std::string room = P::make_room();
        ASSERT_EQ(room.size(), P::ROOM_SIZE);
        // A made code must pass through the cleaning unchanged, or the players would end up asking
        // for different rooms.
        EXPECT_EQ(P::clean_room(room), room);
        rooms.insert(room);
        const Bytes token = P::new_token();
        ASSERT_EQ(token.size(), P::TOKEN_SIZE);
        tokens.insert(token);
    }
    // 30 and 64 random bits: a repeat would mean the source is not random.
    EXPECT_EQ(rooms.size(), 50u);
    EXPECT_EQ(tokens.size(), 50u);
}

TEST(Protocol, UdpPortStepsByTenFromLevelOne) {
    // The port is 27060 + 10 x (level - 1), and levels below 1 count as 1. Level 3 gives 27080;
    // with no argument the result is that of level 2.
    EXPECT_EQ(P::udp_port(-3), 27060);
    EXPECT_EQ(P::udp_port(0), 27060);
    EXPECT_EQ(P::udp_port(1), 27060);
    EXPECT_EQ(P::udp_port(2), 27070);
    EXPECT_EQ(P::udp_port(3), 27080);
    EXPECT_EQ(P::udp_port(), 27070);
}

// --- INPUT -------------------------------------------------------------------

TEST(Protocol, InputWritesCountAndBinary32Pairs) {
    // 263 is 0x107, so its bytes are 7, 1, 0, 0. The count is the number of pairs, not of values.
    const Bytes expected = {M0, M1, M2,   M3,   2, // header
                            7,  1,  0,    0,       // last_tick 263
                            2,  0,  0,    0,       // count
                            0,  0,  0x80, 0x3F,    // 1.0
                            0,  0,  0,    0xC0,    // -2.0
                            0,  0,  0,    0x3F,    // 0.5
                            0,  0,  0x80, 0x3E};   // 0.25
    EXPECT_EQ(P::encode_input(263, std::vector<double>{1.0, -2.0, 0.5, 0.25}), expected);
    // An odd last value has no partner and is left out.
    EXPECT_EQ(P::encode_input(263, std::vector<double>{1.0, -2.0, 0.5, 0.25, 9.0}), expected);
    // Values round to binary32.
    std::optional<ZVInputPacket> in = P::decode_input(P::encode_input(1, std::vector<double>{0.1, 1e300}));
    ASSERT_TRUE(in.has_value());
    // 1e300 is beyond the binary32 range and becomes infinity. The decoder passes it on, so a
    // receiver has to check that targets are finite.
    EXPECT_EQ(in->targets,
              (std::vector<double>{static_cast<float>(0.1), std::numeric_limits<double>::infinity()}));
}

TEST(Protocol, InputNeedsACountOfOneToSixtyFourAndAllItsTargets) {
    struct Case {
        uint32_t count;
        size_t size;
        bool ok;
    };
    // A packet needs 13 + 8 x count bytes: 53 for five targets, while 52 is refused and 60 is
    // fine. The case with 65 targets has all its bytes, so the limit alone refuses it. The 12-byte
    // case ends inside the count.
    const std::vector<Case> cases = {
        {5, 53, true},           {5, 52, false}, {5, 60, true},  {0, 13, false}, {65, 13 + 8 * 65, false},
        {64, 13 + 8 * 64, true}, {1, 21, true},  {1, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "count " << c.count << " size " << c.size);
        Bytes b(c.size, 0);
        // Takes magic and kind from a ready-made ping, then turns the kind into INPUT.
        std::copy_n(P::encode_ping().begin(), 5, b.begin());
        b[4] = 2;
        // The 12-byte packet has no room for the count, and writing it would run past the end.
        if (c.size >= 13) put_u32(b, 9, c.count);
        for (size_t i = 13; i < c.size; ++i) b[i] = 0x3F; // 0.7470...
        std::optional<ZVInputPacket> in = P::decode_input(b);
        ASSERT_EQ(in.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(in->targets.size(), 2 * c.count);
        }
    }
}

TEST(Protocol, InputIntoACallersBufferWritesTheSameBytesOrNothing) {
    const std::vector<double> targets = {0.1, -0.2, 0.3, 0.4, 9.0}; // the odd last value is left out
    const Bytes expected = P::encode_input(77, targets);
    // Four of the five values form pairs, at four bytes each.
    ASSERT_EQ(expected.size(), P::INPUT_HEADER_SIZE + 16);
    // Two spare bytes with a known pattern show whether the encoder writes past its packet.
    Bytes room(expected.size() + 2, 0xAB);
    ASSERT_EQ(P::encode_input_into(room, 77, targets), expected.size());
    EXPECT_EQ(Bytes(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_EQ(room.back(), 0xAB);
    Bytes short_room(expected.size() - 1, 0xAB);
    EXPECT_EQ(P::encode_input_into(short_room, 77, targets), 0u);
    // The size must be checked before the first byte is written; a buffer that is too small stays
    // as it was.
    EXPECT_EQ(short_room, Bytes(expected.size() - 1, 0xAB));
}

// --- SNAPSHOT ----------------------------------------------------------------

TEST(Protocol, TwoSeatSnapshotIsOneHundredAndOneBytes) {
    ZVState s = ZVState::create(3, ZVSuperTable::empty());
    // Four different bytes reveal a wrong byte order. The fields below mix values that fit with
    // values that have to be clamped.
    s.tick = 0x01020304;
    s.score0 = 3;
    s.score1 = 258;
    s.phase = Phase::GOAL_PAUSE;
    s.rally_hits = 300;
    s.phase_timer = -4;
    s.goal_event = -1;
    s.super_phase = Super::FIRED;
    s.super_owner = -1;
    s.super_timer = 70000;
    s.super_fast = 513;
    s.charges = {0.5, 1.0};
    s.super_kind = 3;
    s.super_span = 1000;
    s.super_next = 200;
    s.super_used = 5;
    s.super_after = -7;
    s.super_third = 2;
    s.puck_x = 1.0, s.puck_y = -2.0, s.puck_vx = 0.5, s.puck_vy = 0.25;
    s.mallets = {2.0, -1.0, 0.0, 0.0, -1.0, 2.0, 4.0, 3.0};
    s.super_vx = 0.5, s.super_vy = -2.0;
    s.puck_spin = 0.25;
    // The fixed part fills bytes 0 to 40. Then come 15 floats: four for the puck, four per mallet,
    // two for the super and one for the spin, so 41 + 60 = 101. Charges are scaled by 255 and cut
    // down, so 0.5 gives 127.5 and is sent as 127.
    const Bytes expected = {
        M0,   M1,   M2,   M3,   3, // header
        4,    3,    2,    1,       // tick
        3,    0,                   // score0
        2,    1,                   // score1
        1,                         // phase
        255,                       // rally_hits 300
        0,    0,                   // phase_timer -4
        0xFF, 0xFF,                // goal_event -1
        7,    1,                   // lead 7, reset
        2,                         // super_phase
        0xFF,                      // super_owner -1
        0xFF, 0xFF,                // super_timer 70000
        1,    2,                   // super_fast 513
        127,  255,                 // charges 0.5, 1.0
        3,                         // super_kind
        0xE8, 3,                   // super_span 1000
        127,                       // super_next 200
        5,    0,                   // super_used
        0xFF,                      // super_after -7
        2,                         // super_third
        2,                         // seats
        0,    0,    0,             // padding
        0,    0,    0x80, 0x3F,    // puck x 1
        0,    0,    0,    0xC0,    // puck y -2
        0,    0,    0,    0x3F,    // puck vx 0.5
        0,    0,    0x80, 0x3E,    // puck vy 0.25
        0,    0,    0,    0x40,    // mallet 0 x 2
        0,    0,    0x80, 0xBF,    // mallet 0 y -1
        0,    0,    0,    0,       // mallet 0 vx 0
        0,    0,    0,    0,       // mallet 0 vy 0
        0,    0,    0x80, 0xBF,    // mallet 1 x -1
        0,    0,    0,    0x40,    // mallet 1 y 2
        0,    0,    0x80, 0x40,    // mallet 1 vx 4
        0,    0,    0x40, 0x40,    // mallet 1 vy 3
        0,    0,    0,    0x3F,    // super_vx 0.5
        0,    0,    0,    0xC0,    // super_vy -2
        0,    0,    0x80, 0x3E,    // spin 0.25
    };
    EXPECT_EQ(P::encode_snapshot(s, 7, true), expected);
}

TEST(Protocol, SnapshotClampsEachFieldIntoItsByte) {
    struct Case {
        const char* name;
        std::function<void(ZVState&)> set;
        int64_t lead;
        // Offset of the field in the packet; just the bytes listed in the case are compared from
        // there.
        size_t at;
        Bytes bytes;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Counters and timers stop at 0 below and at 255 or 65535 above. super_next, super_after and
    // super_third are signed bytes, where -1 is the lowest value kept and 127 the highest: -9
    // becomes 0xFF and 128 becomes 127. 600 fits and is 0x258, hence 0x58, 2.
    const std::vector<Case> cases = {
        {"rally_hits -3", [](ZVState& s) { s.rally_hits = -3; }, 0, 14, {0}},
        {"phase_timer 600", [](ZVState& s) { s.phase_timer = 600; }, 0, 15, {0x58, 2}},
        {"goal_event 1", [](ZVState& s) { s.goal_event = 1; }, 0, 17, {1, 0}},
        {"lead 300", [](ZVState&) {}, 300, 19, {255, 0}},
        {"lead -1", [](ZVState&) {}, -1, 19, {0, 0}},
        {"super_timer -2", [](ZVState& s) { s.super_timer = -2; }, 0, 23, {0, 0}},
        {"super_fast 99999", [](ZVState& s) { s.super_fast = 99999; }, 0, 25, {0xFF, 0xFF}},
        {"charges -1, 2",
         [](ZVState& s) {
             s.charges = {-1.0, 2.0};
         },
         0,
         27,
         {0, 255}},
        {"charges NaN, 0.999",
         [nan](ZVState& s) {
             // Converting NaN to an integer is undefined in C++, so it has to be caught first and
             // sent as 0. 0.999 x 255 is 254.7 and is cut to 254, so 255 is kept for a full
             // charge.
             s.charges = {nan, 0.999};
         },
         0,
         27,
         {0, 254}},
        {"super_kind 999", [](ZVState& s) { s.super_kind = 999; }, 0, 29, {255}},
        {"super_span -1", [](ZVState& s) { s.super_span = -1; }, 0, 30, {0, 0}},
        {"super_next -9", [](ZVState& s) { s.super_next = -9; }, 0, 32, {0xFF}},
        {"super_used 70000", [](ZVState& s) { s.super_used = 70000; }, 0, 33, {0xFF, 0xFF}},
        {"super_after 127", [](ZVState& s) { s.super_after = 127; }, 0, 35, {127}},
        {"super_third 128", [](ZVState& s) { s.super_third = 128; }, 0, 36, {127}},
        {"super_owner 1", [](ZVState& s) { s.super_owner = 1; }, 0, 22, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVState s = ZVState::create(9, ZVSuperTable::empty());
        c.set(s);
        const Bytes b = P::encode_snapshot(s, c.lead, false);
        ASSERT_EQ(b.size(), 101u);
        EXPECT_EQ(Bytes(b.begin() + static_cast<std::ptrdiff_t>(c.at),
                        b.begin() + static_cast<std::ptrdiff_t>(c.at + c.bytes.size())),
                  c.bytes);
    }
}

TEST(Protocol, FourSeatSnapshotEndsWithTheChargesOfSeatsTwoAndThree) {
    ZVState s = ZVState::create(4, ZVSuperTable::empty(), nullptr, 4);
    // 16 values from -5 to 10, four per mallet. Mallet 1 therefore holds -1, 0, 1, 2, which the m1
    // check below relies on.
    for (size_t i = 0; i < s.mallets.size(); ++i) s.mallets[i] = static_cast<double>(i) - 5.0;
    s.charges = {0.0, 0.25, 0.5, 1.0};
    s.puck_spin = -3.0;
    const Bytes b = P::encode_snapshot(s, 2, false);
    ASSERT_EQ(b.size(), 135u);
    EXPECT_EQ(b[37], 4);
    // Charges 0 and 1 keep their places at bytes 27 and 28; those of seats 2 and 3 come last,
    // after the spin at 129 to 132.
    EXPECT_EQ(b[133], 127);
    EXPECT_EQ(b[134], 255);

    std::optional<ZVSnapshotPacket> d = P::decode_snapshot(b);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->seats, 4);
    EXPECT_EQ(d->mallets, s.mallets);
    // A charge comes back as byte / 255, not as it was set: 0.25 x 255 = 63.75 is sent as 63.
    EXPECT_EQ(d->charges, (std::vector<double>{0.0, 63.0 / 255.0, 127.0 / 255.0, 1.0}));
    EXPECT_EQ(d->puck_spin, -3.0);
    EXPECT_EQ(d->m1, (std::array<double, 4>{-1.0, 0.0, 1.0, 2.0}));
    EXPECT_EQ(d->lead, 2);
    EXPECT_FALSE(d->reset);
}

TEST(Protocol, SnapshotIntoACallersBufferWritesTheSameBytesOrNothing) {
    for (int64_t seats : {2, 4}) {
        SCOPED_TRACE(::testing::Message() << seats << " seats");
        ZVState s = ZVState::create(9, ZVSuperTable::empty(), nullptr, seats);
        s.puck_x = 0.125;
        s.charges.assign(static_cast<size_t>(seats), 0.5);
        const Bytes expected = P::encode_snapshot(s, 3, true);
        const size_t size = P::snapshot_size(seats);
        ASSERT_EQ(size, expected.size());
        // Three spare bytes must keep their pattern, so an overrun is seen.
        Bytes room(size + 3, 0xAB);
        ASSERT_EQ(P::encode_snapshot_into(room, s, 3, true), size);
        EXPECT_EQ(Bytes(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(size)), expected);
        EXPECT_EQ(Bytes(room.begin() + static_cast<std::ptrdiff_t>(size), room.end()), Bytes(3, 0xAB));
        // One byte too few must give 0 and leave the buffer untouched, with no half-written packet
        // in it.
        Bytes short_room(size - 1, 0xAB);
        EXPECT_EQ(P::encode_snapshot_into(short_room, s, 3, true), 0u);
        EXPECT_EQ(short_room, Bytes(size - 1, 0xAB));
    }
    EXPECT_EQ(P::snapshot_size(1), P::snapshot_size(2)) << "a table counts at least two seats";
}

TEST(Protocol, SnapshotRoundTripsEveryField) {
    ZVState s = ZVState::create(11, ZVSuperTable::empty());
    // Too large for a signed 32-bit number but within the unsigned range, so it would come back
    // negative if the tick were read as signed.
    s.tick = 4000000000LL;
    s.score0 = 6, s.score1 = 65535;
    s.phase = Phase::FINISHED;
    s.rally_hits = 17;
    s.phase_timer = 90;
    s.goal_event = 1;
    s.super_phase = Super::ARMING;
    s.super_owner = 1;
    s.super_timer = 44;
    s.super_fast = 3;
    s.charges = {0.5, 0.2};
    s.super_kind = 4, s.super_span = 120, s.super_next = 9, s.super_used = 2, s.super_after = -1,
    s.super_third = 0;
    // Sums of powers of two, which binary32 holds exactly, so the checks below can use plain
    // equality.
    s.puck_x = 0.125, s.puck_y = -0.75, s.puck_vx = 3.5, s.puck_vy = -1.0, s.puck_spin = 0.0625;
    s.mallets = {1, 2, 3, 4, 5, 6, 7, 8};
    s.super_vx = -8.0, s.super_vy = 16.0;
    std::optional<ZVSnapshotPacket> d = P::decode_snapshot(P::encode_snapshot(s, 255, true));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->tick, 4000000000LL);
    EXPECT_EQ(d->score0, 6);
    EXPECT_EQ(d->score1, 65535);
    EXPECT_EQ(d->phase, 2);
    EXPECT_EQ(d->rally_hits, 17);
    EXPECT_EQ(d->phase_timer, 90);
    EXPECT_EQ(d->goal_event, 1);
    EXPECT_EQ(d->lead, 255);
    EXPECT_TRUE(d->reset);
    EXPECT_EQ(d->super_phase, 1);
    EXPECT_EQ(d->super_owner, 1);
    EXPECT_EQ(d->super_timer, 44);
    EXPECT_EQ(d->super_fast, 3);
    EXPECT_EQ(d->charge0, 127.0 / 255.0);
    // 0.2 x 255 is 51, so this charge loses nothing, while 0.5 above comes back as 127/255.
    EXPECT_EQ(d->charge1, 51.0 / 255.0);
    EXPECT_EQ(d->super_kind, 4);
    EXPECT_EQ(d->super_span, 120);
    EXPECT_EQ(d->super_next, 9);
    EXPECT_EQ(d->super_used, 2);
    EXPECT_EQ(d->super_after, -1);
    EXPECT_EQ(d->super_third, 0);
    EXPECT_EQ(d->puck, (std::array<double, 4>{0.125, -0.75, 3.5, -1.0}));
    EXPECT_EQ(d->puck_spin, 0.0625);
    EXPECT_EQ(d->m0, (std::array<double, 4>{1, 2, 3, 4}));
    EXPECT_EQ(d->m1, (std::array<double, 4>{5, 6, 7, 8}));
    EXPECT_EQ(d->super, (std::array<double, 2>{-8.0, 16.0}));
    EXPECT_EQ(d->seats, 2);
}

TEST(Protocol, SnapshotDecodingByLengthAndSeats) {
    ZVState s4 = ZVState::create(4, ZVSuperTable::empty(), nullptr, 4);
    s4.charges = {0.0, 0.0, 1.0, 1.0};
    s4.puck_spin = 2.0;
    const Bytes four = P::encode_snapshot(s4);
    // W = 41 + 4 x (4 + 16 + 2) = 129: spin at 129, extra charges at 133.
    {
        SCOPED_TRACE("one float short: no spin, charges read from W");
        // Two bytes follow W, too few for a spin. They are then taken as the charges of seats 2
        // and 3, and the spin stays 0.
        Bytes b = prefix(four, 131);
        b[129] = 51, b[130] = 255;
        std::optional<ZVSnapshotPacket> d = P::decode_snapshot(b);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->puck_spin, 0.0);
        EXPECT_EQ(d->charges[2], 51.0 / 255.0);
        EXPECT_EQ(d->charges[3], 1.0);
    }
    {
        SCOPED_TRACE("missing charge bytes read as 0");
        // Keeps the whole spin and the charge of seat 2 at byte 133, but cuts the one of seat 3 at
        // 134.
        std::optional<ZVSnapshotPacket> d = P::decode_snapshot(prefix(four, 134));
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->puck_spin, 2.0);
        EXPECT_EQ(d->charges, (std::vector<double>{0.0, 0.0, 1.0, 0.0}));
        // Exactly W bytes: the least that decodes, with neither spin nor extra charges.
        d = P::decode_snapshot(prefix(four, 129));
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->charges, (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
    }
    // One byte less cuts into the last float of the super, which is not optional.
    EXPECT_FALSE(P::decode_snapshot(prefix(four, 128)).has_value());

    const Bytes two = P::encode_snapshot(ZVState::create(4, ZVSuperTable::empty()));
    // For two seats W is 41 + 4 x (4 + 8 + 2) = 97. At 97 the packet decodes without a spin, at 96
    // it does not, and at 37 even the seats byte is missing.
    EXPECT_TRUE(P::decode_snapshot(prefix(two, 97)).has_value());
    EXPECT_FALSE(P::decode_snapshot(prefix(two, 96)).has_value());
    EXPECT_FALSE(P::decode_snapshot(prefix(two, 37)).has_value());
    // A seats byte of 0 or 1 is read as two seats, the smallest table.
    for (uint8_t seats : {0, 1}) {
        Bytes b = two;
        b[37] = seats;
        std::optional<ZVSnapshotPacket> d = P::decode_snapshot(b);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->seats, 2);
    }
    // 64 seats decode from a long enough packet; 65 never do.
    for (uint8_t seats : {64, 65}) {
        Bytes b = two;
        b[37] = seats;
        // Room for puck, mallets, super, spin and the extra charges: 41 + 4 x 263 + 62 = 1155
        // bytes for 64 seats. The packet with 65 is full length too, so nothing but the seat limit
        // can refuse it.
        b.resize(41 + 4 * (4 + 4 * size_t{seats} + 3) + seats - 2u, 0);
        EXPECT_EQ(P::decode_snapshot(b).has_value(), seats == 64);
    }
}

// --- HELLO -------------------------------------------------------------------

TEST(Protocol, HelloLaysOutCountsAndBinary64Arrays) {
    const ZVTuning tuning = numbered_tuning();
    // The seed needs 33 bits. The field holds 32, so 0x123456789 is sent as 0x23456789.
    const Bytes b = P::encode_hello(1, 0x1'2345'6789LL, tuning, numbered_side(10), numbered_side(20), 77,
                                    Bytes{0xAA, 0xBB});
    const size_t f = ZVTuning::ARRAY_SIZE, s = ZVSide::ARRAY_SIZE;
    // 28 bytes come before the arrays: header 5, player, seed and tick 4 each, token 8 and three
    // count bytes. Each array value takes 8.
    ASSERT_EQ(b.size(), 28 + 8 * f + 2 * 8 * s);
    EXPECT_EQ(Bytes(b.begin() + 5, b.begin() + 17),
              (Bytes{1, 0, 0, 0, 0x89, 0x67, 0x45, 0x23, 77, 0, 0, 0})); // seed: low 32 bits
    EXPECT_EQ(Bytes(b.begin() + 17, b.begin() + 25), (Bytes{0xAA, 0xBB, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(b[25], 2);
    // The array lengths travel with the packet, so a receiver can find the sides even if its own
    // arrays have another length.
    EXPECT_EQ(b[26], f);
    EXPECT_EQ(b[27], s);
    // tuning value 0 is 0.5 = 0x3FE0000000000000
    EXPECT_EQ(Bytes(b.begin() + 28, b.begin() + 36), (Bytes{0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
    // seat 1's value 0 is 20.0 = 0x4034000000000000
    const size_t seat1 = 28 + 8 * f + 8 * s;
    EXPECT_EQ(Bytes(b.begin() + static_cast<std::ptrdiff_t>(seat1),
                    b.begin() + static_cast<std::ptrdiff_t>(seat1 + 8)),
              (Bytes{0, 0, 0, 0, 0, 0, 0x34, 0x40}));
}

TEST(Protocol, HelloRoundTripsEverySeat) {
    const ZVTuning tuning = numbered_tuning();
    const std::vector<ZVSide> sides = {numbered_side(1), numbered_side(2), numbered_side(3),
                                       numbered_side(4)};
    std::optional<ZVHelloPacket> h = P::decode_hello(P::encode_hello_all(3, 99, tuning, sides, 12345));
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->player, 3);
    EXPECT_EQ(h->seed, 99);
    EXPECT_EQ(h->tick, 12345);
    EXPECT_EQ(h->token, Bytes(8, 0)); // zeros kept as they are
    EXPECT_EQ(h->tuning.to_array(), tuning.to_array());
    ASSERT_EQ(h->sides.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(h->sides[i].to_array(), sides[i].to_array()) << i;
    // side0 and side1 repeat the first two entries of sides, so both ways of reading must agree.
    EXPECT_EQ(h->side0.to_array(), sides[0].to_array());
    EXPECT_EQ(h->side1.to_array(), sides[1].to_array());
}

TEST(Protocol, HelloRefusesBadCountsAndShortArrays) {
    // Hand-made HELLO: seats, F, S given, then `extra` bytes more or fewer than
    // the arrays need; each value 1.0.
    auto hello = [](uint8_t seats, uint8_t f, uint8_t s, int extra) {
        Bytes b = {M0, M1, M2, M3, 1};
        // Leaves player, seed, tick and token zero; the three counts follow at byte 25.
        b.resize(25, 0);
        b.insert(b.end(), {seats, f, s});
        const size_t values = f + size_t{seats} * s;
        // 1.0 in binary64, low byte first.
        for (size_t i = 0; i < values; ++i) b.insert(b.end(), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
        // A negative extra cuts into the last value, a positive one appends zeros.
        b.resize(static_cast<size_t>(static_cast<int>(b.size()) + extra), 0);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
    };
    // Allowed are 2 to 64 seats, at least 19 tuning values and at least 6 values per side. The
    // smallest packet has 19 + 2 x 6 = 31 values, or 276 bytes. Arrays longer than the receiver
    // knows are accepted, and the surplus values must not shift the sides that follow.
    const std::vector<Case> cases = {
        {"smallest", hello(2, 19, 6, 0), true},
        {"trailing bytes ignored", hello(2, 19, 6, 5), true},
        {"longer arrays than known", hello(2, 40, 35, 0), true},
        {"one byte short", hello(2, 19, 6, -1), false},
        {"27 bytes", prefix(hello(2, 19, 6, 0), 27), false},
        {"one seat", hello(1, 19, 6, 0), false},
        {"64 seats", hello(64, 19, 6, 0), true},
        {"65 seats", hello(65, 19, 6, 0), false},
        {"18 tuning values", hello(2, 18, 6, 0), false},
        {"5 side values", hello(2, 19, 5, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ZVHelloPacket> h = P::decode_hello(c.bytes);
        ASSERT_EQ(h.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(h->sides.size(), size_t{c.bytes[25]});
        // Index 18 is the last value of the shortest allowed tuning array, so it is present in all
        // accepted cases.
        EXPECT_EQ(h->tuning.get(18), 1.0);
        // A field the array does not reach keeps its default.
        if (c.bytes[26] == 19) {
            EXPECT_EQ(h->tuning.spin_damping, ZVTuning{}.spin_damping);
        }
        EXPECT_EQ(h->side1.mallet_max_speed, 1.0);
    }
}

// --- BYE, WAIT, PICK, PING, RUN ------------------------------------------------

TEST(Protocol, SmallPacketsHaveFixedSizesAndClampTheirFields) {
    struct Case {
        const char* name;
        Bytes bytes;
        Bytes expected;
    };
    // BYE takes 6 bytes, WAIT 10, PICK 8 and PING 5. Negative values become 0 and large ones the
    // field's maximum instead of wrapping: without the clamp, a BYE reason of 300 would arrive as
    // 44. The pick index 258 is sent as 2, 1.
    const std::vector<Case> cases = {
        {"bye", P::encode_bye(static_cast<int64_t>(P::Bye::OUTDATED)), {M0, M1, M2, M3, 4, 3}},
        {"bye 300", P::encode_bye(300), {M0, M1, M2, M3, 4, 255}},
        {"bye -1", P::encode_bye(-1), {M0, M1, M2, M3, 4, 0}},
        {"wait", P::encode_wait(1, 0x01020304), {M0, M1, M2, M3, 5, 1, 4, 3, 2, 1}},
        {"wait -5", P::encode_wait(0, -5), {M0, M1, M2, M3, 5, 0, 0, 0, 0, 0}},
        {"pick", P::encode_pick(static_cast<int64_t>(P::Pick::BUY), 258), {M0, M1, M2, M3, 7, 5, 2, 1}},
        {"pick clamped", P::encode_pick(999, 70000), {M0, M1, M2, M3, 7, 255, 0xFF, 0xFF}},
        {"pick negative", P::encode_pick(-1, -1), {M0, M1, M2, M3, 7, 0, 0, 0}},
        {"ping", P::encode_ping(), {M0, M1, M2, M3, 8}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.name;
}

TEST(Protocol, SmallPacketsDecodeOnlyAtFullLength) {
    // A remaining time of 4000000000 and an index of 65535 would turn negative if these fields
    // were read as signed.
    const Bytes bye = P::encode_bye(2), wait = P::encode_wait(1, 4000000000LL),
                pick = P::encode_pick(6, 65535);
    ASSERT_TRUE(P::decode_bye(bye).has_value());
    EXPECT_EQ(P::decode_bye(bye)->reason, 2);
    // Each prefix below is one byte short of the full packet: 5 of 6, 9 of 10 and 7 of 8.
    EXPECT_FALSE(P::decode_bye(prefix(bye, 5)).has_value());
    ASSERT_TRUE(P::decode_wait(wait).has_value());
    EXPECT_EQ(P::decode_wait(wait)->reason, 1);
    EXPECT_EQ(P::decode_wait(wait)->remaining, 4000000000LL);
    EXPECT_FALSE(P::decode_wait(prefix(wait, 9)).has_value());
    ASSERT_TRUE(P::decode_pick(pick).has_value());
    EXPECT_EQ(P::decode_pick(pick)->what, 6);
    EXPECT_EQ(P::decode_pick(pick)->index, 65535);
    EXPECT_FALSE(P::decode_pick(prefix(pick, 7)).has_value());
}

TEST(Protocol, RunCarriesOneCompactJsonObject) {
    const ZVJson run = {{"wins", 3}, {"name", "Kéa"}};
    const ZVJson ladder = {{"token", "00ff00ff00ff00ff"}, {"ranks", {1, 2.5}}};
    const Bytes b = P::encode_run(run, ladder);
    const std::string text(b.begin() + 5, b.end());
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 5), (Bytes{M0, M1, M2, M3, 6}));
    // No spaces, and the keys come out sorted, ladder before run and name before wins, though they
    // were set in another order. The é is sent as plain UTF-8 and not as an escape.
    EXPECT_EQ(text,
              R"({"ladder":{"ranks":[1,2.5],"token":"00ff00ff00ff00ff"},"run":{"name":"Kéa","wins":3}})");
    std::optional<ZVJson> d = P::decode_run(b);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ((*d)["run"], run);
    EXPECT_EQ((*d)["ladder"], ladder);
}

TEST(Protocol, RunDecodesOnlyAJsonObject) {
    auto run = [](const std::string& text) {
        Bytes b = {M0, M1, M2, M3, 6};
        // The text has no length field or end mark; it runs to the end of the packet.
        b.insert(b.end(), text.begin(), text.end());
        return b;
    };
    // [1] and 7 are valid JSON but not objects. The cut-off object and the one followed by other
    // text must come back as a refusal, not as an exception or a partial result.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false},        {"{}", true},    {"[1]", false},      {"7", false},
        {"{\"a\":", false}, {"{} x", false}, {"{\"a\":1}", true},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(P::decode_run(run(text)).has_value(), ok) << text;
}
