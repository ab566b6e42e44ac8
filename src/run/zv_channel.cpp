/*
 * Rates match metadata, pairs it with the replay in the recorder's folder and hands out replay
 * paths one at a time. next works from a cached ranking that programme rebuilds from time to time,
 * while the memory of recent picks survives each rebuild. The public functions swallow exceptions
 * and return 0, an empty list or an empty string.
 */
#include "run/zv_channel.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "base/zv_files.hpp"
#include "run/zv_recorder.hpp"

namespace fs = std::filesystem;

double ZVChannel::interest(const ZVJson& metadata) {
    try {
        double score0 = zvjson::number(metadata, "score0", 0.0);
        double score1 = zvjson::number(metadata, "score1", 0.0);
        double goals = score0 + score1;
        // The negated comparison also rejects NaN, and it keeps the division by goals below away
        // from zero.
        if (!(goals >= static_cast<double>(MIN_GOALS))) return 0.0;
        // A tie gives 1, and a two-goal gap such as 5-3 gives 1/3.
        double tension = 1.0 / (1.0 + std::fabs(score0 - score1));
        double ticks = zvjson::number(metadata, "ticks", 0.0);
        // Seconds per goal, full marks from 12 s.
        double length = std::clamp(ticks / goals / 60.0 / 12.0, 0.0, 1.0);
        std::string mode = zvjson::string(metadata, "mode", "solo");
        double human = mode != "solo" && !mode.empty() ? 1.0 : 0.0;
        double level = std::clamp(zvjson::number(metadata, "foe_level", 0.0) / 5.0, 0.0, 1.0);
        // The most a match can reach is 3 + 2 + 1.5 + 0.5 = 7. A solo 5-3 with 5760 ticks at foe
        // level 5 has 12 s per goal and rates 1 + 2 + 0 + 0.5 = 3.5.
        double note = tension * 3.0 + length * 2.0 + human * 1.5 + level * 0.5;
        // Infinite values (only possible from code, not from a file) would give NaN.
        return note >= 0.0 ? note : 0.0;
    } catch (...) {
        return 0.0;
    }
}

std::vector<ZVChannelEntry> ZVChannel::programme() {
    std::vector<ZVChannelEntry> list;
    try {
        fs::path dir = ZVRecorder::folder();
        std::string_view meta_ext = ZVRecorder::METADATA_EXT;
        std::vector<std::string> names;
        std::error_code ec;
        // The error_code overloads end the loop on a folder error instead of throwing, and the
        // names gathered so far are still used.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (name.ends_with(meta_ext)) names.push_back(std::move(name));
        }
        // The folder's order is the file system's; equal notes keep name order.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::optional<ZVJson> meta = ZVJsonIO::read_file((dir / name).string());
            if (!meta || !meta->is_object()) continue;
            std::string stem = name.substr(0, name.size() - meta_ext.size());
            std::string replay = (dir / (stem + ZVRecorder::REPLAY_EXT)).string();
            if (!ZVFiles::exists(replay)) continue;
            double note = interest(*meta);
            if (!(note > 0.0)) continue;
            // The metadata is moved out here, so the note has to be computed before this line.
            list.push_back({std::move(replay), note, std::move(*meta)});
        }
        // The sort must be stable, or equal notes would lose the name order set above.
        std::stable_sort(list.begin(), list.end(),
                         [](const ZVChannelEntry& a, const ZVChannelEntry& b) { return a.note > b.note; });
        return list;
    } catch (...) {
        return {};
    }
}

std::string ZVChannel::next() {
    try {
        // An empty list is read again on every call, so the first stored match is noticed without
        // waiting for REFRESH_EVERY picks.
        if (_list.empty() || _picks >= REFRESH_EVERY) {
            _list = programme();
            _picks = 0;
        }
        ++_picks;
        if (_list.empty()) return std::string();
        // The list is best first, so the first path not in memory is the best one left. With three
        // matches A, B, C the picks run A, B, C, then the memory is cleared and A returns.
        for (const ZVChannelEntry& entry : _list) {
            if (std::find(_memory.begin(), _memory.end(), entry.path) != _memory.end()) continue;
            _remember(entry.path);
            return entry.path;
        }
        // Everything was shown recently: start again from the best.
        _memory.clear();
        _remember(_list.front().path);
        return _list.front().path;
    } catch (...) {
        return std::string();
    }
}

void ZVChannel::_remember(const std::string& path) {
    _memory.push_back(path);
    while (static_cast<int64_t>(_memory.size()) > MEMORY) _memory.pop_front();
}
