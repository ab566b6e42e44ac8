/*
 * Checks the tool that replays recorded matches and prints one line for each file. Scripted
 * players record real matches, whose bytes are then described directly or written to disk and
 * passed to the tool as arguments. The expected score and fingerprint come from playing the same
 * recording here, so both sides must use the same super table.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/zv_format.hpp"
#include "run/zv_content.hpp"
#include "sim/zv_replay.hpp"
#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "support/zv_temp_dir.hpp"
#include "tools/zv_replay_tool.hpp"

namespace {
using Bytes = std::vector<uint8_t>;

// The packaged super table, the one the tool re-simulates with.
const std::shared_ptr<const ZVSuperTable>& packaged_supers() {
    // Loaded on the first call and shared by the later ones, so recording and replaying see the
    // very same table.
    static const std::shared_ptr<const ZVSuperTable> supers = ZVContent::load().supers;
    return supers;
}

// A recorded match between scripted players, long enough for goals.
ZVReplay recorded(int64_t seed, int64_t seats, int64_t ticks) {
    ZVReplay r = ZVReplay::create(seed, nullptr, seats);
    ZVState s = r.start_state(packaged_supers());
    // The start is captured before any step changes the state; taken later, it would no longer fit
    // the first recorded input.
    r.capture_start(s);
    std::vector<ZVScriptedPlayer> players;
    for (int64_t p = 0; p < seats; ++p) players.emplace_back(seed + p, ZVState::team_of(p));
    std::vector<ZVInput> in(players.size());
    for (int64_t t = 0; t < ticks; ++t) {
        // All the inputs of a tick are decided from the same state, then recorded, then applied.
        // Stepping earlier would let the recording and the match disagree.
        for (size_t p = 0; p < in.size(); ++p) in[p] = players[p].think(s);
        r.record_all(in);
        ZVSim::step_all(s, in);
    }
    return r;
}

// The same content in version 5: no recorded start.
Bytes as_version5(Bytes b) {
    // The recorded start takes the 12 bytes from 24 to 35. Removing them and putting an ASCII 5 in
    // the first byte gives the older layout; the parameter is a copy, so the caller's bytes stay
    // in version 6.
    b.erase(b.begin() + 24, b.begin() + 36);
    b[0] = 0x35;
    return b;
}

void write(const std::string& path, const Bytes& b) {
    // Binary mode keeps the bytes from being translated as text, and the temporary stream closes
    // at the end of the statement, so the tool can read the file at once.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}

struct ToolRun {
    int status;
    std::string out;
};

ToolRun run(const std::vector<std::string>& args) {
    std::ostringstream out;
    int status = ZVReplayTool::run_tool(args, out);
    return {status, out.str()};
}
} // namespace

TEST(ReplayTool, LineShowsTheHeaderAndTheReplayedEnd) {
    ZVReplay r = recorded(77, 4, 1800);
    ZVState end = r.play(packaged_supers());
    // A goalless match would make the score in the line a weak check.
    ASSERT_GT(end.score0 + end.score1, 0);
    const std::string tail = ", 4 places, 1800 ticks, score " + std::to_string(end.score0) + "-" +
                             std::to_string(end.score1) + ", empreinte " + ZVFormat::hex16(end.fingerprint());
    Bytes b = r.to_bytes();
    EXPECT_EQ(ZVReplayTool::describe("a/b.zvr", b, packaged_supers()), "a/b.zvr : v6, graine 77" + tail);
    EXPECT_EQ(ZVReplayTool::describe("old.zvr", as_version5(b), packaged_supers()),
              "old.zvr : v5, graine 77" + tail);
    // One missing byte is enough to refuse the whole replay; no partial line is given.
    EXPECT_EQ(ZVReplayTool::describe("cut.zvr", Bytes(b.begin(), b.end() - 1), packaged_supers()),
              std::nullopt);

    // This seed is above 2147483647, the signed 32-bit maximum, and would print as -294967296 if
    // it were read as one.
    ZVReplay big_seed = ZVReplay::create(4000000000LL);
    EXPECT_EQ(ZVReplayTool::describe("s", big_seed.to_bytes(), packaged_supers()),
              "s : v6, graine 4000000000, 2 places, 0 ticks, score 0-0, empreinte " +
                  ZVFormat::hex16(big_seed.play(packaged_supers()).fingerprint()));
}

TEST(ReplayTool, StatusAndLinesPerFile) {
    ZVTempDir dir;
    const std::string good = dir.file("good.zvr"), other = dir.file("other.zvr"), junk = dir.file("junk.zvr");
    const Bytes good_bytes = recorded(5, 2, 300).to_bytes();
    write(good, good_bytes);
    const Bytes other_bytes = recorded(6, 2, 120).to_bytes();
    write(other, other_bytes);
    // Only 20 bytes, fewer than the 24 that come before the recorded start, so this cannot be a
    // full replay.
    write(junk, Bytes{'Z', 'V', 'R', '6', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const std::string good_line = *ZVReplayTool::describe(good, good_bytes, packaged_supers());
    const std::string other_line = *ZVReplayTool::describe(other, other_bytes, packaged_supers());
    const std::string missing = dir.file("missing.zvr");

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> lines;
    };
    // One unreadable file makes the status 2, but the files after it are still replayed, and the
    // lines keep the order of the arguments.
    const Case cases[] = {
        {"no file", {}, 2, {"Usage : replay FICHIER..."}},
        {"one good file", {good}, 0, {good_line}},
        {"two good files, in order", {other, good}, 0, {other_line, good_line}},
        {"a missing file", {good, missing}, 2, {good_line, "Replay illisible : " + missing}},
        {"a refused file", {junk, good}, 2, {"Replay illisible : " + junk, good_line}},
        {"a folder", {dir.path.string()}, 2, {"Replay illisible : " + dir.path.string()}},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.name;
        std::vector<std::string> lines;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.name;
        // getline gives the same lines with or without a final newline, so that newline is checked
        // apart.
        EXPECT_EQ(r.out.back(), '\n') << c.name;
    }
}
