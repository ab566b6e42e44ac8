// Region choice against a stub distribution service on 127.0.0.1.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/zv_log.hpp"
#include "net/zv_http.hpp"
#include "net/zv_http_stub.hpp"
#include "net/zv_region.hpp"

namespace {

using Region = ZVRegion::Region;

// What one run of resolve() saw. If the event does not come before the deadline, calls stays 0 and
// the other members keep their defaults, so tests assert on calls before reading them.
struct Outcome {
    int calls = 0;
    Region best;
    std::vector<Region> regions;
};

class RegionCase : public ::testing::Test {
protected:
    // The stderr switch is static and outlives the fixture, so TearDown has to turn it back on for
    // tests that run later in the same program.
    void SetUp() override { ZVLog::set_stderr(false); }
    void TearDown() override { ZVLog::set_stderr(true); }

    // Settings pointing at the stub, with short timeouts.
    ZVRegion::Settings settings() const {
        ZVRegion::Settings s;
        // The trailing slash is deliberate: the ping address built from this URL must still equal
        // stub.url("/api/ping"), without a doubled slash.
        s.service_url = stub.base() + "/";
        // Only two of the four built-in regions get a host, so the other two show what happens
        // without an address.
        s.fallback_hosts = {{"eu-master", "eu.jeu.test"}, {"ap-asia", "ap.jeu.test"}};
        s.list_timeout_sec = 0.3;
        s.ping_timeout_sec = 0.3;
        return s;
    }

    // Resolves and polls until the event; the outcome of it.
    Outcome resolve(ZVRegion::Settings s) {
        ZVRegion region(http, std::move(s));
        Outcome out;
        // The handler must be set before resolve_best_region(), because with no addresses the
        // event fires inside that call. It writes to out by reference, which holds because polling
        // happens only within this function.
        region.on_regions_resolved = [&](const Region& best, const std::vector<Region>& all) {
            ++out.calls;
            out.best = best;
            out.regions = all;
        };
        region.resolve_best_region();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Answers are delivered from http.poll() on this thread. The loop stops at the first
        // event; the deadline keeps a resolution that does not finish from hanging the test.
        while (out.calls == 0 && std::chrono::steady_clock::now() < deadline) {
            http.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_FALSE(region.is_resolving());
        EXPECT_EQ(region.get_selected_region().id, out.best.id);
        return out;
    }

    // status_field is pasted in raw between two members, so it must be empty or end with its own
    // comma, as in "status":"offline", with the comma included.
    std::string region_json(const std::string& id, const std::string& status_field,
                            const std::string& ping_path) {
        return "{\"id\":\"" + id + "\",\"name\":\"Région " + id + "\"," + status_field + "\"host\":\"" + id +
               ".jeu.test\",\"udp_port\":27070,\"ws_port\":443,\"ws_path\":\"/duel\",\"ping_url\":\"" +
               stub.url(ping_path) + "\"}";
    }

    // Declared before http so that it is destroyed after it: the client goes away while its server
    // still exists.
    ZVHttpStub stub;
    ZVHttp http;
};

TEST_F(RegionCase, ServerListIsMeasuredAndTheFastestSelected) {
    std::string body = "  \n{\"regions\":[" + region_json("lent", "", "/p/lent") + "," +
                       region_json("vite", "\"status\":\"provisioning\",", "/p/vite") + "," +
                       region_json("redirige", "", "/p/redirige") + "," +
                       region_json("casse", "", "/p/casse") + "," + region_json("muet", "", "/p/muet") + "," +
                       region_json("ferme", "\"status\":\"offline\",", "/p/ferme") + ",42]}\n";
    stub.route("/api/regions", {200, body});
    // The fourth value is a delay in milliseconds. 80 is long enough to lose against the immediate
    // answers and short enough to stay inside the 300 ms ping timeout.
    stub.route("/p/lent", {200, "", {}, 80});
    stub.route("/p/vite", {204, ""});
    // A redirect counts as an answer and gets a real time, whereas the 500 below ends at 999, the
    // same value as the ping that times out.
    stub.route("/p/redirige", {302, "", {"Location: /ailleurs"}});
    stub.route("/p/casse", {500, ""});
    stub.route("/p/muet", {200, "", {}, 0, true});
    // Routed although it should not be asked, and the loop over stub.seen() at the end checks that
    // no ping reached it.
    stub.route("/p/ferme", {200, ""});

    Outcome out = resolve(settings());
    ASSERT_EQ(out.calls, 1);
    ASSERT_EQ(out.regions.size(), 5u); // "offline" and the non-object entry left out
    // Looked up by id because the order of the list depends on measured times. Indexing an absent
    // id would insert a default Region, hence the size check first and count() for "ferme".
    std::map<std::string, Region> by_id;
    for (const Region& r : out.regions) by_id[r.id] = r;
    EXPECT_EQ(by_id.count("ferme"), 0u);
    EXPECT_GE(by_id["lent"].ping_ms, 80.0);
    EXPECT_LT(by_id["lent"].ping_ms, 999.0);
    EXPECT_LT(by_id["vite"].ping_ms, by_id["lent"].ping_ms);
    EXPECT_LT(by_id["redirige"].ping_ms, 999.0);
    EXPECT_EQ(by_id["casse"].ping_ms, 999.0);
    EXPECT_EQ(by_id["muet"].ping_ms, 999.0);
    // Not strict, because "casse" and "muet" tie at 999.
    for (size_t i = 1; i < out.regions.size(); ++i)
        EXPECT_LE(out.regions[i - 1].ping_ms, out.regions[i].ping_ms);
    EXPECT_EQ(out.best.id, out.regions.front().id);
    // "vite" and "redirige" both answer at once and either may win, so the test only rules out the
    // slow one.
    EXPECT_NE(out.best.id, "lent");

    const Region& vite = by_id["vite"];
    EXPECT_EQ(vite.status, "provisioning");
    EXPECT_EQ(vite.host, "vite.jeu.test");
    EXPECT_EQ(vite.udp_port, 27070);
    EXPECT_EQ(vite.ws_port, 443);
    EXPECT_EQ(vite.ws_path, "/duel");
    EXPECT_EQ(by_id["lent"].effective_status(), "online");
    for (const auto& s : stub.seen()) EXPECT_NE(s.path, "/p/ferme");
}

// One way for the list request to fail. With service_down set, the URL points at a closed port and
// the list reply plays no part.
struct FallbackCase {
    const char* what;
    ZVHttpStub::Reply list;
    bool service_down;
};

// gtest finds this by argument lookup and prints the case's text instead of the raw bytes of the
// struct.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.what; }

// RegionCase already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RegionFallback : public RegionCase, public ::testing::WithParamInterface<FallbackCase> {};

// Every way the list can fail ends on the one built-in online region, which is
// measured against the service's own ping.
TEST_P(RegionFallback, EndsOnTheMainBuiltInRegion) {
    const FallbackCase& c = GetParam();
    stub.route("/api/regions", c.list);
    stub.route("/api/ping", {200, "pong"});
    ZVRegion::Settings s = settings();
    if (c.service_down) s.service_url = "http://127.0.0.1:" + std::to_string(ZVHttpStub::closed_port());

    auto t0 = std::chrono::steady_clock::now();
    Outcome out = resolve(s);
    // The worst case is a list timeout followed by a ping timeout, 300 + 300 = 600 ms. The bound
    // leaves slack yet stays under the 2 s deadline in resolve().
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
    ASSERT_EQ(out.calls, 1);
    ASSERT_EQ(out.regions.size(), 1u);
    const Region& r = out.regions[0];
    EXPECT_EQ(r.id, "eu-master");
    EXPECT_EQ(r.name, "Europe (Allemagne)");
    EXPECT_EQ(r.host, "eu.jeu.test");
    EXPECT_EQ(r.udp_port, 27070); // the dedicated host's port, not the local network's
    EXPECT_EQ(r.ws_port, 27061);
    EXPECT_EQ(r.ws_path, "/duel");
    EXPECT_EQ(out.best.id, "eu-master");
    // The main region is pinged through the service URL, so a closed port fails the ping as well
    // as the list.
    if (c.service_down) {
        EXPECT_EQ(r.ping_ms, 999.0);
    } else {
        EXPECT_LT(r.ping_ms, 999.0);
    }
}

// Valid on its own, so where it comes with a 500, inside an array or too late, ending on
// "eu-master" rather than "x" proves the body was not used.
const std::string GOOD_LIST = "{\"regions\":[{\"id\":\"x\",\"host\":\"x.jeu.test\"}]}";

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionFallback,
    ::testing::Values(
        FallbackCase{"status 500", {500, GOOD_LIST}, false},
        FallbackCase{"not an object", {200, "[" + GOOD_LIST + "]"}, false},
        FallbackCase{"html", {200, "<html>{\"regions\":[]}</html>"}, false},
        FallbackCase{"broken json", {200, "{\"regions\":[{\"id\":"}, false},
        FallbackCase{"no regions member", {200, "{\"zones\":[]}"}, false},
        FallbackCase{"regions not a list", {200, "{\"regions\":\"eu\"}"}, false},
        FallbackCase{"empty list", {200, "{\"regions\":[]}"}, false},
        FallbackCase{"all offline", {200, "{\"regions\":[{\"id\":\"x\",\"status\":\"offline\"}]}"}, false},
        FallbackCase{"list times out", {200, GOOD_LIST, {}, 0, true}, false},
        FallbackCase{"service down", {200, GOOD_LIST}, true}),
    [](const ::testing::TestParamInfo<FallbackCase>& param_info) {
        // gtest allows only letters, digits and underscores in these names, so "status 500"
        // becomes "status_500". Two texts that differ only in punctuation would collide.
        std::string name;
        for (const char* p = param_info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(RegionCase, WithoutAddressesNothingGoesOutAndTheChoiceIsUnavailable) {
    ZVRegion region(http);
    EXPECT_FALSE(region.available());
    EXPECT_EQ(region.get_selected_region().id, "eu-master");
    int calls = 0;
    Region best;
    region.on_regions_resolved = [&](const Region& b, const std::vector<Region>&) {
        ++calls;
        best = b;
    };
    // No poll follows: the event has to arrive before this call returns.
    region.resolve_best_region();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(region.is_resolving());
    EXPECT_EQ(best.id, "eu-master");
    EXPECT_EQ(best.host, "");
    EXPECT_EQ(best.ping_ms, 999.0);
    EXPECT_EQ(http.started(), 0);
    EXPECT_EQ(stub.connections(), 0);
}

TEST_F(RegionCase, BuiltInRegionsTakeTheirAddressesFromTheSettings) {
    std::vector<Region> none = ZVRegion::fallback_regions({});
    ASSERT_EQ(none.size(), 4u);
    const char* ids[] = {"eu-master", "am-latam", "ap-asia", "af-south"};
    const char* names[] = {"Europe (Allemagne)", "Amériques (Mexique)", "Asie (Tokyo)", "Afrique (Le Cap)"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(none[i].id, ids[i]);
        EXPECT_EQ(none[i].name, names[i]);
        // Only the first entry is online, which fits the single region seen in the fallback cases.
        EXPECT_EQ(none[i].effective_status(), i == 0 ? "online" : "provisioning");
        EXPECT_EQ(none[i].host, "");
        EXPECT_EQ(none[i].ping_url, "");
        EXPECT_EQ(none[i].ping_ms, 999.0);
    }
    std::vector<Region> set = ZVRegion::fallback_regions(settings());
    // The main region's ping comes from the service URL, not from its host; "ap-asia" derives its
    // ping from its host, and "am-latam" has neither.
    EXPECT_EQ(set[0].ping_url, stub.url("/api/ping"));
    EXPECT_EQ(set[2].host, "ap.jeu.test");
    EXPECT_EQ(set[2].ping_url, "https://ap.jeu.test/api/ping");
    EXPECT_EQ(set[1].ping_url, "");

    ZVRegion::Settings own = settings();
    // An explicit ping URL wins over the one derived from the host, and only for its own id.
    own.fallback_ping_urls = {{"ap-asia", "http://127.0.0.1:1/p"}};
    EXPECT_EQ(ZVRegion::fallback_regions(own)[2].ping_url, "http://127.0.0.1:1/p");
    EXPECT_EQ(ZVRegion::fallback_regions(own)[0].ping_url, stub.url("/api/ping"));
}

// A resolver that goes away mid-way leaves no request behind whose answer
// would reach it.
TEST_F(RegionCase, DestroyingTheResolverAbandonsItsRequests) {
    // This reply does not arrive, so the list request is still in flight when the inner scope
    // ends.
    stub.route("/api/regions", {200, "", {}, 0, true});
    {
        ZVRegion region(http, settings());
        region.resolve_best_region();
        EXPECT_TRUE(region.is_resolving());
        EXPECT_EQ(http.active(), 1);
    }
    EXPECT_EQ(http.active(), 0);
    // A callback left behind would run here against a destroyed resolver.
    http.poll();
}

TEST_F(RegionCase, ResolvingAgainReplacesTheRunningResolution) {
    // The 20 ms delay keeps the first list request pending while the second call is made.
    stub.route("/api/regions",
               {200, "{\"regions\":[{\"id\":\"r\",\"ping_url\":\"" + stub.url("/p") + "\"}]}", {}, 20});
    stub.route("/p", {200, ""});
    ZVRegion region(http, settings());
    int calls = 0;
    region.on_regions_resolved = [&](const Region&, const std::vector<Region>&) { ++calls; };
    region.resolve_best_region();
    region.resolve_best_region();
    EXPECT_EQ(http.active(), 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Longer than the 20 ms reply delay, so a late answer to the replaced request would have time
    // to arrive and raise calls to 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    http.poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(region.get_selected_region().id, "r");
    EXPECT_LT(region.get_selected_region().ping_ms, 999.0);
}

} // namespace
