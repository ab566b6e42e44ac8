// Every ZVProtocol decoder on arbitrary bytes. Nothing crashes or reads past
// the packet; at most the decoder of the packet's own kind accepts it; an
// accepted packet written again from its record decodes to the same record
// (bit for bit for the floats). The exceptions are what the format itself
// changes: a JOIN is written at the current compatibility level, a snapshot's
// follow-up supers below -1 are sent as -1, and a RUN is rewritten only when
// it holds exactly "run" and "ladder".
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "net/zv_protocol.hpp"
#include "sim/zv_state.hpp"
#include "zv_fuzz_check.hpp"

namespace {
using P = ZVProtocol;
using Kind = ZVProtocol::Kind;

// Sizes are compared first, so b[i] stays within range. Each side is then compared as its flat
// array of doubles with zvfuzz::same, the same test used for the other floats.
bool same_sides(const std::vector<ZVSide>& a, const std::vector<ZVSide>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!zvfuzz::same(a[i].to_array(), b[i].to_array())) return false;
    return true;
}

// Views two fixed arrays as spans for zvfuzz::same. N is shared by both parameters, so arrays of
// different lengths do not compile.
template <size_t N>
bool same_values(const std::array<double, N>& a, const std::array<double, N>& b) {
    return zvfuzz::same(std::span<const double>(a), std::span<const double>(b));
}

// Decodes a JOIN, checks its ranges, then writes it again and compares the fields. A packet the
// decoder refuses ends the check at once, since refusal is a valid answer here.
void check_join(std::span<const uint8_t> packet) {
    std::optional<ZVJoinPacket> j = P::decode_join(packet);
    if (!j) return;
    // A join may carry no token at all, but never a partial one.
    ZV_FUZZ_CHECK(j->token.empty() || j->token.size() == P::TOKEN_SIZE);
    // The decoded room name must already be in its cleaned form, so cleaning it a second time
    // changes nothing.
    ZV_FUZZ_CHECK(j->room.size() <= P::ROOM_SIZE && P::clean_room(j->room) == j->room);
    ZV_FUZZ_CHECK(j->lobby >= 0 && j->lobby <= 255);
    ZV_FUZZ_CHECK(j->target_wins >= 1 && j->target_wins <= 255);
    ZV_FUZZ_CHECK(j->compat >= 0 && j->compat <= 65535);
    const ZVBytes bytes = P::encode_join(j->token, j->lobby, j->room, j->target_wins, j->draft_bonus);
    // The size is the same whether the token is present or empty and however long the room name
    // is.
    ZV_FUZZ_CHECK(bytes.size() == P::JOIN_SIZE);
    std::optional<ZVJoinPacket> again = P::decode_join(bytes);
    ZV_FUZZ_CHECK(again.has_value());
    ZV_FUZZ_CHECK(again->token == j->token && again->lobby == j->lobby && again->room == j->room);
    ZV_FUZZ_CHECK(again->target_wins == j->target_wins && again->draft_bonus == j->draft_bonus);
    // encode_join takes no level, so the rewritten packet is compared with COMPAT and not with
    // j->compat, which may be any 16-bit value.
    ZV_FUZZ_CHECK(again->compat == P::COMPAT);
}

void check_hello(std::span<const uint8_t> packet) {
    std::optional<ZVHelloPacket> h = P::decode_hello(packet);
    if (!h) return;
    // At least two sides are needed before sides[0] and sides[1] are read below.
    ZV_FUZZ_CHECK(h->sides.size() >= 2 && h->sides.size() <= static_cast<size_t>(P::MAX_SEATS));
    ZV_FUZZ_CHECK(h->token.size() == P::TOKEN_SIZE);
    // side0 and side1 repeat the first two entries of sides. Only sides goes to the encoder, so a
    // difference here would be lost in the rewritten packet.
    ZV_FUZZ_CHECK(zvfuzz::same(h->side0.to_array(), h->sides[0].to_array()));
    ZV_FUZZ_CHECK(zvfuzz::same(h->side1.to_array(), h->sides[1].to_array()));
    const ZVBytes bytes = P::encode_hello_all(h->player, h->seed, h->tuning, h->sides, h->tick, h->token);
    std::optional<ZVHelloPacket> again = P::decode_hello(bytes);
    ZV_FUZZ_CHECK(again.has_value());
    ZV_FUZZ_CHECK(again->player == h->player && again->seed == h->seed && again->tick == h->tick);
    ZV_FUZZ_CHECK(again->token == h->token);
    ZV_FUZZ_CHECK(zvfuzz::same(again->tuning.to_array(), h->tuning.to_array()));
    ZV_FUZZ_CHECK(same_sides(again->sides, h->sides));
}

void check_input(std::span<const uint8_t> packet) {
    std::optional<ZVInputPacket> in = P::decode_input(packet);
    if (!in) return;
    // Targets are a flat list, two values to a pair, so an odd count would mean half a pair.
    const size_t pairs = in->targets.size() / 2;
    ZV_FUZZ_CHECK(in->targets.size() % 2 == 0 && pairs >= 1 && pairs <= static_cast<size_t>(P::MAX_TARGETS));
    // 13 bytes plus 8 per pair must fit in what was received: 3 pairs need 37 bytes. The input may
    // be longer than that, while the rewritten packet must have exactly this size.
    ZV_FUZZ_CHECK(13 + 8 * pairs <= packet.size());
    const ZVBytes bytes = P::encode_input(in->last_tick, in->targets);
    ZV_FUZZ_CHECK(bytes.size() == 13 + 8 * pairs);
    std::optional<ZVInputPacket> again = P::decode_input(bytes);
    ZV_FUZZ_CHECK(again.has_value() && again->last_tick == in->last_tick);
    ZV_FUZZ_CHECK(zvfuzz::same(again->targets, in->targets));
}

// Snapshots are encoded from a ZVState, not from the decoded record, so the record is first copied
// into a state field by field. A new snapshot field needs a line in that copy and one in the
// comparison.
void check_snapshot(std::span<const uint8_t> packet) {
    std::optional<ZVSnapshotPacket> s = P::decode_snapshot(packet);
    if (!s) return;
    const size_t seats = static_cast<size_t>(s->seats);
    ZV_FUZZ_CHECK(s->seats >= 2 && s->seats <= P::MAX_SEATS);
    // Four mallet values and one charge per seat.
    ZV_FUZZ_CHECK(s->mallets.size() == 4 * seats && s->charges.size() == seats);
    for (double c : s->charges) ZV_FUZZ_CHECK(c >= 0.0 && c <= 1.0);

    // A state carrying exactly the decoded fields, as many seats as decoded.
    ZVState state(s->seats);
    state.mallets = s->mallets;
    state.charges = s->charges;
    state.tick = s->tick;
    state.score0 = s->score0;
    state.score1 = s->score1;
    state.phase = static_cast<Phase>(s->phase);
    state.rally_hits = s->rally_hits;
    state.phase_timer = s->phase_timer;
    state.goal_event = s->goal_event;
    state.super_phase = static_cast<Super>(s->super_phase);
    state.super_owner = s->super_owner;
    state.super_timer = s->super_timer;
    state.super_fast = s->super_fast;
    state.super_kind = s->super_kind;
    state.super_span = s->super_span;
    state.super_next = s->super_next;
    state.super_used = s->super_used;
    state.super_after = s->super_after;
    state.super_third = s->super_third;
    state.puck_x = s->puck[0], state.puck_y = s->puck[1], state.puck_vx = s->puck[2],
    state.puck_vy = s->puck[3];
    state.puck_spin = s->puck_spin;
    state.super_vx = s->super[0], state.super_vy = s->super[1];
    // The state does not carry lead and reset, so they are passed beside it.
    const ZVBytes bytes = P::encode_snapshot(state, s->lead, s->reset);
    // 41 bytes, then 4 + 4 * seats + 3 values of 4 bytes each, then one byte for each seat past
    // the second. Two seats give 41 + 60 + 0 = 101 bytes, four give 41 + 92 + 2 = 135.
    ZV_FUZZ_CHECK(bytes.size() == 41 + 4 * (4 + 4 * seats + 3) + (seats - 2));

    std::optional<ZVSnapshotPacket> a = P::decode_snapshot(bytes);
    ZV_FUZZ_CHECK(a.has_value() && a->seats == s->seats);
    ZV_FUZZ_CHECK(zvfuzz::same(a->mallets, s->mallets) && zvfuzz::same(a->charges, s->charges));
    ZV_FUZZ_CHECK(a->tick == s->tick && a->score0 == s->score0 && a->score1 == s->score1);
    ZV_FUZZ_CHECK(a->phase == s->phase && a->rally_hits == s->rally_hits && a->phase_timer == s->phase_timer);
    ZV_FUZZ_CHECK(a->goal_event == s->goal_event && a->lead == s->lead && a->reset == s->reset);
    ZV_FUZZ_CHECK(a->super_phase == s->super_phase && a->super_owner == s->super_owner);
    ZV_FUZZ_CHECK(a->super_timer == s->super_timer && a->super_fast == s->super_fast);
    ZV_FUZZ_CHECK(a->super_kind == s->super_kind && a->super_span == s->super_span);
    // The three follow-up supers are sent clamped to -1 ... 127: any other
    // negative byte comes back as -1.
    auto raised = [](int64_t v) { return std::max<int64_t>(v, -1); };
    // A decoded super_next of -5 must come back as -1, while 3 stays 3. super_used is not raised
    // and must return unchanged.
    ZV_FUZZ_CHECK(a->super_used == s->super_used && a->super_next == raised(s->super_next));
    ZV_FUZZ_CHECK(a->super_after == raised(s->super_after) && a->super_third == raised(s->super_third));
    ZV_FUZZ_CHECK(same_values(a->puck, s->puck) && same_values(a->super, s->super));
    // m0, m1, charge0 and charge1 were not copied into the state, so they match only if the
    // decoder fills them again from the mallets and charges that were.
    ZV_FUZZ_CHECK(same_values(a->m0, s->m0) && same_values(a->m1, s->m1));
    ZV_FUZZ_CHECK(zvfuzz::same(a->puck_spin, s->puck_spin));
    ZV_FUZZ_CHECK(zvfuzz::same(a->charge0, s->charge0) && zvfuzz::same(a->charge1, s->charge1));
}

// Covers the three kinds whose whole record is passed straight back to the encoder, so every field
// must return unchanged.
void check_small(std::span<const uint8_t> packet) {
    if (std::optional<ZVByePacket> b = P::decode_bye(packet)) {
        std::optional<ZVByePacket> again = P::decode_bye(P::encode_bye(b->reason));
        ZV_FUZZ_CHECK(again.has_value() && again->reason == b->reason);
    }
    if (std::optional<ZVWaitPacket> w = P::decode_wait(packet)) {
        std::optional<ZVWaitPacket> again = P::decode_wait(P::encode_wait(w->reason, w->remaining));
        ZV_FUZZ_CHECK(again.has_value() && again->reason == w->reason && again->remaining == w->remaining);
    }
    if (std::optional<ZVPickPacket> p = P::decode_pick(packet)) {
        std::optional<ZVPickPacket> again = P::decode_pick(P::encode_pick(p->what, p->index));
        ZV_FUZZ_CHECK(again.has_value() && again->what == p->what && again->index == p->index);
    }
}

void check_run(std::span<const uint8_t> packet) {
    std::optional<ZVJson> r = P::decode_run(packet);
    if (!r) return;
    ZV_FUZZ_CHECK(r->is_object());
    // encode_run takes just these two values, so any further key would be dropped and the
    // comparison would fail. With the size fixed at 2, both contains tests together leave no room
    // for another key.
    if (r->size() != 2 || !r->contains("run") || !r->contains("ladder")) return;
    std::optional<ZVJson> again = P::decode_run(P::encode_run((*r)["run"], (*r)["ladder"]));
    ZV_FUZZ_CHECK(again.has_value() && *again == *r);
}
} // namespace

// Runs once per input and keeps nothing between calls, so a failing input can be replayed alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> packet(data, size);
    const int64_t kind = P::kind_of(packet);
    ZV_FUZZ_CHECK(kind >= -1 && kind <= 255);
    // Input shorter than a header must give kind -1.
    ZV_FUZZ_CHECK(kind == -1 || size >= P::HEADER_SIZE);

    // Only the decoder of the packet's own kind may accept it.
    auto only_if = [kind](bool decoded, Kind k) {
        // This works one way only: a decoder may still refuse a packet of its own kind, for
        // instance a truncated one.
        ZV_FUZZ_CHECK(!decoded || kind == static_cast<int64_t>(k));
    };
    // Every decoder sees every packet, so each is also tried on kinds that are not its own.
    only_if(P::decode_join(packet).has_value(), Kind::JOIN);
    only_if(P::decode_hello(packet).has_value(), Kind::HELLO);
    only_if(P::decode_input(packet).has_value(), Kind::INPUT);
    only_if(P::decode_snapshot(packet).has_value(), Kind::SNAPSHOT);
    only_if(P::decode_bye(packet).has_value(), Kind::BYE);
    only_if(P::decode_wait(packet).has_value(), Kind::WAIT);
    only_if(P::decode_run(packet).has_value(), Kind::RUN);
    only_if(P::decode_pick(packet).has_value(), Kind::PICK);

    // Each check decodes the packet again and does nothing if that fails, so all of them can be
    // called whatever the kind.
    check_join(packet);
    check_hello(packet);
    check_input(packet);
    check_snapshot(packet);
    check_small(packet);
    check_run(packet);
    return 0;
}
