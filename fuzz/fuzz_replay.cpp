// ZVReplay::from_bytes on arbitrary bytes, then what the game does with a replay
// it read: write it again and start its re-simulation. Nothing crashes; an
// accepted file has 2 ... 64 seats, a side per seat and whole ticks; the file
// written from it reads back to an equal replay, and writing that one gives the
// same bytes again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/zv_replay.hpp"
#include "sim/zv_state.hpp"
#include "zv_fuzz_check.hpp"

namespace {
bool same_content(const ZVReplay& a, const ZVReplay& b) {
    if (a.seed_value != b.seed_value || a.sides.size() != b.sides.size()) return false;
    if (!zvfuzz::same(a.tuning->to_array(), b.tuning->to_array())) return false;
    for (size_t p = 0; p < a.sides.size(); ++p)
        if (!zvfuzz::same(a.sides[p]->to_array(), b.sides[p]->to_array())) return false;
    return zvfuzz::same(a.inputs, b.inputs);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<ZVReplay> r = ZVReplay::from_bytes(std::span(data, size));
    if (!r) return 0;

    const int64_t seats = r->seats();
    ZV_FUZZ_CHECK(seats >= ZVReplay::MIN_SEATS && seats <= ZVReplay::MAX_SEATS);
    ZV_FUZZ_CHECK(r->version >= 3 && r->version <= ZVReplay::VERSION);
    ZV_FUZZ_CHECK(r->tuning.has_value());
    ZV_FUZZ_CHECK(r->sides.size() == static_cast<size_t>(seats));
    for (const auto& side : r->sides) ZV_FUZZ_CHECK(side.has_value());
    ZV_FUZZ_CHECK(r->inputs.size() == static_cast<size_t>(r->tick_count() * seats * 2));
    ZV_FUZZ_CHECK(r->seed_value >= 0 && r->seed_value <= 4294967295LL);
    // Only version 6 records the start, and never as 0.
    ZV_FUZZ_CHECK((r->version == 6) == (r->start_rng != 0));
    // Counted fields fit in the file.
    ZV_FUZZ_CHECK(r->inputs.size() * 8 <= size);

    const std::vector<uint8_t> bytes = r->to_bytes();
    const size_t expected = 36 + 8 * ZVTuning::ARRAY_SIZE +
                            8 * static_cast<size_t>(seats) * ZVSide::ARRAY_SIZE + 8 * r->inputs.size();
    ZV_FUZZ_CHECK(bytes.size() == expected);
    std::optional<ZVReplay> again = ZVReplay::from_bytes(bytes);
    ZV_FUZZ_CHECK(again.has_value());
    ZV_FUZZ_CHECK(again->version == ZVReplay::VERSION);
    ZV_FUZZ_CHECK(same_content(*r, *again));
    ZV_FUZZ_CHECK(again->to_bytes() == bytes);

    // The start written for a file without one is the created state's, so both
    // re-simulations begin alike.
    ZVState start = r->start_state(ZVSuperTable::empty());
    ZVState start_again = again->start_state(ZVSuperTable::empty());
    ZV_FUZZ_CHECK(start.player_count() >= seats);
    ZV_FUZZ_CHECK(start.rng.state == start_again.rng.state);
    ZV_FUZZ_CHECK(zvfuzz::same(start.puck_vx, start_again.puck_vx));
    if (r->start_rng != 0) {
        ZV_FUZZ_CHECK(start.rng.state == r->start_rng);
        ZV_FUZZ_CHECK(zvfuzz::same(start.puck_vx, r->start_puck_vx));
    }
    return 0;
}
