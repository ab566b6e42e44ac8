/*
 * Checks how the modifiers of a ZVPower change the sides and tuning of a ZVState. Powers built by
 * the helper reach a new state in two ways: apply() changes the fields for one seat and leaves
 * them unclamped, while the apply_powers calls take whole lists and finish with a settled state.
 * Expected numbers start from the default fields, such as mallet_max_speed 8, goals_to_win 7,
 * serve_speed 0.9 and goal_half_w 0.18, so changing a default means working them out again.
 */
#include <gtest/gtest.h>

#include "sim/zv_power.hpp"
#include "sim/zv_state.hpp"

namespace {
// Leaving duo empty makes the power use mods at every table size.
ZVPower power(std::initializer_list<ZVPower::Mod> mods, std::initializer_list<ZVPower::Mod> duo = {}) {
    ZVPower p;
    p.id = "test";
    p.mods = mods;
    p.duo_mods = duo;
    return p;
}

using S = ZVPower::Scope;
using O = ZVPower::Op;
} // namespace

TEST(Power, ModifiersActInOrderOnTheCurrentValueWithoutClamping) {
    ZVState a = ZVState::create(1, ZVSuperTable::empty());
    // The list order decides the result: (8 + 2) * 10 = 100 here, while the reversed list below
    // gives 8 * 10 + 2 = 82.
    power({{S::SELF, "mallet_max_speed", O::ADD, 2.0}, {S::SELF, "mallet_max_speed", O::MUL, 10.0}})
        .apply(a, 0);
    EXPECT_EQ(a.sides[0]->mallet_max_speed, 100.0); // not yet clamped to 40
    ZVState b = ZVState::create(1, ZVSuperTable::empty());
    power({{S::SELF, "mallet_max_speed", O::MUL, 10.0}, {S::SELF, "mallet_max_speed", O::ADD, 2.0}})
        .apply(b, 0);
    EXPECT_EQ(b.sides[0]->mallet_max_speed, 82.0);
    // Clamping is left to settle(), so 100 stays in the field until this call brings it down to
    // the limit of 40.
    a.settle();
    EXPECT_EQ(a.sides[0]->mallet_max_speed, 40.0);
    ZVState c = ZVState::create(1, ZVSuperTable::empty());
    // The second argument of apply() is the seat that holds the power, so SELF means side 1 here
    // and side 0 keeps its value.
    power({{S::SELF, "magnet", O::SET, 2.5}}).apply(c, 1);
    EXPECT_EQ(c.sides[1]->magnet, 2.5);
    EXPECT_EQ(c.sides[0]->magnet, 0.0);
}

TEST(Power, IntegerTuningFieldsRoundHalfAwayFromZero) {
    struct Case {
        const char* field;
        O op;
        double value;
        int64_t expected;
    };
    // Each case lands on a half before rounding: 7 * 1.5 = 10.5 becomes 11, 7 - 0.5 = 6.5 becomes
    // 7, and 0 - 2.5 becomes -3, which rounding half up would turn into -2. The 90 * 0.5 = 45 case
    // is already whole.
    for (Case c : {Case{"goals_to_win", O::MUL, 1.5, 11}, Case{"goals_to_win", O::ADD, -0.5, 7},
                   Case{"goal_pause_ticks", O::MUL, 0.5, 45}, Case{"pulse_ticks", O::SET, 299.5, 300},
                   Case{"sudden_death_at", O::ADD, -2.5, -3}}) {
        ZVState s = ZVState::create(1, ZVSuperTable::empty());
        power({{S::TABLE, c.field, c.op, c.value}}).apply(s, 0);
        EXPECT_EQ(s.tuning->get(ZVTuning::field_index(c.field)), double(c.expected)) << c.field;
    }
    ZVState s = ZVState::create(1, ZVSuperTable::empty());
    power({{S::TABLE, "serve_speed", O::MUL, 1.5}}).apply(s, 0);
    EXPECT_DOUBLE_EQ(s.tuning->serve_speed, 1.35); // floats are stored as they are
}

TEST(Power, UnknownFieldsAreSkipped) {
    ZVState s = ZVState::create(1, ZVSuperTable::empty());
    ZVState fresh = ZVState::create(1, ZVSuperTable::empty());
    // A name is looked up only in the record its scope points at, so a real field under the wrong
    // scope counts as unknown. The valid modifier comes last to show that a skipped one doesn't
    // end the list.
    ZVPower p = power({{S::SELF, "warp_drive", O::ADD, 1.0},
                       {S::TABLE, "magnet", O::ADD, 1.0},
                       {S::FOE, "half_w", O::ADD, 1.0},
                       {S::SELF, "magnet", O::ADD, 1.0}});
    p.apply(s, 0);
    EXPECT_EQ(s.tuning->to_array(), fresh.tuning->to_array());
    EXPECT_EQ(s.sides[1]->to_array(), fresh.sides[1]->to_array());
    EXPECT_EQ(s.sides[0]->magnet, 1.0);
    EXPECT_FALSE(ZVPower::mod_field_known(p.mods[0]));
    EXPECT_FALSE(ZVPower::mod_field_known(p.mods[1])); // a side field, not a table one
    EXPECT_FALSE(ZVPower::mod_field_known(p.mods[2]));
    EXPECT_TRUE(ZVPower::mod_field_known(p.mods[3]));
    EXPECT_TRUE(ZVPower::mod_field_known({S::TABLE, "serve_speed", O::ADD, 1.0}));
}

TEST(Power, GoalFieldsBelongToTheTeamsKeeper) {
    ZVState s = ZVState::create(1, ZVSuperTable::empty(), nullptr, 4);
    // Seat 2 plays with seat 0, whose side holds the goal for the team. The gain therefore lands
    // on side 0 (0.18 + 0.05) and the holder's own side stays at 0.18.
    power({{S::SELF, "goal_half_w", O::ADD, 0.05}}).apply(s, 2);
    EXPECT_DOUBLE_EQ(s.sides[0]->goal_half_w, 0.23);
    EXPECT_DOUBLE_EQ(s.sides[2]->goal_half_w, 0.18);
    power({{S::FOE, "goal_half_w", O::MUL, 0.5}}).apply(s, 2);
    EXPECT_DOUBLE_EQ(s.sides[1]->goal_half_w, 0.09);
    EXPECT_DOUBLE_EQ(s.sides[3]->goal_half_w, 0.18);
    EXPECT_TRUE(ZVPower::mod_is_team_wide({S::SELF, "goal_half_w", O::ADD, 1}));
    EXPECT_TRUE(ZVPower::mod_is_team_wide({S::TABLE, "serve_speed", O::ADD, 1}));
    // FOE is team-wide for any field, whereas SELF is so only for goal fields. That answer decides
    // whether a team list applies the modifier once or for each seat.
    EXPECT_TRUE(ZVPower::mod_is_team_wide({S::FOE, "magnet", O::ADD, 1}));
    EXPECT_FALSE(ZVPower::mod_is_team_wide({S::SELF, "magnet", O::ADD, 1}));
}

TEST(Power, TeamListsApplyTeamWideModifiersOncePerTeam) {
    ZVState s = ZVState::create(1, ZVSuperTable::empty(), nullptr, 4);
    ZVPower p = power({{S::FOE, "mallet_max_speed", O::MUL, 0.5},
                       {S::SELF, "magnet", O::ADD, 1.0},
                       {S::TABLE, "serve_speed", O::ADD, 0.1},
                       {S::SELF, "goal_half_w", O::ADD, 0.02}});
    // Both seats of team 0 hold p, yet its team-wide parts count once: 8 * 0.5 = 4, where once per
    // seat would give 2, and 0.9 + 0.1 = 1.0 rather than 1.1. Only the SELF magnet is given to
    // each seat.
    s.apply_powers_teams({{p}, {}});
    EXPECT_EQ(s.sides[1]->mallet_max_speed, 4.0);
    EXPECT_EQ(s.sides[3]->mallet_max_speed, 4.0);
    EXPECT_EQ(s.sides[0]->mallet_max_speed, 8.0);
    EXPECT_EQ(s.sides[0]->magnet, 1.0);
    EXPECT_EQ(s.sides[2]->magnet, 1.0);
    EXPECT_EQ(s.sides[1]->magnet, 0.0);
    EXPECT_DOUBLE_EQ(s.tuning->serve_speed, 1.0);
    EXPECT_DOUBLE_EQ(s.sides[0]->goal_half_w, 0.2);
    EXPECT_TRUE(s.serve_event); // settled: a fresh serve
}

TEST(Power, WithTwoSeatsTeamListsEqualSeatLists) {
    ZVPower a = power({{S::FOE, "mallet_r", O::MUL, 0.8}, {S::SELF, "strike_boost", O::ADD, 0.3}});
    ZVPower b = power({{S::TABLE, "goals_to_win", O::ADD, 2}, {S::SELF, "super_charge", O::MUL, 1.5}});
    ZVState teams = ZVState::create(3, ZVSuperTable::empty());
    // Power b is in both lists, so its TABLE part runs once per team: 7 + 2 + 2 = 11. Both states
    // need the same seed for the fingerprints to match.
    teams.apply_powers_teams({{a, b}, {b}});
    ZVState seats = ZVState::create(3, ZVSuperTable::empty());
    seats.apply_powers({a, b}, {b});
    EXPECT_EQ(teams.tuning->to_array(), seats.tuning->to_array());
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(teams.sides[size_t(p)]->to_array(), seats.sides[size_t(p)]->to_array());
    EXPECT_EQ(teams.fingerprint(), seats.fingerprint());
    EXPECT_EQ(teams.tuning->goals_to_win, 11);
}

TEST(Power, DuoModsReplaceModsWithMoreThanTwoSeatsWhenGiven) {
    ZVPower both = power({{S::SELF, "magnet", O::ADD, 1.0}}, {{S::SELF, "magnet", O::ADD, 0.5}});
    ZVPower plain = power({{S::SELF, "magnet", O::ADD, 1.0}});
    ZVState two = ZVState::create(1, ZVSuperTable::empty());
    ZVState four = ZVState::create(1, ZVSuperTable::empty(), nullptr, 4);
    // Comparing addresses shows that mods_for() hands back the member list itself, not a copy.
    EXPECT_EQ(&both.mods_for(two), &both.mods);
    EXPECT_EQ(&both.mods_for(four), &both.duo_mods);
    EXPECT_EQ(&plain.mods_for(four), &plain.mods);
    four.apply_powers_all({{both}, {plain}});
    EXPECT_EQ(four.sides[0]->magnet, 0.5);
    EXPECT_EQ(four.sides[1]->magnet, 1.0);
}

TEST(Power, SettleSanitisesOnceAtTheEnd) {
    ZVState s = ZVState::create(1, ZVSuperTable::empty());
    // The default 0.052 goes to 5.2 and then to 0.0052, which settling raises to the minimum of
    // 0.015.
    ZVPower p = power({{S::SELF, "mallet_r", O::MUL, 100.0}, {S::SELF, "mallet_r", O::MUL, 0.001}});
    s.apply_powers({p}, {});
    // 5.2 m on the way would be clamped to the room; only the end result is.
    EXPECT_EQ(s.sides[0]->mallet_r, 0.015);
}

TEST(Power, FamilyKeysAndColours) {
    EXPECT_EQ(ZVPower::family_key(ZVPower::Family::RISK), "risk");
    EXPECT_EQ(ZVPower::family_key(ZVPower::Family::PUCK), "puck");
    EXPECT_EQ(ZVPower::family_color(ZVPower::Family::PUCK), 0xff7a5cu);
    EXPECT_EQ(ZVPower::family_color(ZVPower::Family::RISK), 0xff3f6eu);
}
