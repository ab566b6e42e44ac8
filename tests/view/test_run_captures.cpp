// Runs and the TV in the built client, headless (SDL's offscreen driver): a run
// started from the home page whose first duel the autopilot wins, a power
// taken from the draft and the map shown again, with what the profile and the
// replay store kept; the TV playing that replay back, and the TV with nothing
// to show. The duel is shortened by a table of three goals and wide mouths,
// in a copy of the packaged data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/zv_json.hpp"
#include "support/zv_temp_dir.hpp"
#include "view/zv_menu.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;

struct Shot {
    int status = -1;
    std::string output;
    int width = 0, height = 0;
    std::vector<unsigned char> px;

    // Pixels within tolerance of a colour in a rectangle.
    int count_near(uint32_t rgb, double tolerance, int x0, int y0, int x1, int y1) const {
        const int r = int(rgb >> 16 & 0xff), g = int(rgb >> 8 & 0xff), b = int(rgb & 0xff);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = px.data() + 3 * (size_t(y) * size_t(width) + size_t(x));
                if (std::hypot(std::hypot(p[0] - r, p[1] - g), p[2] - b) <= tolerance) ++n;
            }
        return n;
    }
};

// Runs the client with the user folder and data folder given.
Shot run_client(const std::string& args, const fs::path& user, const fs::path& data = {},
                const std::string& size = "480x270") {
    const std::string file = (user / "shot.png").string();
    fs::remove(file);
    std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 "
                          "ASAN_OPTIONS=detect_leaks=0 ZV_USER_DIR='" +
                          user.string() + "' ";
    if (!data.empty()) command += "ZV_DATA_DIR='" + data.string() + "' ";
    command +=
        "'" ZV_CLIENT_PROGRAM "' --sans-intro --size " + size + " --capture '" + file + "' " + args + " 2>&1";
    Shot out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof(buffer), pipe)) out.output += buffer;
        const int status = pclose(pipe);
        out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int n = 0;
    if (unsigned char* px = stbi_load(file.c_str(), &out.width, &out.height, &n, 3)) {
        out.px.assign(px, px + size_t(out.width) * size_t(out.height) * 3);
        stbi_image_free(px);
    }
    return out;
}

constexpr uint32_t INK = 0xe8eef3;        // the overlay's titles
constexpr uint32_t BACKGROUND = 0x080c10; // the window with nothing drawn
constexpr uint32_t BLUE_TEAM = 0x3ecbe3;  // the broadcast layout's "Bleus"

TEST(RunCaptures, ARunFromTheHomePageThroughItsFirstDuelAndDraftThenTheTv) {
    ZVTempDir user, data;
    fs::copy(ZV_SOURCE_DATADIR, data.path, fs::copy_options::recursive);
    std::ofstream(data.file("tuning_default"), std::ios::trunc)
        << R"({"goals_to_win": 3, "goal_half_w": 0.5, "goal_pause_ticks": 20})";
    // "play", the map's first node (a duel from this seed), the draft's first card.
    const std::string script = user.file("run.txt");
    std::ofstream(script) << "0 key Return tap\n1 key 1 tap\n600 key 1 tap\n";
    // The smallest window that still shows the map's title: 600 frames of play.
    Shot map = run_client("--graine 100 --autopilot 6 --frames 610 --input-script '" + script + "'",
                          user.path, data.path, "320x180");
    ASSERT_EQ(map.status, 0) << map.output;
    ASSERT_FALSE(map.px.empty()) << map.output;

    // The run stands on the map of its second step, one duel won, one power taken.
    std::optional<ZVOrderedJson> profile = ZVJsonIO::read_file_ordered(user.file("profile.json"));
    ASSERT_TRUE(profile && profile->is_object());
    const ZVOrderedJson* saved = zvjson::find(*profile, "run");
    ASSERT_TRUE(saved && saved->is_object()) << profile->dump();
    const ZVOrderedJson* run = zvjson::find(*saved, "run");
    ASSERT_TRUE(run && run->is_object());
    EXPECT_EQ(zvjson::integer(*run, "phase", -1), 0); // choosing
    EXPECT_EQ(zvjson::integer(*run, "step", -1), 1);
    EXPECT_EQ(zvjson::integer(*run, "wins", -1), 1);
    EXPECT_EQ(zvjson::integer(*run, "goals_for", -1), 3);
    const ZVOrderedJson* powers = zvjson::find(*run, "powers");
    ASSERT_TRUE(powers && powers->is_array());
    EXPECT_EQ(powers->size(), 1u);
    EXPECT_EQ(zvjson::integer(*profile, "runs_played", -1), 0); // not over

    // One replay, told as a run's duel.
    int replays = 0;
    for (const auto& entry : fs::directory_iterator(user.path / "replays")) {
        if (entry.path().extension() != ".json") continue;
        ++replays;
        std::optional<ZVOrderedJson> meta = ZVJsonIO::read_file_ordered(entry.path().string());
        ASSERT_TRUE(meta && meta->is_object());
        const ZVOrderedJson* context = zvjson::find(*meta, "context");
        const ZVOrderedJson& c = context ? *context : *meta;
        EXPECT_EQ(zvjson::string(c, "mode", ""), "solo") << meta->dump();
        EXPECT_EQ(zvjson::integer(c, "act", -1), 0) << meta->dump();
    }
    EXPECT_EQ(replays, 1);
    // The map's title over the dimmed table.
    EXPECT_GT(map.count_near(INK, 40.0, 0, 0, map.width, map.height / 2), 200);

    // The TV finds that replay and plays it in the broadcast layout.
    Shot tv = run_client("--tv --frames 60", user.path);
    ASSERT_EQ(tv.status, 0) << tv.output;
    ASSERT_FALSE(tv.px.empty()) << tv.output;
    EXPECT_GT(tv.count_near(BLUE_TEAM, 60.0, 0, 0, tv.width / 3, tv.height / 2), 100);
    EXPECT_LT(tv.count_near(BACKGROUND, 12.0, tv.width / 3, 0, 2 * tv.width / 3, tv.height),
              tv.width * tv.height / 6);
}

TEST(RunCaptures, TheTvWithNothingToShowSaysSo) {
    ZVTempDir user;
    Shot tv = run_client("--tv --frames 20", user.path);
    ASSERT_EQ(tv.status, 0) << tv.output;
    ASSERT_FALSE(tv.px.empty()) << tv.output;
    // No table: the middle third is the bare window but for the message's letters.
    const int middle = tv.width / 3 * tv.height;
    EXPECT_GT(tv.count_near(BACKGROUND, 12.0, tv.width / 3, 0, 2 * tv.width / 3, tv.height), middle * 8 / 10);
    EXPECT_GT(tv.count_near(INK, 60.0, 0, 0, tv.width, tv.height), 100);
}

// The map's last row opens the shop: with no gold every card is dimmed, its
// title and price faded, none in the titles' ink.
TEST(RunCaptures, TheShopWithNoGoldDimsEveryCard) {
    ZVTempDir user;
    const std::string script = user.file("shop.txt");
    std::ofstream(script) << "0 key Return tap\n1 key 3 tap\n";
    Shot shop =
        run_client("--graine 100 --frames 8 --input-script '" + script + "'", user.path, {}, "1280x720");
    ASSERT_EQ(shop.status, 0) << shop.output;
    ASSERT_FALSE(shop.px.empty()) << shop.output;
    // The title above the cards, in ink.
    EXPECT_GT(shop.count_near(INK, 40.0, 440, 60, 840, 115), 400);
    // The three cards: text and glyphs, faded.
    const int cards = 1280 * 720 - shop.count_near(BACKGROUND, 20.0, 0, 0, 1280, 720);
    EXPECT_GT(cards, 20000);
    EXPECT_LT(shop.count_near(INK, 40.0, 250, 250, 1030, 580), 30);
}

// The home page's rewards row: the rank, the experience row selected first.
TEST(RunCaptures, TheRewardsPage) {
    ZVTempDir user;
    const std::string script = user.file("rewards.txt");
    std::ofstream(script) << "0 key Down tap\n2 key Return tap\n";
    Shot page = run_client("--frames 8 --input-script '" + script + "'", user.path, {}, "1280x720");
    ASSERT_EQ(page.status, 0) << page.output;
    ASSERT_FALSE(page.px.empty()) << page.output;
    // The upper-case title, then the selected row (the experience) under the rank's header.
    EXPECT_GT(page.count_near(INK, 40.0, 440, 65, 840, 115), 400);
    EXPECT_GT(page.count_near(ZVMenu::SELECTED, 6.0, 300, 205, 900, 238), 15000);
    EXPECT_GT(page.count_near(ZVMenu::ACCENT, 30.0, 280, 160, 1000, 200), 50);
}

} // namespace
