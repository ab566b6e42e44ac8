// The settings and home pages against the distribution service: the update
// row (its status, checking, then the download page through the platform),
// the uploader following send_replays, the voice pack of a picked language,
// and the outdated panel. A stub service on 127.0.0.1 stands in for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/zv_http_stub.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_fake_platform.hpp"
#include "support/zv_input_events.hpp"

#include "run/zv_content.hpp"
#include "run/zv_options.hpp"
#include "run/zv_text.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_match_controller.hpp"
#include "view/zv_renderer.hpp"
#include "view/zv_update_panel.hpp"

namespace {

using zvtest::key;

// Runs the client's pages with no window against a local stub. A test registers its routes, calls
// start(), then drives the controller with tap() and frames_until(), reading the menu, the banner,
// the platform's opened URLs and the stub's requests. Members initialise in declaration order, so
// what context is built from must stay above it.
struct ServicePages : ::testing::Test {
    ZVHttpStub stub;
    ZVFakePlatform platform{1280, 720};
    ZVRenderer renderer;
    ZVTextShaper shaper;
    ZVOptions options;
    ZVContent content = ZVContent::load();
    ZVClientContext context{platform, renderer, shaper, options, content, {}, false, ZVText(content.strings)};
    std::unique_ptr<ZVMatchController> c;

    // The service at base ("" for none), as the options' setting.
    void start(const std::string& base) {
        // The guard lasts until start() returns, so it covers the construction and start of the
        // controller but not the frames that follow.
        ZVEnvGuard no_base(ZVWebService::BASE_SETTING, nullptr);
        ZVOptions o = ZVOptions::from_controls(ZVControls::load_default());
        o.locale = "fr";
        o.web_base = base;
        // The locale and the base reach the controller through the options file, not through the
        // fixture's own options member, so the save must come before the construction.
        o.save();
        c = std::make_unique<ZVMatchController>(context);
        c->start();
    }
    // The options file is shared by the suite: the next test finds it as it was.
    void TearDown() override {
        // The controller goes first, so nothing it writes while alive or being destroyed can land
        // on top of the file restored below.
        c.reset();
        ZVOptions o = ZVOptions::from_controls(ZVControls::load_default());
        o.locale = "fr";
        o.save();
    }
    // The platform's clock and the frame's dt move by the same step, so code reading either one
    // sees the same time pass.
    void frame() {
        platform.clock += 1.0 / 60.0;
        c->frame(1.0 / 60.0);
    }
    // Frames until done() or five seconds.
    template <class F>
    bool frames_until(F done) {
        // The deadline is in real time because the stub answers over a real socket. With at least
        // 2 ms of sleep a turn, five seconds allow at most 2500 frames, about 41 s on the
        // platform's clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more after the loop, so a condition met by the very last frame still counts
        // although the deadline has passed.
        return done();
    }
    void tap(ZVKey k) {
        c->on_event(key(k));
        c->on_event(key(k, false));
    }
    // Walks down at most 60 rows. The ASSERT leaves this helper alone, not the calling test, which
    // goes on after a miss with the failure recorded.
    void select(std::string_view id) {
        for (int i = 0; i < 60 && c->menu().selected_id() != id; ++i) tap(ZVKey::DOWN);
        ASSERT_EQ(c->menu().selected_id(), id);
    }
    // Null when no row has the id. Look the row up again after a frame or a page change instead of
    // keeping the pointer, as the rows may have been rebuilt.
    const ZVMenuRow* row(std::string_view id) const {
        for (const ZVMenuRow& r : c->menu().rows())
            if (r.id == id) return &r;
        return nullptr;
    }
    // Returns -1 for a missing row, so comparing with 0 tells a first row from an absent one.
    int row_index(std::string_view id) const {
        const auto rows = c->menu().rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == id) return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> asked() const {
        std::vector<std::string> out;
        for (const auto& s : stub.seen()) out.push_back(s.path);
        return out;
    }
};

} // namespace

TEST_F(ServicePages, WithoutAServiceTheUpdateRowShowsTheVersionAndAsksNothing) {
    start("");
    const ZVMenuRow* update = row("update");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->label, context.text.t("ui.update.check"));
    EXPECT_EQ(update->value, ZVHomePages::update_status_offline());
    select("update");
    tap(ZVKey::RETURN);
    EXPECT_EQ(c->banner().text, context.text.t("ui.update.unavailable"));
    EXPECT_TRUE(platform.opened_urls.empty());
    // The key press started no check either: the updater has not left its idle state.
    EXPECT_EQ(c->web()->update().state(), ZVUpdate::State::IDLE);
}

TEST_F(ServicePages, AnUpdateOnOfferComesFirstAndOpensItsPageThroughThePlatform) {
    // Routed before start(), because no key asks for this check: it begins by itself once the
    // controller runs.
    stub.route("/version.json",
               {200,
                R"({"version": "9.4.0", "build": 940, "desktop": {"url": "https://dist.example.org/get"}})",
                {},
                0,
                false});
    start(stub.base());
    ASSERT_TRUE(frames_until([&] { return c->web()->update().state() == ZVUpdate::State::AVAILABLE; }));
    // Redrawn on the updater's notification: the offer sits right below nothing but resume.
    ASSERT_EQ(c->page(), "home");
    ASSERT_EQ(row_index("update"), 0);
    EXPECT_EQ(row("update")->label, context.text.t("ui.update.available", "9.4.0"));
    // The label carries the version and the value the build number: build 940 shows as "b940".
    EXPECT_EQ(row("update")->value, context.text.t("ui.update.available_short", "b940"));
    // The row must move to the top, not be added there while the usual one stays below.
    EXPECT_EQ(std::count_if(c->menu().rows().begin(), c->menu().rows().end(),
                            [](const ZVMenuRow& r) { return r.id == "update"; }),
              1);
    select("update");
    tap(ZVKey::RETURN);
    EXPECT_EQ(c->banner().text, context.text.t("ui.update.opening"));
    EXPECT_EQ(platform.opened_urls, (std::vector<std::string>{"https://dist.example.org/get"}));
}

TEST_F(ServicePages, AFailedCheckSaysSoAndTheRowChecksAgain) {
    stub.route("/version.json", {404, "absent", {}, 0, false});
    start(stub.base());
    ASSERT_TRUE(frames_until([&] { return c->web()->update().state() == ZVUpdate::State::ERROR; }));
    // The settings page shows the same status.
    select("settings");
    tap(ZVKey::RETURN);
    ASSERT_EQ(c->page(), "settings");
    EXPECT_EQ(row("update")->value, context.text.t("ui.update.error"));
    // The route changes after the first failure has been seen, so the good answer can only reach a
    // second request. Version 0.0.1 with build 0 is not newer than the running client, which ends
    // the check in IDLE rather than AVAILABLE.
    stub.route("/version.json", {200, R"({"version": "0.0.1", "build": 0})", {}, 0, false});
    select("update");
    tap(ZVKey::RETURN);
    // Read before any frame runs: the key event itself starts the check and flashes the banner.
    EXPECT_EQ(c->banner().text, context.text.t("ui.update.checking"));
    ASSERT_TRUE(frames_until([&] { return c->web()->update().state() == ZVUpdate::State::IDLE; }));
    EXPECT_EQ(row("update")->value, context.text.t("ui.update.latest"));
    EXPECT_TRUE(platform.opened_urls.empty());
}

TEST_F(ServicePages, TheUploaderFollowsSendReplays) {
    start("");
    // Active although no service is set: actif() follows the option, not the address.
    ASSERT_TRUE(c->web()->upload().actif());
    select("settings");
    tap(ZVKey::RETURN);
    select("send_replays");
    // RIGHT flips the switch both ways, so a second press turns the uploader back on without a
    // restart.
    tap(ZVKey::RIGHT);
    EXPECT_FALSE(c->options().send_replays);
    EXPECT_FALSE(c->web()->upload().actif());
    tap(ZVKey::RIGHT);
    EXPECT_TRUE(c->web()->upload().actif());
}

TEST_F(ServicePages, ALanguagePickedInThePickerFetchesItsVoicePack) {
    // The index lists German alone, so the Japanese pack asked for below is missing from it.
    stub.route("/apk/voix/index.json", {200, R"({"de": {"sha256": "00"}})", {}, 0, false});
    start(stub.base());
    // French ships with its lines: nothing was fetched at start.
    EXPECT_FALSE(c->web()->voice_packs().busy());
    select("settings");
    tap(ZVKey::RETURN);
    select("locale");
    tap(ZVKey::RETURN);
    ASSERT_TRUE(c->language_picker().is_open());
    // From French to Japanese, which ships without its commentator.
    const auto at = [](std::string_view code) {
        return std::find(ZVText::LOCALES.begin(), ZVText::LOCALES.end(), code) - ZVText::LOCALES.begin();
    };
    // A signed distance in LOCALES: its sign picks the arrow and its size the number of taps, so
    // the test survives a reordering of the list. With "fr" at 0 and "ja" at 3, it would tap RIGHT
    // three times.
    const long steps = at("ja") - at("fr");
    for (long i = 0; i < std::abs(steps); ++i) tap(steps > 0 ? ZVKey::RIGHT : ZVKey::LEFT);
    tap(ZVKey::RETURN);
    EXPECT_EQ(context.text.locale(), "ja");
    EXPECT_TRUE(c->web()->voice_packs().busy());
    EXPECT_EQ(c->web()->voice_packs().language(), "ja");
    // The index has no Japanese pack: asked once, and no ZIP.
    ASSERT_TRUE(frames_until([&] { return !c->web()->voice_packs().busy(); }));
    const std::vector<std::string> paths = asked();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/apk/voix/index.json"), 1);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/apk/voix/ja.zip"), 0);
}

TEST(UpdatePanel, TheOutdatedPanelOffersTheUpdateThenBack) {
    ZVContent content = ZVContent::load();
    ZVText text(content.strings);
    text.set_locale("fr");
    ZVUpdatePanel p = ZVUpdatePanel::outdated(text, "v0.0.1 \u00B7 b0", "v1.2.0", 57);
    EXPECT_EQ(p.title, text.t("ui.update.install"));
    EXPECT_EQ(p.subtitle, "v0.0.1 \u00B7 b0");
    ASSERT_EQ(p.options.size(), 2u);
    EXPECT_EQ(p.options[ZVUpdatePanel::INSTALL].detail, "v1.2.0 \u00B7 b57");
    EXPECT_EQ(p.options[ZVUpdatePanel::BACK].title, text.t("ui.online.back"));
    // No build known: no detail.
    EXPECT_EQ(ZVUpdatePanel::outdated(text, "", "1.2.0", 0).options[ZVUpdatePanel::INSTALL].detail, "");
}
