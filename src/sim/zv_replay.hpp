#pragma once
// A match as data: its seed, tuning, side records and every seat's input at
// every tick, with how the live match started. Because the step is
// deterministic, that is the whole match: it is recorded while played, written
// as a compact binary file and re-simulated.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "sim/zv_input.hpp"
#include "sim/zv_side.hpp"
#include "sim/zv_super_table.hpp"
#include "sim/zv_tuning.hpp"

class ZVState;

class ZVReplay {
public:
    // The file starts with one of these, little-endian ("ZVR3" ... "ZVR6").
    static constexpr uint32_t MAGIC_V3 = 0x5A565233;
    static constexpr uint32_t MAGIC_V4 = 0x5A565234;
    static constexpr uint32_t MAGIC_V5 = 0x5A565235;
    static constexpr uint32_t MAGIC_V6 = 0x5A565236;
    static constexpr int64_t VERSION = 6; // what to_bytes writes
    static constexpr int64_t MIN_SEATS = 2;
    static constexpr int64_t MAX_SEATS = 64;

    int64_t seed_value = 1;
    std::optional<ZVTuning> tuning;           // none: defaults
    std::vector<std::optional<ZVSide>> sides; // none: from_tuning of the tuning
    std::vector<double> inputs;               // tick-major: per seat x then y

    // How the live match started (version 6): the generator state and the
    // serve's sideways speed at the start of recording. A live match set up
    // with powers served twice; these two values are all that differs from a
    // fresh state with the settled tuning and sides. start_rng 0 means not
    // recorded (older versions), and the re-simulation starts as created.
    int64_t start_rng = 0;
    double start_puck_vx = 0.0;
    int64_t version = VERSION; // the version read, or VERSION for a new replay

    // A replay with that seed, a copy of the tuning (or defaults) and
    // max(places, 2) sides from it, no inputs.
    static ZVReplay create(int64_t seed, const ZVTuning* tuning = nullptr, int64_t places = 2);
    // Copies of every side of the state, one per seat.
    void capture_sides(const ZVState& s);
    // The generator state and puck_vx of the state, as the match starts.
    void capture_start(const ZVState& s);

    int64_t seats() const;
    std::optional<ZVSide>& side0();
    std::optional<ZVSide>& side1();

    void record(const ZVInput& in0, const ZVInput& in1);
    // One tick: every seat's input, (0, 0) for seats the list lacks.
    void record_all(std::span<const ZVInput> inputs);
    int64_t tick_count() const;
    ZVInput input_at(int64_t tick, int64_t seat) const;
    // The inputs of one tick, one per seat.
    void inputs_at(int64_t tick, std::vector<ZVInput>& out) const;

    // The state the re-simulation starts from: create with the seed, the
    // super table, the tuning and the seat count, the stored sides put in, then
    // the recorded start (version 6). Every re-simulation starts here. The file
    // does not hold the super table: the caller gives the one the match was
    // played with (a draw over a table's size differs with another table).
    ZVState start_state(std::shared_ptr<const ZVSuperTable> supers) const;
    // The final state after every stored tick, with that super table.
    ZVState play(std::shared_ptr<const ZVSuperTable> supers) const;

    std::vector<uint8_t> to_bytes() const;
    static std::optional<ZVReplay> from_bytes(std::span<const uint8_t> bytes);
};
