/*
 * Drives a simulated packet link tick by tick and checks when packets arrive, in what order, how
 * many are lost and how its settings are bounded. A sent packet waits in the queue of its
 * direction until the link's tick reaches its arrival tick; the next receive call for that
 * endpoint then returns it and removes it. Within a tick the tests send, read and then advance,
 * because a packet without delay is readable before the advance. Loss and jitter come from a
 * seeded generator, which lets the tests predict single draws, use fixed statistical bounds and
 * compare whole runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <ostream>
#include <vector>

#include "net/zv_link.hpp"
#include "sim/zv_rng.hpp"

namespace {
using Bytes = std::vector<uint8_t>;

// Packets carry their sending index, so a test can tell which one arrived.
Bytes tagged(int64_t index) {
    // Lowest byte first, four bytes: index 300 becomes 2C 01 00 00.
    Bytes b;
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(index >> (8 * k)));
    return b;
}

// Inverse of tagged; the packet must hold at least four bytes.
int64_t tag_of(const Bytes& b) {
    int64_t index = 0;
    for (int k = 0; k < 4; ++k) index |= static_cast<int64_t>(b[static_cast<size_t>(k)]) << (8 * k);
    return index;
}

struct Delivery {
    int64_t index;
    int64_t sent_at;
    int64_t received_at;
};

// One packet towards B at every tick, B reading at every tick after sending;
// the deliveries in the order B got them.
std::vector<Delivery> one_packet_per_tick(ZVLink& link, int64_t ticks) {
    std::vector<Delivery> out;
    // The last packet is sent at ticks - 1 and arrives at most latency + jitter later, so the loop
    // reads past that tick. With 3000 ticks, latency 2 and jitter 5 it is due by tick 3006, and
    // the last read is at 3007.
    for (int64_t t = 0; t < ticks + link.latency_ticks() + link.jitter_ticks() + 1; ++t) {
        if (t < ticks) link.send_to_b(tagged(t));
        // The tag doubles as the sending tick, which requires a link still at tick 0 when it is
        // passed in.
        for (const Bytes& b : link.receive_b()) out.push_back({tag_of(b), tag_of(b), link.tick()});
        link.advance();
    }
    return out;
}
} // namespace

TEST(Link, AllZeroDeliversAtTheSendingTickBeforeAdvance) {
    ZVLink link;
    for (int i = 0; i < 4; ++i) link.advance();
    link.send_to_b(Bytes{1, 2, 3});
    link.send_to_b(Bytes{});
    EXPECT_EQ(link.tick(), 4);
    EXPECT_EQ(link.receive_b(), (std::vector<Bytes>{{1, 2, 3}, {}}));
    EXPECT_TRUE(link.receive_b().empty());
    EXPECT_TRUE(link.receive_a().empty());
}

TEST(Link, LatencyThreeFromTickTenArrivesFromThirteenOn) {
    ZVLink link;
    link.configure(3, 0, 0.0);
    for (int i = 0; i < 10; ++i) link.advance();
    link.send_to_b(tagged(1));
    link.send_to_a(tagged(2));
    for (int64_t t = 10; t < 13; ++t) {
        EXPECT_TRUE(link.receive_b().empty()) << "tick " << t;
        link.advance();
    }
    EXPECT_EQ(link.receive_b(), std::vector<Bytes>{tagged(1)});
    // Not read when it arrived: still there later.
    for (int i = 0; i < 7; ++i) link.advance();
    EXPECT_EQ(link.receive_a(), std::vector<Bytes>{tagged(2)});
}

TEST(Link, LossOneDropsEveryPacket) {
    ZVLink link(77);
    link.configure(0, 2, 1.0);
    for (int64_t i = 0; i < 500; ++i) {
        link.send_to_b(tagged(i));
        link.send_to_a(tagged(i));
    }
    // The longest delay under these settings is 2 ticks, so after five advances a packet that had
    // been kept would be readable.
    for (int i = 0; i < 5; ++i) link.advance();
    EXPECT_TRUE(link.receive_b().empty());
    EXPECT_TRUE(link.receive_a().empty());
    EXPECT_EQ(link.sent(), 1000);
    EXPECT_EQ(link.dropped(), 1000);
}

// The generator is drawn in a fixed order and only for settings above 0:
// loss first, then jitter for a packet that was kept.
struct DrawCase {
    int64_t latency;
    int64_t jitter;
    double loss;
};

inline void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << "latency " << c.latency << " jitter " << c.jitter << " loss " << c.loss;
}

class LinkDraws : public ::testing::TestWithParam<DrawCase> {};

TEST_P(LinkDraws, FollowALoneGeneratorDrawForDraw) {
    const DrawCase& c = GetParam();
    ZVLink link(31337);
    link.configure(c.latency, c.jitter, c.loss);
    // Seeded like the link and drawn from by the rules above, so the two stay in step as long as
    // the link draws neither more nor less.
    ZVRng ref(31337);
    int64_t dropped = 0;
    for (int64_t i = 0; i < 300; ++i) {
        if (i % 7 == 0) link.advance();
        link.send_to_b(tagged(i));
        // The order within this condition matters: with loss 0 the short circuit skips the draw,
        // as the link must.
        if (c.loss > 0.0 && ref.next_float() < c.loss) {
            ++dropped;
        } else {
            int64_t delay = c.latency + (c.jitter > 0 ? ref.next_range(-c.jitter, c.jitter) : 0);
            ASSERT_FALSE(link.queue_to_b().empty());
            EXPECT_EQ(link.queue_to_b().back().bytes, tagged(i));
            // A negative sum counts as no delay: latency 2 with a draw of -5 gives -3, so the
            // packet is due at the current tick.
            EXPECT_EQ(link.queue_to_b().back().arrival, link.tick() + std::max<int64_t>(delay, 0));
        }
        // Comparing generator states catches a surplus or missing draw even when the outcome for
        // this packet happens to match.
        ASSERT_EQ(link.rng().state, ref.state) << "after packet " << i;
        link.receive_b();
    }
    EXPECT_EQ(link.dropped(), dropped);
}

INSTANTIATE_TEST_SUITE_P(Settings, LinkDraws,
                         ::testing::Values(DrawCase{0, 0, 0.0}, // nothing drawn
                                           DrawCase{4, 0, 0.0}, // nothing drawn
                                           DrawCase{0, 0, 0.5}, DrawCase{2, 5, 0.0}, DrawCase{2, 5, 0.3},
                                           DrawCase{1, 1, 0.9}));

TEST(Link, JitterFiveLatencyTwoDelaysOverZeroToSeven) {
    ZVLink link(2026);
    link.configure(2, 5, 0.0);
    const int64_t n = 3000;
    std::vector<Delivery> got = one_packet_per_tick(link, n);
    ASSERT_EQ(static_cast<int64_t>(got.size()), n);
    std::map<int64_t, int64_t> delays;
    for (const Delivery& d : got) ++delays[d.received_at - d.sent_at];
    EXPECT_EQ(delays.begin()->first, 0);
    EXPECT_EQ(delays.rbegin()->first, 7);
    EXPECT_EQ(delays.size(), 8u); // every delay in between too
    // Draws of -5 ... -2 all become 0: four values of eleven.
    EXPECT_GT(delays[0], n * 3 / 11);
    // With n = 3000 about 1091 packets are expected without delay; the bounds are 818 and 1363,
    // and the fixed seed makes the count repeatable.
    EXPECT_LT(delays[0], n * 5 / 11);
}

struct OrderCase {
    int64_t latency;
    int64_t jitter;
    bool reorders;
};

inline void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << "latency " << c.latency << " jitter " << c.jitter;
}

class LinkOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(LinkOrder, OnlyJitterReordersAndABatchKeepsSendingOrder) {
    ZVLink link(5);
    link.configure(GetParam().latency, GetParam().jitter, 0.0);
    std::vector<Delivery> got = one_packet_per_tick(link, 500);
    ASSERT_EQ(got.size(), 500u);
    bool overtaken = false;
    for (size_t i = 1; i < got.size(); ++i) {
        // A lower index may follow a higher one, but then it must come from a later read, since
        // one batch keeps the sending order.
        if (got[i].index < got[i - 1].index) {
            overtaken = true;
            EXPECT_LT(got[i - 1].received_at, got[i].received_at) << "one batch out of order";
        }
    }
    EXPECT_EQ(overtaken, GetParam().reorders);

    // Read only once everything has arrived: one batch, in sending order.
    ZVLink late(5);
    late.configure(GetParam().latency, GetParam().jitter, 0.0);
    std::vector<Bytes> sent;
    for (int64_t t = 0; t < 50; ++t) {
        sent.push_back(tagged(t));
        late.send_to_b(sent.back());
        late.advance();
    }
    // The last packet leaves at tick 49 and is delayed by at most 7 ticks; the read happens at
    // tick 60.
    for (int i = 0; i < 10; ++i) late.advance();
    EXPECT_EQ(late.receive_b(), sent);
}

// With latency 0 and jitter 2, a packet sent at tick 10 with delay 2 arrives at 12, behind its
// successor sent at 11 with delay 0. With jitter 1 the successor arrives at 11 at the earliest, no
// sooner than the delayed packet, so nothing is overtaken.
INSTANTIATE_TEST_SUITE_P(Settings, LinkOrder,
                         ::testing::Values(OrderCase{4, 0, false}, OrderCase{2, 5, true},
                                           OrderCase{0, 2, true},
                                           // a late packet meets the next one in the same batch
                                           OrderCase{0, 1, false}));

TEST(Link, TheTwoDirectionsHaveTheirOwnQueues) {
    ZVLink link;
    link.configure(2, 0, 0.0);
    link.send_to_a(Bytes{0xA0});
    link.send_to_b(Bytes{0xB0});
    link.advance();
    link.send_to_b(Bytes{0xB1});
    link.advance();
    EXPECT_EQ(link.receive_a(), std::vector<Bytes>{{0xA0}});
    EXPECT_TRUE(link.receive_a().empty());
    // B0 is due now, at tick 2, and B1 at tick 3; a due packet still counts as queued until it is
    // read.
    EXPECT_EQ(link.queue_to_b().size(), 2u);
    EXPECT_EQ(link.receive_b(), std::vector<Bytes>{{0xB0}});
    link.advance();
    EXPECT_TRUE(link.receive_a().empty());
    EXPECT_EQ(link.receive_b(), std::vector<Bytes>{{0xB1}});
}

TEST(Link, CountsEverySentPacketAndEveryLostOne) {
    ZVLink link(9);
    link.configure(1, 2, 0.25);
    for (int64_t i = 0; i < 400; ++i) {
        link.send_to_b(tagged(i));
        link.send_to_a(tagged(i));
    }
    // Latency 1 plus jitter 2 is at most 3 ticks, so after four advances nothing is in flight and
    // a packet was either dropped or is delivered here.
    for (int i = 0; i < 4; ++i) link.advance();
    int64_t delivered = static_cast<int64_t>(link.receive_b().size() + link.receive_a().size());
    EXPECT_EQ(link.sent(), 800);
    EXPECT_EQ(link.dropped() + delivered, 800);
    // A loss of 0.25 means about 200 of 800 packets; the test accepts 101 to 299.
    EXPECT_GT(link.dropped(), 800 / 8);
    EXPECT_LT(link.dropped(), 800 * 3 / 8);
}

struct ConfigureCase {
    int64_t latency, jitter;
    double loss;
    int64_t want_latency, want_jitter;
    double want_loss;
};

inline void PrintTo(const ConfigureCase& c, std::ostream* os) {
    *os << "(" << c.latency << ", " << c.jitter << ", " << c.loss << ")";
}

class LinkConfigure : public ::testing::TestWithParam<ConfigureCase> {};

TEST_P(LinkConfigure, RaisesDelaysToZeroAndClampsLoss) {
    const ConfigureCase& c = GetParam();
    ZVLink link;
    link.configure(c.latency, c.jitter, c.loss);
    EXPECT_EQ(link.latency_ticks(), c.want_latency);
    EXPECT_EQ(link.jitter_ticks(), c.want_jitter);
    EXPECT_EQ(link.loss(), c.want_loss);
}

// NaN is neither below 0 nor above 1, so plain range comparisons would let it through; the
// expected loss for it is 0.
constexpr double NAN_LOSS = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr int64_t LOWEST = std::numeric_limits<int64_t>::min();
constexpr int64_t HIGHEST = std::numeric_limits<int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Values, LinkConfigure,
    ::testing::Values(ConfigureCase{3, 4, 0.25, 3, 4, 0.25}, ConfigureCase{-5, -1, -0.5, 0, 0, 0.0},
                      ConfigureCase{LOWEST, LOWEST, 0.0, 0, 0, 0.0}, ConfigureCase{0, 0, 1.5, 0, 0, 1.0},
                      ConfigureCase{0, 0, 1.0, 0, 0, 1.0}, ConfigureCase{0, 0, NAN_LOSS, 0, 0, 0.0},
                      ConfigureCase{0, 0, INF, 0, 0, 1.0}, ConfigureCase{0, 0, -INF, 0, 0, 0.0},
                      ConfigureCase{HIGHEST, HIGHEST, 0.0, ZVLink::MAX_TICKS, ZVLink::MAX_TICKS, 0.0}));

TEST(Link, LargestSettingsKeepArrivalTicksInRange) {
    ZVLink link;
    // Adding these two values unbounded would overflow int64_t. Capped, their sum adds at most 2 *
    // MAX_TICKS to the sending tick, which is 1 here.
    link.configure(HIGHEST, HIGHEST, 0.0);
    link.advance();
    link.send_to_b(Bytes{1});
    ASSERT_EQ(link.queue_to_b().size(), 1u);
    EXPECT_GE(link.queue_to_b()[0].arrival, 1);
    EXPECT_LE(link.queue_to_b()[0].arrival, 1 + 2 * ZVLink::MAX_TICKS);
}

namespace {
struct Heard {
    int64_t tick;
    char endpoint;
    Bytes bytes;
    bool operator==(const Heard&) const = default;
};

// Both directions, packets of varying sizes, a change of settings halfway.
std::vector<Heard> scripted_exchange(ZVLink& link) {
    std::vector<Heard> heard;
    link.configure(3, 4, 0.2);
    for (int64_t t = 0; t < 400; ++t) {
        if (t == 200) link.configure(1, 9, 0.05);
        link.send_to_b(Bytes(static_cast<size_t>(t % 5), static_cast<uint8_t>(t)));
        if (t % 3 == 0) link.send_to_a(tagged(t));
        for (Bytes& b : link.receive_b()) heard.push_back({link.tick(), 'B', std::move(b)});
        // A reads at even ticks while B reads at each one, so packets for A can pile up into a
        // batch.
        if (t % 2 == 0)
            for (Bytes& b : link.receive_a()) heard.push_back({link.tick(), 'A', std::move(b)});
        link.advance();
    }
    return heard;
}
} // namespace

TEST(Link, SameSeedSettingsAndCallsGiveTheSameDeliveries) {
    ZVLink first(424242), second(424242), other(424243), unseeded, seed_one(1);
    std::vector<Heard> heard = scripted_exchange(first);
    EXPECT_GT(heard.size(), 300u);
    EXPECT_EQ(scripted_exchange(second), heard);
    EXPECT_EQ(second.sent(), first.sent());
    EXPECT_EQ(second.dropped(), first.dropped());
    EXPECT_NE(scripted_exchange(other), heard);
    // A link built without a seed must behave like one seeded with 1.
    EXPECT_EQ(scripted_exchange(unseeded), scripted_exchange(seed_one));
}
