/*
 * Checks the training rules and the lessons that count them. A rule is judged from two states, one
 * before and one after a step, so the Tick helper builds such a pair at rest and a case alters the
 * values its rule should notice. Other tests feed pairs to observe, which moves through the
 * lessons as their goals are met and then stays at the end. The remaining tests read lessons from
 * JSON, from damaged or absent files, and from the packaged list, where order and texts are
 * checked too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/zv_paths.hpp"
#include "run/zv_text.hpp"
#include "run/zv_training.hpp"
#include "sim/zv_sim.hpp"
#include "support/zv_test_text.hpp"
#include "zv_run_fixtures.hpp"

namespace {
class Training : public ::testing::Test {};

// Seat 0's touch reach with the default tuning and sides.
double reach() { return (ZVConfig::PUCK_R + ZVConfig::MALLET_R) * ZVTraining::TOUCH_REACH; }

// A quiet tick: the puck at rest at (0, -0.5), seat 0's mallet at (0, -0.7).
struct Tick {
    // Declared before after, which is cloned from it during initialisation; the two states then
    // agree in whatever a case leaves alone.
    ZVState before = ZVState::create(5, ZVSuperTable::empty());
    ZVState after = before.clone();

    Tick() {
        for (ZVState* s : {&before, &after}) {
            s->puck_x = 0.0, s->puck_y = -0.5, s->puck_vx = 0.0, s->puck_vy = 0.0, s->puck_spin = 0.0;
            s->m0_x() = 0.0, s->m0_y() = -0.7;
        }
    }
    // The puck's velocity before and after, and the puck placed at that
    // distance from the mallet (straight ahead) after the step.
    Tick& velocity(double bvx, double bvy, double avx, double avy) {
        before.puck_vx = bvx, before.puck_vy = bvy, after.puck_vx = avx, after.puck_vy = avy;
        return *this;
    }
    // The offset runs along x with y made equal, and the mallet's x is 0, so the distance is
    // exactly the argument. That matters for the row that stands at exactly reach(). The before
    // state keeps its gap of 0.2.
    Tick& near(double distance) {
        after.puck_x = after.m0_x() + distance;
        after.puck_y = after.m0_y();
        return *this;
    }
    Tick& spin(double b, double a) {
        before.puck_spin = b, after.puck_spin = a;
        return *this;
    }
    Tick& gauge(double b, double a) {
        before.charge0() = b, after.charge0() = a;
        return *this;
    }
};

// One row is an edit applied to a fresh Tick and the expected verdict. value is the threshold for
// strike, charge, spin and bank; the rows for other rules pass 0.
struct RuleCase {
    const char* what;
    const char* rule;
    double value;
    std::function<void(Tick&)> set_up;
    bool fires;
};

// Rows sit on both sides of a limit. The velocity change is measured as a vector: from (0, 1.0) to
// (0.3, 1.2) it is sqrt(0.09 + 0.04) = 0.361, just over 0.35, although neither component moves
// that far. Charge and bank judge the gauge and the spin from before the step, so 0.45 rising to
// 0.6 fails a charge of 0.5. A cushion from 3.0 allows at most 1.65, hence 1.6 passes and 1.7 does
// not.
const std::vector<RuleCase>& rule_cases() {
    static const std::vector<RuleCase> cases = {
        {"a kick next to the mallet", "touch", 0, [](Tick& t) { t.velocity(0, 0, 0, 1.0).near(0.1); }, true},
        {"at exactly the reach", "touch", 0, [](Tick& t) { t.velocity(0, 0, 0, 1.0).near(reach()); }, true},
        {"just beyond the reach", "touch", 0, [](Tick& t) { t.velocity(0, 0, 0, 1.0).near(reach() * 1.001); },
         false},
        {"a change of 0.35 is not sudden", "touch", 0, [](Tick& t) { t.velocity(0, 0, 0, 0.35).near(0.1); },
         false},
        {"a change just above 0.35", "touch", 0, [](Tick& t) { t.velocity(0, 1.0, 0.3, 1.2).near(0.1); },
         true},
        {"a change far from the mallet", "touch", 0, [](Tick& t) { t.velocity(0, 0, 0, 1.0).near(0.5); },
         false},

        {"hard toward the foe", "strike", 3.0, [](Tick& t) { t.velocity(0, 0, 0.5, 3.0).near(0.1); }, true},
        {"exactly the threshold", "strike", 3.0, [](Tick& t) { t.velocity(0, 0, 0, 3.0).near(0.1); }, true},
        {"hard toward the player's own end", "strike", 3.0,
         [](Tick& t) { t.velocity(0, 0, 0.5, -4.0).near(0.1); }, false},
        {"straight across", "strike", 3.0, [](Tick& t) { t.velocity(0, 0, 4.0, 0).near(0.1); }, false},
        {"too soft", "strike", 3.0, [](Tick& t) { t.velocity(0, 0, 0, 2.9).near(0.1); }, false},
        {"hard but nobody touched it", "strike", 3.0, [](Tick& t) { t.velocity(0, 0, 0, 5.0).near(0.6); },
         false},

        {"gauge high before the touch", "charge", 0.5,
         [](Tick& t) { t.velocity(0, 0, 0, 1).near(0.1).gauge(0.5, 0.6); }, true},
        {"gauge reaching the value only after", "charge", 0.5,
         [](Tick& t) { t.velocity(0, 0, 0, 1).near(0.1).gauge(0.45, 0.6); }, false},
        {"gauge high without a touch", "charge", 0.5, [](Tick& t) { t.gauge(0.9, 0.9); }, false},

        {"the player scores", "goal", 0, [](Tick& t) { t.after.score0 = t.before.score0 + 1; }, true},
        {"the foe scores", "goal", 0, [](Tick& t) { t.after.score1 = t.before.score1 + 1; }, false},

        {"3.0 to 1.6 is a cushion", "cushion", 0, [](Tick& t) { t.velocity(0, -3.0, 0, -1.6).near(0.1); },
         true},
        {"3.0 to 1.7 is not (1.7 > 1.65)", "cushion", 0,
         [](Tick& t) { t.velocity(0, -3.0, 0, -1.7).near(0.1); }, false},
        {"too slow to cushion", "cushion", 0, [](Tick& t) { t.velocity(0, -1.9, 0, -0.2).near(0.1); }, false},
        {"slowed far from the mallet", "cushion", 0, [](Tick& t) { t.velocity(0, -3.0, 0, -1.0).near(0.5); },
         false},

        {"a spinning touch", "spin", 1.0, [](Tick& t) { t.velocity(0, 0, 1, 1).near(0.1).spin(0, 1.2); },
         true},
        {"spin either way", "spin", 1.0, [](Tick& t) { t.velocity(0, 0, 1, 1).near(0.1).spin(0, -1.0); },
         true},
        {"not enough spin", "spin", 1.0, [](Tick& t) { t.velocity(0, 0, 1, 1).near(0.1).spin(0, 0.9); },
         false},
        {"spin without a touch", "spin", 1.0, [](Tick& t) { t.velocity(0, 0, 1, 1).near(0.6).spin(0, 2.0); },
         false},

        {"a spinning puck off a rail", "bank", 0.5,
         [](Tick& t) { t.velocity(2.0, 1.0, -1.8, 1.2).near(0.6).spin(0.6, -0.27); }, true},
        {"spin the other way counts too", "bank", 0.5,
         [](Tick& t) { t.velocity(2.0, 1.0, -1.8, 1.2).near(0.6).spin(-0.5, 0.2); }, true},
        {"a rail bounce next to the mallet is a touch", "bank", 0.5,
         [](Tick& t) { t.velocity(2.0, 1.0, -1.8, 1.2).near(0.1).spin(0.6, -0.27); }, false},
        {"a puck without enough spin", "bank", 0.5,
         [](Tick& t) { t.velocity(2.0, 1.0, -1.8, 1.2).near(0.6).spin(0.4, -0.2); }, false},
        {"a spinning puck gliding on", "bank", 0.5,
         [](Tick& t) { t.velocity(2.0, 1.0, 2.0, 1.1).spin(0.8, 0.79); }, false},

        {"the gauge fills", "gauge", 0, [](Tick& t) { t.gauge(0.95, 1.0); }, true},
        {"the gauge was already full", "gauge", 0, [](Tick& t) { t.gauge(1.0, 1.0); }, false},
        {"the gauge grows short of full", "gauge", 0, [](Tick& t) { t.gauge(0.5, 0.99); }, false},

        {"the player launches", "super", 0,
         [](Tick& t) {
             // The before state keeps its phase from create, so arming begins within this step,
             // and seat 0 owns it. The rule needs both.
             t.after.super_phase = Super::ARMING;
             t.after.super_owner = 0;
         },
         true},
        {"the foe launches", "super", 0,
         [](Tick& t) {
             t.after.super_phase = Super::ARMING;
             t.after.super_owner = 1;
         },
         false},
        {"a super already armed fires", "super", 0,
         [](Tick& t) {
             // Arming was already under way before the step, so moving on to FIRED must not count
             // the same super again.
             t.before.super_phase = Super::ARMING;
             t.after.super_phase = Super::FIRED;
             t.before.super_owner = t.after.super_owner = 0;
         },
         false},

        {"an unknown rule", "dance", 0, [](Tick& t) { t.velocity(0, 0, 0, 5).near(0.1).gauge(0.9, 1.0); },
         false},
        {"no rule", "", 0, [](Tick& t) { t.velocity(0, 0, 0, 5).near(0.1).gauge(0.9, 1.0); }, false},
    };
    return cases;
}

// A training whose lessons are given directly.
ZVTraining with(std::vector<ZVLesson> lessons) {
    ZVTraining t;
    t.lessons = std::move(lessons);
    return t;
}

Tick touch_tick() {
    Tick t;
    t.velocity(0, 0, 0, 1.0).near(0.1);
    return t;
}
} // namespace

TEST_F(Training, RulesFireOnTheirOwnTicks) {
    for (const RuleCase& c : rule_cases()) {
        // A new Tick per row keeps one row's edits out of the next.
        Tick t;
        c.set_up(t);
        EXPECT_EQ(ZVTraining::fired(c.rule, c.value, t.before, t.after), c.fires) << c.rule << ": " << c.what;
    }
}

TEST_F(Training, ARailBounceBesideTheMalletCountsAsATouch) {
    Tick t;
    // The bounce of a bank row with the distance cut from 0.6 to 0.1. The velocity jump of about
    // 3.8 is then credited to the mallet, so one event cannot serve both rules.
    t.velocity(2.0, 1.0, -1.8, 1.2).near(0.1).spin(0.6, -0.27);
    EXPECT_TRUE(ZVTraining::fired("touch", 0, t.before, t.after));
    EXPECT_FALSE(ZVTraining::fired("bank", 0.5, t.before, t.after));
}

TEST_F(Training, ARealStepIntoThePuckIsATouch) {
    ZVState s = ZVState::create(3, ZVSuperTable::empty());
    s.puck_x = 0.0, s.puck_y = -0.5, s.puck_vx = 0.0, s.puck_vy = 0.0;
    // The mallet starts 0.25 behind the puck and aims at y = -0.3, beyond it, so it has to run
    // into the puck. Sixty ticks bound the loop if contact never comes.
    s.m0_x() = 0.0, s.m0_y() = -0.75;
    bool touched = false;
    for (int i = 0; i < 60 && !touched; ++i) {
        // step changes s in place, so the earlier state must be copied first for the rule to have
        // something to compare.
        ZVState before = s.clone();
        ZVSim::step(s, ZVInput::make(0.0, -0.3), ZVInput::make(s.home_x(1), s.home_y(1)));
        touched = ZVTraining::fired("touch", 0, before, s);
        if (touched) {
            EXPECT_TRUE(ZVTraining::fired("strike", 0.5, before, s)) << "the mallet drove it forward";
        }
    }
    EXPECT_TRUE(touched);
}

TEST_F(Training, ALessonNeedsItsGoalInSeparateTicks) {
    ZVTraining t = with({{"a", "touch", 3, 0.0}, {"b", "goal", 1, 0.0}});
    Tick touch = touch_tick();
    Tick quiet;
    EXPECT_FALSE(t.observe(touch.before, touch.after));
    EXPECT_FALSE(t.observe(quiet.before, quiet.after));
    EXPECT_EQ(t.done, 1) << "a tick without the rule counts nothing";
    EXPECT_FALSE(t.observe(touch.before, touch.after));
    EXPECT_EQ(t.done, 2);
    // The third touch meets the goal: observe returns true on this call, moves index on and clears
    // done.
    EXPECT_TRUE(t.observe(touch.before, touch.after));
    EXPECT_EQ(t.index, 1);
    EXPECT_EQ(t.done, 0) << "the next lesson starts from nothing";
    EXPECT_EQ(t.current().id, "b");
    EXPECT_FALSE(t.observe(touch.before, touch.after)) << "touches do not count for a goal lesson";
    EXPECT_EQ(t.done, 0);
}

TEST_F(Training, OnceFinishedNothingCountsAndTheDoneTextsShow) {
    ZVTraining t = with({{"touch", "touch", 1, 0.0}});
    EXPECT_EQ(t.title(zv_test_text()), zv_test_text().t("training.touch.title"));
    EXPECT_EQ(t.hint(zv_test_text()), zv_test_text().t("training.touch.hint"));
    Tick touch = touch_tick();
    EXPECT_TRUE(t.observe(touch.before, touch.after));
    ASSERT_TRUE(t.finished());
    // index now equals the number of lessons, so there is no rule left to match and further
    // touches must leave both index and done as they are.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(t.observe(touch.before, touch.after));
    EXPECT_EQ(t.index, 1);
    EXPECT_EQ(t.done, 0);
    EXPECT_EQ(t.title(zv_test_text()), zv_test_text().t("training.done.title"));
    EXPECT_EQ(t.hint(zv_test_text()), zv_test_text().t("training.done.hint"));
    EXPECT_NE(t.title(zv_test_text()), "training.done.title");
    ZVLesson none = t.current();
    EXPECT_EQ(none.id, "");
    EXPECT_EQ(none.rule, "");
    EXPECT_EQ(none.goal, 1);
    EXPECT_TRUE(with({}).finished()) << "no lessons: finished at once";
}

TEST_F(Training, ParsingSkipsNonObjectsAndRaisesGoalsToOne) {
    std::optional<ZVOrderedJson> doc = ZVJsonIO::parse_ordered(R"({"lessons": [
        {"id": "a", "rule": "spin", "goal": 4, "value": 1.5},
        7, "b", null, [],
        {"id": "c", "goal": 0},
        {"id": "d", "goal": -3, "rule": 9, "value": "x"},
        {}
    ]})");
    ASSERT_TRUE(doc);
    // Four of the eight entries are objects and survive, so the lesson with id c ends up at index
    // 1. Wrong types fall back field by field: the rule 9 becomes empty text and the value "x"
    // becomes 0.0, while the goals 0 and -3 rise to 1.
    std::vector<ZVLesson> lessons = ZVTraining::parse(*doc);
    ASSERT_EQ(lessons.size(), 4u);
    EXPECT_EQ(lessons[0].id, "a");
    EXPECT_EQ(lessons[0].rule, "spin");
    EXPECT_EQ(lessons[0].goal, 4);
    EXPECT_DOUBLE_EQ(lessons[0].value, 1.5);
    EXPECT_EQ(lessons[1].goal, 1);
    EXPECT_EQ(lessons[2].goal, 1);
    EXPECT_EQ(lessons[2].rule, "");
    EXPECT_DOUBLE_EQ(lessons[2].value, 0.0);
    EXPECT_EQ(lessons[3].id, "");
    EXPECT_EQ(lessons[3].goal, 1);
    for (const char* text : {"{}", R"({"lessons": 3})", R"({"lessons": {"id": "a"}})"}) {
        EXPECT_TRUE(ZVTraining::parse(*ZVJsonIO::parse_ordered(text)).empty()) << text;
    }
}

TEST_F(Training, MissingOrUnreadableLessonsWarnAndFinishAtOnce) {
    // The null entry means that no file is written. The others exist but do not hold a JSON
    // object, either because of their type or because the text is cut off.
    for (const char* content : {static_cast<const char*>(nullptr), "[]", "{", "\"lessons\""}) {
        // New folders in each round keep earlier warnings out of the log, so the comparison below
        // can demand one exact line.
        ZVDataDirCase dir;
        if (content) dir.put(ZVTraining::FILE_NAME, content);
        std::string path = ZVPaths::data_file(ZVTraining::FILE_NAME);
        ZVTraining t = ZVTraining::start(ZVTraining::read(path));
        EXPECT_TRUE(t.lessons.empty());
        EXPECT_TRUE(t.finished());
        EXPECT_EQ(dir.warnings(),
                  std::string(content ? "Leçons illisibles : " : "Leçons introuvables : ") + path + "\n")
            << (content ? content : "(absent)");
    }
}

TEST_F(Training, StartBeginsAtTheFirstLessonEachTime) {
    ZVDataDirCase dir;
    dir.put(ZVTraining::FILE_NAME,
            R"({"lessons": [{"id": "a", "rule": "goal"}, {"id": "b", "rule": "touch"}]})");
    const std::vector<ZVLesson> lessons = ZVTraining::read(ZVPaths::data_file(ZVTraining::FILE_NAME));
    ZVTraining first = ZVTraining::start(lessons);
    // Progress made in one training must not leak into the next one started from the same list.
    first.index = 1;
    first.done = 0;
    ZVTraining again = ZVTraining::start(lessons);
    EXPECT_EQ(again.index, 0);
    EXPECT_EQ(again.done, 0);
    ASSERT_EQ(again.lessons.size(), 2u);
    EXPECT_EQ(again.lessons[1].id, "b");
    EXPECT_TRUE(dir.warnings().empty());
}

TEST_F(Training, PackagedLessonsTeachEveryRuleWithTexts) {
    ZVTraining t = ZVTraining::start(ZVContent::load().lessons);
    ASSERT_FALSE(t.lessons.empty());
    EXPECT_EQ(t.lessons.front().rule, "touch") << "the first lesson is the first touch";
    std::set<std::string> rules, ids;
    for (const ZVLesson& l : t.lessons) {
        rules.insert(l.rule);
        // insert reports false in second when the id is already present. Text keys are built from
        // the id, so two lessons sharing one would also share their texts.
        EXPECT_TRUE(ids.insert(l.id).second) << "duplicate id " << l.id;
        EXPECT_GE(l.goal, 1);
        for (const char* which : {"title", "hint"}) {
            std::string key = "training." + l.id + "." + which;
            EXPECT_TRUE(zv_test_text().strings()->has(key, "fr") && zv_test_text().strings()->has(key, "en"))
                << key;
        }
    }
    for (std::string_view rule : ZVTraining::RULES) EXPECT_TRUE(rules.count(std::string(rule))) << rule;
    // Together with the loop above, equal sizes make the two sets the same, provided RULES holds
    // no repeats.
    EXPECT_EQ(rules.size(), ZVTraining::RULES.size()) << "no lesson names a rule that never fires";
    for (const char* key : {"training.done.title", "training.done.hint"})
        EXPECT_TRUE(zv_test_text().strings()->has(key, "fr") && zv_test_text().strings()->has(key, "en"))
            << key;
    // The gauge must fill before a super can be launched.
    auto at = [&](const char* rule) {
        // An absent rule gives size(), which lies after each real index. A missing super would
        // therefore pass the order check below, but the loop over RULES reports it.
        for (size_t i = 0; i < t.lessons.size(); ++i)
            if (t.lessons[i].rule == rule) return i;
        return t.lessons.size();
    };
    EXPECT_LT(at("gauge"), at("super"));
    // A bank needs a puck that already spins, so spin has to be taught first.
    EXPECT_LT(at("spin"), at("bank"));
}
