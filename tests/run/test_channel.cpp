/*
 * Checks how stored matches are rated from their metadata and played back in turn, best first.
 * Each stored match is a pair of files in the user's replays folder, a .json with the metadata and
 * a .zvr with the replay, which store() writes. interest() turns metadata into a note, programme()
 * lists the matches that have one, and next() walks that list while remembering recent picks and
 * rereading the folder now and then.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/zv_json.hpp"
#include "run/zv_channel.hpp"
#include "zv_run_fixtures.hpp"

namespace fs = std::filesystem;

namespace {
fs::path replays_dir(const ZVDataDirCase& dir) { return fs::path(dir.user.path) / "replays"; }

void put(const fs::path& file, const std::string& text) {
    // The output stream does not create folders, so the parent has to exist before the file is
    // opened.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A stored match: metadata text, and the replay file beside it unless told.
void store(const ZVDataDirCase& dir, const std::string& name, const std::string& metadata,
           bool with_replay = true) {
    put(replays_dir(dir) / (name + ".json"), metadata);
    if (with_replay) put(replays_dir(dir) / (name + ".zvr"), "ZVR");
}

std::string replay_path(const ZVDataDirCase& dir, const std::string& name) {
    return (replays_dir(dir) / (name + ".zvr")).string();
}

// A 2-1 solo match: the longer, the better rated (up to 2160 ticks).
std::string close_match(int64_t ticks) {
    return R"({"mode": "solo", "score0": 2, "score1": 1, "ticks": )" + std::to_string(ticks) + "}";
}

// The zero padding makes names sort like their numbers, m09 before m10.
std::string name_of(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "m%02d", i);
    return text;
}
} // namespace

TEST(Channel, InterestRatesCloseLongHumanAndStrongMatches) {
    struct Case {
        const char* metadata;
        double note;
    };
    // The notes add up from parts. A one-goal margin gives 1.5, length gives up to 2.0 at 2160
    // ticks, the modes played between people give 1.5, and the foe's level gives up to 0.5 at
    // level 5. The first row is thus 1.5 + 2.0 + 0.5 = 4.0. A 2-0 score brings the whole note to 0
    // whatever the other parts, and so does a score that is not a number.
    const Case cases[] = {
        {R"({"score0": 2, "score1": 1, "ticks": 2160, "mode": "solo", "foe_level": 5})", 4.0},
        {R"({"score0": 2, "score1": 0, "ticks": 2160, "mode": "en ligne", "foe_level": 5})", 0.0},
        {R"({"score0": 3, "score1": 0})", 0.75},
        {R"({"score0": 1, "score1": 2, "ticks": 1080})", 1.5 + 1.0},
        {R"({"score0": 2, "score1": 1, "ticks": 1000000})", 1.5 + 2.0},
        {R"({"score0": 2, "score1": 1, "ticks": -500})", 1.5},
        {R"({"score0": 2, "score1": 1, "mode": "en ligne"})", 1.5 + 1.5},
        {R"({"score0": 2, "score1": 1, "mode": "réseau local"})", 1.5 + 1.5},
        {R"({"score0": 2, "score1": 1, "mode": ""})", 1.5},
        {R"({"score0": 2, "score1": 1, "mode": 7})", 1.5},
        {R"({"score0": 2, "score1": 1, "foe_level": 12})", 1.5 + 0.5},
        {R"({"score0": 2, "score1": 1, "foe_level": 2.5})", 1.5 + 0.25},
        {R"({"score0": 2, "score1": 1, "foe_level": -3})", 1.5},
        {R"({"score0": "2", "score1": 1, "ticks": 2160})", 0.0},
        {R"([2, 1])", 0.0},
        {R"({})", 0.0},
    };
    for (const Case& c : cases) {
        std::optional<ZVJson> meta = ZVJsonIO::parse(c.metadata);
        ASSERT_TRUE(meta) << c.metadata;
        EXPECT_DOUBLE_EQ(ZVChannel::interest(*meta), c.note) << c.metadata;
    }
}

TEST(Channel, ProgrammeListsRatedMatchesWithTheirReplaysBestFirst) {
    ZVDataDirCase dir;
    EXPECT_TRUE(ZVChannel::programme().empty()) << "no folder yet";

    store(dir, "a_short", close_match(1080));
    store(dir, "b_clean_sheet", R"({"score0": 2, "score1": 0, "ticks": 9000})");
    store(dir, "c_best", close_match(2160));
    store(dir, "d_no_replay", close_match(2160), false);
    store(dir, "e_damaged", R"({"score0": 2, "score1": 1,)");
    store(dir, "f_list", "[1, 2, 3]");
    // Equal notes keep the order of their names.
    store(dir, "h_tie", R"({"mode": "en ligne", "score0": 2, "score1": 1})");
    store(dir, "g_tie", R"({"mode": "versus", "score0": 1, "score1": 2})");
    put(replays_dir(dir) / "i_alone.zvr", "ZVR");

    std::vector<ZVChannelEntry> list = ZVChannel::programme();
    // Four of the nine stored names remain. The others have a zero note, no replay, broken JSON,
    // metadata that is no object, or a replay without metadata.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].path, replay_path(dir, "c_best"));
    EXPECT_EQ(list[1].path, replay_path(dir, "g_tie"));
    EXPECT_EQ(list[2].path, replay_path(dir, "h_tie"));
    EXPECT_EQ(list[3].path, replay_path(dir, "a_short"));
    EXPECT_DOUBLE_EQ(list[0].note, 3.5);
    EXPECT_DOUBLE_EQ(list[1].note, 3.0);
    EXPECT_DOUBLE_EQ(list[3].note, 2.5);
    EXPECT_EQ(zvjson::string(list[1].metadata, "mode", ""), "versus");
}

TEST(Channel, ShowsEveryMatchItCanBeforeTheBestAgain) {
    // Up to one more than the memory, the channel goes round every stored
    // match; beyond, the memory lets the best back in before the last ones.
    struct Case {
        int stored;
        int round;
    };
    // With 14 matches stored the round is 13 long, so m00, the lowest rated, does not come up in
    // these picks.
    for (const Case& c : {Case{1, 1}, Case{5, 5}, Case{13, 13}, Case{14, 13}}) {
        ZVDataDirCase dir;
        // Higher numbers rate higher, so name order is the reverse of the note.
        for (int i = 0; i < c.stored; ++i) store(dir, name_of(i), close_match(100 * (i + 1)));
        ZVChannel channel;
        // 45 picks cover three full rounds of 13 and also run past the folder's rereads, which
        // must not restart the round.
        for (int pick = 0; pick < 45; ++pick) {
            int rank = pick % c.round;
            EXPECT_EQ(channel.next(), replay_path(dir, name_of(c.stored - 1 - rank)))
                << c.stored << " stored, pick " << pick;
        }
    }
}

TEST(Channel, RereadsTheFolderEveryTwentyPicks) {
    ZVDataDirCase dir;
    ZVChannel channel;
    EXPECT_EQ(channel.next(), "");
    // An empty list is read again on the next pick.
    store(dir, "m00", close_match(300));
    store(dir, "m01", close_match(600));
    store(dir, "m02", close_match(900));
    EXPECT_EQ(channel.next(), replay_path(dir, "m02"));

    // The new match rates above the other three and has not been shown, so it would come up at
    // once if the folder were read. Its absence proves that the list is kept.
    store(dir, "m03", close_match(2160));
    // The pick that returned m02 counts as the first of the series, so the loop starts at 2.
    for (int pick = 2; pick <= ZVChannel::REFRESH_EVERY; ++pick)
        EXPECT_NE(channel.next(), replay_path(dir, "m03")) << "pick " << pick;
    EXPECT_EQ(channel.next(), replay_path(dir, "m03")) << "the folder is read again";
}

TEST(Channel, NothingToShowWhenEveryMatchRatesZero) {
    ZVDataDirCase dir;
    // Two ways to rate zero: a 2-0 score, despite its full length, and a draw. Such matches are
    // left out even when nothing else is stored.
    store(dir, "m00", R"({"score0": 2, "score1": 0, "ticks": 2160})");
    store(dir, "m01", R"({"score0": 1, "score1": 1})");
    ZVChannel channel;
    EXPECT_EQ(channel.next(), "");
    EXPECT_TRUE(ZVChannel::programme().empty());
}
