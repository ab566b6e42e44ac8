/*
 * Plays whole matches between a server and its clients over a simulated link. It checks that the
 * clients' prediction agrees with the server, that byte counts fit the packet sizes and that bad
 * command lines are refused. The fixture builds a config, ZVNetsim::play runs it, and the
 * assertions read the result: the match totals first, then one record per client. The config
 * carries the seed, so the same config must give the same match again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "net/zv_match_client.hpp"
#include "net/zv_match_server.hpp"
#include "net/zv_netsim.hpp"
#include "net/zv_protocol.hpp"
#include "run/zv_content.hpp"
#include "run/zv_tuning_file.hpp"
#include "sim/zv_state.hpp"

namespace {
// The packaged tuning (serve spread, spin) and super table, with short
// matches so the suite stays fast.
class OnlineEndToEnd : public ::testing::Test {
protected:
    static ZVNetsimConfig config(int64_t seats, int64_t latency, int64_t jitter, double loss, int64_t seed,
                                 int64_t goals = 2) {
        ZVNetsimConfig c;
        c.seats = seats;
        c.seed = seed;
        c.latency_ticks = latency;
        c.jitter_ticks = jitter;
        c.loss = loss;
        c.tuning = ZVTuningFile::load_default();
        // Set after loading, because load_default replaces the whole tuning and would undo it.
        c.tuning.goals_to_win = goals;
        c.supers = ZVContent::load().supers;
        return c;
    }
};

struct LinkCase {
    std::string name;
    int64_t seats;
    int64_t latency, jitter;
    double loss;
    int64_t seed;
};

inline void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture, for its config(), with the parameter interface, so TEST_P bodies can use
// both.
class OnlineEndToEndLink : public OnlineEndToEnd, public ::testing::WithParamInterface<LinkCase> {};
} // namespace

TEST_P(OnlineEndToEndLink, PredictionConvergesStaysAndEndsWithTheServersScore) {
    const LinkCase& c = GetParam();
    const ZVNetsimResult r = ZVNetsim::play(config(c.seats, c.latency, c.jitter, c.loss, c.seed));
    ASSERT_TRUE(r.finished);
    EXPECT_TRUE(r.score0 == 2 || r.score1 == 2);
    EXPECT_GE(r.serves, 2); // the first and one after a goal at least
    ASSERT_EQ(static_cast<int64_t>(r.clients.size()), c.seats);
    for (size_t i = 0; i < r.clients.size(); ++i) {
        const ZVNetsimClient& k = r.clients[i];
        SCOPED_TRACE("client " + std::to_string(i));
        // Jitter reorders and loss drops many; a good share still counts.
        ASSERT_GT(k.absorbed(), r.match_ticks / 4);
        // Converges within the first second of snapshots...
        EXPECT_GE(k.first_agreed_tick, 0);
        EXPECT_LE(k.first_agreed_tick, 60);
        // ...and stays there: no long run of disagreement, and nine
        // snapshots in ten agree whatever the link loses.
        EXPECT_LE(k.longest_disagreement, 20);
        EXPECT_GE(static_cast<double>(k.agreed) / static_cast<double>(k.absorbed()), 0.9);
        EXPECT_TRUE(k.same_end) << k.score0 << "-" << k.score1 << " against " << r.score0 << "-" << r.score1;
        EXPECT_EQ(k.phase, Phase::FINISHED);
        // Even at the end a small gap is allowed: the client's puck may differ from the server's
        // by the distance that still counts as confirmed.
        EXPECT_LE(k.final_puck_distance, ZVMatchClient::CONFIRM_DISTANCE);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OnlineEndToEndLink,
                         ::testing::Values(LinkCase{"two_seats_clean_link", 2, 0, 0, 0.0, 1},
                                           LinkCase{"two_seats_6_ticks_jitter_2_loss_5", 2, 6, 2, 0.05, 5},
                                           LinkCase{"two_seats_9_ticks_jitter_4_loss_10", 2, 9, 4, 0.10, 3},
                                           LinkCase{"four_seats_6_ticks_jitter_2_loss_5", 4, 6, 2, 0.05, 4},
                                           LinkCase{"four_seats_3_ticks_loss_10", 4, 3, 0, 0.10, 6}),
                         [](const auto& case_info) { return case_info.param.name; });

TEST_F(OnlineEndToEnd, CountsTheEncodedBytesAndPlaysTheSameMatchTwice) {
    for (int64_t seats : {2, 4}) {
        const ZVNetsimConfig c = config(seats, 0, 0, 0.0, 4, 1);
        const ZVNetsimResult r = ZVNetsim::play(c);
        // The hello's size depends on the tuning and side arrays, so it is measured on a server
        // with the same settings.
        const size_t hello = ZVMatchServer(c.seed, c.supers, &c.tuning, {}, {}, seats).hello_for(0).size();
        // Two seats take 41 fixed bytes and 15 four-byte floats, 101 in all. Four seats add eight
        // floats and two charge bytes, which makes 135.
        const int64_t snapshot = seats == 2 ? 101 : 135;
        // 13 header bytes plus two four-byte floats per target. The exact product below holds only
        // if each packet carries a full window.
        const int64_t input = 13 + 8 * ZVProtocol::INPUT_WINDOW;
        for (const ZVNetsimClient& k : r.clients) {
            EXPECT_EQ(k.bytes_up, input * k.packets_up);
            // One of the packets down is the hello; the rest are snapshots.
            EXPECT_EQ(k.bytes_down, static_cast<int64_t>(hello) + snapshot * (k.packets_down - 1));
            // A clean link keeps the order.
            EXPECT_EQ(k.out_of_order, 0);
        }

        const ZVNetsimResult again = ZVNetsim::play(c);
        ASSERT_EQ(again.clients.size(), r.clients.size());
        EXPECT_EQ(again.match_ticks, r.match_ticks);
        for (size_t i = 0; i < r.clients.size(); ++i) {
            EXPECT_EQ(again.clients[i].agreed, r.clients[i].agreed);
            EXPECT_EQ(again.clients[i].corrections, r.clients[i].corrections);
            EXPECT_EQ(again.clients[i].bytes_down, r.clients[i].bytes_down);
        }
    }
}

TEST(Netsim, RefusesBadArgumentsWithoutPlaying) {
    // Each list breaks one rule, such as a missing value, a zero count, three seats, or a cell
    // with two parts, a letter, a loss of 200 or a negative number.
    const std::vector<std::vector<std::string>> cases = {
        {"--matches"},         {"--matches", "0"},   {"--seats", "3"}, {"--cell", "6,2"}, {"--cell", "6,2,x"},
        {"--cell", "6,2,200"}, {"--cell", "-1,0,0"}, {"--level", "9"}, {"--bogus"}};
    for (const auto& args : cases) {
        std::ostringstream out;
        // Exit code 2 together with the usage text marks a refused command line.
        EXPECT_EQ(ZVNetsim::run(args, out, 1), 2) << args[0];
        EXPECT_NE(out.str().find("Usage"), std::string::npos);
    }
}
