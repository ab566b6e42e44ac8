/*
 * Compares the match state before and after one step and turns the differences into a list of
 * cues, which are carried out later. detect() empties the list and runs its checks in a fixed
 * order, handing contacts, goals and the end of the match to helpers that append to the same list
 * through _add() and _say(). Streaks, point statistics and the last seen score live on between
 * calls, so it has to see each step once and in order, and reset() has to come before a new match.
 * play() keeps no memory: it passes one cue to the audio or feedback object.
 */
#include "view/zv_match_cues.hpp"

// Contents: memory · detection · contacts · goal · end of match · music intensity · playing.
#include <algorithm>
#include <cmath>

#include "sim/zv_state.hpp"
#include "view/zv_audio.hpp"
#include "view/zv_feedback.hpp"

namespace {

// The simulation plane lies flat in the scene: height becomes the second axis and the simulation's
// y is negated into the third, so (0.3, 0.5) at height 0.02 becomes (0.3, 0.02, -0.5).
ZVVec3 scene_point(double x, double y, double height) {
    return {static_cast<float>(x), static_cast<float>(height), static_cast<float>(-y)};
}

} // namespace

// --- memory --------------------------------------------------------------------------------------

void ZVMatchCues::reset() {
    super_was_ready = false;
    // The double goal check measures from this score, so a new match has to start it at 0-0 again.
    scores_seen = {0, 0};
    player_score_streak = opponent_score_streak = 0;
    point_ticks = point_player_touches = 0;
    point_player_depth_sum = 0.0;
    point_player_depth_count = 0;
    super_counted_tick = -1;
    pending_call = nullptr;
    _cues.clear();
}

// The reference points into the cue vector, and a further _add() may move its storage. Fill in a
// cue completely before adding the next one.
ZVCue& ZVMatchCues::_add(ZVCueKind kind, const char* name) {
    ZVCue& c = _cues.emplace_back();
    c.kind = kind;
    c.name = name;
    return c;
}

// Only the pointer to the key is stored, so the key must outlive the list; the callers here pass
// string literals. A caller that wants the line to wait sets flag on _cues.back() right after this
// call.
void ZVMatchCues::_say(const char* key, int priority, bool urgent) {
    ZVCue& c = _add(ZVCueKind::SAY, key);
    c.priority = priority;
    c.urgent = urgent;
}

// --- detection -----------------------------------------------------------------------------------

const std::vector<ZVCue>& ZVMatchCues::detect(const ZVState& before, const ZVState& s,
                                              const ZVCueContext& c) {
    _cues.clear();
    const double half = s.tuning ? s.tuning->half_h : 1.1;
    // Guards the mallet index below: a seat outside the match gathers no depth samples.
    const bool has_local = c.local_seat >= 0 && c.local_seat < s.player_count();
    // 1. Point statistics.
    if (s.phase == Phase::PLAY) {
        ++point_ticks;
        if (has_local) {
            const double y = s.mallets[static_cast<size_t>(c.local_seat) * 4 + 1];
            // Depth is 0 at the player's own end and 1 at the middle line, mirrored for the other
            // team. With half = 1.1, team 0 at y = -0.825 gives 0.275 / 1.1 = 0.25, as does team 1
            // at y = 0.825. Positions past the middle are clamped to 1.
            const double depth = ZVState::team_of(c.local_seat) == 0 ? (y + half) / half : (half - y) / half;
            point_player_depth_sum += std::clamp(depth, 0.0, 1.0);
            ++point_player_depth_count;
        }
    }
    // 2. Contacts. A step that scored, took a goal back or put the puck back
    // at the serve point changed the puck's velocity without any contact.
    const bool puck_reset = s.goal_event >= 0 || s.rewind_event >= 0 || s.serve_event;
    if (!puck_reset) _contacts(before, s, c);
    // 3. Rewind.
    if (s.rewind_event >= 0) {
        _add(ZVCueKind::FLASH, "ui.flash.rewind");
        _say("rewind", 4);
    }
    // 4. Goal.
    if (s.goal_event >= 0) _goal(before, s, c);
    // 5. Serve.
    if (s.serve_event && !before.serve_event) {
        // Must stay after the goal check: a goal and its serve can share a step, and _goal() still
        // needs the finished point's numbers to choose its line.
        point_ticks = point_player_touches = 0;
        point_player_depth_sum = 0.0;
        point_player_depth_count = 0;
        _add(ZVCueKind::SOUND, "serve");
        const char* call = nullptr;
        if (s.score0 != 0 || s.score1 != 0) {
            // With 7 goals to win, 3-3 calls a tie and 6-4 a match point. Equality is tested
            // first, so 6-6 is a tie, and 0-0 calls nothing.
            const int64_t goals = s.tuning ? s.tuning->goals_to_win : 7;
            if (s.score0 == s.score1)
                call = "tie";
            else if (std::max(s.score0, s.score1) >= goals - 1)
                call = "match_point";
        }
        // The serve that follows a goal comes in the goal's own step, while the
        // goal's line (a higher priority) is being said: the score is called
        // when the puck is let go, once the pause is over.
        if (call && s.phase == Phase::GOAL_PAUSE)
            pending_call = call;
        else if (call)
            _say(call, 2);
    }
    // A call stored in this very step cannot be said here, because it is stored only while the new
    // phase is still the goal pause.
    if (pending_call && before.phase == Phase::GOAL_PAUSE && s.phase == Phase::PLAY) {
        _say(pending_call, 2);
        pending_call = nullptr;
    }
    // 6. Rally at full speed.
    const int64_t ramp = s.tuning ? s.tuning->rally_ramp_hits : 0;
    // Comparing with the previous count gives one line when the rally reaches the ramp, not one on
    // each step it stays there. A ramp of 0 turns the line off.
    if (ramp > 0 && s.rally_hits == ramp && before.rally_hits != ramp) _say("rally", 1);
    // 7. Super launch.
    if (s.super_phase == Super::ARMING && before.super_phase != Super::ARMING) {
        _add(ZVCueKind::SOUND, "super_fire");
        _say("super_fire", 3);
        _add(ZVCueKind::DUCK);
        // The remembered tick keeps the same launch from being counted twice if detect() sees that
        // tick again.
        if (s.super_owner == 0 && s.tick != super_counted_tick) {
            if (c.run) _add(ZVCueKind::SUPER_COUNTED);
            super_counted_tick = s.tick;
        }
    }
    // 8. Super ready: the highest charge among the local team's seats.
    const int64_t team = has_local ? ZVState::team_of(c.local_seat) : 0;
    double charge = 0.0;
    // Seats of one team are two apart: team 0 holds seats 0 and 2, team 1 holds 1 and 3.
    for (int64_t seat = team; seat < s.player_count(); seat += 2)
        charge = std::max(charge, s.charges[static_cast<size_t>(seat)]);
    const bool ready = charge >= 1.0;
    if (ready && !super_was_ready) {
        _add(ZVCueKind::SOUND, "super_ready");
        _say("super_ready", 1);
    }
    // Updated on every step, so the cue sounds only on the rise to a full charge and is armed
    // again once the charge drops below 1.
    super_was_ready = ready;
    // 9. End of match.
    if (s.phase == Phase::FINISHED && before.phase != Phase::FINISHED) _end(s, c);
    return _cues;
}

// --- contacts ------------------------------------------------------------------------------------

void ZVMatchCues::_contacts(const ZVState& before, const ZVState& s, const ZVCueContext& c) {
    // Contacts are inferred from the change in the velocity vector, so a bounce that keeps the
    // speed still counts: from (1, 0) to (0, 1) the change is about 1.41.
    const double dvx = s.puck_vx - before.puck_vx, dvy = s.puck_vy - before.puck_vy;
    const double change = std::sqrt(dvx * dvx + dvy * dvy);
    // Written as a negated comparison so that a NaN change also leaves here.
    if (!(change > CONTACT_CHANGE)) return;
    const ZVVec3 point = scene_point(s.puck_x, s.puck_y, CONTACT_HEIGHT);
    const double reach = (s.tuning ? s.tuning->puck_r : 0.0) + s.side(0).mallet_r + REACH_MARGIN;
    bool mallet = false;
    for (int64_t seat = 0; seat < s.player_count(); ++seat) {
        const size_t i = static_cast<size_t>(seat) * 4;
        const double dx = s.mallets[i] - s.puck_x, dy = s.mallets[i + 1] - s.puck_y;
        // The first seat in reach takes the contact. If none is in reach, the contact is treated
        // as a rail hit.
        if (dx * dx + dy * dy <= reach * reach) {
            mallet = true;
            if (seat == c.local_seat) ++point_player_touches;
            break;
        }
    }
    // Force is relative to 1.1 times the speed cap: with a cap of 4, a change of 2.2 gives 0.5. A
    // full reversal at the cap gives 8 / 4.4, about 1.8, so force can pass 1. The lower bound
    // keeps the divisor above zero.
    const double force = change / std::max(1.1 * s.speed_cap(), 0.001);
    const double heat = s.tuning ? s.rally_heat() : 0.0;
    const double speed_before = std::sqrt(before.puck_vx * before.puck_vx + before.puck_vy * before.puck_vy);
    const double speed_after = std::sqrt(s.puck_vx * s.puck_vx + s.puck_vy * s.puck_vy);
    const double cushion = mallet ? ZVFeedback::cushion_force(speed_before, speed_after) : 0.0;
    // A cushioned mallet contact replaces the impact ring, hit sound and louder note below, hence
    // the early return.
    if (cushion > 0.0) {
        ZVCue& ring = _add(ZVCueKind::CUSHION_RING);
        ring.point = point;
        ring.value = cushion;
        ring.color = CUSHION_COLOR;
        _add(ZVCueKind::CUSHION).value = cushion;
        ZVCue& note = _add(ZVCueKind::NOTE);
        note.flag = false;
        // The cushion note falls as the rally heats up: heat 0 gives degree 3, heat 0.5 gives 1
        // (1.5 truncated) and heat 1 gives 0.
        note.degree = static_cast<int64_t>((1.0 - heat) * 3.0);
        note.value = -14.0 + 7.0 * cushion;
        return;
    }
    ZVCue& ring = _add(ZVCueKind::IMPACT_RING);
    ring.point = point;
    ring.value = force;
    ring.color = mallet ? MALLET_COLOR : RAIL_COLOR;
    if (mallet) {
        ZVCue& hit = _add(ZVCueKind::HIT);
        hit.value = force;
        hit.extra = s.puck_spin;
    } else {
        _add(ZVCueKind::RAIL).value = force;
    }
    ZVCue& note = _add(ZVCueKind::NOTE);
    note.flag = !mallet;
    // Here the note climbs with heat instead: 0.5 gives degree 3 (3.5 truncated) and 1 gives 7.
    note.degree = static_cast<int64_t>(heat * 7.0);
    note.value = -9.0 + 7.0 * force; // unclamped: a force above 1 is louder still
}

// --- goal ----------------------------------------------------------------------------------------

void ZVMatchCues::_goal(const ZVState& before, const ZVState& s, const ZVCueContext& c) {
    _add(ZVCueKind::GOAL_MOUTHS);
    _add(ZVCueKind::CLEAR_TRAIL);
    // The puck already waits at the serve point: the ring goes where it crossed
    // the line, as the step recorded it.
    double gx = s.puck_x, gy = s.puck_y;
    // If the step recorded no goal event, the ring falls back to the puck's current position.
    for (int64_t i = 0; i < s.events.count; ++i)
        if (s.events.list[static_cast<size_t>(i)].kind == ZVStepEventKind::GOAL) {
            gx = s.events.list[static_cast<size_t>(i)].x;
            gy = s.events.list[static_cast<size_t>(i)].y;
        }
    ZVCue& ring = _add(ZVCueKind::IMPACT_RING);
    ring.point = scene_point(gx, gy, CONTACT_HEIGHT);
    ring.value = 1.0;
    ring.color = GOAL_COLOR;

    const int64_t team = s.goal_event;
    // Without a local seat, the goal is judged from team 0's side.
    const int64_t local_team = c.local_seat >= 0 ? ZVState::team_of(c.local_seat) : 0;
    const bool own = team == local_team;
    if (own) {
        opponent_score_streak = 0;
        // Counted before the line is chosen, so the third goal in a row already meets
        // PRAISE_STREAK.
        ++player_score_streak;
    } else {
        player_score_streak = 0;
        ++opponent_score_streak;
    }
    const char* line = own ? "goal_for" : "goal_against";
    // The scoring step has already put the rally count back to 0 for the
    // serve: the rally that ended in this goal is the one before the step.
    const int64_t rally = before.rally_hits;
    if (c.commentator_mood) {
        if (own) {
            const bool long_rally = rally >= PRAISE_RALLY || player_score_streak >= PRAISE_STREAK;
            // The parity test acts as a repeatable coin toss: the same seed and point length give
            // the same answer. Seed 5 with 101 ticks gives 5 ^ 101 = 96, which is even, so praise
            // is allowed.
            const bool busy = point_player_touches >= PRAISE_TOUCHES && rally >= PRAISE_TOUCH_RALLY &&
                              ((c.match_seed ^ point_ticks) % 2) == 0;
            if (long_rally || busy) line = "praise";
        } else if (!(c.run && c.first_act_ascension0)) {
            // With no depth samples the mean is taken as 1, which can never count as staying deep.
            const double mean = point_player_depth_count > 0
                                    ? point_player_depth_sum / static_cast<double>(point_player_depth_count)
                                    : 1.0;
            // The minimum tick counts keep a very short point from earning scorn for depth or
            // idleness; a streak of goals against needs no such minimum.
            const bool deep = mean < SCORN_DEPTH && point_ticks >= SCORN_DEPTH_TICKS;
            const bool idle = point_player_touches == 0 && point_ticks >= SCORN_IDLE_TICKS;
            if (deep || idle || opponent_score_streak >= SCORN_STREAK) line = "scorn";
        }
    }
    // A broadcast names the scoring team by colour and skips the vibration cues.
    if (c.broadcast) {
        ZVCue& f = _add(ZVCueKind::FLASH, "ui.flash.goal");
        f.second = team == 0 ? "ui.broadcast.blue" : "ui.broadcast.red";
    } else {
        _add(ZVCueKind::FLASH, team == 0 ? "ui.flash.goal" : "ui.flash.conceded");
        _add(own ? ZVCueKind::GOAL_SCORED : ZVCueKind::GOAL_CONCEDED);
    }
    _add(ZVCueKind::SOUND, own ? "goal_for" : "goal_against");
    _say(line, 3);
    // These follow the goal's line rather than cut it off (their priority is higher).
    if (s.score0 - scores_seen[0] >= 2 || s.score1 - scores_seen[1] >= 2) {
        // A score that rises by two or more in one step, such as 3 to 5, is a double goal.
        _say("double_goal", 4);
        _cues.back().flag = true;
    }
    const int64_t sudden = s.tuning ? s.tuning->sudden_death_at : 0;
    // Said at each tied goal from the threshold on: with a threshold of 6, at 6-6 and again at
    // 7-7. A threshold of 0 turns it off.
    if (sudden > 0 && s.score0 == s.score1 && s.score0 >= sudden && s.phase != Phase::FINISHED) {
        _say("sudden_death", 5);
        _cues.back().flag = true;
    }
    // Stored only after the double goal check, which needs the score from before this goal.
    scores_seen = {s.score0, s.score1};
    _add(ZVCueKind::PUNCTUATE);
    _add(ZVCueKind::RECENTER);
}

// --- end of match --------------------------------------------------------------------------------

void ZVMatchCues::_end(const ZVState& s, const ZVCueContext& c) {
    const bool won = s.score0 > s.score1;
    _add(ZVCueKind::FLASH, won ? "ui.flash.win" : "ui.flash.lose");
    _add(ZVCueKind::SOUND, won ? "run_win" : "run_lose");
    // The duel that ends a run: the run's line stands for the match's, so the
    // run screen does not play a second effect nor lose its line to an equal
    // priority.
    const bool run_over = c.run && !c.online && (won ? c.run_ends_on_win : c.run_ends_on_loss);
    if (run_over)
        _say(won ? "run_win" : "run_lose", 4);
    else
        _say(won ? "win" : "lose", 4);
    // The deciding goal's line is said in the same step: the result follows it.
    _cues.back().flag = true;
    _add(ZVCueKind::PUNCTUATE);
    if (!c.online) _add(ZVCueKind::MATCH_END).flag = won;
}

// --- music intensity -----------------------------------------------------------------------------

double ZVMatchCues::music_intensity(const ZVState* state, int64_t act, bool overlay_open) {
    if (state == nullptr || state->phase == Phase::FINISHED) return 0.0;
    // Act 3 gives a floor of 0.42. Act 4 gives 0.56, which the open overlay limits to 0.45; a
    // negative act counts as 0.
    const double floor = ACT_FLOOR * static_cast<double>(std::max<int64_t>(act, 0));
    if (overlay_open) return std::clamp(floor, 0.0, OVERLAY_FLOOR_MAX);
    const double heat = state->tuning ? std::clamp(state->rally_heat(), 0.0, 1.0) : 0.0;
    // An exponent below 1 lifts low heat, so the music reacts early in a rally: heat 0.25 becomes
    // about 0.47. The earlier clamp keeps the base of the power from being negative.
    return std::clamp(std::max(std::pow(heat, HEAT_CURVE), floor), 0.0, 1.0);
}

// --- playing -------------------------------------------------------------------------------------

void ZVMatchCues::play(const ZVCue& cue, ZVAudio* audio, ZVFeedback& feedback) {
    switch (cue.kind) {
    case ZVCueKind::SOUND:
        if (audio) audio->play(cue.name);
        break;
    case ZVCueKind::SAY:
        if (!audio) break;
        // A flagged line waits its turn through say_after(), which takes no urgent setting, so
        // urgent has no effect on it.
        if (cue.flag)
            audio->say_after(cue.name, cue.priority);
        else
            audio->say(cue.name, cue.priority, cue.urgent);
        break;
    case ZVCueKind::HIT:
        if (audio) audio->hit(cue.value, cue.extra);
        break;
    case ZVCueKind::RAIL:
        if (audio) audio->rail(cue.value);
        break;
    case ZVCueKind::CUSHION:
        if (audio) audio->cushion(cue.value);
        break;
    case ZVCueKind::NOTE:
        if (audio) audio->note(cue.flag, cue.degree, cue.value);
        break;
    case ZVCueKind::PUNCTUATE:
        if (audio) audio->punctuate();
        break;
    case ZVCueKind::DUCK:
        if (audio) audio->duck();
        break;
    case ZVCueKind::IMPACT_RING:
        feedback.impact(cue.point, cue.value, ZVColor::rgb(cue.color));
        break;
    case ZVCueKind::CUSHION_RING:
        feedback.cushion(cue.point, cue.value, ZVColor::rgb(cue.color));
        break;
    case ZVCueKind::GOAL_SCORED:
        feedback.goal_scored();
        break;
    case ZVCueKind::GOAL_CONCEDED:
        feedback.goal_conceded();
        break;
    case ZVCueKind::CLEAR_TRAIL:
        feedback.clear_trail();
        break;
    // With every kind listed and no default, a compiler can warn when a new kind is not handled
    // here.
    case ZVCueKind::FLASH:
    case ZVCueKind::GOAL_MOUTHS:
    case ZVCueKind::RECENTER:
    case ZVCueKind::SUPER_COUNTED:
    case ZVCueKind::MATCH_END:
        break;
    }
}
