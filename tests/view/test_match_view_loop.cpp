// The match controller's loop rules, driven by a fake clock (frame times
// handed in) and a fake player.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/zv_ai.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "view/zv_match_flow.hpp"

namespace {

// Drives ZVMatchFlow one frame at a time with chosen frame times and checks what each update does
// to the match. The time handed in is turned into fixed steps of DT, the fake player supplies seat
// 0, and the flow's own bots supply the other seats. Tests read the results back through the
// flow's clock, state, target, countdown, bots and recorder. Expected play comes from a second
// simulation or bot built from the same seed, so both sides must be seeded and stepped in the same
// order.
constexpr double DT = ZVFrameClock::DT;
constexpr int64_t SEED = 12345;

// The player: a target that can be moved, and a count of reads and steps.
struct FakePlayer : ZVSeatReader {
    ZVInput aim = ZVInput::make(0.1, -0.5);
    int reads = 0;
    int steps = 0;
    // Ignores the state and time it is given, so a test controls seat 0 through aim alone; the
    // count shows whether a frame consulted the player.
    ZVInput seat0(const ZVState&, double) override {
        ++reads;
        return aim;
    }
    void stepped() override { ++steps; }
};

struct Flow : ::testing::Test {
    ZVMatchFlow flow;
    FakePlayer player;
    ZVTuning tuning;

    // Each test starts at tick 0 with training off and the default level; a test that needs other
    // settings at match creation must call new_match again.
    void SetUp() override { flow.new_match(SEED, tuning, ZVSuperTable::empty()); }
    ZVMatchFlow::Frame frame(double delta, bool focused = true, bool blocked = false) {
        return flow.update(delta, focused, blocked, player);
    }
};

TEST_F(Flow, LongFrameTakesAQuarterSecondAndCarriesTheRest) {
    // 0.5 s adds only 0.25 s (15 steps' worth): 8 run now, 7 later.
    auto f = frame(0.5);
    EXPECT_EQ(f.steps, 8);
    EXPECT_NEAR(flow.clock().accumulator, 7 * DT, 1e-9);
    EXPECT_DOUBLE_EQ(f.alpha, 1.0); // clamped while a remainder above one step waits
    // No new time is added, so these 7 steps come wholly from the carried remainder.
    auto g = frame(0.0);
    EXPECT_EQ(g.steps, 7);
    EXPECT_EQ(flow.state().tick, 15);
    EXPECT_EQ(player.steps, 15);
    EXPECT_LT(g.alpha, 1.0);
}

TEST_F(Flow, BlockedFramesNeitherStepNorOweTime) {
    // Half a step is too little to run a tick, but it reads the player once and leaves 0.5 DT
    // owed.
    frame(DT * 0.5);
    const double owed = flow.clock().accumulator;
    for (int i = 0; i < 30; ++i) {
        auto f = frame(0.2, true, true);
        EXPECT_EQ(f.kind, ZVMatchFlow::Frame::Kind::IDLE);
    }
    EXPECT_DOUBLE_EQ(flow.clock().accumulator, owed);
    EXPECT_EQ(flow.state().tick, 0);
    EXPECT_EQ(player.reads, 1);
    // Closing the menu: the first frame runs only its own time's steps.
    auto f = frame(DT);
    // 0.5 DT owed plus DT makes 1.5 DT, which is one step. Had the 30 blocked frames been saved
    // up, this frame would run the full 8.
    EXPECT_EQ(f.steps, 1);
}

TEST_F(Flow, CountdownRunsNoTickButTheTargetFollows) {
    flow.start_countdown();
    std::vector<int> said;
    int frames = 0;
    while (flow.countdown().running()) {
        // The aim shifts each frame, so a target read only once at the start would fail the check
        // below.
        player.aim = ZVInput::make(0.001 * frames, -0.4);
        auto f = frame(1.0 / 60.0);
        ASSERT_EQ(f.kind, ZVMatchFlow::Frame::Kind::COUNTDOWN);
        EXPECT_EQ(f.steps, 0);
        EXPECT_EQ(f.alpha, 0.0);
        if (f.announced != ZVCountdown::NONE) said.push_back(f.announced);
        EXPECT_DOUBLE_EQ(flow.target().x, player.aim.x);
        ++frames;
        // Ends the test if the countdown never finishes, instead of looping forever.
        ASSERT_LT(frames, 400);
    }
    EXPECT_EQ(flow.state().tick, 0);
    EXPECT_EQ(said, (std::vector<int>{3, 2, 1, 0}));
    // Three seconds at 60 frames a second, give or take one frame for rounding.
    EXPECT_NEAR(frames, 180, 1);
    // "Go" is fully visible, then fades over about 0.67 s once play starts.
    EXPECT_DOUBLE_EQ(flow.countdown().label_opacity, 1.0);
    double shown = 0.0;
    while (flow.countdown().label_visible) {
        auto f = frame(1.0 / 60.0);
        EXPECT_EQ(f.kind, ZVMatchFlow::Frame::Kind::PLAY);
        shown += 1.0 / 60.0;
        ASSERT_LT(shown, 2.0);
    }
    EXPECT_NEAR(shown, 1.0 / 1.5, 1.0 / 60.0 + 1e-9);
    EXPECT_GT(flow.state().tick, 0);
}

TEST_F(Flow, WithoutFocusTheLastTargetIsKeptAndTheMatchGoesOn) {
    frame(DT);
    const ZVInput kept = flow.target();
    player.aim = ZVInput::make(-0.2, -0.3);
    const int reads = player.reads;
    // One focused step plus these ten gives the 11 ticks expected below.
    for (int i = 0; i < 10; ++i) frame(DT, false);
    EXPECT_EQ(player.reads, reads);
    EXPECT_DOUBLE_EQ(flow.target().x, kept.x);
    EXPECT_DOUBLE_EQ(flow.target().y, kept.y);
    EXPECT_EQ(flow.state().tick, 11);
}

TEST_F(Flow, SeatOneIsTheComputerAndTheRecorderGetsEveryPair) {
    // A twin of the match, stepped by hand with a twin of its computer player.
    ZVState twin = ZVState::create(SEED, ZVSuperTable::empty(), &tuning, 2);
    // A bot's seed is the mixed match seed plus its seat number times BOT_SEED_STEP; here the seat
    // is 1.
    ZVAi bot = ZVAi::make_style((SEED ^ ZVMatchFlow::BOT_SEED_MIX) + ZVMatchFlow::BOT_SEED_STEP, 1,
                                ZVAiStyle::BALANCED, ZVMatchFlow::DEFAULT_AI_LEVEL);
    std::vector<ZVInput> expected;
    for (int i = 0; i < 240; ++i) {
        // The bot must think on the state before the step, once per tick, or the twin drifts away
        // from the flow's match.
        ZVInput in1 = bot.think(twin);
        expected.push_back(player.aim);
        expected.push_back(in1);
        ZVSim::step(twin, player.aim, in1);
    }
    // 8 steps is the most one frame runs, so 30 frames give exactly 240 ticks with nothing carried
    // over.
    for (int i = 0; i < 30; ++i) frame(8 * DT);
    ASSERT_EQ(flow.state().tick, 240);
    EXPECT_EQ(flow.state().fingerprint(), twin.fingerprint());
    const ZVReplay& replay = flow.recorder().replay();
    // Each input is stored as two numbers: 240 ticks of 2 seats make 480 inputs and 960 numbers.
    ASSERT_EQ(replay.inputs.size(), expected.size() * 2);
    std::vector<ZVInput> tick;
    for (int64_t t = 0; t < 240; t += 37) {
        replay.inputs_at(t, tick);
        ASSERT_EQ(tick.size(), 2u);
        EXPECT_DOUBLE_EQ(tick[0].x, expected[static_cast<size_t>(2 * t)].x);
        EXPECT_DOUBLE_EQ(tick[1].x, expected[static_cast<size_t>(2 * t + 1)].x);
        EXPECT_DOUBLE_EQ(tick[1].y, expected[static_cast<size_t>(2 * t + 1)].y);
    }
    // The previous state is the tick before the newest.
    EXPECT_EQ(flow.previous().tick, 239);
}

TEST_F(Flow, DuringALessonSeatOneStandsAtHome) {
    flow.training = true;
    for (int i = 0; i < 10; ++i) frame(6 * DT);
    const ZVState& s = flow.state();
    std::vector<ZVInput> tick;
    for (int64_t t = 0; t < s.tick; ++t) {
        flow.recorder().replay().inputs_at(t, tick);
        EXPECT_DOUBLE_EQ(tick[1].x, s.home_x(1));
        EXPECT_DOUBLE_EQ(tick[1].y, s.home_y(1));
    }
}

TEST_F(Flow, ALessonsReplayReplaysTheLesson) {
    // The lesson's table (30 goals, the player's goal almost closed) is set
    // before the recording starts, so the stored replay plays the same match.
    flow.training = true;
    // SetUp made its match before training was switched on, so the match is made again to pick up
    // the lesson's table.
    flow.new_match(SEED, tuning, ZVSuperTable::empty());
    EXPECT_EQ(flow.state().tuning->goals_to_win, 30);
    EXPECT_DOUBLE_EQ(flow.state().side(0).goal_half_w, 0.02);
    for (int i = 0; i < 40; ++i) {
        // The aim switches side every 8 frames, starting at -0.3, so the replay has real movement
        // to reproduce over its 240 ticks.
        player.aim = ZVInput::make(0.3 * ((i / 8) % 2 ? 1.0 : -1.0), -0.2);
        frame(6 * DT);
    }
    const ZVReplay& replay = flow.recorder().replay();
    ASSERT_TRUE(replay.tuning.has_value());
    EXPECT_EQ(replay.tuning->goals_to_win, 30);
    EXPECT_EQ(replay.play(ZVSuperTable::empty()).fingerprint(), flow.state().fingerprint());
}

TEST_F(Flow, LevelIsClampedAndTheBotsAreMadeAgainFromTheMatchGenerator) {
    struct Case {
        int64_t asked, kept;
    };
    // Levels run from 0 to 4: 9 is cut to 4, -3 is raised to 0, and 3 is kept.
    for (Case c : {Case{9, 4}, Case{-3, 0}, Case{3, 3}}) {
        frame(5 * DT);
        // Taken after some play and just before set_level, because the new bots are seeded from
        // the generator's current state and not from SEED.
        const int64_t rng = flow.state().rng.state;
        EXPECT_EQ(flow.set_level(c.asked), c.kept);
        EXPECT_EQ(flow.ai_level, c.kept);
        ZVAi want = ZVAi::make_style((rng ^ ZVMatchFlow::BOT_SEED_MIX) + ZVMatchFlow::BOT_SEED_STEP, 1,
                                     ZVAiStyle::BALANCED, c.kept);
        ASSERT_NE(flow.ai(), nullptr);
        EXPECT_EQ(flow.ai()->rng.state, want.rng.state);
        EXPECT_EQ(flow.ai()->reaction_ticks, want.reaction_ticks);
        EXPECT_DOUBLE_EQ(flow.ai()->aim_error, want.aim_error);
    }
}

TEST(MatchFlow, LevelWithoutAMatchMakesNoBots) {
    // No new_match is called, so the level is clamped and stored with no seat to build a bot for.
    ZVMatchFlow flow;
    EXPECT_EQ(flow.set_level(7), 4);
    EXPECT_TRUE(flow.bots().empty());
}

TEST(MatchFlow, DoublesBotsPartnerAndTheAllyPlaysAtItsLevel) {
    ZVMatchFlow flow;
    // Seats and levels are set before new_match, which builds the bots from them.
    flow.seats = 4;
    flow.ai_level = 1;
    flow.ally_level = 4;
    flow.new_match(SEED, ZVTuning{}, ZVSuperTable::empty());
    ASSERT_EQ(flow.bots().size(), 4u);
    // The player's seat keeps an empty entry, so a seat number is also its index in bots().
    EXPECT_FALSE(flow.bots()[0].has_value());
    const int64_t base = SEED ^ ZVMatchFlow::BOT_SEED_MIX;
    for (int64_t seat = 1; seat < 4; ++seat) {
        const ZVAi& bot = *flow.bots()[static_cast<size_t>(seat)];
        // Seat 2 partners seat 0, since (2 + 2) % 4 is 0, so it takes ally_level while seats 1 and
        // 3 take ai_level.
        const int64_t level = seat == 2 ? 4 : 1;
        ZVAi want =
            ZVAi::make_style(base + seat * ZVMatchFlow::BOT_SEED_STEP, seat, ZVAiStyle::BALANCED, level);
        EXPECT_EQ(bot.side, seat);
        EXPECT_EQ(bot.partner, (seat + 2) % 4);
        EXPECT_EQ(bot.reaction_ticks, want.reaction_ticks) << seat;
        EXPECT_DOUBLE_EQ(bot.speed_factor, want.speed_factor) << seat;
    }
    // Four seats step together and are recorded together.
    FakePlayer player;
    flow.update(4 * DT, true, false, player);
    EXPECT_EQ(flow.state().tick, 4);
    // 4 ticks of 4 seats with 2 numbers each make 32.
    EXPECT_EQ(flow.recorder().replay().inputs.size(), 4u * 4u * 2u);
}

TEST(MatchFlow, SeedFromTheClockKeepsThirtyOneBits) {
    // This value already fits in 31 bits, so the mask leaves it unchanged.
    EXPECT_EQ(ZVMatchFlow::seed_from_time(1767081600), 1767081600 & 0x7FFFFFFF);
    // A 33-bit value loses its top two bits, which keeps the seed from going negative.
    EXPECT_EQ(ZVMatchFlow::seed_from_time(0x1FFFFFFFFLL), 0x7FFFFFFF);
}

} // namespace
