// Online and LAN play from the controller without a window: clients are
// match controllers on fake platforms, the game host runs in the test's own
// loop on 127.0.0.1 (ephemeral ports), and every frame steps the host, then
// each client. Matches end at the second goal so that each case runs in a
// few seconds.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "host/zv_host_service.hpp"
#include "host/zv_ladder_server.hpp"
#include "net/zv_enet_host.hpp"
#include "net/zv_protocol.hpp"
#include "platform/zv_platform.hpp"
#include "run/zv_content.hpp"
#include "run/zv_options.hpp"
#include "run/zv_recorder.hpp"
#include "run/zv_text.hpp"
#include "run/zv_tuning_file.hpp"
#include "sim/zv_state.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_fake_platform.hpp"
#include "support/zv_input_events.hpp"
#include "support/zv_short_data.hpp"
#include "support/zv_temp_dir.hpp"
#include "support/zv_test_text.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_match_controller.hpp"
#include "view/zv_online_address.hpp"
#include "view/zv_renderer.hpp"

namespace {

using zvtest::key;
using Link = ZVSession::Link;

// One frame of simulated time. The limits given to run_until() count these frames, so a limit of
// 600 allows ten seconds of play, however fast the loop really runs.
constexpr double DT = 1.0 / 60.0;

// One client program: a controller on its own fake platform.
struct Client {
    // Members are built in the order they are declared: the constructor passes these first ones
    // into context, and context into c. Moving c or context higher would hand over objects that do
    // not exist yet. Destruction runs the other way, so the controller goes first.
    ZVFakePlatform platform{960, 540};
    ZVRenderer renderer; // never initialised: nothing is drawn
    ZVTextShaper shaper;
    ZVOptions options;
    ZVClientContext context;
    ZVMatchController c;

    Client(const ZVContent& content, std::vector<std::string> args)
        : context{platform, renderer,        shaper, options,
                  content,  std::move(args), false,  ZVText(content.strings)},
          c{context} {
        // The language is set on both sides of start(): before it for what start() builds, after
        // it so that French holds whatever start() chose. The cases compare against texts of this
        // locale, and one looks for a French word directly.
        context.text.set_locale("fr");
        c.start();
        context.text.set_locale("fr");
    }
    // The platform clock moves before the controller runs, by the same DT, so that code reading
    // the clock and code adding up frame times see the same time pass.
    void frame() {
        platform.clock += DT;
        c.frame(DT);
    }
    // Press and release together; a press alone would leave the key held for the events that
    // follow.
    void tap(ZVKey k) {
        c.on_event(key(k));
        c.on_event(key(k, false));
    }
    // Presses Down until the row is selected. The bound of 60 ends the walk when the page has no
    // such row, and the assertion then reports the row it stopped on. The method returns void
    // because ASSERT_EQ returns from the function it stands in.
    void select(std::string_view id) {
        for (int i = 0; i < 60 && c.menu().selected_id() != id; ++i) tap(ZVKey::DOWN);
        ASSERT_EQ(c.menu().selected_id(), id);
    }
    void choose(std::string_view id) {
        select(id);
        tap(ZVKey::RETURN);
    }
    // For texts without arguments; those that take numbers or names go through context.text
    // directly.
    std::string t(std::string_view k) const { return context.text.t(k); }
};

// The host service and the clients share one thread and move only when step() is called, so a case
// decides exactly when anything happens. The declaration order of the fields matters: the clients
// come last and are destroyed first, while the service and the content they were given still
// exist.
class Online : public ::testing::Test {
protected:
    void SetUp() override {
        // Content and tuning are handed over before start(), so the host has them when the first
        // client arrives.
        service.host().set_content(content);
        ZVTuning tuning = ZVTuningFile::load_default();
        tuning.goals_to_win = 2;
        service.host().set_tuning(tuning);
        service.configure_replays(false, 0);
        ASSERT_TRUE(service.start(0));
    }
    // Reads the port the service really got, so it has a meaning only after start() has succeeded
    // in SetUp().
    std::string server() { return ZVFormat::sprintf("127.0.0.1:%d", service.endpoint().port()); }
    // Arguments given here replace the default list as a whole: a case that passes its own must
    // include "--server" itself. The returned reference stays good when more clients are added,
    // because the vector moves the pointers and not the clients.
    Client& client(std::vector<std::string> args = {}) {
        if (args.empty()) args = {"--server", server()};
        clients.push_back(std::make_unique<Client>(content, std::move(args)));
        return *clients.back();
    }
    // The host goes first, so what a client sends during its frame is read by the host in the next
    // step at the earliest. Clients that are not in the vector get no frames from here.
    void step() {
        service.poll();
        // Empty in the cases that need no second host, and calling an empty std::function throws.
        if (lan_host_step) lan_host_step();
        for (auto& k : clients) k->frame();
    }
    // The condition is tested before each step and once more after the last, so a limit of 600
    // gives at most 600 steps and 601 tests. Some cases press keys inside the condition and rely
    // on it being called once per step.
    bool run_until(const std::function<bool()>& done, int limit = 20000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    // The session is tested first because it is null on the home page and again after a stay is
    // left.
    static bool over(const Client& k) { return k.c.session() && k.c.session()->link == Link::OVER; }
    static bool shown(const Client& k) { return k.c.session() && k.c.flow().has_match(); }

    // Declared before the guard that takes its path, and so removed after that guard is gone.
    ZVTempDir user;
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    // Cleared so that a server configured on the machine running the tests cannot change where the
    // clients connect.
    ZVEnvGuard no_server{"ZV_GAME_SERVER", nullptr};
    ZVEnvGuard no_service{"ZV_WEB_BASE", nullptr};
    const ZVContent content = ZVContent::load();
    ZVHostService service{ZVHostClock::system(), "127.0.0.1"};
    // A second host for the cases that run their own. It usually captures locals of the test by
    // reference, so step() must not be called once those are gone.
    std::function<void()> lan_host_step;
    std::vector<std::unique_ptr<Client>> clients;
};

} // namespace

// --- the address --------------------------------------------------------------------------

TEST(OnlineAddress, TheSettingThenTheRegionAndTheCommandLineLast) {
    // The first five fields are what choose() receives; host and port are what it must answer.
    struct Case {
        std::string setting, region;
        int64_t ws_port;
        bool browser;
        std::vector<std::string> args;
        std::string host;
        int64_t port;
    };
    // The rows show the order of precedence. With both a setting and a region the region's host
    // wins, and a host on the command line beats both. A port written in the text is kept, as in
    // 27500; otherwise a native client gets 27070. Only a browser uses ws_port, with 27061 when it
    // is 0: the fourth row passes 443 without a browser and still expects 27070.
    const std::vector<Case> cases = {
        {"", "", 0, false, {}, "", 27070},
        {"jeu.test", "", 0, false, {}, "jeu.test", 27070},
        {"jeu.test:27500", "", 0, false, {}, "jeu.test", 27500},
        // The service unreachable: the fallback region's host.
        {"jeu.test", "eu.jeu.test", 443, false, {}, "eu.jeu.test", 27070},
        {"", "eu.jeu.test", 443, true, {}, "eu.jeu.test", 443},
        {"", "", 0, true, {}, "", 27061},
        {"jeu.test", "eu.jeu.test", 0, false, {"--server", "127.0.0.1"}, "127.0.0.1", 27070},
        {"", "eu.jeu.test", 0, false, {"--online", "--server", "127.0.0.1:24000"}, "127.0.0.1", 24000},
    };
    for (const Case& c : cases) {
        const ZVServerAddress a = ZVOnlineAddress::choose(c.setting, c.region, c.ws_port, c.browser, c.args);
        EXPECT_EQ(a.host, c.host) << c.setting << " " << c.region;
        EXPECT_EQ(a.port, c.port) << c.setting << " " << c.region;
    }
}

// --- a duel ---------------------------------------------------------------------------------

TEST_F(Online, TwoClientsPlayADuelAndBothEndOnTheHostsScore) {
    Client& a = client({"--online", "--server", server()}); // the command line goes online at start
    ASSERT_NE(a.c.session(), nullptr);
    EXPECT_EQ(a.c.overlay().title(), a.t("ui.online.title"));
    EXPECT_EQ(a.c.server_text(), server());
    Client& b = client();
    b.choose("online");
    ASSERT_NE(b.c.session(), nullptr);
    // --ranked goes to the ladder's lobby from the command line.
    Client ranked(content, {"--ranked", "--server", server()});
    // This client is a local and not in the fixture's list, so step() never runs its frames. Only
    // what start() set up is checked on it, and it takes no part in the duel.
    ASSERT_NE(ranked.c.session(), nullptr);
    EXPECT_EQ(ranked.c.session()->lobby, ZVProtocol::Lobby::LADDER);
    // Both wait on the panel until paired.
    ASSERT_TRUE(run_until([&] { return a.c.session()->queued || b.c.session()->queued; }, 600));
    // Nobody presses a key during the match, so the autopilots have to score the goals that end
    // it.
    for (Client* k : {&a, &b}) k->c.set_autopilot(4);
    ASSERT_TRUE(run_until([&] { return shown(a) && shown(b); }, 1200));
    // Exactly one of the two sees the table turned. Which one is left open, as it depends on the
    // seats the host gave.
    EXPECT_NE(a.c.mirrored(), b.c.mirrored());
    EXPECT_FALSE(a.c.overlay().is_open());
    ASSERT_TRUE(run_until([&] { return over(a) && over(b); }));
    for (Client* k : {&a, &b}) {
        const ZVSession& s = *k->c.session();
        ASSERT_TRUE(s.view.state);
        const ZVState& host = *s.view.state;
        // The host keeps the scores by seat, and each client reads them from its own side. At 1 to
        // 2, the client in seat 1 has mine = 2 and theirs = 1, and the client in seat 0 the
        // reverse.
        const int64_t mine = s.view.player == 0 ? host.score0 : host.score1;
        const int64_t theirs = s.view.player == 0 ? host.score1 : host.score0;
        // The match stops when one side reaches two, so the larger score is exactly 2 and a draw
        // is impossible. That is why comparing mine with theirs is enough to pick the title.
        EXPECT_EQ(std::max(mine, theirs), 2);
        ASSERT_TRUE(k->c.overlay().is_open());
        EXPECT_EQ(k->c.overlay().title(), k->t(mine > theirs ? "ui.online.won" : "ui.online.beaten"));
        // The score, then what the stay earned.
        const std::string summary = k->context.text.t("ui.online.summary", mine, theirs, server());
        // Only the beginning is compared with the summary; the next check then requires that more
        // text follows it.
        EXPECT_EQ(k->c.overlay().subtitle().substr(0, summary.size()), summary);
        EXPECT_GT(k->c.overlay().subtitle().size(), summary.size());
        // The shown score is the player's first.
        EXPECT_EQ(k->c.flow().state().score0, mine);
        EXPECT_EQ(k->c.profile().xp() > 0, true);
    }
    // Back leaves the stay for the home page.
    a.tap(ZVKey::RETURN);
    step();
    EXPECT_EQ(a.c.session(), nullptr);
    EXPECT_TRUE(a.c.menu().is_open());
    EXPECT_EQ(a.c.page(), "home");
    EXPECT_FALSE(a.c.flow().has_match());
}

TEST_F(Online, SeatOneSeesItsMalletAtTheBottomAndItsMovesGoBackTurned) {
    Client& a = client();
    Client& b = client();
    a.choose("online");
    b.choose("online");
    ASSERT_TRUE(run_until([&] { return shown(a) && shown(b); }, 1800));
    // The pairing may give either client seat one, so the roles are read from the result and not
    // from the order of joining.
    Client& one = a.c.mirrored() ? a : b;
    Client& zero = a.c.mirrored() ? b : a;
    ASSERT_EQ(one.c.session()->view.player, 1);
    // Only seat zero plays by itself. Seat one is left without input, and the match still runs on.
    zero.c.set_autopilot(4);
    // Ticks run at sixty per second, so this waits for about four seconds of play.
    ASSERT_TRUE(run_until([&] { return one.c.flow().state().tick > 240; }, 1200));
    const ZVSession& s = *one.c.session();
    // The host's own state and the turned one shown on screen, read in the same frame so that they
    // can be compared exactly. Both are references, and the comparisons that use them are done
    // before the next step().
    const ZVState& host = *s.view.state;
    const ZVState& seen = one.c.flow().state();
    // Its own mallet is shown at the bottom, where the host has it at the top.
    EXPECT_LT(seen.mallets[1], 0.0);
    EXPECT_GT(host.mallets[5], 0.0);
    // Index 5 in the host's array and index 1 in the shown one are the same coordinate of the same
    // mallet: turning the table swaps the two seats and flips the sign. If the host has 0.8, the
    // screen has -0.8.
    EXPECT_DOUBLE_EQ(seen.mallets[1], -host.mallets[5]);
    EXPECT_EQ(seen.score0, host.score1);
    // The target read on the shown table reaches the host in its own half.
    EXPECT_GT(s.view.current_target().y, 0.0);
    // The viewer's score is written first: a host score of 0 to 1 reads "1 — 0" for seat one.
    EXPECT_EQ(one.c.hud().score().text, ZVFormat::sprintf("%d — %d", host.score1, host.score0));
    // With the frame rate shown, the network line follows it.
    one.options.show_fps = true;
    step();
    step();
    EXPECT_NE(one.c.hud().info().text.find("réseau"), std::string::npos) << one.c.hud().info().text;
    // The level and tuning keys do nothing online.
    const int64_t level = one.c.flow().ai_level;
    one.tap(static_cast<ZVKey>(']'));
    one.tap(static_cast<ZVKey>('t'));
    EXPECT_EQ(one.c.flow().ai_level, level);
    EXPECT_NE(one.c.banner().text, one.context.text.t("ui.flash.level", level + 1));
    EXPECT_NE(one.c.banner().text, one.t("ui.flash.tuning"));
    // R leaves the stay at once.
    one.tap(static_cast<ZVKey>('r'));
    EXPECT_EQ(one.c.session(), nullptr);
    EXPECT_EQ(one.c.page(), "home");
}

// The fixture's own service keeps running here but has no clients; this one is pointed at a bare
// network host that only ever refuses.
TEST_F(Online, AStayRefusedAsOutdatedOffersTheInstallAndGoesHome) {
    // A host that answers every JOIN with BYE OUTDATED.
    ZVEnetHost old_host;
    ASSERT_TRUE(old_host.open(0, "127.0.0.1"));
    std::vector<ZVNetEvent> events;
    // Runs inside step(), before the clients' frames. The list is cleared first so that a packet
    // already answered is not answered again.
    lan_host_step = [&] {
        events.clear();
        old_host.poll(events);
        // The packet is not decoded: whatever is received gets the same refusal, on the reliable
        // channel so that it surely arrives.
        for (const ZVNetEvent& e : events)
            if (e.type == ZVNetEvent::Type::RECEIVE)
                old_host.send(e.peer, ZVHostEndpoint::CHANNEL_SURE,
                              ZVProtocol::encode_bye(static_cast<int64_t>(ZVProtocol::Bye::OUTDATED)));
        // Sends the queued refusals now instead of leaving them for the next poll.
        old_host.flush();
    };
    Client& k = client({"--server", ZVFormat::sprintf("127.0.0.1:%d", old_host.port())});
    k.choose("online");
    ASSERT_TRUE(run_until([&] { return over(k); }, 600));
    // One more frame after the link is over, before the panel is read.
    step();
    ASSERT_TRUE(k.c.overlay().is_open());
    EXPECT_EQ(k.c.overlay().title(), k.t("ui.update.install"));
    EXPECT_EQ(k.c.overlay().option_count(), 2);
    // The first option opens the download page and returns to the start screen.
    k.c.on_event(key(static_cast<ZVKey>('1')));
    EXPECT_EQ(k.c.banner().text, k.t("ui.update.opening"));
    EXPECT_EQ(k.c.session(), nullptr);
    EXPECT_EQ(k.c.page(), "home");
    EXPECT_TRUE(k.c.menu().is_open());
}

// --- rooms ----------------------------------------------------------------------------------

TEST_F(Online, TheRoomPageMakesACodeThatAnotherPlayerTypesToJoin) {
    Client& a = client();
    a.choose("room");
    ASSERT_EQ(a.c.page(), "room");
    // Two wins (best of three) with drafts by default; the format wraps after ten wins.
    EXPECT_EQ(a.c.menu().rows()[0].value, a.context.text.t("ui.room.create.wins", 2, 3));
    EXPECT_EQ(a.c.menu().rows()[1].value, a.t("ui.on"));
    // The format row steps through a cycle. Three presses lead from two wins to ten, the fourth to
    // a single match, and the fifth back to two, which the session's target_wins confirms further
    // down. The second number shown is the most matches possible, twice the wins less one: 3 for 2
    // and 19 for 10.
    for (int i = 0; i < 3; ++i) a.tap(ZVKey::RETURN);
    EXPECT_EQ(a.c.menu().rows()[0].value, a.context.text.t("ui.room.create.wins", 10, 19));
    a.tap(ZVKey::RETURN);
    EXPECT_EQ(a.c.menu().rows()[0].value, a.t("ui.room.create.single"));
    a.tap(ZVKey::RETURN);
    a.choose("room_create_confirm");
    ASSERT_NE(a.c.session(), nullptr);
    const std::string code = a.c.room_typed();
    // Asserted, not merely expected, because the code is indexed up to its sixth character below.
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(a.c.session()->room, code);
    EXPECT_EQ(a.c.session()->target_wins, 2);
    EXPECT_TRUE(a.c.session()->draft_bonus);
    EXPECT_EQ(a.c.overlay().subtitle(), a.context.text.t("ui.room.waiting", code));
    step();

    Client& b = client();
    // Selected without Return: letters typed while this row is selected go into the room code.
    b.select("room_join");
    // Five characters: joining opens the code page rather than going online.
    for (size_t i = 0; i < 5; ++i) b.c.on_event(key(static_cast<ZVKey>(std::tolower(code[i]))));
    b.c.on_event(key(static_cast<ZVKey>('i'))); // not in the alphabet
    b.c.on_event(key(static_cast<ZVKey>('o')));
    EXPECT_EQ(b.c.room_typed(), code.substr(0, 5));
    // The first round types the sixth character, in the case the code has it, where the others
    // were typed in lower case. The second types a 'z' that no longer fits.
    for (size_t i = 5; i < 7; ++i) b.c.on_event(key(static_cast<ZVKey>(i < 6 ? code[i] : 'z')));
    EXPECT_EQ(b.c.room_typed(), code); // a seventh is ignored
    b.tap(ZVKey::RETURN);
    ASSERT_NE(b.c.session(), nullptr);
    EXPECT_EQ(b.c.session()->room, code);
    for (Client* k : {&a, &b}) k->c.set_autopilot(4);
    ASSERT_TRUE(run_until([&] { return shown(a) && shown(b); }, 1800));
    EXPECT_TRUE(a.c.session()->is_series());
    EXPECT_TRUE(b.c.session()->is_series());

    // The series: matches to two goals, a draft after each won match where
    // the player whose turn it is takes the first card.
    int64_t drafts_seen = 0, picks = 0;
    // True only on the final panel of the series, whichever way it went, and not on the panels
    // between matches.
    auto ended = [&](const Client& k) {
        return k.c.overlay().is_open() && (k.c.overlay().title() == k.t("ui.room.series.won") ||
                                           k.c.overlay().title() == k.t("ui.room.series.lost"));
    };
    // The condition also plays the drafts: on each step it looks at both clients and presses a key
    // for the one whose turn it is. The limit is twice the usual one because a series takes at
    // least two matches with a draft between them.
    const bool done = run_until(
        [&] {
            for (Client* k : {&a, &b}) {
                const ZVOverlay& o = k->c.overlay();
                if (!o.is_open() || !k->c.session()) continue;
                if (o.title() == k->t("ui.room.draft.title")) {
                    // The offered cards are shown to the waiting side, dimmed.
                    ++drafts_seen;
                    EXPECT_GT(o.option_count(), 0);
                    EXPECT_EQ(o.focused(), -1);
                }
                // The run as the host last sent it. Where it has no phase yet, the fallback -1 is
                // used.
                const ZVJson& run = k->c.session()->run;
                // The draft phase and the turn come from the host, while the title and the options
                // are what is on screen. All four must agree before the key is pressed, so that it
                // cannot land on another panel.
                if (zvjson::integer(run, "phase", -1) == static_cast<int64_t>(ZVRun::Phase::DRAFT) &&
                    zvjson::boolean(k->c.session()->ladder, "my_turn", false) && o.option_count() > 0 &&
                    o.title() == k->t("ui.draft.title")) {
                    k->c.on_event(key(static_cast<ZVKey>('1')));
                    ++picks;
                }
            }
            return ended(a) && ended(b);
        },
        40000);
    ASSERT_TRUE(done);
    EXPECT_GT(picks, 0);
    EXPECT_GT(drafts_seen, 0); // the other side waits under the series draft's title
    // One won the series, the other lost it; both subtitles are the series line.
    EXPECT_NE(a.c.overlay().title(), b.c.overlay().title());
    for (Client* k : {&a, &b}) {
        const ZVSession& s = *k->c.session();
        EXPECT_EQ(k->c.overlay().subtitle(),
                  ZVOnlineRules::ladder_line(k->context.text, s.ladder, s.seat, true, 2));
        // The points come in the client's own order, so either place may hold the winner's. The
        // larger one equals the two wins the room asked for.
        const std::array<int64_t, 2> p = ZVOnlineRules::ladder_points(s.ladder, s.seat);
        EXPECT_EQ(std::max(p[0], p[1]), 2);
    }
}

// --- local network ---------------------------------------------------------------------------

namespace {
bool has_row(const ZVMenu& menu, std::string_view id) {
    for (const ZVMenuRow& r : menu.rows())
        if (r.id == id) return true;
    return false;
}

} // namespace

TEST_F(Online, ALanHostAndAClientFindEachOtherAndPlay) {
    // The LAN host inside a client reads the packaged tuning.
    ZVShortData data;
    // Must be set before hosting starts, which is when the tuning is read. The tuning prepared in
    // SetUp() belongs to the fixture's service and has no effect here, hence the final score of 1
    // below instead of 2.
    ZVEnvGuard data_env{"ZV_DATA_DIR", data.dir.path.c_str()};
    Client& h = client();
    // Port 0 lets the system choose, so cases running side by side do not collide. The loopback
    // addresses keep the search and the game on this machine.
    ZVMatchController::LanPorts ports;
    ports.game = 0;
    ports.discovery = 0;
    ports.probe_address = "127.0.0.1";
    ports.bind_address = "127.0.0.1";
    h.c.set_lan_ports(ports);
    h.choose("lan");
    ASSERT_EQ(h.c.page(), "lan");
    EXPECT_TRUE(has_row(h.c.menu(), "lan_none"));
    h.choose("lan_host");
    // Hosting closes the page to play; the host and its announcement stay.
    ASSERT_TRUE(h.c.lan_hosting());
    ASSERT_NE(h.c.discovery(), nullptr);
    EXPECT_TRUE(h.c.discovery()->is_serving());
    ASSERT_NE(h.c.session(), nullptr);
    EXPECT_FALSE(h.c.menu().is_open());
    EXPECT_EQ(h.c.session()->address(), "127.0.0.1");

    Client& j = client();
    // The host asked for port 0, so the number it really got has to be passed on; a second 0 would
    // have the searching client look elsewhere. The ports must be set before its page is opened.
    ports.discovery = h.c.discovery()->bound_port();
    j.c.set_lan_ports(ports);
    j.choose("lan");
    ASSERT_EQ(j.c.page(), "lan");
    // The page is drawn again when the host is heard.
    ASSERT_TRUE(run_until([&] { return has_row(j.c.menu(), "lan_join_0"); }, 300));
    // The line that says no game was found gives way to the found host.
    EXPECT_FALSE(has_row(j.c.menu(), "lan_none"));
    EXPECT_TRUE(h.c.lan_hosting());
    j.choose("lan_join_0");
    ASSERT_NE(j.c.session(), nullptr);
    EXPECT_EQ(j.c.discovery(), nullptr); // joining stops the client's search
    for (Client* k : {&h, &j}) k->c.set_autopilot(4);
    ASSERT_TRUE(run_until([&] { return over(h) && over(j); }));
    EXPECT_TRUE(h.c.lan_hosting());
    for (Client* k : {&h, &j}) {
        const ZVSession& s = *k->c.session();
        EXPECT_EQ(s.outcome, ZVSession::Outcome::FINISHED);
        ASSERT_TRUE(s.view.state);
        // One goal ends this match, by the short data set above.
        EXPECT_EQ(std::max(s.view.state->score0, s.view.state->score1), 1);
    }
    // The LAN host stored the match with its mode.
    int64_t lan_replays = 0;
    // Goes through the stored files and reads only the metadata ones. A file that cannot be read
    // becomes an empty text, and a failed parse leaves the optional empty, so neither is counted.
    for (const auto& e : std::filesystem::directory_iterator(ZVRecorder::folder())) {
        if (e.path().extension() != ZVRecorder::METADATA_EXT) continue;
        std::optional<ZVJson> meta = ZVJsonIO::parse(ZVFiles::read_text(e.path().string()).value_or(""));
        if (meta && zvjson::string(*meta, "mode", "") == "réseau local") ++lan_replays;
    }
    // Two clients played, but a single record carries this mode: the hosting side writes it and
    // the joining side adds none.
    EXPECT_EQ(lan_replays, 1);
    // Going home is an explicit leave: the LAN services stop.
    h.tap(ZVKey::RETURN);
    EXPECT_FALSE(h.c.lan_hosting());
    EXPECT_EQ(h.c.discovery(), nullptr);
}

TEST_F(Online, HostingOnATakenPortKeepsTheLanPage) {
    // Holds its port until the end of the case, so the controller's attempt to open the same one
    // has to fail.
    ZVEnetHost taken;
    ASSERT_TRUE(taken.open(0, "127.0.0.1"));
    Client& h = client();
    ZVMatchController::LanPorts ports;
    ports.game = taken.port();
    ports.discovery = 0;
    ports.probe_address = "127.0.0.1";
    ports.bind_address = "127.0.0.1";
    h.c.set_lan_ports(ports);
    h.choose("lan");
    h.choose("lan_host");
    // A failed start must leave nothing half open: no host, no session, and the page still there
    // to try again.
    EXPECT_FALSE(h.c.lan_hosting());
    EXPECT_EQ(h.c.session(), nullptr);
    EXPECT_EQ(h.c.banner().text, h.t("ui.lan.none"));
    EXPECT_TRUE(h.c.menu().is_open());
    EXPECT_EQ(h.c.page(), "lan");
    // Back from the page stops the search.
    h.c.back_requested();
    EXPECT_EQ(h.c.page(), "home");
    EXPECT_EQ(h.c.discovery(), nullptr);
}

// --- the ranked ladder --------------------------------------------------------------------

TEST_F(Online, ARankedPairChoosesOnTheMapPlaysItsDuelAndComesBackToItsRun) {
    // Set before any client connects, so that the host can make a ladder when the first ranked
    // player arrives.
    service.host().set_ladder_factory(ZVLadderServer::factory(zv_test_text()));
    Client& a = client();
    Client& b = client();
    a.choose("ranked");
    b.choose("ranked");
    ASSERT_NE(a.c.session(), nullptr);
    EXPECT_EQ(a.c.session()->lobby, ZVProtocol::Lobby::LADDER);
    // Before any run: the ladder's search text.
    step();
    EXPECT_EQ(a.c.overlay().subtitle(), a.t("ui.ladder.searching"));
    for (Client* k : {&a, &b}) k->c.set_autopilot(4);
    int64_t picks = 0;
    bool duel_seen = false, back_on_the_run = false;
    // Does for one client what a player would do on the run's screens, at most one choice per
    // call. It returns without a key when there is no session, no open panel, no run received yet,
    // or when the host says this side is waiting.
    auto answer = [&](Client& k) {
        const ZVSession* s = k.c.session();
        // The run's screens, not the waiting panel (whose one option cancels).
        if (!s || !k.c.overlay().is_open() || s->run_version == 0 ||
            k.c.overlay().title() == k.t("ui.online.title"))
            return;
        using Ph = ZVRun::Phase;
        const auto phase = static_cast<Ph>(zvjson::integer(s->run, "phase", -1));
        if (zvjson::boolean(s->ladder, "waiting", false)) return;
        if (phase == Ph::CHOOSING || phase == Ph::DRAFT || phase == Ph::EVENT) {
            // A panel without options is there to be read, so there is nothing to press.
            if (k.c.overlay().option_count() == 0) return;
            k.c.on_event(key(static_cast<ZVKey>('1')));
            ++picks;
        } else if (phase == Ph::SHOP) {
            // The shop is answered with Space, where the other phases take the first option.
            k.tap(ZVKey::SPACE);
            ++picks;
        }
    };
    // Two flags record the order of events. A panel with no match behind it is also what the
    // client shows before its duel, so the return to the run counts only once the duel has been
    // seen.
    const bool done = run_until(
        [&] {
            answer(a);
            answer(b);
            if (shown(a)) duel_seen = true;
            if (duel_seen && !shown(a) && a.c.overlay().is_open()) back_on_the_run = true;
            return back_on_the_run;
        },
        20000);
    // Comes first because the failure message of the next assertion reads the session.
    ASSERT_NE(a.c.session(), nullptr);
    ASSERT_TRUE(done) << "picks " << picks << " link " << int(a.c.session()->link) << " outcome "
                      << int(a.c.session()->outcome) << " run " << a.c.session()->run.dump().substr(0, 300)
                      << " ladder " << a.c.session()->ladder.dump() << " overlay " << a.c.overlay().title()
                      << " / " << a.c.overlay().subtitle() << " shown " << shown(a) << " ready "
                      << a.c.session()->view.ready;
    EXPECT_GT(picks, 0);
    // The stay goes on after the duel; R leaves it.
    EXPECT_NE(a.c.session()->link, Link::OVER);
    a.tap(static_cast<ZVKey>('r'));
    EXPECT_EQ(a.c.session(), nullptr);
}

// --- pauses ---------------------------------------------------------------------------------

TEST_F(Online, AnAbsentOpponentIsAnnouncedOncePerSecondFrom44) {
    Client& a = client();
    Client& b = client();
    a.choose("online");
    b.choose("online");
    ASSERT_TRUE(run_until([&] { return shown(a) && shown(b); }, 1800));
    // b stops answering: its program no longer runs frames.
    clients.pop_back();
    // The client just removed was the last one added, so the reference b no longer refers to
    // anything and only a may be used from here on.
    std::vector<std::string> flashes;
    for (int i = 0; i < 400; ++i) {
        step();
        // A banner stays up for many frames. Storing a text only when it differs from the last one
        // turns 44, 44, 44, 43 into 44, 43.
        const std::string& text = a.c.banner().text;
        if (!text.empty() && (flashes.empty() || flashes.back() != text)) flashes.push_back(text);
    }
    // Keeps the pause announcements and drops other banners. The first eight bytes of the
    // translated text, which come before the number, serve as the mark.
    std::vector<std::string> paused;
    for (const std::string& f : flashes)
        if (f.find(a.context.text.t("ui.online.paused", 0).substr(0, 8)) == 0) paused.push_back(f);
    ASSERT_GE(paused.size(), 2u);
    EXPECT_EQ(paused[0], a.context.text.t("ui.online.paused", 44));
    EXPECT_EQ(paused[1], a.context.text.t("ui.online.paused", 43));
    EXPECT_TRUE(a.c.session()->is_waiting_for_opponent());
}

// --- a bad link -----------------------------------------------------------------------------

namespace {
// The host's endpoint behind a simulated link: every packet each way waits a
// latency plus a jitter (the unreliable channel only, so the reliable one
// keeps its order) and a share of the unreliable ones is lost.
class LaggyEndpoint final : public ZVHostEndpoint {
public:
    // Latency and jitter are counted in calls of poll(), and loss is a share from 0 to 1. The
    // wrapped endpoint is kept by reference and must outlive this one.
    LaggyEndpoint(ZVHostEndpoint& inner, int64_t latency, int64_t jitter, double loss)
        : _inner(inner), _latency(latency), _jitter(jitter), _loss(loss) {}

    // Each call is one tick of the simulated link. Outgoing packets that are due leave first, then
    // new ones are fetched and given a due tick, then the incoming ones that are due are
    // delivered. A packet with no delay would thus pass within the same call.
    void poll(std::vector<ZVNetEvent>& out) override {
        ++_tick;
        // The whole queue is scanned, not just its head, because jitter can make a later packet
        // due before an earlier one. erase() returns the next element, so the iterator moves
        // forward only when nothing was removed.
        for (auto it = _out.begin(); it != _out.end();) {
            if (it->due > _tick) {
                ++it;
                continue;
            }
            _inner.send(it->event.peer, it->event.channel, it->event.bytes);
            it = _out.erase(it);
        }
        _fresh.clear();
        _inner.poll(_fresh);
        for (ZVNetEvent& e : _fresh) {
            // Connections and disconnections are neither lost nor delayed: they are due at once
            // and handed over by the loop below.
            if (e.type != ZVNetEvent::Type::RECEIVE) {
                _in.push_back({_tick, std::move(e)});
                continue;
            }
            // The channel is tested first, so reliable packets use up no random number.
            if (e.channel == CHANNEL_FAST && lost()) continue;
            _in.push_back({_tick + delay(e.channel), std::move(e)});
        }
        // Reliable packets all wait the same time and the scan starts at the oldest, so they come
        // out in the order they came in.
        for (auto it = _in.begin(); it != _in.end();) {
            if (it->due > _tick) {
                ++it;
                continue;
            }
            out.push_back(std::move(it->event));
            it = _in.erase(it);
        }
    }
    // A lost packet still returns true, since a sender cannot know that an unreliable packet went
    // missing. Only a peer that is gone gives false.
    bool send(ZVPeerId peer, uint8_t channel, std::span<const uint8_t> packet) override {
        if (!_inner.alive(peer)) return false;
        if (channel == CHANNEL_FAST && lost()) return true;
        ZVNetEvent e;
        e.peer = peer;
        e.channel = channel;
        // The bytes are copied because the packet is sent ticks later, when the caller's buffer
        // may have been reused.
        e.bytes.assign(packet.begin(), packet.end());
        // With a latency of 6 and a jitter of 2, a packet sent at tick 100 leaves at 106 on the
        // reliable channel and between 106 and 108 on the fast one.
        _out.push_back({_tick + delay(channel), std::move(e)});
        return true;
    }
    // Pushes out what poll() has already released; packets still held stay in the queue.
    void flush() override { _inner.flush(); }
    void disconnect(ZVPeerId peer) override { _inner.disconnect(peer); }
    void disconnect_later(ZVPeerId peer) override { _inner.disconnect_later(peer); }
    bool alive(ZVPeerId peer) const override { return _inner.alive(peer); }
    double latency_ms(ZVPeerId peer) const override { return _inner.latency_ms(peer); }
    int64_t peer_count() const override { return _inner.peer_count(); }
    bool admit(ZVPeerId peer) override { return _inner.admit(peer); }

private:
    struct Held {
        int64_t due = 0;
        ZVNetEvent event;
    };
    // The draw lies from 0 up to but not including 1, so a loss of 0 drops nothing, 1 drops
    // everything and 0.05 about one packet in twenty.
    bool lost() { return std::uniform_real_distribution<double>(0.0, 1.0)(_rng) < _loss; }
    int64_t delay(uint8_t channel) {
        if (channel != CHANNEL_FAST) return _latency;
        return _latency + std::uniform_int_distribution<int64_t>(0, _jitter)(_rng);
    }

    ZVHostEndpoint& _inner;
    int64_t _latency, _jitter;
    double _loss;
    int64_t _tick = 0;
    // A fixed seed gives the same sequence of draws in each run.
    std::mt19937 _rng{5};
    std::vector<ZVNetEvent> _fresh;
    std::vector<Held> _out, _in;
};
} // namespace

// Latency, jitter and loss of 6 ticks, 2 ticks and 5 % added on the host's
// side: both clients still end on the host's score, and the figures of what
// the prediction mended are reported.
TEST_F(Online, ABadLinkStillEndsOnTheHostsScore) {
    // The three objects refer to one another in this order, so each must be declared after the one
    // it uses.
    ZVEnetHost enet;
    ASSERT_TRUE(enet.open(0, "127.0.0.1"));
    // The delay applies each way, so a fast packet and its answer take 12 to 16 ticks more, about
    // 200 to 267 ms.
    LaggyEndpoint laggy(enet, 6, 2, 0.05);
    ZVNetHost host(laggy);
    host.set_content(content);
    ZVTuning tuning = ZVTuningFile::load_default();
    tuning.goals_to_win = 2;
    host.set_tuning(tuning);
    host.start(0);
    // This host has no service around it to poll it, so step() drives it directly.
    lan_host_step = [&] { host.tick(0); };
    const std::string address = ZVFormat::sprintf("127.0.0.1:%d", enet.port());
    Client& a = client({"--server", address});
    Client& b = client({"--server", address});
    a.choose("online");
    b.choose("online");
    ASSERT_TRUE(run_until([&] { return shown(a) && shown(b); }, 1800));
    for (Client* k : {&a, &b}) k->c.set_autopilot(4);
    ASSERT_TRUE(run_until([&] { return over(a) && over(b); }, 30000));
    for (Client* k : {&a, &b}) {
        const ZVSession& s = *k->c.session();
        EXPECT_EQ(s.outcome, ZVSession::Outcome::FINISHED);
        ASSERT_TRUE(s.view.state);
        EXPECT_EQ(std::max(s.view.state->score0, s.view.state->score1), 2);
        // 3600 ticks are one minute of play: 10 corrections in 1800 ticks print as 20 per minute.
        // The small lower bound in the division below avoids dividing by zero. These figures are
        // printed for reading and not checked.
        const double minutes = static_cast<double>(s.view.local_tick()) / 3600.0;
        std::cout << "[ figures ] 6/2/5 link, seat " << s.view.player << ": " << s.view.corrections
                  << " corrections in " << s.view.local_tick() << " ticks ("
                  << static_cast<double>(s.view.corrections) / std::max(minutes, 1e-9)
                  << " per minute), largest " << s.view.worst_correction << " m\n";
    }
    // Each view holds the host's state by seat, not turned for the viewer, so the two can be
    // compared directly.
    EXPECT_EQ(a.c.session()->view.state->score0, b.c.session()->view.state->score0);
}

// --- watching -------------------------------------------------------------------------------

TEST_F(Online, AWatcherTypesTheCodeAndFollowsTheRoomsTable) {
    Client& a = client();
    a.choose("room");
    a.choose("room_create_confirm");
    const std::string code = a.c.room_typed();
    step();
    Client& b = client();
    b.select("room_join");
    for (char ch : code) b.c.on_event(key(static_cast<ZVKey>(std::tolower(ch))));
    b.tap(ZVKey::RETURN);
    for (Client* k : {&a, &b}) k->c.set_autopilot(4);
    ASSERT_TRUE(run_until([&] { return shown(a) && shown(b); }, 1800));

    // Created only once the match is on screen for both players, so it starts to follow a game
    // already under way.
    Client& w = client();
    w.select("room_watch");
    for (char ch : code) w.c.on_event(key(static_cast<ZVKey>(std::tolower(ch))));
    w.tap(ZVKey::RETURN);
    ASSERT_NE(w.c.session(), nullptr);
    EXPECT_TRUE(w.c.session()->watching());
    ASSERT_TRUE(run_until([&] { return shown(w); }, 600));
    // The shown table follows the host's snapshots, the previous state behind it.
    const int64_t first = w.c.flow().state().tick;
    // The first tick was copied, so it stays put while the state moves on; thirty ticks more show
    // a stream of states and not a single picture.
    ASSERT_TRUE(run_until([&] { return w.c.flow().state().tick > first + 30; }, 300));
    EXPECT_LT(w.c.flow().previous().tick, w.c.flow().state().tick);
    // A watcher has no seat of its own, so the table keeps the host's orientation.
    EXPECT_FALSE(w.c.mirrored());
}

TEST_F(Online, InRankedDoublesTheTeammateWhoIsNotChoosingReadsAndCannotPick) {
    service.host().set_ladder_factory(ZVLadderServer::factory(zv_test_text()));
    // Plain pointers are enough: the fixture owns the clients, and they do not move when its list
    // grows.
    std::vector<Client*> four;
    for (int i = 0; i < 4; ++i) {
        four.push_back(&client());
        four.back()->choose("ranked_duo");
    }
    // Which player has to wait is the host's choice, so any client showing the partner's text will
    // do. If several show it in the same step, the last in the list is kept.
    Client* reader = nullptr;
    ASSERT_TRUE(run_until(
        [&] {
            for (Client* k : four)
                if (k->c.overlay().is_open() && k->c.overlay().subtitle() == k->t("ui.ladder.partner"))
                    reader = k;
            return reader != nullptr;
        },
        3000));
    EXPECT_EQ(reader->c.session()->lobby, ZVProtocol::Lobby::LADDER_DOUBLES);
    // The fallback is true, so a missing field fails the check instead of passing for "not my
    // turn".
    EXPECT_FALSE(zvjson::boolean(reader->c.session()->ladder, "my_turn", true));
    EXPECT_EQ(reader->c.overlay().option_count(), 0);
    EXPECT_EQ(reader->c.flow().seats, 4);
    // A key that would choose on the chooser's map does nothing here.
    const std::string title = reader->c.overlay().title();
    reader->c.on_event(key(static_cast<ZVKey>('1')));
    // The digit and Space are the keys that make choices on the run's screens. After both, the
    // stay must still exist and show the same panel.
    reader->tap(ZVKey::SPACE);
    ASSERT_NE(reader->c.session(), nullptr);
    EXPECT_EQ(reader->c.overlay().title(), title);
}
