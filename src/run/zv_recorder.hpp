#pragma once
// Records one match and stores it in the "replays" folder of the user data
// directory: the replay file (.zvr) and a small JSON metadata file beside it.
// Also prunes the oldest stored matches of a kind.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/zv_files.hpp"
#include "base/zv_json.hpp"
#include "sim/zv_input.hpp"
#include "sim/zv_replay.hpp"

class ZVState;

class ZVRecorder {
public:
    // Kinds of the host and of the ladder server; local matches have none.
    static constexpr const char* KIND_ONLINE = "ligne";
    static constexpr const char* KIND_LADDER = "classe";
    static constexpr const char* KIND_CROSSING = "croisement";
    static constexpr int64_t KEPT_PER_KIND = 200;

    static constexpr const char* FOLDER = "replays";
    static constexpr const char* REPLAY_EXT = ".zvr";
    static constexpr const char* METADATA_EXT = ".json";

    // A new replay of the state's tuning, seats and sides, and how it starts;
    // recording begins. Called once the match's powers were applied and settled.
    void start(const ZVState& state, int64_t seed);
    // One tick, before every step, with the inputs the step receives. Nothing
    // outside recording.
    void record(const ZVInput& in0, const ZVInput& in1);
    void record_all(std::span<const ZVInput> inputs);

    // Stops recording and writes the replay, then its metadata: every key of
    // context (an object) with seed, ticks, score0, score1 and won set over
    // them. Returns the base path (full path in the user data directory,
    // without extension), or "" when nothing was written: not recording, no
    // tick, or a replay file that could not be written (one warning). A
    // recorder finishes once. ended_at is the end of the match in seconds since
    // the epoch (the clock when absent); it names the files.
    std::string finish(const ZVState& state, const ZVJson& context, std::string_view kind = "",
                       std::optional<int64_t> ended_at = std::nullopt);

    // Removes the oldest matches (by file name) of that kind, or of every kind
    // when kind is "", until keep are left; both files of each. Returns the
    // number of matches removed.
    static int64_t prune(int64_t keep, std::string_view kind = "");

    // How finish() writes its two files; durable unless told otherwise.
    void set_sync(ZVFiles::Sync sync) { _sync = sync; }

    bool recording() const { return _recording; }
    const ZVReplay& replay() const { return _replay; }

    // The "replays" folder of the user data directory.
    static std::string folder();
    // "YYYYMMDDTHHMMSS" of a time in UTC.
    static std::string stamp(int64_t seconds);
    // folder() / (stamp + "_" + kind when given + "_" + seed).
    static std::string base_path(int64_t ended_at, std::string_view kind, int64_t seed);

private:
    ZVReplay _replay;
    bool _recording = false;
    ZVFiles::Sync _sync = ZVFiles::Sync::DURABLE;
};
