// Log and replay upload: the device name, the depot's answers, what is taken
// and what is marked, and what a log loses before it leaves the machine.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "net/zv_anonymiser.hpp"
#include "net/zv_http.hpp"
#include "net/zv_http_stub.hpp"
#include "net/zv_upload.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"

namespace {

// The stored name counts once surrounding blanks are trimmed and 4 to 32 lower-case letters or
// digits remain: "abcd" (4) and the alphabet plus "012345" (32) are kept, "abc" (3) and the
// 33-character one are not. A rejected name is replaced, not repaired, so "ABCDEF" is not lowered
// to "abcdef".
TEST(UploadNames, DeviceNameDecidesTheAddress) {
    struct Case {
        const char* stored; // nullptr: no file
        bool kept;
    };
    const std::vector<Case> cases = {
        {"abcd", true},
        {"  x7k2p9\n", true},
        {"abcdefghijklmnopqrstuvwxyz012345", true},
        {"abc", false},
        {"abcdefghijklmnopqrstuvwxyz0123456", false},
        {"ABCDEF", false},
        {"ab/../cd", false},
        {"ab cd", false},
        {"%2e%2e", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        ZVLogOpened log;
        // A fresh folder per case, declared before the guard that takes its path. Without it, the
        // name written by one case would be read by the next, and the nullptr case would find a
        // file.
        ZVTempDir user;
        ZVEnvGuard dir("ZV_USER_DIR", user.path.c_str());
        if (c.stored) {
            ASSERT_TRUE(ZVFiles::write_atomic(user.file("appareil.txt"), c.stored));
        }
        const std::string name = ZVUpload::nom_appareil();
        const std::string shown = c.stored ? c.stored : "(none)";
        EXPECT_TRUE(ZVUpload::valid_device_name(name)) << shown;
        if (c.kept) {
            const std::string stored = c.stored;
            // The expected text is cut from the stored one: for "  x7k2p9\n" the first non-blank
            // is at 2 and the name has 6 characters, which leaves the line break out.
            EXPECT_EQ(name, stored.substr(stored.find_first_not_of(' '), name.size()));
        } else {
            EXPECT_EQ(name.size(), ZVUpload::NEW_NAME_SIZE) << shown;
            // Written back, and read again the next time.
            EXPECT_EQ(ZVFiles::read_text(user.file("appareil.txt")).value_or(""), name);
            // A second call must give the same name, otherwise one device would appear under
            // several names in the depot.
            EXPECT_EQ(ZVUpload::nom_appareil(), name);
        }
        EXPECT_EQ(ZVUpload::depot_path(name, "a.zvr"), "/depot/zv-alpha-2026/" + name + "_a.zvr");
    }
}

TEST(UploadNames, PathSegmentsArePercentEncoded) {
    // Both kinds of file name consist of letters, digits, "_", "-" and ".", which encoding leaves
    // alone, so the names in the depot stay readable.
    EXPECT_EQ(ZVUpload::depot_path("abcd", "20261230T101500_7.zvr"),
              "/depot/zv-alpha-2026/abcd_20261230T101500_7.zvr");
    EXPECT_EQ(ZVUpload::depot_path("abcd", "journal_zelvorant_2026-12-30_05-15-41.log"),
              "/depot/zv-alpha-2026/abcd_journal_zelvorant_2026-12-30_05-15-41.log");
    // The slash is encoded too, so a file name cannot add a segment to the path. The dots stay,
    // but between "%2F" they no longer form a ".." segment.
    EXPECT_EQ(ZVUpload::percent_encode("a b/../c?d#e%f"), "a%20b%2F..%2Fc%3Fd%23e%25f");
    // Encoding works on bytes, not characters: "é" is the two bytes C3 A9 in UTF-8, so it gives
    // two escapes.
    EXPECT_EQ(ZVUpload::percent_encode("é"), "%C3%A9");
}

TEST(UploadNames, StatusDecidesMarkerOrRetry) {
    struct Case {
        ZVHttpResult result;
        int64_t status;
        ZVUpload::Outcome outcome;
    };
    using O = ZVUpload::Outcome;
    // 409 and 412 say that the depot already has the file, so they count as KNOWN and not as
    // errors. The other 4xx codes listed are final, while 5xx, the 302 redirect and the transfers
    // that ended without a status may be tried again.
    const std::vector<Case> cases = {
        {ZVHttpResult::OK, 200, O::STORED},  {ZVHttpResult::OK, 201, O::STORED},
        {ZVHttpResult::OK, 204, O::STORED},  {ZVHttpResult::OK, 409, O::KNOWN},
        {ZVHttpResult::OK, 412, O::KNOWN},   {ZVHttpResult::OK, 400, O::REFUSED},
        {ZVHttpResult::OK, 403, O::REFUSED}, {ZVHttpResult::OK, 413, O::REFUSED},
        {ZVHttpResult::OK, 500, O::RETRY},   {ZVHttpResult::OK, 503, O::RETRY},
        {ZVHttpResult::OK, 302, O::RETRY},   {ZVHttpResult::TIMEOUT, 0, O::RETRY},
        {ZVHttpResult::FAILED, 0, O::RETRY},
    };
    for (const Case& c : cases) {
        ZVHttpResponse r;
        r.result = c.result;
        r.status = c.status;
        EXPECT_EQ(ZVUpload::outcome(r), c.outcome) << c.status;
    }
}

TEST(UploadNames, SignaturesMakeALogWorthSending) {
    // One signature anywhere in the text is enough, but case counts: "SCRIPT ERROR" is found on
    // the second line, while "script error" below is not a match.
    EXPECT_TRUE(ZVUpload::journal_utile("x\nSCRIPT ERROR: y"));
    EXPECT_TRUE(ZVUpload::journal_utile("Program crashed : signal 11"));
    EXPECT_TRUE(ZVUpload::journal_utile("in handle_crash"));
    EXPECT_FALSE(ZVUpload::journal_utile("script error"));
    EXPECT_FALSE(ZVUpload::journal_utile(""));
}

TEST(Anonymiser, PlacesAndSecretsNeverLeave) {
    ZVAnonymiser::Places p;
    // The data folder lies inside the home folder, so it has to be replaced first. With home
    // first, the profile path would begin with "~/.local/share" and "<donnees>" would never match.
    // The trailing slash given here does not swallow the one in the result.
    p.data_dir = "/home/lea/.local/share/zelvorant/";
    p.home_dir = "/home/lea";
    p.user_profile = "C:\\Users\\Lea";
    p.user_name = "lea";
    struct Case {
        const char* in;
        const char* out;
    };
    // The user name is replaced just where it is a whole path segment, so "/srv/leader" and the
    // lone word "lea" survive. Codes and tokens are masked by the word before them: the same 16
    // hex digits disappear after "jeton de reprise=" and stay after "empreinte". Below the Windows
    // profile, backslashes also become slashes.
    const std::vector<Case> cases = {
        {"Profil non enregistré : /home/lea/.local/share/zelvorant/profile.json",
         "Profil non enregistré : <donnees>/profile.json"},
        {"police /home/lea/fonts/a.ttf", "police ~/fonts/a.ttf"},
        {"C:\\Users\\Lea\\AppData\\x.log", "~/AppData/x.log"},
        {"/mnt/lea/x et /srv/leader/y et lea seul", "/mnt/<utilisateur>/x et /srv/leader/y et lea seul"},
        {"chemin /tmp/lea", "chemin /tmp/<utilisateur>"},
        {"salle K7QX2M rejointe", "salle <masque> rejointe"},
        {"room: ABCDEF", "room: <masque>"},
        {"jeton de reprise=0a1b2c3d4e5f6a7b", "jeton de reprise=<masque>"},
        {"token \"00ff00ff00ff00ff\"", "token \"<masque>\""},
        {"Code 404 reçu", "Code 404 reçu"},
        {"empreinte 0a1b2c3d4e5f6a7b", "empreinte 0a1b2c3d4e5f6a7b"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ZVAnonymiser::anonymise(c.in, p), c.out) << c.in;
}

TEST(Anonymiser, ShortHomeIsLeftAlone) {
    // The specified two-argument form: data directory, then home.
    EXPECT_EQ(ZVUpload::anonymiser("/d/x /h/y", "/d", "/"), "<donnees>/x /h/y");
    // A home of "/" begins each absolute path, and replacing it would mangle "/h/y" above. "/h" is
    // already long enough to be replaced.
    EXPECT_EQ(ZVUpload::anonymiser("/d/x /h/y", "/d", "/h"), "<donnees>/x ~/y");
}

// The uploader against the stub depot, in a fresh user folder.
class UploadCase : public ::testing::Test {
protected:
    // The members exist by now, so ZV_USER_DIR already points at the fresh folder. The device name
    // must be on disk before a test builds its ZVUpload, since route_depot() expects "abcd12" in
    // the paths.
    void SetUp() override {
        ZVLog::set_stderr(false);
        service.base_url = stub.base();
        ZVFiles::write_atomic(user.file("appareil.txt"), "abcd12");
        std::filesystem::create_directories(user.path / "logs");
        std::filesystem::create_directories(user.path / "replays");
    }
    void TearDown() override { ZVLog::set_stderr(true); }

    // A failed ASSERT leaves this helper but not the calling test, which goes on without the file.
    void put(const std::string& name, const std::string& body) {
        ASSERT_TRUE(ZVFiles::write_atomic(user.file(name), body));
    }
    void route_depot(const std::string& name, int status) {
        stub.route("/depot/zv-alpha-2026/abcd12_" + name, {status, "", {}, 0, false});
    }
    // Frames of 0.1 s until the queue is empty and nothing is in flight, or
    // the given number of PUTs was seen.
    void run(ZVUpload& upload, size_t puts = 0) {
        // The limit is real time, whereas update() is told 0.1 s per turn of about 1 ms, so the
        // rest between uploads passes in a few turns. When the limit is reached the function just
        // returns, and the caller's expectations have to notice.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            upload.update(0.1);
            http.poll();
            // Seeing the PUT at the stub is not enough: its answer may still be under way, and the
            // marker depends on that answer. Hence the wait for uploading() to end in both modes.
            if (puts ? puts_seen().size() >= puts && !upload.uploading()
                     : upload.queue().empty() && !upload.uploading())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::vector<ZVHttpStub::Seen> puts_seen() const {
        std::vector<ZVHttpStub::Seen> out;
        for (const ZVHttpStub::Seen& s : stub.seen())
            if (s.method == "PUT") out.push_back(s);
        return out;
    }

    ZVLogOpened log;
    ZVTempDir user;
    // Members are built in order of declaration and destroyed in reverse: the folder has to exist
    // before its path is taken here, and the HTTP client goes before the stub it talks to.
    ZVEnvGuard user_dir{"ZV_USER_DIR", user.path.c_str()};
    // A fixed home makes the "~/x" expected in the sent log independent of the account that runs
    // the tests.
    ZVEnvGuard home{"HOME", "/home/joueur"};
    ZVHttpStub stub;
    ZVHttp http;
    ZVWebService service;
};

TEST_F(UploadCase, ReplaysAndWorthyLogsAreSentOnceAndMarked) {
    put("replays/20261230T101500_7.zvr", "ZVR1 bytes");
    put("replays/20261230T101500_7.json", "{\"seed\": 7}");
    put("replays/notes.txt", "not a replay");
    const std::string log_name = "zelvorant_2026-12-29_08-00-00.log";
    put("logs/" + log_name,
        "Fichier absent : " + user.path.string() + "/profile.json\nSCRIPT ERROR\n/home/joueur/x\n");
    put("logs/zelvorant_2026-12-28_08-00-00.log", "rien de grave\n");
    // This log carries a signature and would be worth sending, but it belongs to the current run:
    // it is neither queued nor marked.
    put("logs/zelvorant.log", "SCRIPT ERROR of this run\n");
    route_depot("20261230T101500_7.zvr", 201);
    route_depot("20261230T101500_7.json", 204);
    route_depot("journal_" + log_name, 201);

    ZVUpload upload(http, service, true);
    EXPECT_EQ(upload.device(), "abcd12");
    // The replay, its JSON and the log with a signature make three. "notes.txt" is passed over for
    // its extension.
    ASSERT_EQ(upload.queue().size(), 3u);
    // The clean log is marked at once without being sent.
    EXPECT_TRUE(ZVFiles::exists(user.file("logs/zelvorant_2026-12-28_08-00-00.log.envoye")));
    EXPECT_FALSE(ZVFiles::exists(user.file("logs/zelvorant.log.envoye")));
    run(upload);

    const auto puts = puts_seen();
    ASSERT_EQ(puts.size(), 3u);
    std::vector<std::string> paths;
    for (const auto& p : puts) {
        paths.push_back(p.path);
        // With "If-None-Match: *" a server accepts the PUT if nothing is stored under that name
        // yet, and otherwise answers 412, which counts as KNOWN.
        EXPECT_NE(p.head.find("If-None-Match: *"), std::string::npos);
        EXPECT_NE(p.head.find("Content-Type: application/octet-stream"), std::string::npos);
        if (p.path.find("journal_") != std::string::npos) {
            EXPECT_EQ(p.body, "Fichier absent : <donnees>/profile.json\nSCRIPT ERROR\n~/x\n");
        }
    }
    // The order of sending is not under test here, so the paths are sorted before the comparison.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/depot/zv-alpha-2026/abcd12_20261230T101500_7.json",
                                               "/depot/zv-alpha-2026/abcd12_20261230T101500_7.zvr",
                                               "/depot/zv-alpha-2026/abcd12_journal_" + log_name}));
    EXPECT_TRUE(ZVFiles::exists(user.file("replays/20261230T101500_7.zvr.envoye")));
    EXPECT_TRUE(ZVFiles::exists(user.file("replays/20261230T101500_7.json.envoye")));
    EXPECT_TRUE(ZVFiles::exists(user.file("logs/" + log_name + ".envoye")));

    // Taking stock again finds nothing left.
    upload.recenser();
    EXPECT_TRUE(upload.queue().empty());
}

TEST_F(UploadCase, AnswersDecideMarkersAndRetries) {
    struct Case {
        int status;
        bool marked;
        bool offered_again;
    };
    // 403 is the middle case: without a marker on disk, yet not offered again by the same
    // uploader, which therefore has to remember the refusal itself.
    const std::vector<Case> cases = {
        {201, true, false},  {409, true, false}, {412, true, false},
        {403, false, false}, {500, false, true}, {503, false, true},
    };
    for (const Case& c : cases) {
        const std::string name = "m" + std::to_string(c.status) + ".zvr";
        put("replays/" + name, "bytes");
        route_depot(name, c.status);
        ZVUpload upload(http, service, true);
        run(upload);
        EXPECT_EQ(ZVFiles::exists(user.file("replays/" + name + ".envoye")), c.marked) << c.status;
        upload.recenser();
        EXPECT_EQ(upload.queue().size(), c.offered_again ? 1u : 0u) << c.status;
        // An unmarked file would be picked up by the next case's uploader: with "m500.zvr" left in
        // place, the 503 case would count 2 files instead of 1.
        std::filesystem::remove(user.file("replays/" + name));
    }
}

TEST_F(UploadCase, SwitchingOffStopsAndOnTakesStock) {
    put("replays/a.zvr", "a");
    put("replays/b.zvr", "b");
    route_depot("a.zvr", 201);
    route_depot("b.zvr", 201);
    ZVUpload upload(http, service, false);
    EXPECT_TRUE(upload.queue().empty());
    // Built switched off, the uploader has not looked at the folders. Switching it on takes stock
    // without a call to recenser().
    upload.set_actif(true);
    ASSERT_EQ(upload.queue().size(), 2u);
    // One upload goes out, then the option is switched off: the one in flight
    // completes, the other waits.
    upload.update(0.1);
    EXPECT_TRUE(upload.uploading());
    upload.set_actif(false);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (upload.uploading() && std::chrono::steady_clock::now() < deadline) {
        http.poll();
        upload.update(0.1);
    }
    // These 5 s of frame time are well over the rest between two uploads, so it is the switch that
    // holds "b.zvr" back and not the pause.
    for (int i = 0; i < 50; ++i) upload.update(0.1);
    EXPECT_EQ(puts_seen().size(), 1u);
    // The answer that arrives after switching off still writes the marker, so the file is not sent
    // again later.
    EXPECT_TRUE(ZVFiles::exists(user.file("replays/a.zvr.envoye")));
    EXPECT_FALSE(ZVFiles::exists(user.file("replays/b.zvr.envoye")));
}

TEST_F(UploadCase, PauseSeparatesUploads) {
    put("replays/a.zvr", "a");
    put("replays/b.zvr", "b");
    route_depot("a.zvr", 201);
    route_depot("b.zvr", 201);
    ZVUpload upload(http, service, true);
    run(upload, 1);
    ASSERT_EQ(puts_seen().size(), 1u);
    // The pause is still whole because run() leaves right after the poll that delivered the
    // answer, before another update() can count it down.
    EXPECT_DOUBLE_EQ(upload.pause(), ZVUpload::REPOS);
    // 1.4 s later nothing has gone; at 1.5 s the second goes.
    for (int i = 0; i < 14; ++i) upload.update(0.1);
    EXPECT_FALSE(upload.uploading());
    // Slightly more than 0.1, since fourteen subtractions of 0.1 leave a rounding error: 1.4 +
    // 0.11 is clearly past 1.5, while 1.4 + 0.1 might fall just short.
    upload.update(0.11);
    EXPECT_TRUE(upload.uploading());
}

TEST_F(UploadCase, NothingWithoutAService) {
    put("replays/a.zvr", "a");
    // The option is on, but a default ZVWebService has no address, so the replay is not even
    // queued.
    ZVUpload upload(http, ZVWebService{}, true);
    EXPECT_TRUE(upload.queue().empty());
    upload.update(10.0);
    EXPECT_EQ(http.started(), 0);
}

} // namespace
