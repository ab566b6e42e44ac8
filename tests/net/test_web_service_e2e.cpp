// The client side of the distribution web service against the reference
// deployment (deploy/web: nginx with a certificate made at start) on
// 127.0.0.1: regions and ping, an update offered and one refused, a voice pack
// installed and a tampered one refused, logs and replays uploaded once each,
// and an upload tried again after a server error. Skipped when nginx is not
// installed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "net/zv_http.hpp"
#include "net/zv_http_stub.hpp"
#include "net/zv_region.hpp"
#include "net/zv_update.hpp"
#include "net/zv_upload.hpp"
#include "net/zv_voice_packs.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_shell.hpp"
#include "support/zv_temp_dir.hpp"
#include "support/zv_zip_maker.hpp"

namespace {

namespace fs = std::filesystem;

using zvtest::run_command;
using zvtest::value_of;

// One service for the whole suite, with a document root laid out here.
class WebService : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path deploy = fs::path(ZV_SOURCE_DATADIR).parent_path().parent_path() / "deploy" / "web";
        int status = 0;
        run_command("command -v nginx >/dev/null 2>&1 || test -x /usr/sbin/nginx", status);
        if (status != 0) return;
        prefix_ = new ZVTempDir;
        const fs::path www = prefix_->path / "www";
        port_ = ZVHttpStub::closed_port();
        const std::string base = "https://127.0.0.1:" + std::to_string(port_);
        lay_out(www, base);
        // The workers may run as another account: the documents must be readable.
        run_command("chmod -R a+rX '" + prefix_->path.string() + "'", status);
        std::string out =
            run_command("ZV_WEB_PREFIX='" + prefix_->path.string() + "' bash '" +
                            (deploy / "start").string() + "' " + std::to_string(port_) + " 2>&1",
                        status);
        if (status != 0) {
            start_error_ = out;
            return;
        }
        service_.base_url = value_of(out, "ZV_WEB_BASE");
        service_.ca_file = value_of(out, "ZV_WEB_CA");
        stop_ = "ZV_WEB_PREFIX='" + prefix_->path.string() + "' bash '" + (deploy / "stop").string() + "' " +
                std::to_string(port_) + " >/dev/null 2>&1";
    }
    static void TearDownTestSuite() {
        int status = 0;
        if (!stop_.empty()) run_command(stop_, status);
        stop_.clear();
        delete prefix_;
        prefix_ = nullptr;
        service_ = {};
    }

    static void lay_out(const fs::path& www, const std::string& base) {
        fs::create_directories(www / "api");
        fs::create_directories(www / "apk" / "voix");
        ZVFiles::write_atomic((www / "api" / "regions.json").string(),
                              R"({"regions": [{"id": "local", "name": "Local", "status": "online",
                                  "host": "127.0.0.1", "udp_port": 27060, "ws_port": 27061, "ws_path": "/duel",
                                  "ping_url": ")" +
                                  base + R"(/api/ping"},
                                 {"id": "ferme", "name": "Fermée", "status": "offline", "host": "127.0.0.1"}]})");
        ZVFiles::write_atomic((www / "version.json").string(),
                              R"({"version": "99.0.0", "build": 0,
                                  "desktop": {"url": ")" +
                                  base + R"(/jouer.html"}})");
        ZVFiles::write_atomic((www / "old" / "version.json").string(), R"({"version": "0.0.1", "build": 0})");
        ZVFiles::write_atomic((www / "jouer.html").string(), "<!DOCTYPE html><p>Zelvorant</p>");
        const std::string de = zv_make_zip({{"title.ogg", "OggS de"}, {"d/evil.ogg", "x"}});
        const std::string it = zv_make_zip({{"title.ogg", "OggS it"}});
        ZVFiles::write_atomic((www / "apk" / "voix" / "de.zip").string(), de);
        // The index gives the digest of another file for "it": a tampered pack.
        ZVFiles::write_atomic((www / "apk" / "voix" / "it.zip").string(), it);
        ZVFiles::write_atomic((www / "apk" / "voix" / "index.json").string(),
                              R"({"de": {"sha256": ")" + ZVVoicePacks::sha256(de) + R"("},
                                  "it": {"sha256": ")" +
                                  ZVVoicePacks::sha256(it + "!") + R"("}})");
    }

    void SetUp() override {
        if (!prefix_) GTEST_SKIP() << "nginx n'est pas installé";
        ASSERT_TRUE(service_.available()) << start_error_;
        ZVLog::set_stderr(false);
    }
    void TearDown() override { ZVLog::set_stderr(true); }

    // Polls the client until done or 10 s.
    bool poll_until(const std::function<bool()>& done, const std::function<void()>& each = {}) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            http.poll();
            if (each) each();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    static fs::path depot() { return prefix_->path / "depot"; }

    static inline ZVTempDir* prefix_ = nullptr;
    static inline int64_t port_ = 0;
    static inline ZVWebService service_;
    static inline std::string stop_;
    static inline std::string start_error_;

    ZVLogOpened log;
    ZVTempDir user;
    ZVEnvGuard user_dir{"ZV_USER_DIR", user.path.c_str()};
    ZVHttp http;
};

TEST_F(WebService, RegionsAreListedAndMeasured) {
    ZVRegion::Settings settings;
    settings.service_url = service_.base_url;
    settings.ca_file = service_.ca_file;
    ZVRegion region(http, settings);
    bool resolved = false;
    std::vector<ZVRegion::Region> regions;
    region.on_regions_resolved = [&](const ZVRegion::Region&, const std::vector<ZVRegion::Region>& all) {
        resolved = true;
        regions = all;
    };
    region.resolve_best_region();
    ASSERT_TRUE(poll_until([&] { return resolved; }));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].id, "local");
    EXPECT_LT(regions[0].ping_ms, ZVRegion::UNMEASURED_MS);
    EXPECT_EQ(region.get_selected_region().id, "local");
}

TEST_F(WebService, UntrustedCertificateIsRefused) {
    ZVWebService stranger = service_;
    // The system's authorities do not know the certificate made at start.
    stranger.ca_file.clear();
    ZVUpdate update(http, stranger, {});
    update.check_for_updates();
    ASSERT_TRUE(poll_until([&] { return update.state() != ZVUpdate::State::CHECKING; }));
    EXPECT_EQ(update.state(), ZVUpdate::State::ERROR);
    EXPECT_EQ(update.error_message(), "HTTP 0");
}

TEST_F(WebService, NewerVersionIsOfferedAndTheSameOneIsNot) {
    ZVUpdate update(http, service_, {});
    std::vector<std::string> opened;
    update.open_url = [&](const std::string& address) {
        opened.push_back(address);
        return true;
    };
    update.check_for_updates();
    ASSERT_TRUE(poll_until([&] { return update.state() != ZVUpdate::State::CHECKING; }));
    EXPECT_EQ(update.state(), ZVUpdate::State::AVAILABLE) << update.error_message();
    EXPECT_EQ(update.update_version(), "99.0.0");
    update.activate();
    EXPECT_EQ(opened, (std::vector<std::string>{service_.base_url + "/jouer.html"}));

    ZVWebService old = service_;
    old.base_url += "/old";
    ZVUpdate same(http, old, {});
    same.check_for_updates();
    ASSERT_TRUE(poll_until([&] { return same.state() != ZVUpdate::State::CHECKING; }));
    EXPECT_EQ(same.state(), ZVUpdate::State::IDLE) << same.error_message();
}

TEST_F(WebService, VoicePackIsInstalledAndATamperedOneRefused) {
    ZVVoicePacks packs(service_);
    std::vector<std::string> ready;
    packs.on_pack_ready = [&](const std::string& language) { ready.push_back(language); };
    for (const char* language : {"de", "it"}) {
        packs.ensure(language, "");
        EXPECT_TRUE(packs.busy());
        ASSERT_TRUE(poll_until([&] { return !packs.busy(); }, [&] { packs.poll(); }));
    }
    EXPECT_EQ(ready, (std::vector<std::string>{"de"}));
    EXPECT_TRUE(ZVVoicePacks::installed("de"));
    EXPECT_EQ(ZVFiles::read_text(ZVVoicePacks::user_path("de", "title")).value_or(""), "OggS de");
    EXPECT_FALSE(ZVFiles::exists(ZVVoicePacks::user_path("de", "evil")));
    EXPECT_FALSE(ZVVoicePacks::installed("it"));
    EXPECT_FALSE(ZVFiles::exists(ZVVoicePacks::user_path("it", "title")));
}

TEST_F(WebService, LogsAndReplaysAreUploadedOnceAndRetriedAfterAServerError) {
    ZVFiles::write_atomic(user.file("appareil.txt"), "e2e" + std::to_string(port_));
    ZVFiles::write_atomic(user.file("replays/20261230T120000_5.zvr"), "ZVR replay bytes");
    ZVFiles::write_atomic(user.file("replays/20261230T120000_5.json"), "{\"seed\": 5}");
    ZVFiles::write_atomic(user.file("logs/zelvorant_2026-12-29_10-00-00.log"),
                          "Program crashed : signal 11 (SIGSEGV) dans " + user.path.string() +
                              "/profile.json\n");
    const std::string device = "e2e" + std::to_string(port_);

    // The depot cannot be written: the service answers 500, nothing is marked.
    ASSERT_EQ(chmod(depot().c_str(), 0555), 0);
    {
        ZVUpload upload(http, service_, true);
        ASSERT_EQ(upload.queue().size(), 3u);
        ASSERT_TRUE(poll_until([&] { return upload.queue().empty() && !upload.uploading(); },
                               [&] { upload.update(1.0); }));
        EXPECT_FALSE(ZVFiles::exists(user.file("replays/20261230T120000_5.zvr.envoye")));
        ASSERT_EQ(chmod(depot().c_str(), 0755), 0);
        // The next stock-taking offers them again; this time they are stored.
        upload.recenser();
        ASSERT_EQ(upload.queue().size(), 3u);
        ASSERT_TRUE(poll_until([&] { return upload.queue().empty() && !upload.uploading(); },
                               [&] { upload.update(1.0); }));
    }
    chmod(depot().c_str(), 0755);
    EXPECT_TRUE(ZVFiles::exists(user.file("replays/20261230T120000_5.zvr.envoye")));
    EXPECT_TRUE(ZVFiles::exists(user.file("replays/20261230T120000_5.json.envoye")));
    EXPECT_TRUE(ZVFiles::exists(user.file("logs/zelvorant_2026-12-29_10-00-00.log.envoye")));
    EXPECT_EQ(ZVFiles::read_text((depot() / (device + "_20261230T120000_5.zvr")).string()).value_or(""),
              "ZVR replay bytes");
    EXPECT_EQ(ZVFiles::read_text((depot() / (device + "_journal_zelvorant_2026-12-29_10-00-00.log")).string())
                  .value_or(""),
              "Program crashed : signal 11 (SIGSEGV) dans <donnees>/profile.json\n");

    // A second installation that lost its markers sends again: the depot
    // keeps the first copy and the client takes the refusal as stored.
    for (const char* marker :
         {"replays/20261230T120000_5.zvr.envoye", "replays/20261230T120000_5.json.envoye",
          "logs/zelvorant_2026-12-29_10-00-00.log.envoye"})
        fs::remove(user.file(marker));
    ZVFiles::write_atomic(user.file("replays/20261230T120000_5.zvr"), "other bytes");
    ZVUpload again(http, service_, true);
    ASSERT_TRUE(
        poll_until([&] { return again.queue().empty() && !again.uploading(); }, [&] { again.update(1.0); }));
    EXPECT_TRUE(ZVFiles::exists(user.file("replays/20261230T120000_5.zvr.envoye")));
    EXPECT_EQ(ZVFiles::read_text((depot() / (device + "_20261230T120000_5.zvr")).string()).value_or(""),
              "ZVR replay bytes");
}

} // namespace
