/*
 * Follows the warning log from its first line to its rotation and pruning. The log is global to
 * the process, so the fixture points ZV_USER_DIR at a temporary folder and closes the log around
 * each test; the next open or warning then starts from that folder. Opening moves an existing
 * current file to a name dated by its modification time, then drops the oldest rotated files. The
 * remaining tests cover standard error and writing from several threads.
 */
#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
// 2026-12-30 05:15:41 UTC.
constexpr long long STAMPED_AT = 1798607741;

class LogTest : public ::testing::Test {
protected:
    // Must be declared before _env, which takes its path: members are built in declaration order.
    ZVTempDir _user;
    ZVEnvGuard _env{"ZV_USER_DIR", _user.path.c_str()};

    void SetUp() override {
        // A log left open by earlier code in this process would keep writing to its old folder.
        ZVLog::close();
        ZVLog::set_stderr(false);
    }
    void TearDown() override {
        // Runs before the members are destroyed, so the log is closed while its folder still
        // exists.
        ZVLog::close();
        ZVLog::set_stderr(true);
    }
    fs::path logs() const { return _user.path / "logs"; }
    // Creates the folders itself, so a test can set up logs before the logger has run. A negative
    // mtime leaves the time of writing; 0 is a real date and is applied.
    void write_file(const fs::path& path, const std::string& text, long long mtime = -1) const {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        if (mtime >= 0) {
            struct timespec times[2] = {{static_cast<time_t>(mtime), 0}, {static_cast<time_t>(mtime), 0}};
            utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
    }
    std::string read(const fs::path& path) const {
        // The marker makes an absent file differ from an empty one in a failed comparison.
        return ZVFiles::read_text(path.string()).value_or("<missing>");
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(logs()))
            out.push_back(entry.path().filename().string());
        // Directory order is unspecified, and the tests compare or index this list.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(LogTest, FirstWarningCreatesTheCurrentFileAndEachLineIsOnDiskAtOnce) {
    // Setting up the log must not touch the disk; the folder appears with the first warning.
    EXPECT_FALSE(fs::exists(logs()));
    ZVLog::warn("Fichier « profil.json » illisible : valeurs par défaut");
    EXPECT_EQ(ZVLog::current_path(), (logs() / "zelvorant.log").string());
    EXPECT_EQ(read(logs() / "zelvorant.log"), "Fichier « profil.json » illisible : valeurs par défaut\n");
    ZVLog::warnf("Champ inconnu « %s » ligne %d", "vitesse", 12);
    // Read back while the log is still open, so a line waiting in a buffer would be noticed.
    EXPECT_EQ(read(logs() / "zelvorant.log"),
              "Fichier « profil.json » illisible : valeurs par défaut\nChamp inconnu « vitesse » ligne 12\n");
}

TEST_F(LogTest, WarnfWithABadFormatLogsTheFormatText) {
    ZVLog::warnf("Valeur %d invalide", "pas un nombre");
    EXPECT_EQ(read(logs() / "zelvorant.log"), "Valeur %d invalide\n");
}

TEST_F(LogTest, OpeningRotatesThePreviousRunByItsModificationTimeInUtc) {
    write_file(logs() / "zelvorant.log", "run précédent\n", STAMPED_AT);
    ZVLog::open();
    EXPECT_EQ(read(logs() / "zelvorant_2026-12-30_05-15-41.log"), "run précédent\n");
    ZVLog::warn("nouveau");
    EXPECT_EQ(read(logs() / "zelvorant.log"), "nouveau\n");
}

TEST_F(LogTest, ARotationInTheSameSecondGetsTheNextFreeSuffix) {
    write_file(logs() / "zelvorant_2026-12-30_05-15-41.log", "a");
    // Numbering starts at -2, the plain name being the first; with both taken, the rotated file
    // must become -3.
    write_file(logs() / "zelvorant_2026-12-30_05-15-41-2.log", "b");
    write_file(logs() / "zelvorant.log", "c", STAMPED_AT);
    ZVLog::open();
    EXPECT_EQ(read(logs() / "zelvorant_2026-12-30_05-15-41.log"), "a");
    EXPECT_EQ(read(logs() / "zelvorant_2026-12-30_05-15-41-2.log"), "b");
    EXPECT_EQ(read(logs() / "zelvorant_2026-12-30_05-15-41-3.log"), "c");
}

TEST_F(LogTest, AFileDatedBeforeTheYear2000StillGetsARotatedNameStartingWith2) {
    // Time 0 is in 1970, so a name built directly from it would begin with 1.
    write_file(logs() / "zelvorant.log", "ancien", 0);
    ZVLog::open();
    std::vector<std::string> found = names();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], "zelvorant.log");
    EXPECT_EQ(found[1].rfind("zelvorant_2", 0), 0u) << found[1];
    // Checks the shape by length alone, as the exact date used is left open.
    EXPECT_EQ(found[1].size(), std::string("zelvorant_2026-12-30_05-15-41.log").size()) << found[1];
    EXPECT_EQ(read(logs() / found[1]), "ancien");
}

TEST_F(LogTest, PruningKeepsTheNewestRotatedFilesAndLeavesOthersAlone) {
    // The three oldest share a second: by plain name order "-10" and "-2"
    // would sort before the first of them.
    std::vector<std::string> rotated = {"zelvorant_2025-01-01_00-00-00.log",
                                        "zelvorant_2025-01-01_00-00-00-2.log",
                                        "zelvorant_2025-01-01_00-00-00-10.log"};
    for (int day = 1; day <= 8; ++day)
        rotated.push_back("zelvorant_2026-01-0" + std::to_string(day) + "_12-00-00.log");
    for (const std::string& name : rotated) write_file(logs() / name, name);
    // Each differs from a rotated name in one way: no date, another prefix, or another extension.
    for (const char* other : {"zelvorant_notes.log", "other.log", "zelvorant_2026.txt"})
        write_file(logs() / other, "x");
    write_file(logs() / "zelvorant.log", "dernier", STAMPED_AT);

    ZVLog::open();

    // 11 older files plus the one just rotated: the two oldest go.
    std::vector<std::string> expected = {"other.log", "zelvorant.log",
                                         "zelvorant_2025-01-01_00-00-00-10.log"};
    // Ten rotated files remain: the "-10" one, these eight and the new one. The unsuffixed file
    // and "-2" go, so suffixes must be compared as numbers, 2 before 10.
    for (int day = 1; day <= 8; ++day)
        expected.push_back("zelvorant_2026-01-0" + std::to_string(day) + "_12-00-00.log");
    expected.push_back("zelvorant_2026-12-30_05-15-41.log");
    expected.push_back("zelvorant_2026.txt");
    expected.push_back("zelvorant_notes.log");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
}

TEST_F(LogTest, CloseMakesTheNextWarningRotateAgain) {
    ZVLog::warn("premier");
    ZVLog::close();
    ZVLog::warn("second");
    std::vector<std::string> found = names();
    ASSERT_EQ(found.size(), 2u);
    // '.' sorts before '_', so the current file is found[0] and the rotated one found[1], whatever
    // time its name carries.
    EXPECT_EQ(read(logs() / "zelvorant.log"), "second\n");
    EXPECT_EQ(read(logs() / found[1]), "premier\n");
}

TEST_F(LogTest, AnUnwritableUserDirLeavesStandardErrorOnly) {
    write_file(_user.path / "blocked", "a file, not a folder");
    // A regular file stands where the user folder should be, so no logs folder can be created
    // below it.
    ZVEnvGuard blocked("ZV_USER_DIR", (_user.path / "blocked").c_str());
    ZVLog::set_stderr(true);
    ::testing::internal::CaptureStderr();
    ZVLog::warn("Impossible d'écrire le journal");
    ZVLog::warn("deuxième ligne");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Impossible d'écrire le journal\ndeuxième ligne\n");
    // current_path still gives a path, though no file was made there.
    EXPECT_FALSE(fs::exists(ZVLog::current_path()));
}

TEST_F(LogTest, StandardErrorCanBeSilenced) {
    ::testing::internal::CaptureStderr();
    ZVLog::warn("silencieux");
    ZVLog::set_stderr(true);
    ZVLog::warn("visible");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "visible\n");
    // Silencing affects standard error alone: the file gets both lines.
    EXPECT_EQ(read(logs() / "zelvorant.log"), "silencieux\nvisible\n");
}

TEST_F(LogTest, LinesFromSeveralThreadsNeverInterleave) {
    constexpr int THREADS = 4;
    constexpr int LINES = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < LINES; ++i)
                ZVLog::warnf("fil %d, ligne %d : ééééééééééééééééééééééééé", t, i);
        });
    // All writers must be done before the file is read and counted.
    for (std::thread& thread : threads) thread.join();
    std::ifstream in(logs() / "zelvorant.log");
    std::vector<int> per_thread(THREADS, 0);
    std::string line;
    while (std::getline(in, line)) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "fil %d, ligne %d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < THREADS);
        // Lines of different threads may alternate freely, but those of one thread must come in
        // its own order: each counter holds the next line number expected from that thread.
        EXPECT_EQ(i, per_thread[static_cast<size_t>(t)]++);
        // The beginning was matched by sscanf; this checks the tail, so a line cut or mixed after
        // its numbers fails too.
        EXPECT_EQ(line.substr(line.find(" : ")), " : ééééééééééééééééééééééééé");
    }
    // The order check alone would miss lines lost at the end of a thread's run.
    for (int count : per_thread) EXPECT_EQ(count, LINES);
}
} // namespace
