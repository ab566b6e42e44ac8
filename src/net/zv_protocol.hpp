#pragma once
// The messages between a player's client and the game host: a 5-byte header
// (magic, kind), nine packet kinds, the room-code and resume-token formats and
// the port rule. The same bytes travel as one ENet packet or one binary
// WebSocket message. Encoders clamp out-of-range values and never fail;
// decoders never read past the bytes they are given and answer nullopt for
// anything they cannot take (wrong magic or kind, short packet, bad count).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_json.hpp"
#include "sim/zv_side.hpp"
#include "sim/zv_tuning.hpp"

class ZVState;

using ZVBytes = std::vector<uint8_t>;

// JOIN, client to host.
struct ZVJoinPacket {
    ZVBytes token;     // empty when the client has none
    int64_t lobby = 0; // a ZVProtocol::Lobby value, as received
    std::string room;  // cleaned room code, "" for none
    int64_t target_wins = 1;
    bool draft_bonus = false;
    int64_t compat = 0; // 0 when the packet predates the field
};

// HELLO, host to client.
struct ZVHelloPacket {
    int64_t player = 0;
    int64_t seed = 0;
    int64_t tick = 0;
    ZVBytes token; // the eight bytes as received, zeros included
    ZVTuning tuning;
    std::vector<ZVSide> sides; // one per seat
    ZVSide side0, side1;
};

// INPUT, client to host.
struct ZVInputPacket {
    int64_t last_tick = 0;
    std::vector<double> targets; // x0, y0, x1, y1, ... oldest first
};

// INPUT read in place: the host's tick path reads one per seat per tick.
struct ZVInputTargets {
    static constexpr size_t CAPACITY = 64; // ZVProtocol::MAX_TARGETS
    int64_t last_tick = 0;
    size_t count = 0; // targets; target i at xy[2i], xy[2i + 1]
    std::array<double, 2 * CAPACITY> xy{};
};

// SNAPSHOT, host to one client.
struct ZVSnapshotPacket {
    int64_t seats = 2;
    std::vector<double> mallets; // x, y, vx, vy per seat
    std::vector<double> charges; // one per seat, byte / 255
    int64_t tick = 0;
    int64_t score0 = 0, score1 = 0;
    int64_t phase = 0;
    int64_t rally_hits = 0;
    int64_t phase_timer = 0;
    int64_t goal_event = -1;
    int64_t lead = 0;
    bool reset = false;
    std::array<double, 4> puck{}; // x, y, vx, vy
    double puck_spin = 0.0;
    std::array<double, 4> m0{}, m1{};
    int64_t super_phase = 0;
    int64_t super_owner = -1;
    int64_t super_timer = 0;
    int64_t super_fast = 0;
    double charge0 = 0.0, charge1 = 0.0;
    int64_t super_kind = 0;
    int64_t super_span = 0;
    int64_t super_next = -1;
    int64_t super_used = 0;
    int64_t super_after = -1;
    int64_t super_third = -1;
    std::array<double, 2> super{}; // super_vx, super_vy
};

struct ZVByePacket {
    int64_t reason = 0; // a ZVProtocol::Bye value
};

struct ZVWaitPacket {
    int64_t reason = 0; // a ZVProtocol::Wait value
    int64_t remaining = 0;
};

struct ZVPickPacket {
    int64_t what = 0; // a ZVProtocol::Pick value
    int64_t index = 0;
};

class ZVProtocol {
public:
    // Written little-endian, every packet starts 0x31 0x4E 0x56 0x5A ("ZVN1"
    // read big-endian).
    static constexpr uint32_t MAGIC = 0x5A564E31;
    // The host refuses a JOIN of any other level.
    static constexpr int64_t COMPAT = 2;
    // Consecutive ticks of targets each INPUT repeats.
    static constexpr int64_t INPUT_WINDOW = 5;
    static constexpr size_t TOKEN_SIZE = 8;
    static constexpr size_t ROOM_SIZE = 6;
    // 32 characters, without I, O, 0 and 1.
    static constexpr std::string_view ROOM_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

    static constexpr size_t HEADER_SIZE = 5;
    static constexpr size_t JOIN_SIZE = 24;
    static constexpr size_t BYE_SIZE = 6;
    static constexpr size_t WAIT_SIZE = 10;
    static constexpr size_t PICK_SIZE = 8;
    static constexpr size_t INPUT_HEADER_SIZE = 13;
    // Counts a decoder accepts.
    static constexpr int64_t MAX_SEATS = 64;
    static constexpr int64_t MAX_TARGETS = 64;
    // The largest HELLO: MAX_SEATS side arrays and a tuning of 255 values each.
    static constexpr size_t MAX_HELLO_SIZE = 28 + 255 * 8 + MAX_SEATS * 255 * 8;
    // What a transport accepts as one packet either way: the largest HELLO,
    // with room for the RUN texts (a few kilobytes) it also carries.
    static constexpr size_t MAX_PACKET_SIZE = 256 * 1024;
    static_assert(MAX_HELLO_SIZE <= MAX_PACKET_SIZE);

    enum class Kind : uint8_t {
        JOIN = 0,
        HELLO = 1,
        INPUT = 2,
        SNAPSHOT = 3,
        BYE = 4,
        WAIT = 5,
        RUN = 6,
        PICK = 7,
        PING = 8
    };
    enum class Pick : uint8_t {
        NODE = 0,
        DRAFT = 1,
        SKIP_DRAFT = 2,
        SHOP_OPEN = 3,
        SHOP_LEAVE = 4,
        BUY = 5,
        EVENT = 6
    };
    enum class Lobby : uint8_t { DUEL = 0, LADDER = 1, DOUBLES = 2, WATCH = 3, LADDER_DOUBLES = 4 };
    // The host never sends FORFEIT; a client takes it as REJECTED.
    enum class Bye : uint8_t { OPPONENT_LEFT = 0, FORFEIT = 1, REJECTED = 2, OUTDATED = 3 };
    enum class Wait : uint8_t { QUEUED = 0, OPPONENT_AWAY = 1, IN_MENUS = 2 };

    // Byte 4, or -1 for fewer than 5 bytes or another magic. Receivers
    // dispatch on it first and ignore -1 and unexpected kinds.
    static int64_t kind_of(std::span<const uint8_t> packet);

    // 24 bytes. The token is zero-padded or cut to 8 bytes, the room cleaned.
    static ZVBytes encode_join(std::span<const uint8_t> token = {}, int64_t lobby = 0,
                               std::string_view room = "", int64_t target_wins = 1, bool draft_bonus = false);
    // Fields an older, shorter JOIN lacks keep their defaults.
    static std::optional<ZVJoinPacket> decode_join(std::span<const uint8_t> packet);

    // Seats the receiver: tuning and every seat's side as binary64 arrays.
    static ZVBytes encode_hello_all(int64_t player, int64_t seed, const ZVTuning& tuning,
                                    std::span<const ZVSide> sides, int64_t tick,
                                    std::span<const uint8_t> token = {});
    static ZVBytes encode_hello(int64_t player, int64_t seed, const ZVTuning& tuning, const ZVSide& side0,
                                const ZVSide& side1, int64_t tick, std::span<const uint8_t> token = {});
    static std::optional<ZVHelloPacket> decode_hello(std::span<const uint8_t> packet);

    // targets: x0, y0, x1, y1, ... as binary32; an odd last value is left out.
    static ZVBytes encode_input(int64_t last_tick, std::span<const double> targets);
    // The same packet written into out: its length (INPUT_HEADER_SIZE + 8 per
    // target), or 0 (nothing written) when out is shorter.
    static size_t encode_input_into(std::span<uint8_t> out, int64_t last_tick,
                                    std::span<const double> targets);
    static std::optional<ZVInputPacket> decode_input(std::span<const uint8_t> packet);
    // The same checks without allocating; false leaves out unspecified.
    static bool decode_input_into(std::span<const uint8_t> packet, ZVInputTargets& out);

    // lead and reset differ per receiver.
    static ZVBytes encode_snapshot(const ZVState& state, int64_t lead = 0, bool reset = false);
    // The bytes a snapshot of that many players takes (seats clamped to
    // 2 ... 255, as the encoder does).
    static size_t snapshot_size(int64_t seats);
    // The same packet written into out: its length, or 0 (nothing written)
    // when out is shorter than snapshot_size(state.player_count()).
    static size_t encode_snapshot_into(std::span<uint8_t> out, const ZVState& state, int64_t lead = 0,
                                       bool reset = false);
    static std::optional<ZVSnapshotPacket> decode_snapshot(std::span<const uint8_t> packet);

    static ZVBytes encode_bye(int64_t reason);
    static std::optional<ZVByePacket> decode_bye(std::span<const uint8_t> packet);

    static ZVBytes encode_wait(int64_t reason, int64_t remaining = 0);
    static std::optional<ZVWaitPacket> decode_wait(std::span<const uint8_t> packet);

    // One compact JSON object {"ladder": ..., "run": ...} as UTF-8 text.
    static ZVBytes encode_run(const ZVJson& run, const ZVJson& ladder);
    static std::optional<ZVJson> decode_run(std::span<const uint8_t> packet);

    static ZVBytes encode_pick(int64_t what, int64_t index = 0);
    static std::optional<ZVPickPacket> decode_pick(std::span<const uint8_t> packet);

    // The header alone: a sign of life.
    static ZVBytes encode_ping();

    // ROOM_SIZE characters of ROOM_ALPHABET from the secure random source;
    // "" when the source fails.
    static std::string make_room();
    // Upper-cased, only ROOM_ALPHABET characters kept in order, first 6.
    static std::string clean_room(std::string_view text);
    // TOKEN_SIZE secure random bytes; empty when the source fails.
    static ZVBytes new_token();
    // Where a dedicated host of that level listens: 27060, then 10 more per
    // level above 1.
    static int64_t udp_port(int64_t compat = COMPAT);
};
