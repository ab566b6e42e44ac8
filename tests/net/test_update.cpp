// The update check: version comparison, the manifest's answers, the address
// handed to the system and the in-app package download with its digest.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "net/zv_digest.hpp"
#include "net/zv_http.hpp"
#include "net/zv_http_stub.hpp"
#include "net/zv_update.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"

namespace {

// Follows an update from the comparison of versions, through the manifest, to a verified package
// on disk. The comparison is a plain table of values, while the other steps run a ZVUpdate over a
// ZVHttp that talks to a local stub, whose routes are set before the check. Requests advance only
// while http is polled, so poll_until keeps polling until a callback counter or a state changes.
// Results are read from the state, the message and the hooks for opening addresses and files,
// which the tests replace in order to record the calls.
struct NewerCase {
    const char* remote;
    const char* local;
    int64_t remote_build;
    int64_t local_build;
    bool newer;
};

class IsNewer : public ::testing::TestWithParam<NewerCase> {};

TEST_P(IsNewer, Compares) {
    const NewerCase& c = GetParam();
    EXPECT_EQ(ZVUpdate::is_newer(c.remote, c.local, c.remote_build, c.local_build), c.newer)
        << c.remote << " / " << c.local << " b" << c.remote_build << " / b" << c.local_build;
}

// Missing parts and parts without leading digits count as 0, so 1.2 equals 1.2.0 and 1.rc1 equals
// 1.0. The saturated number is 9223372036854775807, one more than the 9223372036854775806 it is
// compared with, hence newer. Against twenty nines both sides saturate to the same value, hence
// not newer.
INSTANTIATE_TEST_SUITE_P(Versions, IsNewer,
                         ::testing::Values(
                             // Both builds known: builds decide, whatever the versions say.
                             NewerCase{"0.1", "9.9", 120, 118, true},
                             NewerCase{"9.9", "0.1", 118, 120, false},
                             NewerCase{"1.0", "1.0", 118, 118, false},
                             // A build of 0 on either side: versions decide.
                             NewerCase{"v1.10.0", "1.9.3", 0, 0, true},
                             NewerCase{"1.9.3", "v1.10.0", 0, 0, false},
                             NewerCase{"1.2", "1.2.0", 0, 0, false}, NewerCase{"1.2.1", "1.2", 120, 0, true},
                             NewerCase{" v2 ", "1.99.99", 0, 0, true}, NewerCase{"", "", 0, 0, false},
                             NewerCase{"", "0.0.1", 0, 0, false},
                             // Only a part's leading digits count: 3-rc1 is 3, not 31.
                             NewerCase{"1.3-rc1", "1.4", 0, 0, false},
                             NewerCase{"1.31", "1.3-rc1", 0, 0, true}, NewerCase{"1.rc1", "1.0", 0, 0, false},
                             // Twenty-five digits saturate instead of wrapping to a small number.
                             NewerCase{"1234567890123456789012345", "9223372036854775806", 0, 0, true},
                             NewerCase{"1234567890123456789012345", "99999999999999999999", 0, 0, false}));

// One update check or download against the stub, polled until it settles.
class UpdateCase : public ::testing::Test {
protected:
    // The log switch is a static setting shared by the whole test program, so TearDown has to turn
    // it back on. The stub's address goes into the service here, before a test builds a ZVUpdate
    // from it.
    void SetUp() override {
        ZVLog::set_stderr(false);
        service.base_url = stub.base();
    }
    void TearDown() override { ZVLog::set_stderr(true); }

    // Polls about once per millisecond for at most three seconds. Nothing is returned, so a
    // timeout shows up only in what the caller checks afterwards.
    void poll_until(ZVUpdate& update, const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            http.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        (void)update;
    }

    // Checks once; the state it ends in.
    ZVUpdate::State check(ZVUpdate& update) {
        // The callback captures this fixture and adds to checked, which is what the wait below
        // looks at. A test that checks a second time must first reset checked to 0, or the wait
        // ends at once and the state is read before the reply has arrived.
        update.on_update_checked = [&](bool available, const ZVJson&) {
            ++checked;
            last_available = available;
        };
        update.check_for_updates();
        poll_until(update, [&] { return checked > 0; });
        return update.state();
    }

    ZVLogOpened log;
    ZVTempDir user;
    // The order of these members matters: the directory must exist before the guard puts its path
    // in ZV_USER_DIR, and destruction in reverse order ends the guard before the directory. In the
    // same way http is destroyed before the stub it talks to.
    ZVEnvGuard user_dir{"ZV_USER_DIR", user.path.c_str()};
    ZVHttpStub stub;
    ZVHttp http;
    ZVWebService service;
    int checked = 0;
    bool last_available = false;
};

TEST_F(UpdateCase, NewerManifestIsOfferedAndOldOneIsNot) {
    stub.route("/version.json", {200, R"({"version": "v9.0.0", "build": 0})", {}, 0, false});
    ZVUpdate update(http, service, {});
    EXPECT_EQ(check(update), ZVUpdate::State::AVAILABLE);
    EXPECT_TRUE(last_available);
    EXPECT_TRUE(update.is_available());
    // With a build of 0 the versions decide. The leading v is ignored in the comparison but kept
    // in the text shown to the player.
    EXPECT_EQ(update.update_version(), "v9.0.0");
    EXPECT_EQ(update.status_text().key, "ui.update.available_short");
    EXPECT_EQ(update.status_text().argument, "v9.0.0");

    // A new route for the same path replaces the earlier reply. The same object then has to
    // withdraw its offer, going from AVAILABLE back to IDLE.
    stub.route("/version.json", {200, R"({"version": "0.0.1"})", {}, 0, false});
    checked = 0;
    EXPECT_EQ(check(update), ZVUpdate::State::IDLE);
    EXPECT_FALSE(last_available);
    EXPECT_EQ(update.status_text().key, "ui.update.latest");
}

TEST_F(UpdateCase, FailuresEndInErrorWithTheirMessage) {
    struct Case {
        ZVHttpStub::Reply reply;
        const char* message;
    };
    // The array is valid JSON, yet it gives the same message as the truncated text, because a
    // manifest has to be an object.
    const std::vector<Case> cases = {
        {{404, "absent", {}, 0, false}, "HTTP 404"},
        {{500, "", {}, 0, false}, "HTTP 500"},
        {{200, "[1, 2]", {}, 0, false}, "JSON invalide"},
        {{200, "{\"version\": ", {}, 0, false}, "JSON invalide"},
    };
    for (const Case& c : cases) {
        stub.route("/version.json", c.reply);
        ZVUpdate update(http, service, {});
        checked = 0;
        EXPECT_EQ(check(update), ZVUpdate::State::ERROR) << c.message;
        EXPECT_EQ(update.error_message(), c.message);
        EXPECT_FALSE(last_available);
        EXPECT_EQ(update.status_text().key, "ui.update.error");
    }
}

TEST_F(UpdateCase, NothingIsAskedWithoutServiceOrInABrowser) {
    ZVUpdate none(http, ZVWebService{}, {});
    EXPECT_EQ(check(none), ZVUpdate::State::ERROR);
    ZVUpdate::Device browser;
    browser.browser = true;
    ZVUpdate page(http, service, browser);
    page.check_for_updates();
    EXPECT_EQ(page.state(), ZVUpdate::State::IDLE);
    EXPECT_TRUE(page.status_text().key.empty() && page.status_text().suffix.empty());
    // Both updates share this http, so a count of zero covers the check without a service as well
    // as the one in a browser.
    EXPECT_EQ(http.started(), 0);
    // Installing in a page reloads it (nothing to reload here); no other page is opened.
    bool opened = false;
    page.open_url = [&](const std::string&) { return opened = true; };
    EXPECT_FALSE(page.start_update());
    EXPECT_FALSE(opened);
}

TEST_F(UpdateCase, OnlyHttpsAddressesOfTheManifestAreOpened) {
    struct Case {
        const char* manifest;
        bool android;
        bool modern;
        std::string opened;
    };
    // Modern graphics select the vulkan entry and other Android devices the compat one. An address
    // that is missing or not https is replaced by a page or package under the service's own base.
    // In the sixth case the vulkan address is valid, but the device is not modern, so the compat
    // package is opened instead.
    const std::vector<Case> cases = {
        {R"({"desktop": {"url": "https://dl.example/page"}})", false, true, "https://dl.example/page"},
        {R"({"desktop": {"url": "http://dl.example/page"}})", false, true, stub.url("/jouer.html")},
        {R"({"desktop": {"url": "file:///etc/passwd"}})", false, true, stub.url("/jouer.html")},
        {R"({"desktop": {}})", false, true, stub.url("/jouer.html")},
        {R"({"android": {"vulkan": {"url": "https://dl.example/v.apk"}}})", true, true,
         "https://dl.example/v.apk"},
        {R"({"android": {"vulkan": {"url": "https://dl.example/v.apk"}}})", true, false,
         stub.url("/apk/Zelvorant-alpha-compat.apk")},
        {R"({"android": {"compat": {"url": "javascript:x"}}})", true, false,
         stub.url("/apk/Zelvorant-alpha-compat.apk")},
        {R"({})", true, true, stub.url("/apk/Zelvorant-alpha.apk")},
    };
    for (const Case& c : cases) {
        stub.route("/version.json", {200, c.manifest, {}, 0, false});
        ZVUpdate::Device device;
        device.android = c.android;
        device.modern_graphics = c.modern;
        ZVUpdate update(http, service, device);
        std::vector<std::string> opened;
        update.open_url = [&](const std::string& address) {
            opened.push_back(address);
            return true;
        };
        checked = 0;
        // The returned state is ignored: these manifests carry neither version nor build, and
        // start_update has to find an address all the same.
        check(update);
        EXPECT_TRUE(update.start_update()) << c.manifest;
        ASSERT_EQ(opened.size(), 1u) << c.manifest;
        EXPECT_EQ(opened[0], c.opened) << c.manifest;
    }
}

TEST_F(UpdateCase, PackageIsKeptOnlyWhenItsDigestMatches) {
    const std::string package(70000, 'p');
    stub.route("/apk/Zelvorant-alpha.apk", {200, package, {}, 0, false});
    struct Case {
        std::string digest;
        ZVUpdate::State state;
        const char* message;
    };
    const std::string good = ZVDigest::sha256(package);
    std::string upper = good;
    // The cast to unsigned char matters because toupper is undefined for negative values, which a
    // plain char may hold.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // In the second case the doubled backslash puts the JSON escape for a line break into the
    // manifest, so the parsed digest has spaces in front, capitals and a newline behind, and must
    // still match. The zeros have the right length but the wrong value. With an empty digest the
    // package is refused, not accepted unchecked.
    const std::vector<Case> cases = {
        {good, ZVUpdate::State::READY, ""},
        {"  " + upper + "\\n", ZVUpdate::State::READY, ""},
        {std::string(64, '0'), ZVUpdate::State::ERROR, "Empreinte SHA-256 invalide"},
        {"", ZVUpdate::State::ERROR, "Empreinte SHA-256 invalide"},
    };
    for (const Case& c : cases) {
        // The raw strings supply the quotes around the digest. A high build and a high version are
        // both given, so an update is offered whether builds or versions decide.
        const std::string manifest =
            R"({"build": 999, "android": {"vulkan": {"sha256": ")" + c.digest + R"("}}, "version": "9"})";
        stub.route("/version.json", {200, manifest, {}, 0, false});
        ZVUpdate::Device device;
        device.android = true;
        ZVUpdate update(http, service, device);
        std::vector<std::string> installed;
        update.open_file = [&](const std::string& path) {
            installed.push_back(path);
            return true;
        };
        checked = 0;
        ASSERT_EQ(check(update), ZVUpdate::State::AVAILABLE);
        update.download_package();
        // The state changes inside the call, before any poll. Without that, the wait below would
        // end at once, since it only looks for a state other than DOWNLOADING.
        EXPECT_EQ(update.state(), ZVUpdate::State::DOWNLOADING);
        poll_until(update, [&] { return update.state() != ZVUpdate::State::DOWNLOADING; });
        EXPECT_EQ(update.state(), c.state) << c.digest;
        EXPECT_EQ(update.error_message(), c.message);
        const std::string file = user.file("update.apk");
        // The cases share one user directory and the two good ones come first, so update.apk
        // already exists when the third begins. A failed digest must therefore leave no file at
        // all, not even the earlier package, and must not call open_file.
        EXPECT_EQ(ZVFiles::exists(file), c.state == ZVUpdate::State::READY);
        EXPECT_EQ(installed.size(), c.state == ZVUpdate::State::READY ? 1u : 0u);
        if (c.state == ZVUpdate::State::READY) {
            EXPECT_EQ(update.download_progress(), 100);
            // Here the string holds a real newline, since no JSON parser stands in between. The
            // trimming and the case folding thus belong to the verification itself.
            EXPECT_TRUE(ZVUpdate::verify_file_sha256(file, "  " + upper + "\n"));
        }
    }
}

TEST_F(UpdateCase, PackageWithAnErrorStatusIsNotKept) {
    // Only the manifest gets a route, so the request for the package is answered with a 404.
    stub.route("/version.json",
               {200, R"({"version": "9", "android": {"vulkan": {"sha256": "00"}}})", {}, 0, false});
    ZVUpdate::Device device;
    device.android = true;
    ZVUpdate update(http, service, device);
    ASSERT_EQ(check(update), ZVUpdate::State::AVAILABLE);
    update.download_package();
    poll_until(update, [&] { return update.state() != ZVUpdate::State::DOWNLOADING; });
    EXPECT_EQ(update.state(), ZVUpdate::State::ERROR);
    // The digest 00 could not match either, so this message shows that the status is judged first
    // and the body of an error reply is not treated as a package.
    EXPECT_EQ(update.error_message(), "Erreur HTTP 404");
    EXPECT_FALSE(ZVFiles::exists(user.file("update.apk")));
}

TEST(UpdateFile, VerifyNeedsAFileAndADigest) {
    ZVTempDir dir;
    const std::string path = dir.file("p.bin");
    ASSERT_TRUE(ZVFiles::write_atomic(path, "abc"));
    // This is the SHA-256 of the three bytes abc, written out so that the check does not depend on
    // the project's own digest code.
    const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_TRUE(ZVUpdate::verify_file_sha256(path, digest));
    EXPECT_FALSE(ZVUpdate::verify_file_sha256(path, ""));
    EXPECT_FALSE(ZVUpdate::verify_file_sha256(dir.file("absent"), digest));
    // Without its first character the digest has 63 digits, all of them correct. A partial match
    // must still be refused.
    EXPECT_FALSE(ZVUpdate::verify_file_sha256(path, digest.substr(1)));
}

} // namespace
