// What the program shows, checked on its own captures: the splash screens,
// a match in progress in its three layouts, and the determinism gate screen.
// Each capture runs the built client headless (SDL's offscreen driver).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_json.hpp"
#include "run/zv_content.hpp"
#include "run/zv_gate.hpp"
#include "run/zv_options.hpp"
#include "run/zv_skin.hpp"
#include "support/zv_temp_dir.hpp"
#include "view/zv_gate_screen.hpp"
#include "view/zv_menu.hpp"
#include "view/zv_splash.hpp"
#include "view/zv_studio_splash.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb hex(uint32_t v) { return {int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)}; }

double distance(Rgb a, Rgb b) {
    return std::sqrt(
        double((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)));
}

std::string text_of(Rgb c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> px;

    Rgb at(int x, int y) const {
        const unsigned char* p = px.data() + 3 * (static_cast<size_t>(y) * width + x);
        return {p[0], p[1], p[2]};
    }
    // Per-channel median of a square patch: thin lines crossing it do not count.
    Rgb median(int cx, int cy, int half) const {
        std::vector<int> r, g, b;
        for (int y = std::max(cy - half, 0); y <= std::min(cy + half, height - 1); ++y)
            for (int x = std::max(cx - half, 0); x <= std::min(cx + half, width - 1); ++x) {
                Rgb c = at(x, y);
                r.push_back(c.r);
                g.push_back(c.g);
                b.push_back(c.b);
            }
        auto mid = [](std::vector<int>& v) {
            std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
            return v[v.size() / 2];
        };
        return {mid(r), mid(g), mid(b)};
    }
    // Pixels within tolerance of a colour, over the whole image.
    int count_near(Rgb colour, double tolerance) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (distance(at(x, y), colour) <= tolerance) ++n;
        return n;
    }
    // The largest distance to a colour over a rectangle.
    double worst(int x0, int y0, int w, int h, Rgb colour) const {
        double d = 0.0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) d = std::max(d, distance(at(x, y), colour));
        return d;
    }
    size_t distinct_colours() const {
        std::vector<uint32_t> colours;
        for (size_t i = 0; i + 2 < px.size(); i += 3 * 5)
            colours.push_back(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
        std::sort(colours.begin(), colours.end());
        return static_cast<size_t>(std::unique(colours.begin(), colours.end()) - colours.begin());
    }
};

// Runs the client headless and loads its capture. env: extra variables.
struct Capture {
    int status = -1;
    std::string output;
    Image image;
    bool loaded = false;
};

// options: the player's options file. Multisampling costs the software
// renderer three times the CPU of a frame, and the edges it smooths are not
// what these cases look at: they go without, but for the one that checks it.
Capture capture(const std::string& args, const std::string& env = "",
                const std::string& options = R"({"msaa": 0})") {
    ZVTempDir dir;
    const std::string file = dir.file("shot.png");
    if (!options.empty()) std::ofstream(dir.file("options.json")) << options;
    std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 "
                          // Mesa and SDL keep process-lifetime allocations that LeakSanitizer reports.
                          "ASAN_OPTIONS=detect_leaks=0 ZV_USER_DIR='" +
                          dir.path.string() + "' " + env + " '" ZV_CLIENT_PROGRAM "' --capture '" + file +
                          "' " + args + " 2>&1";
    Capture out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof(buffer), pipe)) out.output += buffer;
        int status = pclose(pipe);
        out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int w = 0, h = 0, n = 0;
    if (unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 3)) {
        out.image.width = w;
        out.image.height = h;
        out.image.px.assign(px, px + static_cast<size_t>(w) * h * 3);
        stbi_image_free(px);
        out.loaded = true;
    }
    return out;
}

// The program starts on the home page, whose first row is "play": a script
// that presses Enter first starts a run, and key 1 takes its map's first
// node. From RUN_SEED that node is a duel on the default skin, so the
// pictures show the table the options choose.
const std::string PLAY = "0 key Return tap\n1 key 1 tap\n";
const std::string RUN_SEED = " --graine 100 ";

std::string play_script(const ZVTempDir& dir, const std::string& more = "", const char* name = "play.txt") {
    const std::string file = dir.file(name);
    std::ofstream(file, std::ios::trunc) << PLAY << more;
    return file;
}

// A match: the duel started from the home page.
Capture match_capture(const std::string& args) {
    ZVTempDir dir;
    return capture("--input-script '" + play_script(dir) + "' " + args + RUN_SEED);
}

// The four corners, as 12-pixel squares, all in the background colour.
void expect_corners(const Image& image, Rgb background, double tolerance) {
    const int s = 12, w = image.width, h = image.height;
    for (auto [x, y] : {std::pair{0, 0}, std::pair{w - s, 0}, std::pair{0, h - s}, std::pair{w - s, h - s}}) {
        EXPECT_LE(image.worst(x, y, s, s, background), tolerance) << "corner " << x << "," << y;
    }
}

// The table's felt, as the program draws it with the default options.
Rgb expected_felt() {
    const ZVSkin skin = ZVSkin::load_skin(ZVContent::load().skins, ZVOptions().skin);
    const ZVSkinPart* felt = skin.part("felt");
    if (!felt) return hex(0x808080);
    return {int(std::lround(felt->albedo.r * 255.0f)), int(std::lround(felt->albedo.g * 255.0f)),
            int(std::lround(felt->albedo.b * 255.0f))};
}

// Most of the patches at and round the window's centre show the felt: the
// puck or a mallet may cover one of them, not most. The patches stay clear of
// the centre circle; a line crossing one does not move its median.
void expect_felt_at_centre(const Image& image) {
    const Rgb felt = expected_felt();
    const Rgb background = hex(0x080c10);
    const int cx = image.width / 2, cy = image.height / 2;
    const int step = std::min(image.width, image.height) / 8;
    int on_felt = 0;
    std::string seen;
    for (auto [dx, dy] : {std::pair{0, 0}, std::pair{0, -step}, std::pair{0, step}, std::pair{-step, 0},
                          std::pair{step, 0}}) {
        Rgb c = image.median(cx + dx, cy + dy, 5);
        seen += " (" + text_of(c) + ")";
        // Lit, the felt is brighter than its albedo, yet clearly nearer to it than to the background.
        if (distance(c, felt) < 48.0 && distance(c, felt) + 12.0 < distance(c, background)) ++on_felt;
    }
    EXPECT_GE(on_felt, 3) << "felt " << text_of(felt) << ", centre patches" << seen;
}

void expect_match(const Capture& shot, int width, int height) {
    ASSERT_EQ(shot.status, 0) << shot.output;
    ASSERT_TRUE(shot.loaded) << shot.output;
    EXPECT_EQ(shot.image.width, width);
    EXPECT_EQ(shot.image.height, height);
    EXPECT_GT(shot.image.distinct_colours(), 50u); // lit table, lines, interface
    expect_felt_at_centre(shot.image);
}

TEST(Captures, StudioSplash) {
    // Frame 40: the studio splash has faded in.
    Capture shot = capture("--frames 40");
    ASSERT_EQ(shot.status, 0) << shot.output;
    ASSERT_TRUE(shot.loaded) << shot.output;
    EXPECT_EQ(shot.image.width, 1280);
    EXPECT_EQ(shot.image.height, 720);
    expect_corners(shot.image, hex(ZVStudioSplash::BACKGROUND), 3.0);
    // The hood and the name in red, the word below in grey-blue, the face in white.
    EXPECT_GT(shot.image.count_near(hex(ZVStudioSplash::NAME_COLOR), 30.0), 2000);
    EXPECT_GT(shot.image.count_near(hex(ZVStudioSplash::SUB_COLOR), 30.0), 100);
    EXPECT_GT(shot.image.count_near(hex(0xf6f3ee), 20.0), 2000);
}

TEST(Captures, GameSplashAtFrame120OfANormalStart) {
    Capture shot = capture("--frames 120");
    ASSERT_EQ(shot.status, 0) << shot.output;
    ASSERT_TRUE(shot.loaded) << shot.output;
    EXPECT_EQ(shot.image.width, 1280);
    EXPECT_EQ(shot.image.height, 720);
    expect_corners(shot.image, hex(ZVSplash::BACKGROUND), 3.0);
    // The word and the goals and puck in red; the rails in cyan.
    EXPECT_GT(shot.image.count_near(hex(ZVSplash::WORD_COLOR), 30.0), 2000);
    EXPECT_GT(shot.image.count_near(hex(0x49c8e6), 30.0), 500);
    // No studio red left: the studio splash is over.
    EXPECT_LT(shot.image.count_near(hex(ZVStudioSplash::NAME_COLOR), 12.0), 50);
    // The column is centred: the red word's pixels balance about the middle.
    long long sum_x = 0, count = 0;
    for (int y = 0; y < shot.image.height; ++y)
        for (int x = 0; x < shot.image.width; ++x)
            if (distance(shot.image.at(x, y), hex(ZVSplash::WORD_COLOR)) <= 30.0) {
                sum_x += x;
                ++count;
            }
    ASSERT_GT(count, 0);
    EXPECT_NEAR(double(sum_x) / double(count), shot.image.width / 2.0, 12.0);
}

TEST(Captures, MatchInProgress) { expect_match(match_capture("--sans-intro --frames 400"), 1280, 720); }

TEST(Captures, BroadcastLayout) {
    expect_match(match_capture("--sans-intro --diffusion --frames 400"), 1280, 720);
}

TEST(Captures, PortraitWindow) {
    expect_match(match_capture("--size 720x1280 --sans-intro --frames 240"), 720, 1280);
}

// Mean distance per pixel between two pictures of one size.
double mean_difference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return 1e9;
    double sum = 0.0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) sum += distance(a.at(x, y), b.at(x, y));
    return sum / (double(a.width) * a.height);
}

// The centre of the pixels in the player's mallet colour over the near half of
// the table, inside its rails; (-1, -1) when there are none.
// The player's mallet: the centre of its colour in the lower middle of the
// picture, narrowed twice to the pixels near that centre, so that the puck's
// blue trail passing close by does not pull it away.
std::pair<double, double> own_mallet(const Image& image) {
    const Rgb mallet = hex(0x1d8fb0);
    double cx = -1.0, cy = -1.0;
    for (double radius : {1.0e9, 40.0, 20.0}) {
        double sx = 0.0, sy = 0.0;
        int n = 0;
        for (int y = image.height / 2; y < image.height * 93 / 100; ++y)
            for (int x = image.width * 36 / 100; x < image.width * 64 / 100; ++x)
                if (distance(image.at(x, y), mallet) < 70.0 &&
                    (radius > 1.0e8 || std::hypot(x - cx, y - cy) < radius)) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        if (n < 20) return {-1.0, -1.0};
        cx = sx / n;
        cy = sy / n;
    }
    return {cx, cy};
}

std::string script_file(const ZVTempDir& dir, const std::string& text) {
    const std::string file = dir.file("script.txt");
    std::ofstream(file, std::ios::trunc) << text;
    return file;
}

std::string play_args(const ZVTempDir& dir, const std::string& args, const char* name) {
    return args + RUN_SEED + " --input-script '" + play_script(dir, "", name) + "'";
}

// A scripted press of B goes through the platform's queue like a real one:
// the picture is the one the broadcast switch gives, not the normal layout.
TEST(Captures, ScriptedKeyTogglesTheBroadcastLayout) {
    ZVTempDir dir;
    const std::string script = script_file(dir, PLAY + "# B at the second frame\n1 key b tap\n");
    Capture pressed =
        capture("--size 640x360 --sans-intro --frames 30" + RUN_SEED + "--input-script '" + script + "'");
    // The duel's flash gives way to the switch's in both: --diffusion's run
    // turns the layout off and on again.
    const std::string twice = dir.file("twice.txt");
    std::ofstream(twice, std::ios::trunc) << PLAY << "1 key b tap\n3 key b tap\n";
    Capture broadcast = capture("--size 640x360 --sans-intro --frames 30 --diffusion" + RUN_SEED +
                                "--input-script '" + twice + "'");
    Capture normal = capture(play_args(dir, "--size 640x360 --sans-intro --frames 30", "n.txt"));
    for (const Capture* c : {&pressed, &broadcast, &normal}) {
        ASSERT_EQ(c->status, 0) << c->output;
        ASSERT_TRUE(c->loaded) << c->output;
    }
    // During the countdown nothing moves: only the layouts can differ.
    const double same = mean_difference(pressed.image, broadcast.image);
    const double other = mean_difference(pressed.image, normal.image);
    EXPECT_LT(same, 0.5) << "to broadcast " << same << ", to normal " << other;
    EXPECT_GT(other, 4.0 * same + 0.5) << "to broadcast " << same << ", to normal " << other;
}

// A malformed line is named and skipped; the script's other lines still count.
TEST(Captures, AMalformedScriptLineIsReportedAndTheRestDelivered) {
    ZVTempDir dir;
    const std::string script = script_file(dir, "0 key b sideways\n0 key b tap\n12 quit\n");
    Capture shot = capture("--size 640x360 --sans-intro --frames 400 --input-script '" + script + "'");
    EXPECT_NE(shot.output.find("ligne 1 illisible, ignorée : 0 key b sideways"), std::string::npos)
        << shot.output;
    // The quit before frame 12 ended the program long before frame 400, with no picture taken.
    EXPECT_NE(shot.output.find("12 images en"), std::string::npos) << shot.output;
    EXPECT_EQ(shot.status, 1) << shot.output;
}

// The computer player in the player's seat scores against the opponent.
TEST(Captures, AutopilotScores) {
    Capture shot = match_capture("--size 640x360 --sans-intro --graine 100 --autopilot 6 --frames 900");
    ASSERT_EQ(shot.status, 0) << shot.output;
    long long own = -1, foe = -1;
    const size_t at = shot.output.find("score ");
    ASSERT_NE(at, std::string::npos) << shot.output;
    ASSERT_EQ(std::sscanf(shot.output.c_str() + at, "score %lld - %lld", &own, &foe), 2) << shot.output;
    EXPECT_GE(own, 1) << shot.output;
}

// Mid-match the player's mallet is not where the idle player's stays.
TEST(Captures, AutopilotMovesTheMalletFromHome) {
    Capture piloted = match_capture("--size 640x360 --sans-intro --graine 100 --autopilot 6 --frames 260");
    Capture idle = match_capture("--size 640x360 --sans-intro --graine 100 --frames 260");
    ASSERT_TRUE(piloted.loaded && idle.loaded) << piloted.output << idle.output;
    const auto [px, py] = own_mallet(piloted.image);
    const auto [ix, iy] = own_mallet(idle.image);
    ASSERT_GE(ix, 0.0) << "idle mallet not found";
    ASSERT_GE(px, 0.0) << "piloted mallet not found";
    EXPECT_GT(std::hypot(px - ix, py - iy), 6.0) << px << "," << py << " against " << ix << "," << iy;
}

// Scripted inputs steer the player's mallet in a match: a pad stick pushed
// for a few frames, a mouse moving (after a first move that both runs share),
// a finger on the table. Each is photographed against the same script without
// its steering lines; the mallet must have gone the expected way, and where the
// case names a point, be there.
struct SteerCase {
    const char* name;
    const char* script;              // the steering run
    const char* baseline;            // the same run without the steering
    int sx, sy;                      // expected direction on screen (-1, 0, 1) of x and y
    double at_x = -1.0, at_y = -1.0; // expected point on screen, when there is one
};

class ScriptedSteering : public testing::TestWithParam<SteerCase> {};

TEST_P(ScriptedSteering, MovesThePlayersMallet) {
    const SteerCase& c = GetParam();
    ZVTempDir dir;
    const std::string steer = dir.file("steer.txt"), base = dir.file("base.txt");
    std::ofstream(steer, std::ios::trunc) << PLAY << c.script;
    std::ofstream(base, std::ios::trunc) << PLAY << c.baseline;
    const std::string args = "--size 640x360 --sans-intro --frames 240" + RUN_SEED + "--input-script ";
    Capture steered = capture(args + "'" + steer + "'");
    Capture still = capture(args + "'" + base + "'");
    ASSERT_TRUE(steered.loaded && still.loaded) << steered.output << still.output;
    EXPECT_EQ(steered.output.find("illisible"), std::string::npos) << steered.output;
    EXPECT_EQ(steered.output.find("Manette virtuelle impossible"), std::string::npos) << steered.output;
    const auto [x, y] = own_mallet(steered.image);
    const auto [bx, by] = own_mallet(still.image);
    ASSERT_GE(bx, 0.0) << "mallet of the baseline not found";
    ASSERT_GE(x, 0.0) << "steered mallet not found";
    const std::string where = std::to_string(x) + "," + std::to_string(y) + " against " + std::to_string(bx) +
                              "," + std::to_string(by);
    for (auto [moved, sign] : {std::pair{x - bx, c.sx}, std::pair{y - by, c.sy}}) {
        if (sign == 0)
            EXPECT_LT(std::abs(moved), 4.0) << where;
        else
            EXPECT_GT(moved * sign, 10.0) << where;
    }
    if (c.at_x >= 0.0) {
        EXPECT_LT(std::hypot(x - c.at_x, y - c.at_y), 6.0) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Captures, ScriptedSteering,
    testing::Values(SteerCase{"PadStickRight", "200 pad-axis leftx 1\n212 pad-axis leftx 0\n", "", 1, 0},
                    SteerCase{"PadStickLeft", "200 pad-axis leftx -1\n212 pad-axis leftx 0\n", "", -1, 0},
                    SteerCase{"PadStickUp", "200 pad-axis lefty -1\n212 pad-axis lefty 0\n", "", 0, -1},
                    SteerCase{"MouseRight", "1 move 10 10\n200 move 70 10\n", "1 move 10 10\n", 1, 0},
                    // The finger's point, the touch offset (90 pixels) below it.
                    SteerCase{"Touch", "200 touch 0 down 370 200\n", "", 1, 1, 370.0, 290.0}),
    [](const testing::TestParamInfo<SteerCase>& param) { return std::string(param.param.name); });

// A scripted pad button reaches the splash screens like a real pad's: A
// during the studio splash skips it, so the game splash is already up.
TEST(Captures, ScriptedPadButtonSkipsTheStudioSplash) {
    ZVTempDir dir;
    const std::string script = script_file(dir, "5 pad a tap\n");
    Capture pressed = capture("--size 640x360 --frames 70 --input-script '" + script + "'");
    Capture normal = capture("--size 640x360 --frames 70");
    for (const Capture* c : {&pressed, &normal}) {
        ASSERT_EQ(c->status, 0) << c->output;
        ASSERT_TRUE(c->loaded) << c->output;
    }
    EXPECT_EQ(pressed.output.find("Manette virtuelle impossible"), std::string::npos) << pressed.output;
    EXPECT_GT(normal.image.count_near(hex(ZVStudioSplash::NAME_COLOR), 12.0), 500);
    EXPECT_LT(pressed.image.count_near(hex(ZVStudioSplash::NAME_COLOR), 12.0), 50);
    EXPECT_GT(pressed.image.count_near(hex(ZVSplash::WORD_COLOR), 30.0), 500);
}

TEST(Captures, GateScreenAgreesWithTheReference) {
    Capture shot = capture("--gate");
    ASSERT_EQ(shot.status, 0) << shot.output;
    ASSERT_TRUE(shot.loaded) << shot.output;
    EXPECT_EQ(shot.image.width, 1280);
    EXPECT_EQ(shot.image.height, 720);
    expect_corners(shot.image, hex(ZVGateScreen::PANEL_COLOR), 3.0);
    EXPECT_GT(shot.image.count_near(hex(ZVGateRun::SAME_COLOR), 40.0), 150);
    EXPECT_LT(shot.image.count_near(hex(ZVGateRun::NOREF_COLOR), 40.0), 20);
    EXPECT_NE(shot.output.find("Épreuve du déterminisme — "), std::string::npos) << shot.output;
    EXPECT_NE(shot.output.find("  graine 424242   "), std::string::npos) << shot.output;
}

// Four fingerprints in the reference: the amber verdict, and status 0.
TEST(Captures, GateScreenWithoutACompleteReference) {
    ZVTempDir data;
    std::filesystem::copy(ZV_SOURCE_DATADIR, data.path, std::filesystem::copy_options::recursive);
    std::ofstream(data.file("gate.json"), std::ios::trunc) << "{\"fingerprints\": [1, 2, 3, 4]}\n";
    Capture shot = capture("--gate", "ZV_DATA_DIR='" + data.path.string() + "'");
    ASSERT_EQ(shot.status, 0) << shot.output;
    ASSERT_TRUE(shot.loaded) << shot.output;
    expect_corners(shot.image, hex(ZVGateScreen::PANEL_COLOR), 3.0);
    EXPECT_GT(shot.image.count_near(hex(ZVGateRun::NOREF_COLOR), 40.0), 150);
    EXPECT_LT(shot.image.count_near(hex(ZVGateRun::SAME_COLOR), 40.0), 20);
}

// A reference that differs: the red verdict and status 1.
TEST(Captures, GateScreenThatDiverges) {
    ZVTempDir data;
    std::filesystem::copy(ZV_SOURCE_DATADIR, data.path, std::filesystem::copy_options::recursive);
    std::ofstream(data.file("gate.json"), std::ios::trunc) << "{\"fingerprints\": [1, 2, 3, 4, 5]}\n";
    Capture shot = capture("--gate", "ZV_DATA_DIR='" + data.path.string() + "'");
    EXPECT_EQ(shot.status, 1) << shot.output;
    ASSERT_TRUE(shot.loaded) << shot.output;
    EXPECT_GT(shot.image.count_near(hex(ZVGateRun::DIFF_COLOR), 40.0), 150);
}

// Mean distance per pixel over a rectangle of two pictures of one size.
double region_difference(const Image& a, const Image& b, int x0, int y0, int w, int h) {
    double sum = 0.0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) sum += distance(a.at(x, y), b.at(x, y));
    return sum / (double(w) * h);
}

// The graphics quality reaches the renderer: a low quality draws the table at
// 60 % of the window's resolution, anti-aliasing smooths its edges, and the
// HUD's text stays the same in all three.
TEST(Captures, QualityAndAntiAliasingChangeOnlyTheTable) {
    ZVTempDir dir;
    const std::string args =
        "--size 640x360 --sans-intro --graine 100 --frames 30 --input-script '" + play_script(dir) + "'";
    Capture sharp = capture(args, "", R"({"quality": 2, "msaa": 0})");
    Capture smooth = capture(args, "", R"({"quality": 2, "msaa": 2})");
    Capture low = capture(args, "", R"({"quality": 0, "msaa": 2})");
    for (const Capture* c : {&sharp, &smooth, &low}) {
        ASSERT_EQ(c->status, 0) << c->output;
        ASSERT_TRUE(c->loaded) << c->output;
    }
    // The table in the middle third; the score at the top left.
    const int tx = 640 / 3, tw = 640 / 3, ty = 20, th = 320;
    const double aa = region_difference(sharp.image, smooth.image, tx, ty, tw, th);
    const double scaled = region_difference(sharp.image, low.image, tx, ty, tw, th);
    EXPECT_GT(aa, 0.05);
    EXPECT_GT(scaled, aa);
    EXPECT_LT(region_difference(sharp.image, low.image, 0, 0, 100, 50), 0.5);
    EXPECT_LT(region_difference(sharp.image, smooth.image, 0, 0, 100, 50), 0.5);
}

// --- the pages ----------------------------------------------------------------------------

// Pixels of a colour along one line of the picture, from x0 to x1.
int run_near(const Image& image, int y, int x0, int x1, Rgb colour, double tolerance) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
        if (distance(image.at(x, y), colour) <= tolerance) ++n;
    return n;
}

// The line of a band of the picture that holds the most pixels of a colour.
int best_line(const Image& image, int y0, int y1, int x0, int x1, Rgb colour, double tolerance) {
    int best = y0, most = -1;
    for (int y = y0; y < y1; ++y) {
        const int n = run_near(image, y, x0, x1, colour, tolerance);
        if (n > most) {
            most = n;
            best = y;
        }
    }
    return best;
}

// What every menu page shows: dark corners, the selected row's colour and its
// accent mark at the top of the column, labels in the ink colour.
void expect_page(const Capture& shot, int width, int height, int first_row_y) {
    ASSERT_EQ(shot.status, 0) << shot.output;
    ASSERT_TRUE(shot.loaded) << shot.output;
    const Image& im = shot.image;
    EXPECT_EQ(im.width, width);
    EXPECT_EQ(im.height, height);
    const Rgb corner = im.at(0, 0);
    EXPECT_LT(corner.r + corner.g + corner.b, 60) << text_of(corner);
    expect_corners(im, corner, 3.0);
    const int cx = width / 2;
    EXPECT_LT(distance(im.median(cx, first_row_y, 4), hex(ZVMenu::SELECTED)), 6.0)
        << text_of(im.median(cx, first_row_y, 4));
    EXPECT_GT(run_near(im, first_row_y, 0, width, hex(ZVMenu::ACCENT), 20.0), 0);
    EXPECT_GT(im.count_near(hex(ZVMenu::INK), 40.0), 3000);
}

TEST(Captures, HomePage) {
    Capture shot = capture("--sans-intro --frames 20");
    expect_page(shot, 1280, 720, 170);
    // The rewards row's progress bar, the values in grey, the footer's hint.
    EXPECT_GT(shot.image.count_near(hex(ZVMenu::FAINT), 30.0), 800);
    EXPECT_GT(run_near(shot.image, 700, 0, 1280, hex(ZVMenu::FAINT), 60.0), 20);
}

TEST(Captures, PortraitHomePage) {
    Capture shot = capture("--size 720x1280 --sans-intro --frames 20");
    // The interface is scaled up for a tall window: the first row sits lower.
    expect_page(shot, 720, 1280, 236);
    // Every row fits: "quit", the last one, is drawn above the footer.
    EXPECT_GT(shot.image.count_near(hex(ZVMenu::INK), 40.0), 6000);
}

TEST(Captures, SettingsPage) {
    ZVTempDir dir;
    const std::string script = script_file(dir, "0 key Up tap\n2 key Up tap\n4 key Return tap\n");
    Capture shot = capture("--sans-intro --frames 20 --input-script '" + script + "'");
    expect_page(shot, 1280, 720, 170);
    // Four volume sliders, filled in the accent colour over their track.
    EXPECT_GT(shot.image.count_near(hex(ZVMenu::ACCENT), 20.0), 4 * 400);
    EXPECT_GT(shot.image.count_near(hex(ZVMenu::TRACK), 12.0), 200);
    // The back button at the top left.
    EXPECT_LT(distance(shot.image.median(400, 30, 4), hex(ZVMenu::BACK)), 8.0);
}

TEST(Captures, CreditsPage) {
    ZVTempDir dir;
    const std::string script = script_file(
        dir, "0 key Up tap\n2 key Up tap\n4 key Return tap\n6 key Up tap\n8 key Up tap\n10 key Return tap\n");
    Capture shot = capture("--sans-intro --frames 20 --input-script '" + script + "'");
    ASSERT_TRUE(shot.loaded) << shot.output;
    // The section's header in the accent colour, then the first line selected.
    expect_page(shot, 1280, 720, 214);
    EXPECT_GT(run_near(shot.image, best_line(shot.image, 160, 200, 280, 400, hex(ZVMenu::ACCENT), 40.0), 280,
                       400, hex(ZVMenu::ACCENT), 40.0),
              4);
    EXPECT_LT(distance(shot.image.median(400, 30, 4), hex(ZVMenu::BACK)), 8.0);
}

// The settings in a language whose labels are long (a German fixture over the
// packaged data) on a narrow phone screen: every label stays on the page,
// smaller, on two lines or cut, and nothing lights the margin beside it.
TEST(Captures, LongLabelsStayOnANarrowSettingsPage) {
    namespace fs = std::filesystem;
    ZVTempDir dir;
    const fs::path data = dir.path / "src" / "data";
    fs::create_directories(data.parent_path());
    fs::copy(ZV_SOURCE_DATADIR, data, fs::copy_options::recursive);
    // The samples and images stay where they are: the asset root is two levels above the data.
    fs::create_directory_symlink(fs::canonical(fs::path(ZV_SOURCE_DATADIR) / ".." / ".." / "assets"),
                                 dir.path / "assets");
    std::optional<ZVJson> strings = ZVJsonIO::parse(*ZVFiles::read_text((data / "strings.json").string()));
    std::optional<ZVJson> german =
        ZVJsonIO::parse(*ZVFiles::read_text(std::string(ZV_TEST_DATADIR) + "/long_labels/strings_de.json"));
    ASSERT_TRUE(strings && german);
    (*strings)["de"] = (*german)["de"];
    ASSERT_TRUE(ZVFiles::write_atomic((data / "strings.json").string(), ZVJsonIO::dump(*strings, 2)));
    const std::string script = script_file(dir, "0 key Up tap\n2 key Up tap\n4 key Return tap\n");
    Capture shot = capture("--size 360x640 --sans-intro --frames 12 --input-script '" + script + "'",
                           "ZV_DATA_DIR='" + data.string() + "'", R"({"locale": "de"})");
    ASSERT_EQ(shot.status, 0) << shot.output;
    ASSERT_TRUE(shot.loaded) << shot.output;
    const Image& im = shot.image;
    // Labels are drawn (ink on the rows)...
    EXPECT_GT(im.count_near(hex(ZVMenu::INK), 40.0), 1500);
    // ...and none runs into the right margin, from the first row to the footer.
    int lit = 0;
    for (int y = 150; y < 600; ++y)
        for (int x = 344; x < im.width; ++x) {
            const Rgb c = im.at(x, y);
            if (c.r + c.g + c.b > 150) ++lit;
        }
    EXPECT_EQ(lit, 0);
}

// Escape pauses the duel: the home page over the frozen table, shown again
// frame after frame as it was.
TEST(Captures, ThePauseMenuOverTheFrozenTable) {
    ZVTempDir dir;
    const std::string script = script_file(dir, PLAY + "200 key Escape tap\n");
    const std::string args = "--sans-intro --graine 100 --input-script '" + script + "' --frames ";
    Capture early = capture(args + "215");
    Capture late = capture(args + "260");
    for (const Capture* c : {&early, &late}) {
        ASSERT_EQ(c->status, 0) << c->output;
        ASSERT_TRUE(c->loaded) << c->output;
    }
    EXPECT_LT(mean_difference(early.image, late.image), 0.2);
    // The table's near left rail still shows below the page's column, dimmed.
    const Rgb corner = early.image.at(0, 0);
    EXPECT_GT(distance(early.image.median(367, 702, 2), corner), 20.0)
        << text_of(early.image.median(367, 702, 2));
    // "resume", the first row, selected.
    EXPECT_LT(distance(early.image.median(640, 177, 3), hex(ZVMenu::SELECTED)), 8.0);
}

// The settings' gate row shows the gate screen over the game.
TEST(Captures, TheGateFromTheSettings) {
    ZVTempDir dir;
    const std::string script =
        script_file(dir, "0 key Up tap\n2 key Up tap\n4 key Return tap\n6 key Up tap\n8 key Up tap\n"
                         "10 key Up tap\n12 key Up tap\n14 key Return tap\n");
    Capture shot = capture("--sans-intro --frames 200 --input-script '" + script + "'");
    ASSERT_EQ(shot.status, 0) << shot.output;
    ASSERT_TRUE(shot.loaded) << shot.output;
    expect_corners(shot.image, hex(ZVGateScreen::PANEL_COLOR), 3.0);
    EXPECT_GT(shot.image.count_near(hex(ZVGateRun::SAME_COLOR), 40.0), 150);
}

// Pixels in a rectangle whose colour leans strongly to one channel.
int strong(const Image& im, int x0, int y0, int w, int h, int channel) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Rgb c = im.at(x, y);
            const int v[3] = {c.r, c.g, c.b};
            if (v[channel] > v[(channel + 1) % 3] + 60 && v[channel] > v[(channel + 2) % 3] + 60) ++n;
        }
    return n;
}

// The settings' first row opens the language picker: a grid of flags, the
// current language (French, the first cell) outlined as current.
TEST(Captures, LanguagePickerWithFlags) {
    ZVTempDir dir;
    const std::string script =
        script_file(dir, "0 key Up tap\n2 key Up tap\n4 key Return tap\n6 key Return tap\n");
    Capture shot = capture("--sans-intro --frames 60 --input-script '" + script + "'");
    ASSERT_EQ(shot.status, 0) << shot.output;
    ASSERT_TRUE(shot.loaded) << shot.output;
    const Image& im = shot.image;
    // The French flag in the first cell: its blue third left of its red third.
    EXPECT_GT(strong(im, 183, 135, 28, 55, 2), 800);
    EXPECT_GT(strong(im, 240, 135, 27, 55, 0), 800);
    // The current cell's outline, and flags all over the grid.
    EXPECT_GT(im.count_near(hex(0x5fd38d), 30.0), 300);
    EXPECT_GT(strong(im, 146, 124, 988, 540, 0), 20000);
    EXPECT_GT(strong(im, 146, 124, 988, 540, 2), 10000);
}

// The skin picker: the two starters open, the rest locked with a padlock and
// the rank that earns them.
TEST(Captures, StylePickerWithLockedItems) {
    ZVTempDir dir;
    std::string text = "0 key Up tap\n2 key Up tap\n4 key Return tap\n";
    int frame = 6;
    for (int i = 0; i < 10; ++i, frame += 2) text += std::to_string(frame) + " key Down tap\n";
    text += std::to_string(frame) + " key Return tap\n";
    Capture shot = capture("--sans-intro --frames 60 --input-script '" + script_file(dir, text) + "'");
    ASSERT_EQ(shot.status, 0) << shot.output;
    ASSERT_TRUE(shot.loaded) << shot.output;
    const Image& im = shot.image;
    const int skins = static_cast<int>(ZVContent::load().skins.order.size());
    ASSERT_GT(skins, 2);
    // A padlock on each locked cell, none on the first two.
    const int locks = im.count_near(hex(0xc9a227), 40.0);
    EXPECT_GT(locks, (skins - 2) * 30) << locks;
    auto lock_pixels = [&](int cell) {
        // The padlock sits in the top right corner of a cell of the first row.
        const int x0 = 146 + cell * 166 + 158 - 26;
        int n = 0;
        for (int y = 134; y < 154; ++y)
            for (int x = x0; x < x0 + 22; ++x)
                if (distance(im.at(x, y), hex(0xc9a227)) <= 40.0) ++n;
        return n;
    };
    EXPECT_LT(lock_pixels(0), 5);
    EXPECT_LT(lock_pixels(1), 5);
    EXPECT_GT(lock_pixels(2), 20);
    EXPECT_GT(lock_pixels(3), 20);
    // The current skin outlined.
    EXPECT_GT(im.count_near(hex(0x5fd38d), 30.0), 300);
}

// Only a game pad: up twice to "settings", A, down to the master volume, left
// three times. The slider's fill ends at 65 % of its track instead of 80 %.
TEST(Captures, GamePadChangesASetting) {
    ZVTempDir dir;
    const std::string script =
        script_file(dir, "0 pad dpup tap\n4 pad dpup tap\n8 pad a tap\n12 pad dpdown tap\n16 pad dpdown tap\n"
                         "20 pad dpleft tap\n24 pad dpleft tap\n28 pad dpleft tap\n");
    Capture shot = capture("--sans-intro --frames 40 --input-script '" + script + "'");
    ASSERT_EQ(shot.status, 0) << shot.output;
    ASSERT_TRUE(shot.loaded) << shot.output;
    EXPECT_EQ(shot.output.find("Manette virtuelle impossible"), std::string::npos) << shot.output;
    const Image& im = shot.image;
    // The master volume's row (the fourth) is selected.
    EXPECT_LT(distance(im.median(640, 300, 4), hex(ZVMenu::SELECTED)), 6.0)
        << text_of(im.median(640, 300, 4));
    const int track_x0 = 298, track_x1 = 982;
    const int bar = best_line(im, 310, 332, track_x0, track_x1, hex(ZVMenu::ACCENT), 30.0);
    const double fill = double(run_near(im, bar, track_x0, track_x1, hex(ZVMenu::ACCENT), 30.0)) /
                        double(track_x1 - track_x0);
    EXPECT_NEAR(fill, 0.65, 0.02);
    // The music's row below keeps its 70 %.
    const int music = best_line(im, 354, 376, track_x0, track_x1, hex(ZVMenu::ACCENT), 30.0);
    EXPECT_NEAR(double(run_near(im, music, track_x0, track_x1, hex(ZVMenu::ACCENT), 30.0)) /
                    double(track_x1 - track_x0),
                0.70, 0.02);
}

} // namespace
