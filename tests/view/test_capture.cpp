#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/zv_temp_dir.hpp"
#include "view/zv_capture.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

// Runs the client program headless; returns its exit status and what it printed.
int run_client(const std::string& args, std::string* output = nullptr) {
    std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 "
                          // Mesa and SDL keep process-lifetime allocations that LeakSanitizer reports.
                          "ASAN_OPTIONS=detect_leaks=0 '" ZV_CLIENT_PROGRAM "' " +
                          args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    std::string text;
    while (fgets(buffer, sizeof(buffer), pipe)) text += buffer;
    int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Rgb {
    int r, g, b;
};

Rgb at(const unsigned char* px, int w, int x, int y) {
    const unsigned char* p = px + 3 * (static_cast<size_t>(y) * w + x);
    return {p[0], p[1], p[2]};
}

[[maybe_unused]] double distance(Rgb a, Rgb b) {
    return std::sqrt(
        double((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)));
}

[[maybe_unused]] Rgb hex(uint32_t v) { return {int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)}; }

// Per-channel median of a square patch: robust to the centre line crossing it.
[[maybe_unused]] Rgb median_patch(const unsigned char* px, int w, int cx, int cy, int half) {
    std::vector<int> r, g, b;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x) {
            Rgb c = at(px, w, x, y);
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

} // namespace

TEST(Capture, FlipRowsReversesRowOrder) {
    std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; // 2 x 3, two channels
    ZVCapture::flip_rows(px, 2, 3, 2);
    EXPECT_EQ(px, (std::vector<uint8_t>{9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}));
    std::vector<uint8_t> short_buffer = {1, 2, 3};
    ZVCapture::flip_rows(short_buffer, 2, 3, 2); // too small: left alone
    EXPECT_EQ(short_buffer, (std::vector<uint8_t>{1, 2, 3}));
}

// The whole client headless: a PNG of the asked size. The developer scene has
// its felt in the middle and background in the corners (the game's own
// captures are checked in test_captures.cpp).
TEST(CaptureProgram, WritesThePngOfTheLastFrame) {
    ZVTempDir dir;
    const std::string file = dir.file("shot.png");
    std::string output;
    ASSERT_EQ(run_client("--capture '" + file + "' --frames 6 --size 320x200 --sans-intro", &output), 0)
        << output;

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << output;
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);

    // Not blank: many distinct colours (lit table, lines, overlay).
    std::vector<uint32_t> colours;
    for (int i = 0; i < w * h; i += 7)
        colours.push_back(px[3 * i] << 16 | px[3 * i + 1] << 8 | px[3 * i + 2]);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GT(colours.size(), 50u);
    stbi_image_free(px);
}

TEST(CaptureProgram, FailsLoudlyWhenThePngCannotBeWritten) {
    ZVTempDir dir;
    std::string output;
    EXPECT_NE(run_client("--capture '" + dir.file("missing/folder/shot.png") + "' --frames 2 --size 160x100",
                         &output),
              0);
    EXPECT_NE(output.find("Capture"), std::string::npos) << output;
}

// --serve makes the program the dedicated host: no window, and here it stops
// at once because its UDP port is already taken.
TEST(CaptureProgram, ServeBecomesTheHostWithoutAWindow) {
    int taken = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = 0;
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    socklen_t len = sizeof(addr);
    ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const int port = ntohs(addr.sin_port);
    std::string output;
    EXPECT_EQ(run_client("--serve --port " + std::to_string(port), &output), 1);
    close(taken);
    EXPECT_NE(output.find("Impossible d'ouvrir le port"), std::string::npos) << output;
    EXPECT_EQ(output.find("images"), std::string::npos) << output; // no frame was drawn
}
