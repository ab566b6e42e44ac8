// What the end of each kind of match leads to, and the replay context.
#include <gtest/gtest.h>

#include "support/zv_run_case.hpp"
#include "view_core/zv_end_of_match.hpp"

namespace {
class EndOfMatch : public ZVRunCase {};
} // namespace

TEST_F(EndOfMatch, ModesAndWhatTheirEndDoes) {
    using M = ZVMatchMode;
    using P = ZVEndPlan::Panel;
    struct Case {
        const char* name;
        bool online, tv, training, versus, run;
        int64_t seats;
        M mode;
        bool recording, reward, run_duel;
        P panel;
    };
    // The flags overlap, so these rows also fix which one wins. Online with the run flag set is
    // ONLINE, not RUN_DUEL; a run with four seats is still RUN_DUEL; and a four-seat tape with the
    // tv flag is TV. Four seats mean LOCAL_DOUBLES only when none of the five flags is set.
    const Case cases[] = {
        {"a free duel", false, false, false, false, false, 2, M::FREE, true, false, false, P::NONE},
        {"a run duel", false, false, false, false, true, 2, M::RUN_DUEL, true, false, true, P::NONE},
        {"a doubles run duel", false, false, false, false, true, 4, M::RUN_DUEL, true, false, true, P::NONE},
        {"versus", false, false, false, true, false, 2, M::VERSUS, true, true, false, P::VERSUS},
        {"local doubles", false, false, false, false, false, 4, M::LOCAL_DOUBLES, true, true, false,
         P::DOUBLES},
        {"a lesson", false, false, true, false, false, 2, M::TRAINING, true, false, false, P::NONE},
        {"a four-seat tape on the TV", false, true, false, false, false, 4, M::TV, false, false, false,
         P::NONE},
        {"online", true, false, false, false, true, 2, M::ONLINE, false, false, false, P::NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M mode = ZVEndOfMatch::mode_of(c.online, c.tv, c.training, c.versus, c.run, c.seats);
        EXPECT_EQ(mode, c.mode);
        // The plan is built from the mode just computed, not from the expected one, so a wrong
        // mode can also show up as wrong plan fields in the same trace.
        ZVEndPlan plan = ZVEndOfMatch::plan(mode);
        EXPECT_EQ(plan.finish_recording, c.recording);
        // Uploads are checked against the recording column: in these eight cases both happen or
        // neither does.
        EXPECT_EQ(plan.survey_uploads, c.recording);
        EXPECT_EQ(plan.local_match_reward, c.reward);
        EXPECT_EQ(plan.run_duel, c.run_duel);
        EXPECT_EQ(plan.panel, c.panel);
    }
}

TEST_F(EndOfMatch, ReplayContexts) {
    ZVRun run = ZVRun::create(4, content, text);
    reach_duel(run, ZVRun::NodeKind::DUEL);
    // The context is given the addresses of this vector and of the run, so both stay alive until
    // the context has been turned into JSON.
    std::vector<ZVPower> mine = {content.catalogue.powers().front()};
    ZVEndOfMatch::Context c;
    c.mode = ZVMatchMode::RUN_DUEL;
    c.run = &run;
    c.foe_style_label = "Mur";
    c.foe_level = 3;
    c.powers = &mine;
    c.rewards = ZVJson{{"rank", 2}};
    ZVJson j = ZVEndOfMatch::context(text, c);
    EXPECT_EQ(j["mode"], "solo");
    EXPECT_EQ(j["act"], run.act);
    EXPECT_EQ(j["step"], run.step);
    EXPECT_EQ(j["node"], ZVRun::node_name(text, run.current_node));
    EXPECT_EQ(j["powers"], ZVJson::array({mine[0].id}));
    // No foe powers were set, and the key still holds an empty array.
    EXPECT_EQ(j["foe_powers"], ZVJson::array());
    EXPECT_EQ(j["rewards"]["rank"], 2);
    EXPECT_FALSE(j.contains("lesson"));

    ZVEndOfMatch::Context lesson;
    lesson.mode = ZVMatchMode::TRAINING;
    lesson.lesson = "touch";
    j = ZVEndOfMatch::context(text, lesson);
    EXPECT_EQ(j["mode"], "solo") << "the TV counts any other mode as a human match";
    EXPECT_EQ(j["lesson"], "touch");
    // Without a run there is no act or node to report, so act falls back to -1 and node to
    // "libre".
    EXPECT_EQ(j["act"], -1);
    EXPECT_EQ(j["node"], "libre");

    ZVEndOfMatch::Context versus;
    versus.mode = ZVMatchMode::VERSUS;
    EXPECT_EQ(ZVEndOfMatch::context(text, versus)["mode"], "versus");
}
