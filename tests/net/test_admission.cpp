// The pools of connections that have not joined: deadlines, caps per
// address, the oldest of the busiest address making room. Time is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/zv_admission.hpp"

namespace {
// The tests hand the pool its clock as plain integers counted in this unit, so a deadline can be
// tried one step before it falls due.
constexpr int64_t SECOND = 1'000'000'000;

struct Arrival {
    int64_t id;
    const char* address;
};

// The leading fields of limits are, as the cases show, the capacity in all, the cap per address
// and the deadline. The first flag turns newcomers away at the address cap, and the second spares
// the machine's own address from that.
struct PoolCase {
    const char* name;
    ZVAdmission::Limits limits;
    std::vector<Arrival> arrivals; // one per second
    std::vector<int64_t> evicted;  // in order
    int64_t size;
};

class AdmissionPool : public ::testing::TestWithParam<PoolCase> {};

TEST_P(AdmissionPool, NewcomersAreNeverRefusedTheBusiestAddressMakesRoom) {
    const PoolCase& c = GetParam();
    ZVAdmission pool(c.limits);
    std::vector<int64_t> evicted;
    int64_t t = 0;
    std::vector<int64_t> refused;
    // Arrivals come at 0, 1, 2... seconds, so no two share a time and "the oldest" has one answer.
    // The deadline of 100 seconds is far beyond the last arrival, so nothing leaves by age here.
    for (const Arrival& a : c.arrivals)
        if (!pool.arrive(a.id, a.address, t++ * SECOND, evicted)) refused.push_back(a.id);
    EXPECT_EQ(evicted, c.evicted) << c.name;
    EXPECT_EQ(pool.size(), c.size) << c.name;
    // Each arrival ends up held, evicted or refused, once. In the second case 5 arrivals less 0
    // refused and 2 evicted leave 3.
    EXPECT_EQ(static_cast<int64_t>(c.arrivals.size() - refused.size() - evicted.size()), c.size) << c.name;
    for (const Arrival& a : c.arrivals) {
        bool gone = std::find(evicted.begin(), evicted.end(), a.id) != evicted.end() ||
                    std::find(refused.begin(), refused.end(), a.id) != refused.end();
        EXPECT_EQ(pool.holds(a.id), !gone) << c.name << " id " << a.id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdmissionPool,
    ::testing::Values(PoolCase{"room", {4, 4, 100 * SECOND}, {{1, "a"}, {2, "b"}, {3, "a"}}, {}, 3},
                      PoolCase{"per address: that address's oldest goes",
                               {10, 2, 100 * SECOND},
                               {{1, "a"}, {2, "b"}, {3, "a"}, {4, "a"}, {5, "a"}},
                               {1, 3},
                               3},
                      PoolCase{"per address, refusing: the newcomer is refused",
                               {10, 2, 100 * SECOND, true},
                               {{1, "a"}, {2, "b"}, {3, "a"}, {4, "a"}, {5, "b"}},
                               {},
                               4},
                      PoolCase{"full: the busiest address gives up its oldest",
                               {4, 4, 100 * SECOND},
                               {{1, "b"}, {2, "a"}, {3, "a"}, {4, "a"}, {5, "c"}, {6, "d"}},
                               {2, 3},
                               4},
                      PoolCase{"full of single addresses: the oldest of all",
                               {3, 4, 100 * SECOND},
                               {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}},
                               {1, 2},
                               3},
                      PoolCase{"a front on the machine: not refused, the capacity makes room",
                               {4, 2, 100 * SECOND, true, true},
                               {{1, "127.0.0.1"},
                                {2, "127.0.0.1"},
                                {3, "127.0.0.1"},
                                {4, "127.0.0.2"},
                                {5, "127.0.0.2"},
                                {6, "127.0.0.2"},
                                {7, "127.0.0.1"}},
                               {1, 2},
                               4}),
    [](const ::testing::TestParamInfo<PoolCase>& param) { return "case" + std::to_string(param.index); });

TEST(Admission, TheDeadlineRunsFromEachArrivalAndLeavingEndsIt) {
    ZVAdmission pool({8, 8, 5 * SECOND});
    std::vector<int64_t> evicted;
    pool.arrive(1, "a", 0, evicted);
    pool.arrive(2, "a", 1 * SECOND, evicted);
    pool.arrive(3, "b", 2 * SECOND, evicted);
    pool.leave(2); // joined
    // Id 1 arrived at 0, so it is still held one step before 5 seconds and goes at exactly 5.
    pool.expire(5 * SECOND - 1, evicted);
    EXPECT_TRUE(evicted.empty());
    pool.expire(5 * SECOND, evicted);
    EXPECT_EQ(evicted, std::vector<int64_t>{1});
    pool.expire(100 * SECOND, evicted);
    // expire() appends to the list it is given, so 1 is still there from the call before. Id 2
    // never shows up, since leaving took it out of the deadline's reach.
    EXPECT_EQ(evicted, (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(pool.size(), 0);
    EXPECT_EQ(pool.from("a"), 0);
    // Leaving twice, or an unknown id, changes nothing.
    pool.leave(2);
    pool.leave(42);
    EXPECT_EQ(pool.size(), 0);
}
// Players: capped in all and per address; 127.0.0.1 and ::1 count towards the whole
// only unless told otherwise; leaving frees the place.
TEST(PlayerTally, CapsTheWholeAndEachAddressLoopbackOnlyTheWhole) {
    struct Case {
        const char* name;
        ZVPlayerTally::Limits limits;
        std::vector<Arrival> joins;
        std::vector<bool> admitted;
    };
    // A cap of 0 per address means no cap. A second join by an id already in is accepted and takes
    // no further place, so id 1 joins twice and 2 is still refused. In "loopback exempt" four pass
    // a cap of 1, and the fifth fails on the whole of 4. With loopback counted, the ::ffff:
    // spelling is tallied apart from 127.0.0.1.
    const Case cases[] = {
        {"per address",
         {8, 2, true},
         {{1, "10.0.0.1"}, {2, "10.0.0.1"}, {3, "10.0.0.1"}, {4, "10.0.0.2"}},
         {true, true, false, true}},
        {"the whole",
         {3, 2, true},
         {{1, "10.0.0.1"}, {2, "10.0.0.2"}, {3, "10.0.0.3"}, {4, "10.0.0.4"}},
         {true, true, true, false}},
        {"loopback exempt",
         {4, 1, true},
         {{1, "127.0.0.1"}, {2, "127.0.0.1"}, {3, "::1"}, {4, "::1"}, {5, "127.0.0.1"}},
         {true, true, true, true, false}},
        {"the rest of 127/8 counted",
         {4, 1, true},
         {{1, "127.0.0.2"}, {2, "127.0.0.2"}, {3, "127.0.0.1"}},
         {true, false, true}},
        {"loopback counted",
         {4, 1, false},
         {{1, "127.0.0.1"}, {2, "127.0.0.1"}, {3, "::ffff:127.0.0.1"}},
         {true, false, true}},
        {"no cap per address",
         {4, 0, false},
         {{1, "10.0.0.1"}, {2, "10.0.0.1"}, {3, "10.0.0.1"}},
         {true, true, true}},
        {"again is one",
         {4, 1, true},
         {{1, "10.0.0.1"}, {1, "10.0.0.1"}, {2, "10.0.0.1"}},
         {true, true, false}},
    };
    for (const Case& c : cases) {
        ZVPlayerTally tally(c.limits);
        for (size_t i = 0; i < c.joins.size(); ++i)
            EXPECT_EQ(tally.join(c.joins[i].id, c.joins[i].address), c.admitted[i]) << c.name << " #" << i;
    }

    ZVPlayerTally tally({2, 1, true});
    ASSERT_TRUE(tally.join(1, "10.0.0.1"));
    EXPECT_FALSE(tally.join(2, "10.0.0.1"));
    // A refused join must leave no trace, or the id would hold a place it never got.
    EXPECT_FALSE(tally.holds(2));
    tally.leave(1);
    tally.leave(99);
    EXPECT_EQ(tally.from("10.0.0.1"), 0);
    // The same join that failed above now passes, because leave(1) freed the address; the unknown
    // 99 took nothing away.
    EXPECT_TRUE(tally.join(2, "10.0.0.1"));
    EXPECT_EQ(tally.size(), 1);
}

TEST(PlayerTally, Loopback) {
    for (const char* a : {"127.0.0.1", "::1", "::ffff:127.0.0.1"})
        EXPECT_TRUE(ZVPlayerTally::is_loopback(a)) << a;
    // Only the exact addresses count, not the whole 127/8 block. "1127.0.0.1" catches a match made
    // anywhere in the text, and the last one an IPv4-mapped prefix accepted without looking at
    // what follows it.
    for (const char* a : {"10.0.0.1", "127.1.2.3", "127.0.0.2", "::2", "", "1127.0.0.1", "::ffff:10.0.0.1"})
        EXPECT_FALSE(ZVPlayerTally::is_loopback(a)) << a;
}
} // namespace
