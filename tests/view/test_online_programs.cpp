// Online play between real programs over 127.0.0.1: the dedicated host
// (zelvorant-server) on a free port below the ephemeral range and two
// zelvorant clients rendered offscreen, each played by its autopilot, going
// online from the command line. Matches end at the first goal and the
// windows are small, so the whole case costs a few CPU-seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "net/zv_enet_host.hpp"
#include "support/zv_short_data.hpp"
#include "support/zv_temp_dir.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#ifdef ZV_SERVER_PROGRAM
namespace {

// A command run by the shell in a process of its own; its id.
pid_t spawn(const std::string& command) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string line = "exec " + command;
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for a process at most seconds; kills it when it overstays. Its status, -1 when killed.
int wait_for(pid_t pid, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

std::string read(const std::string& path) { return ZVFiles::read_text(path).value_or(""); }

// A UDP port below the kernel's ephemeral range that nothing holds now.
int64_t free_port(std::mt19937& rng) {
    int64_t lo = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> lo;
    if (lo <= 12000) lo = 32768;
    std::uniform_int_distribution<int64_t> pick(10000, lo - 1);
    for (int i = 0; i < 100; ++i) {
        const int64_t p = pick(rng);
        ZVEnetHost probe;
        if (probe.open(p, "127.0.0.1")) return p;
    }
    return pick(rng);
}

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> px;
    bool load(const std::string& file) {
        int n = 0;
        unsigned char* data = stbi_load(file.c_str(), &width, &height, &n, 3);
        if (!data) return false;
        px.assign(data, data + static_cast<size_t>(width) * height * 3);
        stbi_image_free(data);
        return true;
    }
    // Pixels of a box (fractions of the picture) whose red clearly leads:
    // the other side's mallet, even dimmed under a panel.
    int reddish(double x0, double y0, double x1, double y1) const {
        int n = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
                const unsigned char* p = px.data() + 3 * (static_cast<size_t>(y) * width + x);
                if (p[0] > 40 && p[0] > p[1] + 25 && p[0] > p[2] + 10) ++n;
            }
        return n;
    }
};

struct ClientRun {
    std::string log, shot;
    pid_t pid = 0;
    int status = -1;
    int64_t seat = -1;
    int64_t shown_mine = -1, shown_theirs = -1;
};

} // namespace

TEST(OnlinePrograms, TwoClientsPlayThroughADedicatedHostAndEndOnItsScore) {
    ZVTempDir dir;
    ZVShortData data;
    std::mt19937 rng(static_cast<unsigned>(getpid()));
    const std::string env = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 "
                            "ASAN_OPTIONS=detect_leaks=0 ZV_GAME_SERVER= ZV_WEB_BASE= ZV_DATA_DIR='" +
                            data.path() + "' ";

    // The host, started again on another port if one was taken meanwhile.
    pid_t server = 0;
    int64_t port = 0;
    const std::string server_log = dir.file("server.log");
    for (int attempt = 0; attempt < 5 && server == 0; ++attempt) {
        port = free_port(rng);
        std::filesystem::create_directories(dir.path / "server");
        const pid_t pid =
            spawn(env + "ZV_USER_DIR='" + dir.file("server") + "' '" ZV_SERVER_PROGRAM "' --port " +
                  std::to_string(port) + " > '" + server_log + "' 2>&1");
        for (int i = 0; i < 100; ++i) {
            const std::string text = read(server_log);
            if (text.find("serveur dédié sur le port") != std::string::npos) {
                server = pid;
                break;
            }
            if (text.find("Impossible d'ouvrir") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (server == 0) wait_for(pid, 2.0);
    }
    ASSERT_NE(server, 0) << read(server_log);

    std::vector<ClientRun> clients(2);
    for (size_t i = 0; i < clients.size(); ++i) {
        ClientRun& c = clients[i];
        const std::string user = dir.file("client" + std::to_string(i));
        std::filesystem::create_directories(user);
        c.log = user + "/out.log";
        c.shot = user + "/end.png";
        c.pid =
            spawn(env + "ZV_USER_DIR='" + user + "' '" ZV_CLIENT_PROGRAM "' --sans-intro --online --server " +
                  ZVFormat::sprintf("127.0.0.1:%d", port) + " --autopilot 6 --size 320x180 --frames 1200 " +
                  "--capture '" + c.shot + "' > '" + c.log + "' 2>&1");
    }
    for (ClientRun& c : clients) c.status = wait_for(c.pid, 120.0);
    kill(server, SIGINT);
    EXPECT_EQ(wait_for(server, 20.0), 0);

    // The host's record of the match.
    int64_t score0 = -1, score1 = -1;
    for (const auto& e : std::filesystem::directory_iterator(dir.path / "server" / "replays")) {
        if (e.path().extension() != ".json") continue;
        std::optional<ZVJson> meta = ZVJsonIO::parse(read(e.path().string()));
        ASSERT_TRUE(meta);
        score0 = zvjson::integer(*meta, "score0", -1);
        score1 = zvjson::integer(*meta, "score1", -1);
        EXPECT_EQ(zvjson::string(*meta, "mode", ""), "en ligne");
    }
    ASSERT_EQ(std::max(score0, score1), 1) << read(server_log);

    const std::regex seat_line(R"(\[réseau\] place (\d))");
    const std::regex score_line(R"(score (\d+) - (\d+))");
    const std::regex end_line(
        R"(\[réseau\] fin du séjour : (\d+) — (\d+) .* (\d+) corrections \(([0-9.]+) par minute\) · la plus grande ([0-9.]+) m)");
    const std::regex fps_line(R"(([0-9.]+) images par seconde)");
    std::vector<int64_t> seats;
    for (ClientRun& c : clients) {
        const std::string out = read(c.log);
        SCOPED_TRACE(out);
        EXPECT_EQ(c.status, 0);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, seat_line));
        c.seat = std::stoll(m[1]);
        seats.push_back(c.seat);
        // Both end on the end panel with the host's score, their own first.
        const int64_t mine = c.seat == 0 ? score0 : score1, theirs = c.seat == 0 ? score1 : score0;
        ASSERT_TRUE(std::regex_search(out, m, end_line));
        EXPECT_EQ(std::stoll(m[1]), mine);
        EXPECT_EQ(std::stoll(m[2]), theirs);
        std::cout << "[ figures ] seat " << c.seat << ": " << m[3] << " corrections, " << m[4]
                  << " per minute, largest " << m[5] << " m";
        if (std::regex_search(out, m, fps_line)) std::cout << ", capture paced at " << m[1] << " frames/s";
        std::cout << "\n";
        ASSERT_TRUE(std::regex_search(out, m, score_line));
        EXPECT_EQ(std::stoll(m[1]), mine);
        EXPECT_EQ(std::stoll(m[2]), theirs);

        // The picture: over the dimmed table, the other side's (red) mallet
        // stands in the upper part, below the far goal's mouth; the player's
        // own plays from the bottom, whichever seat it has.
        Shot shot;
        ASSERT_TRUE(shot.load(c.shot));
        EXPECT_GT(shot.reddish(0.3, 0.07, 0.7, 0.35), 3) << "seat " << c.seat;
    }
    std::sort(seats.begin(), seats.end());
    EXPECT_EQ(seats, (std::vector<int64_t>{0, 1}));
}
#endif
