// The player's files survive the program being killed at any moment: a child
// process saves the profile and the options over and over, generation after
// generation, and is killed with SIGKILL at a random moment; every load
// afterwards finds the generation it last finished or the one it was
// writing, whole, and the next save removes the temporary file a kill left.
// ZV_CRASH_ROUNDS sets the number of kills (a few dozen by
// default, a few seconds).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "base/zv_log.hpp"
#include "run/zv_options.hpp"
#include "run/zv_profile.hpp"
#include "zv_run_fixtures.hpp"

namespace {
int64_t rounds() {
    const char* text = std::getenv("ZV_CRASH_ROUNDS");
    const long n = text ? std::strtol(text, nullptr, 10) : 0;
    return n > 0 ? n : 40;
}

// Generation g of each file: a value read back after loading.
void save_generation(const ZVContent& content, int64_t g) {
    ZVProfile profile(content);
    profile.rewards["xp"] = g;
    profile.save();
    ZVOptions options = ZVOptions::from_controls(ZVControls());
    options.volume_master = static_cast<double>(g % 1000) / 1000.0;
    options.save();
}

int64_t options_generation(const ZVOptions& o) {
    return static_cast<int64_t>(o.volume_master * 1000.0 + 0.5);
}

TEST(CrashSafety, AKilledSaveLeavesThePreviousOrTheNewFileWhole) {
    ZVDataDirCase dir;
    ZVEnvGuard data_env("ZV_DATA_DIR", ZV_SOURCE_DATADIR);
    const ZVContent content = ZVContent::load();
    std::mt19937 random(20261230);
    save_generation(content, 1);
    int64_t last = 1; // the generation both files hold for sure
    int64_t torn = 0, newer = 0;
    for (int64_t round = 0; round < rounds(); ++round) {
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(done[0]);
            for (int64_t g = last + 1;; ++g) {
                save_generation(content, g);
                // Both files of generation g are in place.
                if (::write(done[1], &g, sizeof g) != sizeof g) ::_exit(1);
            }
        }
        ::close(done[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        int64_t g = 0;
        while (::read(done[0], &g, sizeof g) == sizeof g) last = g;
        ::close(done[0]);

        // The child may have been killed between its two saves or after both.
        const int64_t xp = ZVProfile::load_or_new(content).xp();
        const int64_t volume = options_generation(ZVOptions::load_or_new(ZVControls()));
        EXPECT_TRUE(xp == last || xp == last + 1)
            << "round " << round << ": profile " << xp << ", last " << last;
        EXPECT_TRUE(volume == last % 1000 || volume == (last + 1) % 1000)
            << "round " << round << ": options " << volume << ", last " << last;
        newer += xp == last + 1;
        if (xp != last && xp != last + 1) ++torn;
        // The next child starts from what the files hold.
        last = std::max(last, xp);
        save_generation(content, last);
    }
    EXPECT_EQ(torn, 0);
    const std::string log = dir.warnings();
    EXPECT_EQ(lines_naming(log, ZVProfile::FILE_NAME) + lines_naming(log, ZVOptions::FILE_NAME), "")
        << "no load found a damaged file";
    int64_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.user.path))
        leftovers += entry.path().filename().string().find(".tmp") != std::string::npos;
    std::printf("[ sûreté ] %lld coupures · %lld fois la génération en cours d'écriture · %lld fichiers "
                "temporaires laissés\n",
                static_cast<long long>(rounds()), static_cast<long long>(newer),
                static_cast<long long>(leftovers));
    // Each round's last save removed what its kill left half written.
    EXPECT_EQ(leftovers, 0);
}
} // namespace
