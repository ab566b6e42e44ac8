/*
 * Runs the file helpers against a real temporary folder, with a fresh one for each test. Most
 * tests write through write_atomic, then look at the result from three sides: the bytes through
 * read_text, the names left in the folder through entries, and the mode through stat. Starting
 * states are laid down with write_plain, which bypasses the code under test. Refused writes are
 * checked by comparing the folder before and after.
 */
#include "base/zv_files.hpp"
#include "support/zv_temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Lists one level, dot files included, so a leftover temporary shows up. The order is whatever the
// file system gives; sort before comparing with a hand-written list of several names.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
    return out;
}

void write_plain(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(Files, TextRoundTripsByteForByte) {
    ZVTempDir dir;
    // The explicit length of 8 keeps the bytes after the NUL; built from the literal alone, the
    // string would be just "a".
    std::string text("a\0b\r\n\xE9\xFF\n", 8);
    std::string big(200000, 'x');
    // Scatters varied bytes through the large text: index 0 gets 0, index 997 gets 229, since 997
    // is 3 * 256 + 229.
    for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>(i % 256);
    // The empty string matters here: an empty file must read back as an empty text, not as
    // nullopt.
    for (const std::string& contents : {std::string(), text, big}) {
        ASSERT_TRUE(ZVFiles::write_atomic(dir.file("f.bin"), contents));
        EXPECT_EQ(ZVFiles::read_text(dir.file("f.bin")), contents);
    }
}

TEST(Files, ReadingAMissingFileOrAFolderGivesNothing) {
    ZVTempDir dir;
    EXPECT_EQ(ZVFiles::read_text(dir.file("absent.json")), std::nullopt);
    EXPECT_EQ(ZVFiles::read_text(dir.path.string()), std::nullopt);
}

TEST(Files, WriteAtomicCreatesParentsReplacesAndLeavesNoTemporaryFile) {
    ZVTempDir dir;
    std::string path = dir.file("a/b/c/profile.json");
    ASSERT_TRUE(ZVFiles::write_atomic(path, "{\"v\":1}"));
    ASSERT_TRUE(ZVFiles::write_atomic(path, "{\"v\":2}"));
    EXPECT_EQ(ZVFiles::read_text(path), "{\"v\":2}");
    EXPECT_EQ(entries(dir.path / "a/b/c"), std::vector<std::string>{"profile.json"});
}

// What a crash between write and rename leaves: temporaries of the same name
// are removed by the next write, unless a live writer still holds one; other
// files that look alike stay.
TEST(Files, WriteAtomicRemovesTheTemporariesACrashLeftOfItsOwnName) {
    ZVTempDir dir;
    const std::string path = dir.file("profile.json");
    write_plain(path, "old");
    for (const char* name : {".profile.json.tmpAb12Cd", ".profile.json.tmpZZZZZZ"})
        write_plain(dir.path / name, "{\"v\":");
    // Near misses, one per rule: another target's temporary, a suffix of four characters instead
    // of six, no leading dot, and a suffix of seven. Loosening the name match would delete one of
    // them and fail the final comparison.
    const std::vector<std::string> kept = {".options.json.tmpAb12Cd", ".profile.json.tmpAb12",
                                           "profile.json.tmpAb12Cd", ".profile.json.tmpAb12Cd7"};
    for (const std::string& name : kept) write_plain(dir.path / name, "x");
    // A writer at work in another process holds its temporary locked.
    const std::string busy = (dir.path / ".profile.json.tmpBusy00").string();
    write_plain(busy, "half");
    // flock belongs to the open file description, so this descriptor conflicts with one opened by
    // write_atomic even though both are in the same process. It must stay open until the first
    // write has been checked.
    const int held = ::open(busy.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(ZVFiles::write_atomic(path, "new"));
    EXPECT_EQ(ZVFiles::read_text(path), "new");
    std::vector<std::string> want = kept;
    want.push_back("profile.json");
    want.push_back(".profile.json.tmpBusy00");
    std::vector<std::string> got = entries(dir.path);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);

    // Once its writer is gone, the next write removes it too.
    ::close(held);
    ASSERT_TRUE(ZVFiles::write_atomic(path, "newer"));
    EXPECT_FALSE(fs::exists(busy));
    EXPECT_EQ(ZVFiles::read_text(path), "newer");
}

TEST(Files, WriteAtomicKeepsTheModeOfTheFileItReplaces) {
    ZVTempDir dir;
    std::string kept = dir.file("kept.json");
    write_plain(kept, "old");
    // 0640 differs from the 0644 expected of a new file, so a replacement that merely used the
    // default mode would be caught.
    ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
    ASSERT_TRUE(ZVFiles::write_atomic(kept, "new"));
    ASSERT_TRUE(ZVFiles::write_atomic(dir.file("fresh.json"), "new"));
    struct stat st {};
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(dir.file("fresh.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

struct FailingWrite {
    const char* label;
    const char* target; // relative to the case folder
};

// Found by gtest through argument-dependent lookup; without it a failing case would be printed as
// raw bytes.
void PrintTo(const FailingWrite& c, std::ostream* os) { *os << c.target; }

class WriteAtomicFailure : public ::testing::TestWithParam<FailingWrite> {};

// Each case starts from the same folder: "blocker" is a regular file, "folder"
// is a non-empty folder, "keep.json" an existing file.
TEST_P(WriteAtomicFailure, ReturnsFalseAndLeavesEverythingAsItWas) {
    ZVTempDir dir;
    write_plain(dir.path / "blocker", "plain file");
    fs::create_directory(dir.path / "folder");
    write_plain(dir.path / "folder" / "inside", "x");
    write_plain(dir.path / "keep.json", "old");
    std::vector<std::string> before = entries(dir.path);

    EXPECT_FALSE(ZVFiles::write_atomic(dir.file(GetParam().target), "new"));

    // The names show that no temporary or folder was added; contents need the separate reads
    // below, as a changed file would keep its name.
    EXPECT_EQ(entries(dir.path), before);
    EXPECT_EQ(entries(dir.path / "folder"), std::vector<std::string>{"inside"});
    EXPECT_EQ(ZVFiles::read_text(dir.file("blocker")), "plain file");
    EXPECT_EQ(ZVFiles::read_text(dir.file("keep.json")), "old");
}

// The label becomes the test name, where gtest takes letters, digits and underscores, so the
// target with its slashes cannot serve. "folder/" ends in a slash and so leaves no file name to
// write, unlike "folder", which names an existing folder.
INSTANTIATE_TEST_SUITE_P(Files, WriteAtomicFailure,
                         ::testing::Values(FailingWrite{"ParentIsAFile", "blocker/keep.json"},
                                           FailingWrite{"DeepParentIsAFile", "blocker/a/b/keep.json"},
                                           FailingWrite{"TargetIsAFolder", "folder"},
                                           FailingWrite{"NoFileName", "folder/"}),
                         [](const auto& test) { return std::string(test.param.label); });

// Without the disk syncs the file is still whole or absent for the program:
// same content, same modes, no temporary left, and the same refusals.
TEST(Files, WriteAtomicWithoutSyncKeepsTheSameContract) {
    using Sync = ZVFiles::Sync;
    ZVTempDir dir;
    std::string big(300000, 'r');
    for (size_t i = 0; i < big.size(); i += 1009) big[i] = static_cast<char>(i % 256);
    const std::string path = dir.file("replays/a.zvr");
    ASSERT_TRUE(ZVFiles::write_atomic(path, "old", Sync::NO_SYNC));
    // Set between the two writes: the second one replaces the file and has to carry 0600 over.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(ZVFiles::write_atomic(path, big, Sync::NO_SYNC));
    EXPECT_EQ(ZVFiles::read_text(path), big);
    EXPECT_EQ(entries(dir.path / "replays"), std::vector<std::string>{"a.zvr"});
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    write_plain(dir.path / "blocker", "plain file");
    fs::create_directory(dir.path / "folder");
    const std::vector<std::string> before = entries(dir.path);
    for (const char* target : {"blocker/x.zvr", "folder", "folder/"}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(ZVFiles::write_atomic(dir.file(target), "new", Sync::NO_SYNC));
        EXPECT_EQ(entries(dir.path), before);
        // Here the folder is empty, unlike in the cases above, and a write onto it must still be
        // refused rather than replace it.
        EXPECT_TRUE(entries(dir.path / "folder").empty());
    }
}

TEST(Files, MakeDirsExistsAndMtime) {
    ZVTempDir dir;
    std::string nested = dir.file("x/y/z");
    EXPECT_FALSE(ZVFiles::exists(nested));
    EXPECT_TRUE(ZVFiles::make_dirs(nested));
    EXPECT_TRUE(ZVFiles::make_dirs(nested)); // already there
    EXPECT_TRUE(ZVFiles::exists(nested));

    write_plain(dir.path / "plain", "x");
    // A regular file on the path is a failure whether it is the last part or a parent, while an
    // existing folder counts as success.
    EXPECT_FALSE(ZVFiles::make_dirs(dir.file("plain")));
    EXPECT_FALSE(ZVFiles::make_dirs(dir.file("plain/sub")));

    // The first entry is the access time, the second the modification time, which is the one mtime
    // must return in whole seconds.
    struct timespec times[2] = {{1798607741, 0}, {1798607741, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file("plain").c_str(), times, 0), 0);
    EXPECT_EQ(ZVFiles::mtime(dir.file("plain")), 1798607741);
    // A missing file gives -1, which callers can tell from a real time such as 0.
    EXPECT_EQ(ZVFiles::mtime(dir.file("absent")), -1);
}
} // namespace
