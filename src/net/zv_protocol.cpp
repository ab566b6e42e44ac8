// The wire format of every packet, byte for byte, and the codes, tokens and ports.
// Contents: JOIN · HELLO · INPUT · SNAPSHOT · BYE, WAIT, RUN, PICK, PING · room codes, tokens,
//   ports.
#include "net/zv_protocol.hpp"
#include "net/zv_ports.hpp"

#if defined(__EMSCRIPTEN__)
#include <unistd.h> // getentropy: the page's crypto.getRandomValues
#else
#include <openssl/rand.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "sim/zv_state.hpp"

namespace {
using Kind = ZVProtocol::Kind;

// Little-endian writer; every put appends.
struct Writer {
    ZVBytes bytes;

    // Every packet opens with these five bytes, the magic then the kind, which is what kind_of()
    // checks before a decoder reads further.
    explicit Writer(Kind kind) {
        // Room for a four-seat SNAPSHOT: the host writes dozens per tick.
        bytes.reserve(160);
        put_u32(ZVProtocol::MAGIC);
        put_u8(static_cast<uint64_t>(kind));
    }
    // The low bits of v: fields whose clamp is not the width itself are
    // clamped by the caller.
    void put_u8(uint64_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    // Lowest byte first, so 300 (0x012C) goes out as 2C 01; bits above the width are dropped.
    void put_u16(uint64_t v) {
        for (int k = 0; k < 2; ++k) put_u8(v >> (8 * k));
    }
    // A negative value cast to uint64_t keeps its two's complement low bits: -1 is sent as FF FF
    // FF FF.
    void put_u32(uint64_t v) {
        for (int k = 0; k < 4; ++k) put_u8(v >> (8 * k));
    }
    void put_u64(uint64_t v) {
        for (int k = 0; k < 8; ++k) put_u8(v >> (8 * k));
    }
    // Narrows to binary32, then sends the bit pattern as an integer, so the byte order is the same
    // on any host. memcpy reads the bits without breaking the aliasing rules.
    void put_f32(double v) {
        float f = static_cast<float>(v);
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        put_u32(bits);
    }
    // Keeps all 64 bits, so a HELLO's tuning and side values arrive exactly as they were, where
    // put_f32 rounds.
    void put_f64(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        put_u64(bits);
    }
    void put_zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
};

// Little-endian reads at an offset; bytes past the end read as 0, so no read
// ever leaves the packet whatever the caller checked.
uint64_t get_le(std::span<const uint8_t> p, size_t at, int width) {
    // A field cut short keeps the bytes it has: width 4 over a packet that ends in 2C 01 gives
    // 300. Missing bytes are not reported, so a decoder that must refuse short packets has to
    // check the size itself.
    uint64_t v = 0;
    for (int k = 0; k < width; ++k) {
        size_t i = at + static_cast<size_t>(k);
        if (i < p.size()) v |= static_cast<uint64_t>(p[i]) << (8 * k);
    }
    return v;
}
int64_t get_u8(std::span<const uint8_t> p, size_t at) { return static_cast<int64_t>(get_le(p, at, 1)); }
int64_t get_u16(std::span<const uint8_t> p, size_t at) { return static_cast<int64_t>(get_le(p, at, 2)); }
// The result is widened, not sign-extended: a tick of -1 sent through put_u32 comes back as
// 4294967295.
int64_t get_u32(std::span<const uint8_t> p, size_t at) { return static_cast<int64_t>(get_le(p, at, 4)); }
// The cast to int8_t restores the sign: 0xFF is read as -1, where get_u8 would give 255.
int64_t get_s8(std::span<const uint8_t> p, size_t at) { return static_cast<int8_t>(get_le(p, at, 1)); }
int64_t get_s16(std::span<const uint8_t> p, size_t at) { return static_cast<int16_t>(get_le(p, at, 2)); }
double get_f32(std::span<const uint8_t> p, size_t at) {
    uint32_t bits = static_cast<uint32_t>(get_le(p, at, 4));
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
double get_f64(std::span<const uint8_t> p, size_t at) {
    uint64_t bits = get_le(p, at, 8);
    double d = 0.0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// False also for a packet too short for a header or with another magic, since kind_of() answers -1
// for those.
bool is_kind(std::span<const uint8_t> packet, Kind kind) {
    return ZVProtocol::kind_of(packet) == static_cast<int64_t>(kind);
}

// Exactly TOKEN_SIZE bytes: a shorter token zero-padded, a longer one cut.
void put_token(Writer& w, std::span<const uint8_t> token) {
    // The length is fixed because the fields after a token are read at constant offsets; a token
    // of another length would shift them all.
    for (size_t i = 0; i < ZVProtocol::TOKEN_SIZE; ++i) w.put_u8(i < token.size() ? token[i] : 0);
}

// A charge as one byte: trunc(clamp(c, 0, 1) x 255); NaN sends 0.
uint64_t charge_byte(double c) {
    // Written as a negation so that NaN, which fails every comparison, leaves here with the
    // negative charges instead of reaching the integer cast, where it would be undefined.
    if (!(c > 0.0)) return 0;
    if (c > 1.0) c = 1.0;
    // Truncation keeps 255 for a full charge: 0.999 gives 254, and 0.5 gives 127, which decodes as
    // 127 / 255, about 0.498.
    return static_cast<uint64_t>(c * 255.0);
}

// A negative bound survives the cast as two's complement: -1 clamped to -1..127 ends in the byte
// 0xFF, which get_s8 reads back as -1. lo must not exceed hi.
uint64_t clamped(int64_t v, int64_t lo, int64_t hi) { return static_cast<uint64_t>(std::clamp(v, lo, hi)); }

// Writes at fixed offsets of a buffer already checked to hold the packet.
struct FixedWriter {
    // Cut by the encoders to the exact packet size; the writes below do no bounds check of their
    // own.
    std::span<uint8_t> out;
    size_t next = 0; // where the next float or trailing byte goes

    // Writes at an absolute offset and leaves next alone, so fixed fields can be filled in any
    // order without moving the float cursor.
    void put_le(size_t at, size_t width, uint64_t v) {
        for (size_t k = 0; k < width; ++k) out[at + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    void put_f32(double v) {
        float f = static_cast<float>(v);
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        put_le(next, 4, bits);
        next += 4;
    }
    // Shares the cursor with put_f32, so the trailing bytes land right after the last float
    // written.
    void put_u8(uint64_t v) { put_le(next++, 1, v); }
};
} // namespace

// The size is tested first because get_le would pad a short packet with zeros and packet[4] would
// read past its end. The kind byte is returned as it stands, known or not.
int64_t ZVProtocol::kind_of(std::span<const uint8_t> packet) {
    if (packet.size() < HEADER_SIZE || get_le(packet, 0, 4) != MAGIC) return -1;
    return packet[4];
}

// --- JOIN ----------------------------------------------------------------------------------------

ZVBytes ZVProtocol::encode_join(std::span<const uint8_t> token, int64_t lobby, std::string_view room,
                                int64_t target_wins, bool draft_bonus) {
    // Layout: token at 5, lobby at 13, room at 14, target wins at 20, draft flag at 21,
    // compatibility level at 22; 24 bytes in all. decode_join reads these same offsets, so a new
    // field can only go at the end.
    Writer w(Kind::JOIN);
    put_token(w, token);
    w.put_u8(clamped(lobby, 0, 255));
    // Cleaned before sending, so the code travels upper-case and within the alphabet; a shorter
    // one is filled with zeros, which the decoder skips.
    const std::string code = clean_room(room);
    for (size_t i = 0; i < ROOM_SIZE; ++i) w.put_u8(i < code.size() ? static_cast<uint8_t>(code[i]) : 0);
    w.put_u8(clamped(target_wins, 1, 255));
    w.put_u8(draft_bonus ? 1 : 0);
    w.put_u16(static_cast<uint64_t>(COMPAT));
    return w.bytes;
}

std::optional<ZVJoinPacket> ZVProtocol::decode_join(std::span<const uint8_t> packet) {
    // Only a wrong kind is refused. A shorter JOIN is still accepted, and each field it lacks
    // keeps ZVJoinPacket's default, which lets the receiver answer a peer that sends fewer fields.
    if (!is_kind(packet, Kind::JOIN)) return std::nullopt;
    ZVJoinPacket join;
    if (packet.size() < 14) return join;
    const auto token = packet.subspan(5, TOKEN_SIZE);
    // put_token sends an absent token as zeros, so a token of zeros leaves join.token as it was
    // built instead of filling it.
    if (std::any_of(token.begin(), token.end(), [](uint8_t b) { return b != 0; }))
        join.token.assign(token.begin(), token.end());
    join.lobby = get_u8(packet, 13);
    if (packet.size() >= 20) {
        std::string text;
        for (uint8_t b : packet.subspan(14, ROOM_SIZE))
            if (b != 0) text.push_back(static_cast<char>(b));
        // Cleaned again on arrival: the bytes come from the network and need not have passed
        // through encode_join.
        join.room = clean_room(text);
    }
    // A byte of 0 becomes 1, the same lower bound as the encoder's.
    if (packet.size() >= 21) join.target_wins = std::clamp<int64_t>(get_u8(packet, 20), 1, 255);
    if (packet.size() >= 22) join.draft_bonus = get_u8(packet, 21) != 0;
    if (packet.size() >= 24) join.compat = get_u16(packet, 22);
    return join;
}

// --- HELLO ---------------------------------------------------------------------------------------

ZVBytes ZVProtocol::encode_hello_all(int64_t player, int64_t seed, const ZVTuning& tuning,
                                     std::span<const ZVSide> sides, int64_t tick,
                                     std::span<const uint8_t> token) {
    // Layout: player at 5, seed at 9, tick at 13, token at 17, the three counts (seats, tuning
    // values, values per side) at 25 to 27, then the doubles from 28: tuning first, then each side
    // in seat order.
    Writer w(Kind::HELLO);
    w.put_u32(static_cast<uint64_t>(player));
    w.put_u32(static_cast<uint64_t>(seed));
    w.put_u32(static_cast<uint64_t>(tick));
    put_token(w, token);
    // The counts say what follows, so arrays are cut to what a byte can count.
    const size_t seats = std::min<size_t>(sides.size(), 255);
    w.put_u8(std::clamp<size_t>(sides.size(), 2, 255));
    std::vector<double> t = tuning.to_array();
    t.resize(std::min<size_t>(t.size(), 255));
    w.put_u8(t.size());
    // The first side sets the length for all; the resize below cuts or zero-pads the others to it,
    // because one count byte describes every seat's array.
    const size_t s = sides.empty() ? 0 : std::min<size_t>(sides[0].to_array().size(), 255);
    w.put_u8(s);
    for (double v : t) w.put_f64(v);
    for (size_t seat = 0; seat < seats; ++seat) {
        std::vector<double> a = sides[seat].to_array();
        a.resize(s, 0.0);
        for (double v : a) w.put_f64(v);
    }
    return w.bytes;
}

ZVBytes ZVProtocol::encode_hello(int64_t player, int64_t seed, const ZVTuning& tuning, const ZVSide& side0,
                                 const ZVSide& side1, int64_t tick, std::span<const uint8_t> token) {
    // The two-seat form copies both sides into one array, since encode_hello_all takes a
    // contiguous span.
    const ZVSide sides[2] = {side0, side1};
    return encode_hello_all(player, seed, tuning, sides, tick, token);
}

// Refuses the packet whole on any mismatch, including when from_array rejects the tuning or a
// side; a partly read HELLO is never returned.
std::optional<ZVHelloPacket> ZVProtocol::decode_hello(std::span<const uint8_t> packet) {
    if (!is_kind(packet, Kind::HELLO) || packet.size() < 28) return std::nullopt;
    const int64_t seats = get_u8(packet, 25);
    const size_t f = static_cast<size_t>(get_u8(packet, 26));
    const size_t s = static_cast<size_t>(get_u8(packet, 27));
    if (seats < 2 || seats > MAX_SEATS) return std::nullopt;
    // Arrays longer than this build's FIELD_COUNT pass this test and shorter ones do not. The
    // packet's own counts f and s, not the constants, then set the stride, so the sides are found
    // even when the tuning carries more values.
    if (f < static_cast<size_t>(ZVTuning::FIELD_COUNT) || s < static_cast<size_t>(ZVSide::FIELD_COUNT))
        return std::nullopt;
    const size_t sides_at = 28 + 8 * f;
    // With 40 tuning values, 10 per side and 2 seats, the sides start at 28 + 320 = 348 and the
    // packet needs 348 + 160 = 508 bytes. This must come before the reads, which would quietly
    // turn missing doubles into 0.
    if (packet.size() < sides_at + 8 * static_cast<size_t>(seats) * s) return std::nullopt;

    ZVHelloPacket hello;
    hello.player = get_u32(packet, 5);
    hello.seed = get_u32(packet, 9);
    hello.tick = get_u32(packet, 13);
    const auto token = packet.subspan(17, TOKEN_SIZE);
    // Unlike decode_join, the token is stored as received, even when it is all zeros.
    hello.token.assign(token.begin(), token.end());
    std::vector<double> values(f);
    for (size_t i = 0; i < f; ++i) values[i] = get_f64(packet, 28 + 8 * i);
    if (!hello.tuning.from_array(values)) return std::nullopt;
    // The buffer is reused from the tuning to the sides; each pass below overwrites all s entries,
    // so nothing carries over between seats.
    values.resize(s);
    for (int64_t seat = 0; seat < seats; ++seat) {
        const size_t at = sides_at + 8 * s * static_cast<size_t>(seat);
        for (size_t i = 0; i < s; ++i) values[i] = get_f64(packet, at + 8 * i);
        ZVSide side;
        if (!side.from_array(values)) return std::nullopt;
        hello.sides.push_back(side);
    }
    // Both exist because fewer than two seats was refused above.
    hello.side0 = hello.sides[0];
    hello.side1 = hello.sides[1];
    return hello;
}

// --- INPUT ---------------------------------------------------------------------------------------

ZVBytes ZVProtocol::encode_input(int64_t last_tick, std::span<const double> targets) {
    // Targets are flat x, y pairs; an odd value left at the end is dropped, so 5 values send 2
    // pairs. With no pairs the packet is still built, but decode_input_into refuses a count of 0.
    Writer w(Kind::INPUT);
    const size_t count = targets.size() / 2;
    w.put_u32(static_cast<uint64_t>(last_tick));
    w.put_u32(count);
    for (size_t i = 0; i < 2 * count; ++i) w.put_f32(targets[i]);
    return w.bytes;
}

// The same bytes as encode_input, written into the caller's buffer without allocating. Returns the
// size written, or 0 with the buffer untouched when it is too small; 3 pairs take 13 + 24 = 37
// bytes.
size_t ZVProtocol::encode_input_into(std::span<uint8_t> out, int64_t last_tick,
                                     std::span<const double> targets) {
    const size_t count = targets.size() / 2;
    const size_t size = INPUT_HEADER_SIZE + 8 * count;
    if (out.size() < size) return 0;
    FixedWriter w{out.first(size), INPUT_HEADER_SIZE};
    w.put_le(0, 4, MAGIC);
    w.put_le(4, 1, static_cast<uint64_t>(Kind::INPUT));
    w.put_le(5, 4, static_cast<uint64_t>(last_tick));
    w.put_le(9, 4, count);
    for (size_t i = 0; i < 2 * count; ++i) w.put_f32(targets[i]);
    return size;
}

// Goes through decode_input_into so both forms accept the same packets, then copies only the pairs
// received: the fixed array beyond 2 x count holds nothing from this packet.
std::optional<ZVInputPacket> ZVProtocol::decode_input(std::span<const uint8_t> packet) {
    ZVInputTargets read;
    if (!decode_input_into(packet, read)) return std::nullopt;
    ZVInputPacket input;
    input.last_tick = read.last_tick;
    input.targets.assign(read.xy.begin(), read.xy.begin() + static_cast<std::ptrdiff_t>(2 * read.count));
    return input;
}

// decode_input_into limits the count by MAX_TARGETS but fills an array sized by CAPACITY; if the
// two drifted apart, that limit would no longer fit the array.
static_assert(ZVInputTargets::CAPACITY == static_cast<size_t>(ZVProtocol::MAX_TARGETS));

// All checks come before the first write, so out is unchanged when this returns false and a caller
// can reuse one ZVInputTargets from packet to packet.
bool ZVProtocol::decode_input_into(std::span<const uint8_t> packet, ZVInputTargets& out) {
    if (!is_kind(packet, Kind::INPUT) || packet.size() < 13) return false;
    const int64_t count = get_u32(packet, 9);
    // The count comes from the network: it is bounded here before it sizes the length test and
    // indexes out.xy.
    if (count == 0 || count > MAX_TARGETS) return false;
    if (packet.size() < 13 + 8 * static_cast<size_t>(count)) return false;
    out.last_tick = get_u32(packet, 5);
    out.count = static_cast<size_t>(count);
    for (size_t i = 0; i < 2 * out.count; ++i) out.xy[i] = get_f32(packet, 13 + 4 * i);
    return true;
}

// --- SNAPSHOT ------------------------------------------------------------------------------------
//
// The fixed part, in wire order, then the floats (binary32): puck x, y, vx,
// vy; x, y, vx, vy per seat; super vx, vy; puck spin; then one charge byte per
// seat after the first two. Older packets end before the spin.

namespace {
// The order is the wire order: snap_at() adds up the widths of the fields before one, so inserting
// or moving an entry shifts every later offset. Each entry needs its row at the same place in
// SNAP_FIELDS.
enum class Snap : uint8_t {
    TICK,
    SCORE0,
    SCORE1,
    PHASE,
    RALLY_HITS,
    PHASE_TIMER,
    GOAL_EVENT,
    LEAD, // lead in the low byte, the reset flag as bit 8
    SUPER_PHASE,
    SUPER_OWNER,
    SUPER_TIMER,
    SUPER_FAST,
    CHARGE0,
    CHARGE1,
    SUPER_KIND,
    SUPER_SPAN,
    SUPER_NEXT,
    SUPER_USED,
    SUPER_AFTER,
    SUPER_THIRD,
    SEATS,
    PADDING,
    COUNT
};

// The width in bytes, and whether snap_get extends the sign on reading; writing is the same for
// both.
struct SnapField {
    uint8_t width;
    bool is_signed;
};

// Rows follow Snap, eight to a line: TICK to LEAD, SUPER_PHASE to SUPER_SPAN, SUPER_NEXT to
// PADDING. Signed rows are those that can carry a negative value such as -1.
constexpr SnapField SNAP_FIELDS[] = {
    {4, false}, {2, false}, {2, false}, {1, false}, {1, false}, {2, false}, {2, true},  {2, false},
    {1, false}, {1, true},  {2, false}, {2, false}, {1, false}, {1, false}, {1, false}, {2, false},
    {1, true},  {2, false}, {1, true},  {1, true},  {1, false}, {3, false},
};
// Catches a row missing or added, but not two rows swapped; the offsets asserted below catch only
// some of those.
static_assert(std::size(SNAP_FIELDS) == static_cast<size_t>(Snap::COUNT));

// SCORE1, for example, is at 5 + 4 (TICK) + 2 (SCORE0) = 11.
constexpr size_t snap_at(Snap field) {
    size_t at = ZVProtocol::HEADER_SIZE;
    for (size_t i = 0; i < static_cast<size_t>(field); ++i) at += SNAP_FIELDS[i].width;
    return at;
}

constexpr size_t SNAP_FLOATS_AT = snap_at(Snap::COUNT);
// Floats before the spin: the puck, the mallets, the super's velocity.
constexpr size_t snap_floats(size_t seats) { return 4 + 4 * seats + 2; }
// Pins offsets that are already on the wire, so a change to the table that moves them fails to
// compile. From the header, 5 + 16 bytes up to LEAD + 6 up to SUPER_FAST puts CHARGE0 at 27.
static_assert(SNAP_FLOATS_AT == 41 && snap_at(Snap::SEATS) == 37 && snap_at(Snap::CHARGE0) == 27,
              "the snapshot's fixed part as clients read it");

// Only the field's low bytes are kept, so a value that may not fit has to be clamped by the
// caller.
void snap_put(FixedWriter& w, Snap field, uint64_t v) {
    w.put_le(snap_at(field), SNAP_FIELDS[static_cast<size_t>(field)].width, v);
}

int64_t snap_get(std::span<const uint8_t> p, Snap field) {
    const SnapField f = SNAP_FIELDS[static_cast<size_t>(field)];
    const size_t at = snap_at(field);
    // Handles signed fields of one or two bytes only; a wider signed row would need its own reader
    // here.
    if (f.is_signed) return f.width == 1 ? get_s8(p, at) : get_s16(p, at);
    return static_cast<int64_t>(get_le(p, at, f.width));
}
} // namespace

// The + 1 is the spin, and n - 2 counts the charge bytes outside the fixed part. Two seats take 41
// + 4 x 15 = 101 bytes, four take 41 + 4 x 23 + 2 = 135.
size_t ZVProtocol::snapshot_size(int64_t seats) {
    const size_t n = static_cast<size_t>(std::clamp<int64_t>(seats, 2, 255));
    return SNAP_FLOATS_AT + 4 * (snap_floats(n) + 1) + (n - 2);
}

// Sized by the same function the writer checks against, so the call below cannot run out of room.
ZVBytes ZVProtocol::encode_snapshot(const ZVState& state, int64_t lead, bool reset) {
    ZVBytes bytes(snapshot_size(state.player_count()));
    encode_snapshot_into(bytes, state, lead, reset);
    return bytes;
}

// Returns the bytes written, or 0 without touching out when it is too small. The seat count is
// clamped exactly as in snapshot_size(), so the size and the loops below agree.
size_t ZVProtocol::encode_snapshot_into(std::span<uint8_t> out, const ZVState& state, int64_t lead,
                                        bool reset) {
    const int64_t seats = std::clamp<int64_t>(state.player_count(), 2, 255);
    const size_t size = snapshot_size(seats);
    if (out.size() < size) return 0;
    // A seat the state lacks (fewer than two players) sends zeros.
    auto mallet = [&](int64_t seat, size_t k) {
        // Four values per seat, x, y, vx, vy: seat 1's vx is entry 4 + 2 = 6.
        const size_t i = 4 * static_cast<size_t>(seat) + k;
        return i < state.mallets.size() ? state.mallets[i] : 0.0;
    };
    auto charge = [&](int64_t seat) {
        const size_t i = static_cast<size_t>(seat);
        return i < state.charges.size() ? charge_byte(state.charges[i]) : 0;
    };
    // The cursor starts at the floats; the fixed fields below go to their own offsets and do not
    // move it.
    FixedWriter w{out.first(size), SNAP_FLOATS_AT};
    w.put_le(0, 4, MAGIC);
    w.put_le(4, 1, static_cast<uint64_t>(Kind::SNAPSHOT));
    snap_put(w, Snap::TICK, static_cast<uint64_t>(state.tick));
    snap_put(w, Snap::SCORE0, static_cast<uint64_t>(state.score0));
    snap_put(w, Snap::SCORE1, static_cast<uint64_t>(state.score1));
    snap_put(w, Snap::PHASE, static_cast<uint64_t>(state.phase));
    snap_put(w, Snap::RALLY_HITS, clamped(state.rally_hits, 0, 255));
    snap_put(w, Snap::PHASE_TIMER, static_cast<uint64_t>(std::max<int64_t>(state.phase_timer, 0)));
    snap_put(w, Snap::GOAL_EVENT, static_cast<uint64_t>(state.goal_event));
    // Both share 16 bits: a lead of 3 with reset is 3 + 256 = 259, which the decoder splits back
    // into 3 and true. The clamp to 255 keeps a large lead from setting the flag.
    snap_put(w, Snap::LEAD, clamped(lead, 0, 255) | (reset ? 256 : 0));
    snap_put(w, Snap::SUPER_PHASE, static_cast<uint64_t>(state.super_phase));
    snap_put(w, Snap::SUPER_OWNER, static_cast<uint64_t>(state.super_owner));
    snap_put(w, Snap::SUPER_TIMER, clamped(state.super_timer, 0, 65535));
    snap_put(w, Snap::SUPER_FAST, clamped(state.super_fast, 0, 65535));
    snap_put(w, Snap::CHARGE0, charge(0));
    snap_put(w, Snap::CHARGE1, charge(1));
    snap_put(w, Snap::SUPER_KIND, clamped(state.super_kind, 0, 255));
    snap_put(w, Snap::SUPER_SPAN, clamped(state.super_span, 0, 65535));
    // The upper bound is 127, not 255, because the field is read as a signed byte: 200 would come
    // back as -56.
    snap_put(w, Snap::SUPER_NEXT, clamped(state.super_next, -1, 127));
    snap_put(w, Snap::SUPER_USED, clamped(state.super_used, 0, 65535));
    snap_put(w, Snap::SUPER_AFTER, clamped(state.super_after, -1, 127));
    snap_put(w, Snap::SUPER_THIRD, clamped(state.super_third, -1, 127));
    snap_put(w, Snap::SEATS, static_cast<uint64_t>(seats));
    snap_put(w, Snap::PADDING, 0);
    // From here the order of the calls is the wire order, since each one advances the cursor;
    // decode_snapshot reads in the same sequence.
    for (double v : {state.puck_x, state.puck_y, state.puck_vx, state.puck_vy}) w.put_f32(v);
    for (int64_t seat = 0; seat < seats; ++seat)
        for (size_t k = 0; k < 4; ++k) w.put_f32(mallet(seat, k));
    w.put_f32(state.super_vx);
    w.put_f32(state.super_vy);
    w.put_f32(state.puck_spin);
    // Seats 0 and 1 already have their charges in the fixed part.
    for (int64_t seat = 2; seat < seats; ++seat) w.put_u8(charge(seat));
    return size;
}

std::optional<ZVSnapshotPacket> ZVProtocol::decode_snapshot(std::span<const uint8_t> packet) {
    // The packet must reach the seat byte at 37, because the rest of its expected length depends
    // on it.
    if (!is_kind(packet, Kind::SNAPSHOT) || packet.size() <= snap_at(Snap::SEATS)) return std::nullopt;
    // A count of 0 or 1 is read as two seats, the fewest a snapshot is laid out for.
    const int64_t seats = std::max<int64_t>(snap_get(packet, Snap::SEATS), 2);
    if (seats > MAX_SEATS) return std::nullopt;
    // W: where the spin starts; without it the extra charges start there.
    const size_t w = SNAP_FLOATS_AT + 4 * snap_floats(static_cast<size_t>(seats));
    // Without this test the missing floats would decode as 0 and put the puck and mallets at the
    // origin.
    if (packet.size() < w) return std::nullopt;
    // With four seats, w is 41 + 88 = 129: a packet without the spin ends at 131 after its two
    // extra charges, one with it at 135, so reaching 133 tells them apart.
    const bool has_spin = packet.size() >= w + 4;

    ZVSnapshotPacket s;
    s.seats = seats;
    s.tick = snap_get(packet, Snap::TICK);
    s.score0 = snap_get(packet, Snap::SCORE0);
    s.score1 = snap_get(packet, Snap::SCORE1);
    s.phase = snap_get(packet, Snap::PHASE);
    s.rally_hits = snap_get(packet, Snap::RALLY_HITS);
    s.phase_timer = snap_get(packet, Snap::PHASE_TIMER);
    s.goal_event = snap_get(packet, Snap::GOAL_EVENT);
    const int64_t lead = snap_get(packet, Snap::LEAD);
    s.lead = lead & 255;
    s.reset = (lead & 256) != 0;
    s.super_phase = snap_get(packet, Snap::SUPER_PHASE);
    s.super_owner = snap_get(packet, Snap::SUPER_OWNER);
    s.super_timer = snap_get(packet, Snap::SUPER_TIMER);
    s.super_fast = snap_get(packet, Snap::SUPER_FAST);
    s.super_kind = snap_get(packet, Snap::SUPER_KIND);
    s.super_span = snap_get(packet, Snap::SUPER_SPAN);
    s.super_next = snap_get(packet, Snap::SUPER_NEXT);
    s.super_used = snap_get(packet, Snap::SUPER_USED);
    s.super_after = snap_get(packet, Snap::SUPER_AFTER);
    s.super_third = snap_get(packet, Snap::SUPER_THIRD);

    // One cursor for all that follows the fixed part. The lambda moves it four bytes a call, so
    // the reads below must stay in the encoder's order.
    size_t at = SNAP_FLOATS_AT;
    auto next_float = [&] {
        double v = get_f32(packet, at);
        at += 4;
        return v;
    };
    for (double& v : s.puck) v = next_float();
    s.mallets.resize(4 * static_cast<size_t>(seats));
    for (double& v : s.mallets) v = next_float();
    s.super[0] = next_float();
    s.super[1] = next_float();
    // When absent, the cursor stays at w, where the extra charges then begin, and puck_spin keeps
    // its default.
    if (has_spin) s.puck_spin = next_float();
    // Copies of the first two seats for code that reads m0 and m1; seats is at least 2, so eight
    // values are there.
    std::copy_n(s.mallets.begin(), 4, s.m0.begin());
    std::copy_n(s.mallets.begin() + 4, 4, s.m1.begin());

    // The inverse of charge_byte: 255 gives exactly 1.0.
    s.charges.push_back(static_cast<double>(snap_get(packet, Snap::CHARGE0)) / 255.0);
    s.charges.push_back(static_cast<double>(snap_get(packet, Snap::CHARGE1)) / 255.0);
    // Goes on from where the floats ended. A charge byte missing from the packet reads as 0, since
    // the size test above covers only the floats.
    for (int64_t seat = 2; seat < seats; ++seat, ++at)
        s.charges.push_back(static_cast<double>(get_u8(packet, at)) / 255.0);
    s.charge0 = s.charges[0];
    s.charge1 = s.charges[1];
    return s;
}

// --- BYE, WAIT, RUN, PICK, PING ------------------------------------------------------------------

ZVBytes ZVProtocol::encode_bye(int64_t reason) {
    // One byte of reason after the header, at offset 5.
    Writer w(Kind::BYE);
    w.put_u8(clamped(reason, 0, 255));
    return w.bytes;
}

std::optional<ZVByePacket> ZVProtocol::decode_bye(std::span<const uint8_t> packet) {
    if (!is_kind(packet, Kind::BYE) || packet.size() < BYE_SIZE) return std::nullopt;
    return ZVByePacket{get_u8(packet, 5)};
}

ZVBytes ZVProtocol::encode_wait(int64_t reason, int64_t remaining) {
    Writer w(Kind::WAIT);
    w.put_u8(static_cast<uint64_t>(reason));
    // The reason is at 5 and this count at 6; a negative remainder is sent as 0, as unsigned it
    // would read as a huge wait.
    w.put_u32(static_cast<uint64_t>(std::max<int64_t>(remaining, 0)));
    return w.bytes;
}

std::optional<ZVWaitPacket> ZVProtocol::decode_wait(std::span<const uint8_t> packet) {
    if (!is_kind(packet, Kind::WAIT) || packet.size() < WAIT_SIZE) return std::nullopt;
    return ZVWaitPacket{get_u8(packet, 5), get_u32(packet, 6)};
}

// The JSON text runs to the end of the packet with no length field, so nothing can be added after
// it.
ZVBytes ZVProtocol::encode_run(const ZVJson& run, const ZVJson& ladder) {
    Writer w(Kind::RUN);
    ZVJson both = ZVJson::object();
    both["run"] = run;
    both["ladder"] = ladder;
    const std::string text = ZVJsonIO::dump(both, -1);
    w.bytes.insert(w.bytes.end(), text.begin(), text.end());
    return w.bytes;
}

std::optional<ZVJson> ZVProtocol::decode_run(std::span<const uint8_t> packet) {
    // Asks for at least one byte of text after the header.
    if (!is_kind(packet, Kind::RUN) || packet.size() < 6) return std::nullopt;
    const auto text = packet.subspan(HEADER_SIZE);
    std::optional<ZVJson> value =
        ZVJsonIO::parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    // Only the outer object is checked: the caller must still test for "run" and "ladder" and for
    // their types.
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

ZVBytes ZVProtocol::encode_pick(int64_t what, int64_t index) {
    Writer w(Kind::PICK);
    w.put_u8(clamped(what, 0, 255));
    // Clamped, not wrapped: an index of 70000 is sent as 65535 instead of 4464.
    w.put_u16(clamped(index, 0, 65535));
    return w.bytes;
}

std::optional<ZVPickPacket> ZVProtocol::decode_pick(std::span<const uint8_t> packet) {
    if (!is_kind(packet, Kind::PICK) || packet.size() < PICK_SIZE) return std::nullopt;
    return ZVPickPacket{get_u8(packet, 5), get_u16(packet, 6)};
}

// The header alone; the receiver needs nothing more than kind_of().
ZVBytes ZVProtocol::encode_ping() { return Writer(Kind::PING).bytes; }

// --- room codes, tokens, ports -------------------------------------------------------------------

namespace {
// Bytes from the system's secure random source; false when it gave none.
bool secure_bytes(unsigned char* out, std::size_t n) {
#if defined(__EMSCRIPTEN__)
    // getentropy fails for more than 256 bytes in one call, so a larger request is turned down
    // first.
    return n <= 256 && getentropy(out, n) == 0;
#else
    // RAND_bytes returns 1 on success only; its failure codes are 0 and -1, so testing for
    // non-zero would accept an error.
    return RAND_bytes(out, static_cast<int>(n)) == 1;
#endif
}
} // namespace

// Empty when the system gave no random bytes, so the caller must check before using the code. The
// remainder keeps each index inside the alphabet.
std::string ZVProtocol::make_room() {
    unsigned char raw[ROOM_SIZE];
    if (!secure_bytes(raw, ROOM_SIZE)) return std::string();
    std::string room;
    for (unsigned char b : raw) room.push_back(ROOM_ALPHABET[b % ROOM_ALPHABET.size()]);
    return room;
}

// Characters outside the alphabet are skipped, not refused, so separators typed into a code do no
// harm. The result may be shorter than ROOM_SIZE, even empty; a caller that needs a full code must
// check its length.
std::string ZVProtocol::clean_room(std::string_view text) {
    std::string room;
    for (char c : text) {
        // Counts the characters kept, not those read, so skipped ones do not use up a place and
        // the rest of a long text is ignored.
        if (room.size() == ROOM_SIZE) break;
        // ASCII upper-casing only: no other character maps into the alphabet.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (ROOM_ALPHABET.find(c) != std::string_view::npos) room.push_back(c);
    }
    return room;
}

// Empty on failure, never a partly filled or zeroed token; the caller must test for that.
ZVBytes ZVProtocol::new_token() {
    ZVBytes token(TOKEN_SIZE);
    if (!secure_bytes(token.data(), TOKEN_SIZE)) return ZVBytes();
    return token;
}

// Level 1 gives 27060, level 2 gives 27070, level 3 gives 27080; anything below 1 counts as level
// 1, so the port never falls under the base.
int64_t ZVProtocol::udp_port(int64_t compat) {
    return ZVPorts::GAME_UDP + ZVPorts::COMPAT_STRIDE * (std::max<int64_t>(compat, 1) - 1);
}
