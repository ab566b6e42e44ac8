#pragma once
// The TV channel: rates every stored match for interest and picks the next one
// to show, best first, avoiding the ones shown recently.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/zv_json.hpp"

struct ZVChannelEntry {
    std::string path; // the replay file
    double note = 0.0;
    ZVJson metadata;
};

class ZVChannel {
public:
    static constexpr int64_t MIN_GOALS = 3;      // fewer goals rate 0
    static constexpr int64_t MEMORY = 12;        // recent picks not shown again
    static constexpr int64_t REFRESH_EVERY = 20; // picks between two reads of the folder

    // A non-negative note from a match's metadata: a close score, long points,
    // a human opponent and a strong computer player rate higher.
    static double interest(const ZVJson& metadata);
    // Every stored match with a readable metadata object, its replay file and a
    // note above 0; best first, equal notes by file name in byte order.
    static std::vector<ZVChannelEntry> programme();

    // The replay file to show next, or "" when there is none.
    std::string next();

private:
    std::vector<ZVChannelEntry> _list;
    int64_t _picks = 0;
    std::deque<std::string> _memory;

    void _remember(const std::string& path);
};
