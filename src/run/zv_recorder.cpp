/*
 * Keeps the inputs of one match in memory as a replay, writes it to disk as two files sharing a
 * base name, and trims old ones. A match goes through start(), then record() or record_all() for
 * its ticks, then finish(); _recording gates the ticks, so inputs that arrive outside it are
 * dropped. finish() and prune() turn exceptions into "" or 0 for their caller. File names begin
 * with a UTC stamp, and prune() relies on that to find the oldest matches without opening a file.
 */
#include "run/zv_recorder.hpp"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"
#include "sim/zv_state.hpp"

namespace fs = std::filesystem;

// Assigning a new replay drops whatever an earlier match left in _replay, so one recorder can
// serve several matches in turn.
void ZVRecorder::start(const ZVState& state, int64_t seed) {
    _replay = ZVReplay::create(seed, state.tuning.get(), state.player_count());
    _replay.capture_sides(state);
    // A match set up with powers served a second time; the replay keeps where
    // that left the generator and the puck so that it re-simulates this match.
    _replay.capture_start(state);
    _recording = true;
}

void ZVRecorder::record(const ZVInput& in0, const ZVInput& in1) {
    if (_recording) _replay.record(in0, in1);
}

void ZVRecorder::record_all(std::span<const ZVInput> inputs) {
    if (_recording) _replay.record_all(inputs);
}

std::string ZVRecorder::folder() {
    try {
        return ZVPaths::user_file(FOLDER);
    } catch (...) {
        return std::string();
    }
}

std::string ZVRecorder::stamp(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    char text[32];
    if (gmtime_r(&t, &tm) && std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &tm) > 0) return text;
    return "19700101T000000";
}

std::string ZVRecorder::base_path(int64_t ended_at, std::string_view kind, int64_t seed) {
    try {
        // The stamp must stay first, because prune() sorts by name. An end time at noon on 1 March
        // 2024 with kind "ligne" and seed 42 gives "20240301T120000_ligne_42".
        std::string name = stamp(ended_at);
        if (!kind.empty()) name += "_" + std::string(kind);
        name += "_" + std::to_string(seed);
        return (fs::path(folder()) / name).string();
    } catch (...) {
        return std::string();
    }
}

std::string ZVRecorder::finish(const ZVState& state, const ZVJson& context, std::string_view kind,
                               std::optional<int64_t> ended_at) {
    try {
        if (!_recording || _replay.tick_count() == 0) return std::string();
        // Cleared before the write, so a second finish() returns "" even when this one fails. The
        // check above returns without clearing it, so a match with no tick yet goes on recording.
        _recording = false;
        int64_t at = ended_at ? *ended_at : static_cast<int64_t>(std::time(nullptr));
        std::string base = base_path(at, kind, _replay.seed_value);
        // The replay goes first: metadata never points at a replay that is not
        // there, and each file is either whole or absent.
        std::vector<uint8_t> bytes = _replay.to_bytes();
        // The view borrows from bytes, which must outlive the write below.
        std::string_view replay_text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!ZVFiles::make_dirs(folder()) || !ZVFiles::write_atomic(base + REPLAY_EXT, replay_text, _sync)) {
            ZVLog::warnf("Enregistrement impossible : %s", base);
            return std::string();
        }
        ZVJson meta = context.is_object() ? context : ZVJson::object();
        meta["seed"] = _replay.seed_value;
        meta["ticks"] = _replay.tick_count();
        meta["score0"] = state.score0;
        meta["score1"] = state.score1;
        meta["won"] = state.score0 > state.score1;
        // Without its metadata a replay is only missing from the channel.
        ZVFiles::write_atomic(base + METADATA_EXT, ZVJsonIO::dump(meta, 2) + "\n", _sync);
        return base;
    } catch (...) {
        return std::string();
    }
}

int64_t ZVRecorder::prune(int64_t keep, std::string_view kind) {
    try {
        // A keep of zero or less removes nothing; it does not empty the folder.
        if (keep <= 0) return 0;
        fs::path dir = folder();
        // The underscores on both sides make the kind match as a whole part of the name, between
        // stamp and seed.
        std::string mark = kind.empty() ? std::string() : "_" + std::string(kind) + "_";
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (!name.ends_with(REPLAY_EXT)) continue;
            if (!mark.empty() && name.find(mark) == std::string::npos) continue;
            std::error_code type_ec;
            if (it->is_directory(type_ec)) continue;
            names.push_back(std::move(name));
        }
        if (static_cast<int64_t>(names.size()) <= keep) return 0;
        // Names start with the end time, so byte order is oldest first.
        std::sort(names.begin(), names.end());
        // With 203 names and a keep of 200, extra is 3 and indexes 0 to 2 go, the oldest three.
        size_t extra = names.size() - static_cast<size_t>(keep);
        int64_t removed = 0;
        for (size_t i = 0; i < extra; ++i) {
            const std::string& name = names[i];
            std::string stem = name.substr(0, name.size() - std::string_view(REPLAY_EXT).size());
            std::error_code remove_ec;
            // A match counts as removed by its replay alone; the metadata is tried either way and
            // may already be absent.
            if (fs::remove(dir / name, remove_ec)) ++removed;
            fs::remove(dir / (stem + METADATA_EXT), remove_ec);
        }
        return removed;
    } catch (...) {
        return 0;
    }
}
