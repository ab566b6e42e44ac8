/*
 * Checks how command-line words become a ZVBootArgs value, then how the built program behaves when
 * run with such words. The parsing half feeds word lists straight to ZVBootArgs::parse and
 * compares fields, mostly through tables where each row is one parameterized test. The program
 * half goes through run_program, which starts the client in a shell with offscreen video and dummy
 * audio, collects its text and hands back its exit status. Parsing never stops a test by itself:
 * bad input shows up as ok being false, and as exit status 2 in the real program.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/zv_files.hpp"
#include "support/zv_temp_dir.hpp"
#include "view/zv_boot_args.hpp"

namespace {

struct ModeCase {
    std::vector<std::string> args;
    ZVBootMode mode;
};

// Carries no state; it exists so TEST_P and the table share a suite name. Rows are numbered from
// zero in the order listed, so a failure ending in /4 is the row with --serve and --gate, and
// inserting a row renumbers those after it.
class BootMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(BootMode, FirstMatchInTheTableOrderWins) {
    const ModeCase& c = GetParam();
    EXPECT_EQ(ZVBootArgs::parse(c.args).mode, c.mode);
}

// The rows with two modes fix the priority: gate, selfcheck, tactile, sound, serve. The position
// on the command line does not matter, so --serve followed by --gate still gives GATE. Words that
// match no mode are skipped, as x is before gate, and CLIENT is what remains when nothing matches.
INSTANTIATE_TEST_SUITE_P(
    Table, BootMode,
    ::testing::Values(ModeCase{{}, ZVBootMode::CLIENT}, ModeCase{{"--gate"}, ZVBootMode::GATE},
                      ModeCase{{"gate"}, ZVBootMode::GATE}, ModeCase{{"x", "gate"}, ZVBootMode::GATE},
                      ModeCase{{"--serve", "--gate"}, ZVBootMode::GATE},
                      ModeCase{{"--selfcheck", "--gate"}, ZVBootMode::GATE},
                      ModeCase{{"selfcheck", "--tactile"}, ZVBootMode::SELFCHECK},
                      ModeCase{{"--son", "tactile"}, ZVBootMode::TACTILE},
                      ModeCase{{"son-auto", "--serve"}, ZVBootMode::SOUND},
                      ModeCase{{"--son"}, ZVBootMode::SOUND}, ModeCase{{"serve"}, ZVBootMode::SERVE},
                      ModeCase{{"--serve", "--port", "27080"}, ZVBootMode::SERVE},
                      // Only the whole word counts, with two dashes or none.
                      ModeCase{{"-gate"}, ZVBootMode::CLIENT}, ModeCase{{"--gates"}, ZVBootMode::CLIENT},
                      ModeCase{{"--tv"}, ZVBootMode::CLIENT}));

// Both spellings select the SOUND mode, so this flag is the only thing here that tells them apart.
TEST(BootArgs, SoundAutoIsTold) {
    EXPECT_TRUE(ZVBootArgs::parse(std::vector<std::string>{"--son-auto"}).sound_auto);
    EXPECT_FALSE(ZVBootArgs::parse(std::vector<std::string>{"son"}).sound_auto);
}

// A web_port of 0 stands for a command line without --web.
struct HostCase {
    std::vector<std::string> args;
    int64_t udp_port;
    int64_t web_port;
    bool warns;
};

class BootHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(BootHost, PortsAndWarning) {
    const HostCase& c = GetParam();
    ZVBootArgs args = ZVBootArgs::parse(c.args);
    EXPECT_EQ(args.host.udp_port, c.udp_port);
    EXPECT_EQ(args.host.web_port, c.web_port);
    auto warning = ZVBootArgs::port_warning(args.host);
    // Stops the test on a mismatch; when both sides agree that there is no warning, the text
    // comparison below is skipped.
    ASSERT_EQ(warning.has_value(), c.warns);
    if (warning) {
        EXPECT_EQ(*warning, "compatibilité 2 servie sur le port " + std::to_string(c.udp_port) +
                                ", les applis l'attendent sur 27070");
    }
}

// Bare --web gives 27061, and a following --port is not swallowed as its value: --web --port 1234
// yields 27061 and 1234. An unreadable port falls back to 27070, which is also why that row
// expects no warning. Naming 27070 explicitly does not warn either, since the warning depends on
// the resulting number.
INSTANTIATE_TEST_SUITE_P(Table, BootHost,
                         ::testing::Values(HostCase{{"--serve"}, 27070, 0, false},
                                           HostCase{{"--serve", "--port", "27080"}, 27080, 0, true},
                                           HostCase{{"serve", "port", "27070"}, 27070, 0, false},
                                           HostCase{{"--serve", "--web"}, 27070, 27061, false},
                                           HostCase{{"--serve", "--web", "9000"}, 27070, 9000, false},
                                           HostCase{
                                               {"--serve", "--web", "--port", "1234"}, 1234, 27061, true},
                                           HostCase{{"--serve", "--port", "x"}, 27070, 0, false}));

TEST(BootArgs, DeveloperSwitches) {
    // Switches with and without a value are mixed on purpose of coverage: --sans-intro must leave
    // diffusion alone, and diffusion must leave --durees-images alone.
    ZVBootArgs a = ZVBootArgs::parse(std::vector<std::string>{"--size", "720x1280", "--capture", "/tmp/a.png",
                                                              "--frames", "400", "--sans-intro", "diffusion",
                                                              "--durees-images", "/tmp/t.txt"});
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.mode, ZVBootMode::CLIENT);
    EXPECT_EQ(a.width, 720);
    EXPECT_EQ(a.height, 1280);
    EXPECT_TRUE(a.capturing());
    EXPECT_EQ(a.capture, "/tmp/a.png");
    EXPECT_EQ(a.frames, 400);
    EXPECT_TRUE(a.frames_given);
    EXPECT_TRUE(a.skip_intro);
    EXPECT_TRUE(a.broadcast);
    EXPECT_EQ(a.frame_times, "/tmp/t.txt");

    // With no words at all the defaults apply. Because frames is 120 even then, frames_given is
    // what separates a requested count from the default.
    ZVBootArgs d = ZVBootArgs::parse(std::vector<std::string>{});
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.width, 1280);
    EXPECT_EQ(d.height, 720);
    EXPECT_EQ(d.frames, 120);
    EXPECT_FALSE(d.capturing() || d.frames_given || d.skip_intro || d.broadcast);
}

TEST(BootArgs, UnreadableSwitchesFail) {
    // Covers missing values as well as bad ones. 10x10 has the right form and is still refused, so
    // --size also has a lower limit; a frame count must be at least 1.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--size", "720"},
                                                                                      {"--size", "10x10"},
                                                                                      {"--size"},
                                                                                      {"--frames", "0"},
                                                                                      {"--frames", "-3"},
                                                                                      {"--frames"},
                                                                                      {"--capture"},
                                                                                      {"--capture", ""},
                                                                                      {"--durees-images"}}) {
        // A row may hold the switch alone, so args[1] is read only after checking the size.
        EXPECT_FALSE(ZVBootArgs::parse(args).ok) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
}

// The program itself: the modes that are not the client quit at once,
// without opening a window or drawing a frame.
int run_program(const std::string& args, std::string& output) {
    // ZV_CLIENT_PROGRAM has to be a string literal, since it is joined to its neighbours at
    // compile time. The args text is parsed by the shell, so callers quote paths themselves.
    // Sending stderr to stdout matters because popen captures only the latter.
    std::string command =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" ZV_CLIENT_PROGRAM
        "' " +
        args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    // Longer lines arrive in pieces of at most 511 characters and are joined again by appending.
    // Reading to the end before pclose keeps the child from blocking on a full pipe or losing its
    // reader. Earlier content of output is kept.
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe)) output += buffer;
    int status = pclose(pipe);
    // pclose returns a wait status, not an exit code: exit code 2 must be unpacked before
    // comparing. Anything but a normal exit becomes -1, the same value as a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BootProgram, ModesWithoutTheClientQuitAtOnce) {
    struct Case {
        const char* args;
        const char* says;
    };
    // The last row also checks priority in the real program: selfcheck wins over --serve, so the
    // process ends instead of staying up as a server.
    for (const Case& c :
         {Case{"--selfcheck", "Auto-vérification : tout est en place."}, Case{"--son-auto", "--- fin ---"},
          Case{"selfcheck --serve", "Auto-vérification : tout est en place."}}) {
        std::string output;
        EXPECT_EQ(run_program(c.args, output), 0) << c.args;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.args << ": " << output;
        EXPECT_EQ(output.find("images"), std::string::npos) << c.args << ": " << output;
    }
}

TEST(BootProgram, TouchProbeShowsTheEventsItReceives) {
    ZVTempDir dir;
    const std::string script = dir.file("touch.txt");
    // Without the script the run below would prove nothing, so a failed write ends the test here.
    ASSERT_TRUE(ZVFiles::write_atomic(script, "2 touch 0 down 300 300\n4 mouse 700 400 down left\n"));
    const std::string png = dir.file("touch.png");
    std::string output;
    EXPECT_EQ(
        run_program("tactile --input-script '" + script + "' --frames 8 --capture '" + png + "'", output), 0)
        << output;
    // The test only builds this path and never creates the file, so its presence shows that the
    // program wrote the capture.
    EXPECT_TRUE(ZVFiles::exists(png)) << output;
}

TEST(BootProgram, UnreadableSwitchEndsWithStatus2) {
    std::string output;
    EXPECT_EQ(run_program("--size big", output), 2);
    EXPECT_NE(output.find("Taille de fenêtre illisible : big"), std::string::npos) << output;
}

} // namespace

namespace {

// An autopilot of -1 means the switch was absent, which keeps it distinct from level 0.
struct PilotCase {
    std::vector<std::string> args;
    int autopilot;
    std::string script;
    bool ok;
};

class BootPilot : public ::testing::TestWithParam<PilotCase> {};

// The level is optional: a word after --autopilot that is no number is left for the next switch.
TEST_P(BootPilot, AutopilotLevelAndInputScript) {
    const PilotCase& c = GetParam();
    ZVBootArgs args = ZVBootArgs::parse(c.args);
    EXPECT_EQ(args.autopilot, c.autopilot);
    EXPECT_EQ(args.input_script, c.script);
    EXPECT_EQ(args.ok, c.ok);
}

// Levels run from 0 to 6, and 4 is used when none is given. Level 7 is refused but autopilot still
// reads 4, so ok has to be checked before trusting the level. The name with a space stays whole
// because parse receives words that are already split.
INSTANTIATE_TEST_SUITE_P(
    Table, BootPilot,
    ::testing::Values(PilotCase{{}, -1, "", true}, PilotCase{{"--autopilot"}, 4, "", true},
                      PilotCase{{"--autopilot", "0"}, 0, "", true},
                      PilotCase{{"--autopilot", "6"}, 6, "", true},
                      PilotCase{{"--autopilot", "7"}, 4, "", false},
                      PilotCase{{"--autopilot", "--input-script", "s.txt"}, 4, "s.txt", true},
                      PilotCase{{"--input-script"}, -1, "", false},
                      PilotCase{{"--input-script", "a b.txt", "--sans-intro"}, -1, "a b.txt", true}));

// The seed is optional because 0 is a valid seed and could not also mean that none was given.
struct SeedCase {
    std::vector<std::string> args;
    std::optional<int64_t> seed;
    bool ok;
};

class BootSeed : public ::testing::TestWithParam<SeedCase> {};

TEST_P(BootSeed, FixedSeed) {
    const SeedCase& c = GetParam();
    ZVBootArgs args = ZVBootArgs::parse(c.args);
    EXPECT_EQ(args.seed, c.seed);
    EXPECT_EQ(args.ok, c.ok);
}

// Accepted seeds go from 0 to 999999999; one more is refused. A refused or missing value leaves
// the seed empty, just like an absent switch, and only ok tells the two apart.
INSTANTIATE_TEST_SUITE_P(Table, BootSeed,
                         ::testing::Values(SeedCase{{}, std::nullopt, true},
                                           SeedCase{{"--graine", "0"}, 0, true},
                                           SeedCase{{"--graine", "999999999"}, 999999999, true},
                                           SeedCase{{"--graine", "1000000000"}, std::nullopt, false},
                                           SeedCase{{"--graine", "-3"}, std::nullopt, false},
                                           SeedCase{{"--graine", "x"}, std::nullopt, false},
                                           SeedCase{{"--graine"}, std::nullopt, false}));

} // namespace
