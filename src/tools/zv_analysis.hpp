#pragma once
// The replay analysis report: how the player fares over every stored match
// (win rates by act, opponent, level and power owned, the pacing of duels, the
// matches against humans), and what happens inside the points, found by
// re-simulating every stored replay. Reads the metadata and replay files of the
// replay store; writes nothing.
#include <ostream>
#include <string>

class ZVAnalysis {
public:
    static constexpr const char* FOLDER = "replays"; // in the user data directory
    static constexpr int RULE_WIDTH = 46;            // title and rule of a section header, in characters
    // Remembered puck x beyond which a conceded goal went in on the left or the right.
    static constexpr double THIRD_EDGE = 0.06;

    // The command-line tool over the user data directory's replays; returns the
    // exit status, always 0.
    static int run(std::ostream& out);
    // The same over the metadata and replay files of `folder`.
    static int run(std::ostream& out, const std::string& folder);

    // An empty line, then "── " + title + " " and the rule that fills it up.
    static std::string section_header(const std::string& title);
};
