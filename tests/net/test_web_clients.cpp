// The client's set of distribution-service clients: nothing goes out without
// an address; with one, regions, the manifest and the locale's voice pack are
// asked at start. And the worker thread's transfers arrive on poll() only.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "base/zv_log.hpp"
#include "net/zv_http_stub.hpp"
#include "net/zv_http_worker.hpp"
#include "net/zv_web_clients.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"

namespace {

TEST(WebClients, NothingLeavesWithoutAnAddress) {
    ZVLogOpened log;
    ZVTempDir user;
    ZVEnvGuard dir("ZV_USER_DIR", user.path.c_str());
    ZVWebClients::Start start;
    start.locale = "de";
    ZVWebClients web(ZVWebService{}, start);
    for (int i = 0; i < 10; ++i) web.frame(0.1);
    EXPECT_FALSE(web.available());
    EXPECT_EQ(web.http().started(), 0);
    EXPECT_FALSE(web.voice_packs().busy());
    EXPECT_EQ(web.update().state(), ZVUpdate::State::IDLE);
    // Asked anyway (the update row), it says the service is unavailable.
    web.update().activate();
    EXPECT_EQ(web.update().state(), ZVUpdate::State::ERROR);
    EXPECT_EQ(web.update().error_message(), "service indisponible");
    EXPECT_EQ(web.http().started(), 0);
}

TEST(WebClients, StartAsksRegionsManifestAndVoicePack) {
    ZVLogOpened log;
    ZVTempDir user;
    ZVEnvGuard dir("ZV_USER_DIR", user.path.c_str());
    ZVLog::set_stderr(false);
    ZVHttpStub stub;
    ZVWebService service;
    service.base_url = stub.base();
    ZVWebClients::Start start;
    // A language packaged without its commentator (German's lines ship with the game).
    start.locale = "ja";
    ZVWebClients web(service, start);
    const std::set<std::string> wanted = {"/api/regions", "/version.json", "/apk/voix/index.json"};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::set<std::string> paths;
    auto asked_all = [&] { return std::includes(paths.begin(), paths.end(), wanted.begin(), wanted.end()); };
    while (std::chrono::steady_clock::now() < deadline && !asked_all()) {
        web.frame(0.01);
        paths.clear();
        for (const auto& s : stub.seen()) paths.insert(s.path);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ZVLog::set_stderr(true);
    // The regions' probes (/api/ping) may come in between on a slow machine.
    paths.erase("/api/ping");
    EXPECT_EQ(paths, wanted);
}

TEST(HttpWorker, CompletionsArriveOnPollAndNotWhenCancelled) {
    ZVHttpStub stub;
    stub.route("/a", {200, "un", {}, 0, false});
    stub.route("/b", {200, "deux", {}, 50, false});
    ZVHttpWorker worker;
    std::string got_a;
    bool got_b = false;
    const auto thread = std::this_thread::get_id();
    ZVHttpRequest a;
    a.url = stub.url("/a");
    a.on_done = [&](const ZVHttpResponse& r) {
        EXPECT_EQ(std::this_thread::get_id(), thread);
        got_a = r.body;
    };
    ZVHttpRequest b;
    b.url = stub.url("/b");
    b.on_done = [&](const ZVHttpResponse&) { got_b = true; };
    ASSERT_NE(worker.start(std::move(a)), 0);
    const ZVHttpWorker::Id id_b = worker.start(std::move(b));
    worker.cancel(id_b);
    EXPECT_EQ(worker.start(ZVHttpRequest{}), 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (got_a.empty() && std::chrono::steady_clock::now() < deadline) {
        worker.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    worker.poll();
    EXPECT_EQ(got_a, "un");
    EXPECT_FALSE(got_b);
    EXPECT_EQ(worker.active(), 0);
}

} // namespace

// The service's address and authorities are options; the environment, when it
// sets them (even to nothing), wins.
TEST(WebServiceSettings, TheEnvironmentWinsOverTheOptionsWhenSet) {
    {
        ZVEnvGuard base(ZVWebService::BASE_SETTING, nullptr);
        ZVEnvGuard ca(ZVWebService::CA_SETTING, nullptr);
        const ZVWebService s = ZVWebService::from_settings(" https://dist.example.org/ ", "/etc/zv.pem");
        EXPECT_EQ(s.base_url, "https://dist.example.org/");
        EXPECT_EQ(s.url("/version.json"), "https://dist.example.org/version.json");
        EXPECT_EQ(s.ca_file, "/etc/zv.pem");
        EXPECT_FALSE(ZVWebService::from_settings("", "").available());
    }
    {
        ZVEnvGuard base(ZVWebService::BASE_SETTING, "https://127.0.0.1:8443");
        ZVEnvGuard ca(ZVWebService::CA_SETTING, "");
        const ZVWebService s = ZVWebService::from_settings("https://dist.example.org", "/etc/zv.pem");
        EXPECT_EQ(s.base_url, "https://127.0.0.1:8443");
        EXPECT_EQ(s.ca_file, "");
    }
}

// The packaged line a language's pack check looks for is under the asset
// root, where the samples are: a packaged language asks the service nothing.
TEST(WebClientsVoice, ThePackagedLineIsFoundUnderTheAssetRoot) {
    const std::string sample = ZVWebClients::manifest_voice_sample("fr");
    ASSERT_FALSE(sample.empty());
    EXPECT_TRUE(ZVVoicePacks::embedded(sample)) << sample;
    EXPECT_EQ(ZVWebClients::manifest_voice_sample("xx"), "");
}
