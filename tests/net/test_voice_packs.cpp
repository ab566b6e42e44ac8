// Voice packs: which ZIP entries are installed, the limits, the marker, the
// index and the digest, and the fetch against a stub service.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "net/zv_http_stub.hpp"
#include "net/zv_voice_packs.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"
#include "support/zv_zip_maker.hpp"

namespace {

namespace fs = std::filesystem;

// Points ZV_USER_DIR at a fresh folder, so that packs land in "voix/<language>" below it. The
// fetch tests derive from this class and share its helpers.
class VoicePackInstall : public ::testing::Test {
protected:
    void SetUp() override { ZVLog::set_stderr(false); }
    void TearDown() override { ZVLog::set_stderr(true); }
    std::string voix(const std::string& rest) const { return user.file("voix/" + rest); }
    // A missing folder gives an empty list, because the error code ends the loop instead of an
    // exception. An empty result thus means "absent or empty", and it also rules out a marker, as
    // ".complet" would be listed. Sorting is needed since directory order is unspecified.
    std::vector<std::string> files(const std::string& folder) const {
        std::vector<std::string> out;
        std::error_code ec;
        for (fs::directory_iterator it(voix(folder), ec), end; !ec && it != end; it.increment(ec))
            out.push_back(it->path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    ZVLogOpened log;
    ZVTempDir user;
    ZVEnvGuard user_dir{"ZV_USER_DIR", user.path.c_str()};
};

TEST(VoicePackNames, OnlyPlainTopLevelOggNames) {
    struct Case {
        const char* name;
        bool voice;
    };
    // Accepted is a stem of letters, digits, "_" or "-" followed by exactly ".ogg" in lower case.
    // "a.b.ogg" fails on its second dot, ".ogg" on its empty stem, and separators or a drive
    // letter fail wherever they stand.
    const std::vector<Case> cases = {
        {"a.ogg", true},    {"goal_for-2.ogg", true},
        {"d/a.ogg", false}, {"..\\a.ogg", false},
        {"C:a.ogg", false}, {"../a.ogg", false},
        {"/a.ogg", false},  {"a.OGG", false},
        {".ogg", false},    {"a.b.ogg", false},
        {"a.ogg/", false},  {"a .ogg", false},
        {"a.wav", false},   {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ZVVoicePackZip::voice_name(c.name), c.voice) << c.name;
    // The limit of 64 counts the stem alone, without the extension.
    EXPECT_TRUE(ZVVoicePackZip::voice_name(std::string(64, 'x') + ".ogg"));
    EXPECT_FALSE(ZVVoicePackZip::voice_name(std::string(65, 'x') + ".ogg"));
}

TEST_F(VoicePackInstall, HostileEntriesAreSkippedAndThePlainOneInstalled) {
    // Two of the entries would also become "a.ogg" if their folder part were simply stripped. Each
    // has its own content, so reading the file back shows which one was installed.
    const std::string zip = zv_make_zip({{"d/a.ogg", "inner"},
                                         {"..\\a.ogg", "dots"},
                                         {"C:a.ogg", "drive"},
                                         {"../escape.ogg", "up"},
                                         {"lisez.txt", "text"},
                                         {"a.ogg", "OggS line"}});
    ASSERT_FALSE(zip.empty());
    ASSERT_TRUE(ZVVoicePacks::install("de", zip));
    // ".complet" is the marker that a finished install leaves beside the lines. It sorts first
    // because "." comes before the letters.
    EXPECT_EQ(files("de"), (std::vector<std::string>{".complet", "a.ogg"}));
    EXPECT_EQ(ZVFiles::read_text(voix("de/a.ogg")).value_or(""), "OggS line");
    EXPECT_TRUE(ZVVoicePacks::installed("de"));
    EXPECT_EQ(ZVVoicePacks::user_path("de", "a"), voix("de/a.ogg"));
    // Nothing escaped the folder, and no temporary folder is left.
    EXPECT_EQ(files(""), (std::vector<std::string>{"de"}));
    EXPECT_FALSE(ZVFiles::exists(user.file("escape.ogg")));
}

TEST_F(VoicePackInstall, FailuresLeaveNoMarker) {
    ZVZipLimits small;
    // "short" has 5 bytes and fits, "far too long" has 12 and does not: the pack fails on its
    // second entry, after an acceptable one, and that first line must not stay behind.
    small.max_entry_bytes = 8;
    const std::string big = zv_make_zip({{"a.ogg", "short"}, {"b.ogg", "far too long"}});
    const std::string good = zv_make_zip({{"a.ogg", "line"}});
    // The entry has to be stored uncompressed, or the run of "q" searched for below would not
    // appear in the archive's bytes.
    std::string damaged = zv_make_zip({{"a.ogg", std::string(200, 'q')}}, true);
    // One byte of the stored data changed: the CRC check catches it.
    const size_t at = damaged.find(std::string(20, 'q'));
    ASSERT_NE(at, std::string::npos);
    // Changing a byte in place keeps the sizes and offsets valid, so nothing but the checksum can
    // give the damage away.
    damaged[at + 5] = 'r';
    ZVZipLimits few;
    few.max_entries = 1;
    ZVZipLimits total;
    // "a.ogg" alone (5 bytes) is below 6, both together (17) are above: it is the sum that is
    // refused, not a single entry.
    total.max_total_bytes = 6;

    struct Case {
        const char* what;
        std::string zip;
        ZVZipLimits limits;
    };
    const std::vector<Case> cases = {
        {"an entry over the size limit", big, small},
        {"more entries than allowed", big, few},
        {"over the total size", big, total},
        {"no voice line", zv_make_zip({{"lisez.txt", "x"}, {"d/a.ogg", "y"}}), {}},
        {"not a ZIP", "PK not really", {}},
        {"an empty download", "", {}},
        {"a damaged entry", damaged, {}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ZVVoicePacks::install("it", c.zip, c.limits)) << c.what;
        EXPECT_FALSE(ZVVoicePacks::installed("it")) << c.what;
        // Not only the marker but the lines too must be gone, whichever entry the install stopped
        // at.
        EXPECT_TRUE(files("it").empty()) << c.what;
    }
    // The same language installs normally after seven failures, so they leave nothing that gets in
    // the way of a later attempt.
    EXPECT_TRUE(ZVVoicePacks::install("it", good));

    // A folder that cannot be written: "voix" is a file.
    ZVTempDir other;
    // From here on this setting replaces the fixture's. "it" was installed under the first folder
    // a moment ago, so the last check also shows that the folder is looked up at each call and not
    // remembered.
    ZVEnvGuard elsewhere("ZV_USER_DIR", other.path.c_str());
    ASSERT_TRUE(ZVFiles::write_atomic(other.file("voix"), "not a folder"));
    EXPECT_FALSE(ZVVoicePacks::install("it", good));
    EXPECT_FALSE(ZVVoicePacks::installed("it"));
}

TEST_F(VoicePackInstall, LanguageMustNameAFolder) {
    const std::string good = zv_make_zip({{"a.ogg", "line"}});
    // The language becomes a folder name below "voix", so an empty one, "..", either kind of
    // separator and a blank are refused even though the ZIP itself is good.
    for (const char* bad : {"", "..", "../de", "de/x", "a b", "fr\\x"}) {
        EXPECT_FALSE(ZVVoicePacks::install(bad, good)) << bad;
    }
    EXPECT_TRUE(files("").empty());
}

TEST(VoicePackIndex, DigestOfALanguage) {
    struct Case {
        const char* body;
        // Three answers are kept apart: a digest, an empty string when the language is listed
        // without a usable one, and nullopt when it is not listed or the index cannot be read. The
        // fetch depends on the difference, as the empty string still leads to a request for the
        // ZIP and nullopt does not.
        std::optional<std::string> digest;
    };
    const std::vector<Case> cases = {
        {R"({"de": {"sha256": "ab12"}})", "ab12"},
        {R"({"de": {}})", ""},
        {R"({"de": {"sha256": 7}})", ""},
        {R"({"de": "ab12"})", ""},
        {R"({"fr": {"sha256": "ab12"}})", std::nullopt},
        {R"([{"de": {"sha256": "ab12"}}])", std::nullopt},
        {"{", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ZVVoicePacks::index_digest(c.body, "de"), c.digest) << c.body;
}

// The fetch against a stub service.
class VoicePackFetch : public VoicePackInstall {
protected:
    void SetUp() override {
        // GoogleTest calls just the most derived SetUp(), so the base one has to be called by
        // hand.
        VoicePackInstall::SetUp();
        service.base_url = stub.base();
    }
    // Polls until the fetcher is idle again.
    void settle(ZVVoicePacks& packs) {
        // The fetcher advances through poll(), so waiting without it would never end. The limit
        // turns a hang into a failure of the check below.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (packs.busy() && std::chrono::steady_clock::now() < deadline) {
            packs.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(packs.busy());
    }
    std::vector<std::string> asked() const {
        std::vector<std::string> out;
        for (const auto& s : stub.seen()) out.push_back(s.path);
        return out;
    }

    ZVHttpStub stub;
    ZVWebService service;
};

TEST_F(VoicePackFetch, PackWithTheIndexDigestIsInstalled) {
    const std::string zip = zv_make_zip({{"title.ogg", "OggS"}});
    std::string digest = ZVVoicePacks::sha256(zip);
    // The index's digest is given in capitals here and with blanks around it below, so the
    // comparison must ignore both. The cast is needed because toupper() is undefined for negative
    // char values.
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    stub.route("/apk/voix/index.json", {200, R"({"de": {"sha256": " )" + digest + R"( "}})", {}, 0, false});
    stub.route("/apk/voix/de.zip", {200, zip, {}, 0, false});
    ZVVoicePacks packs(service);
    std::vector<std::string> ready;
    packs.on_pack_ready = [&](const std::string& language) { ready.push_back(language); };
    // The second argument is the path of a packaged line. This one does not exist, so the pack has
    // to be downloaded.
    packs.ensure("de", "assets/audio/voice/de/absent.ogg");
    EXPECT_TRUE(packs.busy());
    // A second language while the first downloads: nothing.
    packs.ensure("ja", "");
    settle(packs);
    EXPECT_EQ(ready, (std::vector<std::string>{"de"}));
    EXPECT_TRUE(ZVVoicePacks::installed("de"));
    // "ja" is missing from the requests even after the first pack is done: a language asked for
    // while busy is dropped, not queued.
    EXPECT_EQ(asked(), (std::vector<std::string>{"/apk/voix/index.json", "/apk/voix/de.zip"}));
    // Installed: no request again.
    packs.ensure("de", "");
    EXPECT_FALSE(packs.busy());
}

// The frame that receives the pack never waits for its extraction: the install
// runs on a thread of its own while the owner goes on polling, and its
// completion is told on the owner's thread.
TEST_F(VoicePackFetch, TheInstallRunsOffThePollingThreadAndIsToldOnIt) {
    const std::string zip = zv_make_zip({{"title.ogg", "OggS"}});
    stub.route("/apk/voix/index.json",
               {200, R"({"de": {"sha256": ")" + ZVVoicePacks::sha256(zip) + R"("}})", {}, 0, false});
    stub.route("/apk/voix/de.zip", {200, zip, {}, 0, false});
    ZVVoicePacks packs(service);
    // Written by the install thread and read by this one. The thread id is stored before the flag
    // is set, so it can be read without a lock once the flag has been seen.
    std::atomic<bool> started{false};
    std::thread::id install_thread, ready_thread;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    // The installer is replaced by one that reports its thread, waits at the gate and then does
    // the real install. The gate is captured by value, which gives the lambda its own copy of the
    // shared future.
    packs.installer = [&, gate](const std::string& language, const std::string& bytes,
                                const ZVZipLimits& limits) {
        install_thread = std::this_thread::get_id();
        started = true;
        gate.wait();
        return ZVVoicePacks::install(language, bytes, limits);
    };
    packs.on_pack_ready = [&](const std::string&) { ready_thread = std::this_thread::get_id(); };
    packs.ensure("de", "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!started && std::chrono::steady_clock::now() < deadline) {
        packs.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(started);
    // Held mid-install: polling goes on, nothing is told, nothing else starts.
    for (int i = 0; i < 20; ++i) packs.poll();
    EXPECT_TRUE(packs.busy());
    EXPECT_EQ(packs.language(), "de");
    // A default thread id stands for no thread, so equality means that on_pack_ready has not been
    // called yet.
    EXPECT_TRUE(ready_thread == std::thread::id());
    packs.ensure("ja", "");
    // The gate must open before settle(), which would otherwise poll until its limit while the
    // install is still waiting.
    release.set_value();
    settle(packs);
    EXPECT_NE(install_thread, std::this_thread::get_id());
    EXPECT_EQ(ready_thread, std::this_thread::get_id());
    EXPECT_TRUE(ZVVoicePacks::installed("de"));
    EXPECT_EQ(asked(), (std::vector<std::string>{"/apk/voix/index.json", "/apk/voix/de.zip"}));
}

TEST_F(VoicePackFetch, TamperedPackOrMissingLanguageInstallsNothing) {
    const std::string zip = zv_make_zip({{"title.ogg", "OggS"}});
    // "de" gets the digest of other bytes (the ZIP plus "x") and "it" is listed without one: both
    // ZIPs are downloaded and then discarded. "pt" is not listed and stops at the index.
    stub.route(
        "/apk/voix/index.json",
        {200, R"({"de": {"sha256": ")" + ZVVoicePacks::sha256(zip + "x") + R"("}, "it": {}})", {}, 0, false});
    stub.route("/apk/voix/de.zip", {200, zip, {}, 0, false});
    stub.route("/apk/voix/it.zip", {200, zip, {}, 0, false});
    ZVVoicePacks packs(service);
    for (const char* language : {"de", "it", "pt"}) {
        packs.ensure(language, "");
        // Each fetch has to end before the next ensure(), which does nothing while the fetcher is
        // busy. The index is asked for anew each time, hence its three requests below.
        settle(packs);
        EXPECT_FALSE(ZVVoicePacks::installed(language)) << language;
        EXPECT_TRUE(files(language).empty()) << language;
    }
    // No ZIP is asked for a language the index does not list.
    EXPECT_EQ(asked(),
              (std::vector<std::string>{"/apk/voix/index.json", "/apk/voix/de.zip", "/apk/voix/index.json",
                                        "/apk/voix/it.zip", "/apk/voix/index.json"}));
}

TEST_F(VoicePackFetch, PackagedLinesOrNoServiceAskNothing) {
    ZVTempDir data;
    // The packaged line is looked for below ZV_DATA_DIR, so the relative path given to ensure()
    // finds the file written here.
    ZVEnvGuard data_dir("ZV_DATA_DIR", data.path.c_str());
    ASSERT_TRUE(ZVFiles::write_atomic(data.file("assets/audio/voice/fr/title.ogg"), "OggS"));
    ZVVoicePacks packs(service);
    packs.ensure("fr", "assets/audio/voice/fr/title.ogg");
    packs.ensure("", "");
    EXPECT_FALSE(packs.busy());
    ZVVoicePacks offline(ZVWebService{});
    offline.ensure("de", "");
    EXPECT_FALSE(offline.busy());
    // Connections are counted rather than requests: the stub must not even have been contacted.
    EXPECT_EQ(stub.connections(), 0);
}

} // namespace
