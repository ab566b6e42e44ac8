// The host attacked on 127.0.0.1 through real sockets, in real time: while
// each attack runs, a pair of newcomers must still be seated. The attacks
// come from 127.0.0.2 and up (loopback addresses of their own), the
// newcomers from 127.0.0.1. The deadline is generous; the time it took is
// printed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/zv_format.hpp"
#include "host/zv_net_host.hpp"
#include "net/zv_attack.hpp"
#include "net/zv_merged_endpoint.hpp"
#include "net/zv_session.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"

namespace {
using Clock = std::chrono::steady_clock;
using Kind = ZVAttack::Kind;
using Lobby = ZVProtocol::Lobby;

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::vector<std::string> loopback_sources(int64_t n) {
    std::vector<std::string> out;
    for (int64_t i = 0; i < n; ++i) out.push_back(ZVFormat::sprintf("127.0.%d.%d", 1 + i / 200, 2 + i % 200));
    return out;
}

struct Lockout {
    const char* name;
    Kind kind;
    int64_t count;
    int64_t rate;
    int64_t sources;
};

class HostLockout : public ::testing::TestWithParam<Lockout> {};

TEST_P(HostLockout, NewcomersAreSeatedWhileTheAttackRuns) {
    const Lockout& c = GetParam();
    ZVTempDir user;
    ZVEnvGuard user_env("ZV_USER_DIR", user.path.c_str());
    const ZVContent content = ZVContent::load();
    ZVMergedEndpoint ep;
    ASSERT_TRUE(ep.open(0, "127.0.0.1"));
    ASSERT_TRUE(ep.open_web(0, "127.0.0.1"));
    ZVNetHost host(ep);
    host.set_content(content);
    host.start(1'800'000'000);

    ZVAttack::Options o;
    o.kind = c.kind;
    o.port = ep.port();
    o.web_port = ep.web_port();
    o.count = c.count;
    o.rate = c.rate;
    o.sources = loopback_sources(c.sources);
    ZVAttack attack(o);

    const auto period = std::chrono::nanoseconds(1'000'000'000 / 60);
    auto next = Clock::now();
    auto run_for = [&](auto&& step, auto&& done, std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            attack.step(now_ns());
            host.tick(1'800'000'000);
            step();
            if (done()) return true;
            next += period;
            if (next < Clock::now()) next = Clock::now();
            std::this_thread::sleep_until(next);
        }
        return false;
    };
    // The attack first fills whatever it can.
    run_for([] {}, [] { return false; }, std::chrono::seconds(1));

    const bool web = ZVAttack::is_web(c.kind);
    auto dial = [&] {
        if (web)
            return std::make_unique<ZVSession>(ZVFormat::sprintf("ws://127.0.0.1:%d/duel", ep.web_port()),
                                               content.supers, ep.web_port(), std::span<const uint8_t>{},
                                               Lobby::DUEL, "LKQT23");
        return std::make_unique<ZVSession>("127.0.0.1", content.supers, ep.port(), std::span<const uint8_t>{},
                                           Lobby::DUEL, "LKQT23");
    };
    std::unique_ptr<ZVSession> a = dial(), b = dial();
    const auto started = Clock::now();
    const bool seated = run_for(
        [&] {
            a->poll(ZVInput{});
            b->poll(ZVInput{});
        },
        [&] { return a->view.ready && b->view.ready; }, std::chrono::seconds(15));
    const double took = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf("[ attaque %s ] paire assise en %.2f s (%lld envois, %lld connexions)\n", c.name, took,
                static_cast<long long>(attack.sent()), static_cast<long long>(attack.opened()));
    EXPECT_TRUE(seated) << c.name;
    EXPECT_GT(attack.sent() + attack.opened(), 0) << "the attack did not run";
    const ZVEndpointStats s = ep.stats();
    if (c.kind == Kind::CONNECT_FLOOD) {
        EXPECT_GT(s.evicted_handshakes, 0);
    } else if (c.kind == Kind::REPEATED_JOIN) {
        // Players from one address beyond its share are turned away: its
        // share (while the churn refills it) and the newcomer pair are all
        // the endpoint holds.
        EXPECT_GT(host.stats().refused_joins, 0);
        EXPECT_GT(ep.native().player_count(), 2);
        EXPECT_LE(ep.native().player_count(), ZVHostEndpoint::JOINED_PER_ADDRESS + 2);
    } else {
        EXPECT_GT(s.kicked_unjoined + s.refused, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Attacks, HostLockout,
                         ::testing::Values(Lockout{"flood", Kind::CONNECT_FLOOD, 0, 10000, 32},
                                           Lockout{"idle", Kind::IDLE_NATIVE, 300, 0, 1},
                                           Lockout{"half-open", Kind::HALF_OPEN, 1000, 0, 4},
                                           Lockout{"slow", Kind::SLOW_HANDSHAKE, 200, 0, 1},
                                           Lockout{"idle-web", Kind::IDLE_WEB, 200, 0, 1},
                                           Lockout{"join-flood", Kind::REPEATED_JOIN, 100, 6000, 1}),
                         [](const ::testing::TestParamInfo<Lockout>& param) {
                             std::string n = param.param.name;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });
} // namespace
