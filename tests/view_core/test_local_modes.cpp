// The TV's tapes and playback, the frame bench, the lesson's table and the
// seating of versus and local doubles.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "run/zv_recorder.hpp"
#include "sim/zv_sim.hpp"
#include "support/zv_run_case.hpp"
#include "view_core/zv_local_modes.hpp"

namespace {
// One simulation step in seconds. Updates given as multiples of it make the expected step counts
// easy to read.
constexpr double STEP = 1.0 / 60.0;

// A replay of ticks steps of a default two-seat table (or a changed one).
std::vector<uint8_t> tape(int64_t seed, int64_t ticks, double puck_r = 0.0, int64_t seats = 2) {
    // A puck_r of 0 keeps the default tuning. Any positive value makes a different table, which
    // the playback test uses to force an arena rebuild.
    ZVTuning t;
    if (puck_r > 0.0) t.puck_r = puck_r;
    ZVState s = ZVState::create(seed, zv_packaged_content().supers, &t, seats);
    ZVReplay r = ZVReplay::create(seed, &t, seats);
    // Sides and start are captured from the fresh state before any input is recorded, since
    // playback begins from them.
    r.capture_sides(s);
    r.capture_start(s);
    // Every seat repeats the same input on every tick, so tapes differ only by seed, length, seats
    // and tuning.
    std::vector<ZVInput> in(static_cast<size_t>(seats), ZVInput::make(0.1, -0.5));
    for (int64_t i = 0; i < ticks; ++i) r.record_all(in);
    return r.to_bytes();
}

// A programme of paths and the bytes behind them.
struct Shelf {
    // Both callbacks built in playback() capture this, so the shelf must outlive the player. An
    // empty path means that nothing is programmed; nullopt means that the path has no file behind
    // it.
    std::deque<std::string> queue;
    std::map<std::string, std::vector<uint8_t>> files;
    int asked = 0;

    ZVTvPlayback playback() {
        return ZVTvPlayback(
            [this] {
                // Counted before the queue is looked at, so requests that find nothing count too.
                ++asked;
                if (queue.empty()) return std::string();
                std::string p = queue.front();
                queue.pop_front();
                return p;
            },
            [this](const std::string& p) -> std::optional<std::vector<uint8_t>> {
                auto it = files.find(p);
                if (it == files.end()) return std::nullopt;
                return it->second;
            },
            zv_packaged_content().supers);
    }
};
} // namespace

TEST(TvPlayback, NothingToShowWaitsFiveSecondsAndSaysSo) {
    Shelf shelf;
    ZVTvPlayback tv = shelf.playback();
    ZVTvPlayback::Frame f;
    EXPECT_EQ(tv.next(&f), ZVTvPlayback::Loaded::EMPTY);
    EXPECT_TRUE(f.empty);
    EXPECT_DOUBLE_EQ(tv.wait(), 5.0);
    // 5 s are 300 steps. Stopping at 299 leaves the wait just short of its end, and the double
    // step below then passes it without depending on rounding.
    for (int i = 0; i < 299; ++i) {
        f = tv.update(STEP);
        ASSERT_FALSE(f.empty) << "frame " << i;
    }
    EXPECT_EQ(shelf.asked, 1);
    f = tv.update(STEP * 2);
    EXPECT_TRUE(f.empty) << "asks again after 5 s and says so again";
    EXPECT_EQ(shelf.asked, 2);
    EXPECT_FALSE(f.render) << "no match to draw";
}

TEST(TvPlayback, AnUnreadableTapeIsSkippedAfterOneSecond) {
    Shelf shelf;
    shelf.queue = {"cassé.zvr", "vide.zvr", "bon.zvr"};
    shelf.files["cassé.zvr"] = {1, 2, 3};
    shelf.files["vide.zvr"] = tape(4, 0);
    shelf.files["bon.zvr"] = tape(4, 30);
    ZVTvPlayback tv = shelf.playback();
    EXPECT_EQ(tv.next(), ZVTvPlayback::Loaded::BAD);
    EXPECT_DOUBLE_EQ(tv.wait(), 1.0);
    // Each retry is split into 0.5 s and 0.6 s: the first part is too short for the 1 s wait and
    // the second takes it to 1.1 s. The first retry meets the tape with no ticks, which starts
    // another wait, and the second reaches the good one.
    EXPECT_FALSE(tv.update(0.5).loaded);
    EXPECT_FALSE(tv.update(0.6).loaded) << "the tape without ticks is bad too";
    EXPECT_FALSE(tv.has_tape());
    EXPECT_FALSE(tv.update(0.5).loaded);
    ZVTvPlayback::Frame f = tv.update(0.6);
    EXPECT_TRUE(f.loaded);
    EXPECT_TRUE(f.rebuild) << "no table before";
    EXPECT_TRUE(tv.has_tape());
}

TEST(TvPlayback, PlaysTheTapeAsItWasRecordedAndMovesOnMidFrame) {
    Shelf shelf;
    shelf.queue = {"a.zvr", "b.zvr", "c.zvr"};
    shelf.files["a.zvr"] = tape(9, 20);
    shelf.files["b.zvr"] = tape(10, 20);
    // Tapes a and b share the default table; only c has another puck radius.
    shelf.files["c.zvr"] = tape(11, 20, 0.05);
    ZVTvPlayback tv = shelf.playback();
    ASSERT_EQ(tv.next(), ZVTvPlayback::Loaded::TAPE);
    int stepped = 0;
    // 8.5 steps of time run 8 steps and leave half a step, which is the alpha used to draw between
    // two states. The callback must fire once per step.
    ZVTvPlayback::Frame f = tv.update(STEP * 8.5, [&] { ++stepped; });
    EXPECT_EQ(f.steps, 8);
    EXPECT_EQ(stepped, 8);
    EXPECT_TRUE(f.render);
    EXPECT_NEAR(f.alpha, 0.5, 1e-9);
    // The 0.5 step left over plus 15 from the capped second make 15.5 owed; 8 run, the tick
    // reaches 16 and 7.5 remain.
    f = tv.update(1.0); // capped at 0.25 s, at most 8 steps
    EXPECT_EQ(f.steps, 8);
    EXPECT_EQ(tv.tick(), 16);
    // Enough time is owed for more than 8 steps, but tape a has only 20 - 16 = 4 ticks left. The
    // next tape is loaded in the same frame and stays at tick 0.
    f = tv.update(STEP * 6);
    EXPECT_EQ(f.steps, 4) << "the tape ends within the frame";
    EXPECT_FALSE(f.render) << "that frame draws nothing";
    EXPECT_TRUE(f.loaded);
    EXPECT_FALSE(f.rebuild) << "the same table keeps the arena";
    EXPECT_EQ(tv.tick(), 0);
    EXPECT_EQ(
        tv.state().fingerprint(),
        ZVReplay::from_bytes(shelf.files["b.zvr"])->start_state(zv_packaged_content().supers).fingerprint());

    ZVState expected = ZVReplay::from_bytes(shelf.files["b.zvr"])->play(zv_packaged_content().supers);
    // Five updates of 4 steps make exactly the 20 ticks of b. If the time still owed from tape a
    // were carried over, playback would run past the end of b. The tick check stops the loop
    // there, because one more update would load c.
    for (int i = 0; i < 5 && tv.tick() < 20; ++i) tv.update(STEP * 4);
    EXPECT_EQ(tv.tick(), 20);
    EXPECT_EQ(tv.state().fingerprint(), expected.fingerprint()) << "the broadcast replays the match";
    f = tv.update(STEP);
    EXPECT_TRUE(f.loaded);
    EXPECT_TRUE(f.rebuild) << "another tuning rebuilds the arena";
}

TEST(TvPlayback, TheHomeRequestLeavesNoMatchToStep) {
    Shelf shelf;
    shelf.queue = {"a.zvr"};
    shelf.files["a.zvr"] = tape(9, 20);
    ZVTvPlayback tv = shelf.playback();
    tv.next();
    // Clearing drops the match but starts no wait, so the update below goes straight to the
    // programme, finds it empty and steps nothing.
    tv.clear_match();
    EXPECT_FALSE(tv.has_state());
    ZVTvPlayback::Frame f = tv.update(STEP);
    EXPECT_EQ(f.steps, 0);
    EXPECT_TRUE(f.empty) << "asks for the next tape at once";
}

TEST(TvBench, DurationFromTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        double seconds;
    };
    // A missing, non-numeric or too small value falls back to 20 s: 0.5 is refused where 2.5 is
    // accepted. The option also works without its dashes.
    const Case cases[] = {
        {{"zelvorant", "--tv-bench", "5"}, 5.0},
        {{"zelvorant", "--tv-bench", "2.5"}, 2.5},
        {{"zelvorant", "--tv-bench"}, 20.0},
        {{"zelvorant", "--tv-bench", "0.5"}, 20.0},
        {{"zelvorant", "--tv-bench", "vite"}, 20.0},
        {{"zelvorant", "tv-bench", "8"}, 8.0},
        {{"zelvorant", "--tv-bench", "--sans-intro"}, 20.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ZVTvBench::duration_from(c.args), c.seconds) << c.args.back();
}

TEST(TvBench, CountsOnlyFramesWithATapeOnAFakeClock) {
    ZVTvBench bench(5.0);
    // 100 frames of 0.05 s make the full 5 s, so the bench would already be over if waiting time
    // counted.
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(bench.frame(0.05, false));
    EXPECT_EQ(bench.frames(), 0) << "waiting for a tape counts nothing";
    int frames = 0;
    // 0.02 s frames, every tenth one 0.04 s (late), one of 0.1 s.
    double used = 0.0;
    while (!bench.done()) {
        // The 0.04 s frames and the single 0.1 s one are above the 33 ms limit, the 0.02 s ones
        // below it.
        double dt = frames == 50 ? 0.1 : (frames % 10 == 9 ? 0.04 : 0.02);
        used += dt;
        bench.frame(dt, true);
        ++frames;
    }
    EXPECT_GE(used, 5.0);
    EXPECT_LT(used - 5.0, 0.1);
    EXPECT_EQ(bench.frames(), frames);
    EXPECT_DOUBLE_EQ(bench.worst(), 0.1);
    // Ten regular frames take 0.22 s, so the run lasts about 224 frames: 22 late tenth frames plus
    // frame 50 give 23. Frame 50 is not itself a tenth one, so the last term is 0.
    EXPECT_EQ(bench.late(), frames / 10 + 1 - (50 % 10 == 9 ? 1 : 0));
    EXPECT_FALSE(bench.frame(0.02, true) && bench.frames() != frames) << "nothing counted after the end";
    // The average divides by the 5 s asked for, not by the slightly longer time used.
    EXPECT_EQ(bench.report(),
              ZVFormat::sprintf("%d images en 5 s — %.1f images/s en moyenne, %d au-delà de 33 ms, "
                                "pire 100 ms",
                                frames, frames / 5.0, bench.late()));
}

TEST(TrainingSetup, TheStoredReplayReplaysTheLesson) {
    const ZVContent& content = zv_packaged_content();
    ZVTuning t;
    ZVState s = ZVState::create(77, content.supers, &t, 2);
    // The lesson's changes must be in place before the recorder starts, or the replay would hold
    // the ordinary table and drift from what was played.
    ZVTrainingSetup::apply(s);
    ZVRecorder rec;
    rec.start(s, 77);
    ZVState played = s.clone();
    for (int i = 0; i < 900; ++i) {
        // The push changes direction every 60 ticks, while the other seat heads for its home
        // position as read from the played state.
        ZVInput in0 = ZVInput::make(0.2 * ((i / 60) % 2 ? 1 : -1), -0.3);
        ZVInput in1 = ZVInput::make(played.home_x(1), played.home_y(1));
        // The same two inputs are recorded and then stepped, once per tick, so the tape and the
        // played state stay aligned.
        rec.record(in0, in1);
        ZVSim::step(played, in0, in1);
    }
    const ZVReplay& r = rec.replay();
    ASSERT_TRUE(r.tuning.has_value());
    EXPECT_EQ(r.tuning->goals_to_win, 30);
    ASSERT_TRUE(r.sides[0].has_value());
    EXPECT_DOUBLE_EQ(r.sides[0]->goal_half_w, 0.02);
    // Equal fingerprints after 900 steps show that tuning, sides and inputs together are enough to
    // rebuild the lesson.
    EXPECT_EQ(r.play(content.supers).fingerprint(), played.fingerprint());
}

TEST(TrainingSetup, TwentyNineGoalsDoNotEndTheLessonAThirtiethDoes) {
    ZVState s = ZVState::create(5, zv_packaged_content().supers, nullptr, 2);
    ZVTrainingSetup::apply(s);
    // Score into the open goal of team 1 by placing the puck in its mouth.
    auto score_once = [&] {
        int64_t before = s.score0;
        // The score is compared with its value before the attempt, and 2000 steps bound the wait,
        // so a goal that never comes returns false.
        for (int i = 0; i < 2000 && s.score0 == before; ++i) {
            // The puck is placed only during play; in other phases the loop just steps until play
            // resumes. Starting 0.05 from the end line at speed 6, it covers about 0.1 in a
            // sixtieth of a second, enough to cross at once.
            if (s.phase == Phase::PLAY) {
                s.puck_x = 0.0;
                s.puck_y = s.tuning->half_h - 0.05;
                s.puck_vx = 0.0;
                s.puck_vy = 6.0;
            }
            ZVSim::step(s, ZVInput::make(0.4, -0.9), ZVInput::make(0.4, 0.9));
        }
        return s.score0 > before;
    };
    // A failed goal stops the test here, since the later checks need a score of exactly 29.
    for (int g = 0; g < 29; ++g) ASSERT_TRUE(score_once()) << g;
    EXPECT_EQ(s.score0, 29);
    EXPECT_NE(s.phase, Phase::FINISHED);
    ASSERT_TRUE(score_once());
    EXPECT_EQ(s.phase, Phase::FINISHED);
}

TEST(SeatPlan, VersusAndDoublesSeating) {
    ZVSeatPlan v = ZVSeatPlan::versus();
    ASSERT_EQ(v.seats.size(), 2u) << "versus is a two-seat match whatever came before";
    EXPECT_EQ(v.seats[0].driver, ZVSeatPlan::Driver::PLAYER);
    EXPECT_EQ(v.seats[0].touch_half, 0);
    EXPECT_FALSE(v.seats[0].stick);
    // The two players share one screen, split into touch halves 0 and 1; only the second also has
    // the stick.
    EXPECT_EQ(v.seats[1].driver, ZVSeatPlan::Driver::SECOND_PLAYER);
    EXPECT_EQ(v.seats[1].touch_half, 1);
    EXPECT_TRUE(v.seats[1].stick);
    EXPECT_TRUE(v.seats[1].negated_offset);

    ZVSeatPlan d = ZVSeatPlan::doubles(ZVAi::Style::EEL, 3);
    ASSERT_EQ(d.seats.size(), 4u);
    const ZVSeatPlan::Driver drivers[] = {ZVSeatPlan::Driver::PLAYER, ZVSeatPlan::Driver::FOE,
                                          ZVSeatPlan::Driver::ALLY, ZVSeatPlan::Driver::FOE};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(d.seats[i].driver, drivers[i]) << i;
        // Seating must agree with the simulation's teams: even seats are team 0, odd seats team 1,
        // so foes sit in seats 1 and 3.
        EXPECT_EQ(ZVState::team_of(static_cast<int64_t>(i)),
                  d.seats[i].driver == ZVSeatPlan::Driver::FOE ? 1 : 0);
        // Seat 0 is driven by the player, so its style and level are not checked.
        if (i == 0) continue;
        EXPECT_EQ(d.seats[i].style, ZVAi::Style::EEL) << "the ally takes the foe style";
        EXPECT_EQ(d.seats[i].level, 3);
    }
}
