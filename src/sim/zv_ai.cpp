// The computer players: eight styles, seven levels, roles in doubles; every draw from the state's
// generator in a fixed order.
// Contents: creation · perception · roles · think · geometry helpers.
#include "sim/zv_ai.hpp"

#include <cmath>

#include "sim/zv_config.hpp"
#include "sim/zv_num.hpp"
#include "sim/zv_state.hpp"

namespace {

// What a level decides. make copies one row into the player, and a style may then scale those
// copies.
struct LevelRow {
    int64_t reaction_ticks;
    double aim_error;
    double speed_factor;
};

// Levels 0 ... 6; every other level plays as 6.
constexpr LevelRow LEVELS[] = {
    {28, 0.2, 0.8},  {22, 0.15, 0.84}, {16, 0.1, 0.88}, {13, 0.075, 0.9},
    {9, 0.05, 0.96}, {6, 0.032, 1.0},  {4, 0.018, 1.0},
};

// Indexed by the number of the style, so the order must follow ZVAiStyle.
constexpr std::string_view STYLE_KEYS[ZVAi::STYLE_COUNT] = {
    "style.balanced",  "style.wall", "style.butcher", "style.geometer",
    "style.metronome", "style.eel",  "style.mirror",  "style.sleeper",
};

// A style may be cast from a stored number, so it is checked before it indexes the table or is
// kept by a player.
bool known_style(ZVAi::Style style) {
    int64_t v = static_cast<int64_t>(style);
    return v >= 0 && v < ZVAi::STYLE_COUNT;
}

double distance(const double* mallet, double px, double py) {
    double dx = mallet[0] - px;
    double dy = mallet[1] - py;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// --- creation ------------------------------------------------------------------------------------

ZVAi ZVAi::make(int64_t seed, int64_t seat, int64_t level) {
    ZVAi ai;
    ai.rng.set_seed(seed);
    ai.side = seat;
    // Out-of-range levels, negative ones included, take the last row.
    const LevelRow& row = LEVELS[level >= 0 && level < MAX_LEVEL ? level : MAX_LEVEL];
    ai.reaction_ticks = row.reaction_ticks;
    ai.aim_error = row.aim_error;
    ai.speed_factor = row.speed_factor;
    // Level 3 gives 0.6; level 5 and above give 1.0.
    ai.super_iq = zvnum::clamp(static_cast<double>(level) / 5.0, 0.0, 1.0);
    ai._fit_history();
    return ai;
}

ZVAi ZVAi::make_style(int64_t seed, int64_t seat, Style style, int64_t level) {
    ZVAi ai = make(seed, seat, level);
    if (!known_style(style)) style = Style::BALANCED;
    switch (style) {
    case Style::BALANCED:
        break;
    case Style::WALL:
        ai.guard_depth = 0.05;
        ai.chase_depth = 0.36;
        ai.speed_factor = ai.speed_factor * 0.82;
        ai.aim_error = ai.aim_error * 1.15;
        ai.burst = 0.85;
        ai.predict_horizon = 0.34;
        ai.bank_blindness = 2.8;
        break;
    case Style::BUTCHER:
        ai.guard_depth = 0.72;
        ai.chase_depth = 0.8;
        ai.aim_error = ai.aim_error * 1.12;
        ai.burst = 1.55;
        break;
    case Style::GEOMETER:
        ai.guard_depth = 0.52;
        ai.chase_depth = 0.7;
        ai.aim_error = ai.aim_error * 0.6;
        ai.bank_bias = 0.85;
        ai.predict_horizon = 0.95;
        ai.bank_blindness = 0.5;
        break;
    case Style::METRONOME:
        ai.guard_depth = 0.38;
        ai.chase_depth = 0.64;
        ai.aim_error = ai.aim_error * 0.45;
        ai.patrol_amp = 0.5;
        ai.patrol_period = 78;
        break;
    case Style::EEL:
        ai.guard_depth = 0.6;
        ai.chase_depth = 0.85;
        // The floor of 3 matters at the top: level 6 has 4 ticks, and 4 - 3 would leave 1.
        ai.reaction_ticks = zvnum::max(ai.reaction_ticks - 3, int64_t{3});
        ai.aim_error = ai.aim_error * 1.8;
        ai.speed_factor = zvnum::min(ai.speed_factor * 1.25, 1.2);
        ai.predict_horizon = 0.32;
        ai.bank_blindness = 2.2;
        break;
    case Style::MIRROR:
        ai.guard_depth = 0.35;
        ai.chase_depth = 0.5;
        ai.mirror = 0.8;
        break;
    case Style::SLEEPER:
        ai.guard_depth = 0.1;
        ai.chase_depth = 0.42;
        ai.reaction_ticks = ai.reaction_ticks + 4;
        ai.aim_error = ai.aim_error * 0.8;
        ai.burst = 1.8;
        break;
    }
    ai.style = style;
    // Needed a second time because EEL and SLEEPER change reaction_ticks after make has sized the
    // ring.
    ai._fit_history();
    return ai;
}

std::string_view ZVAi::style_key(Style style) {
    return STYLE_KEYS[known_style(style) ? static_cast<size_t>(style) : 0];
}

// --- perception ----------------------------------------------------------------------------------

ZVAi::Sight ZVAi::perceived() const {
    // The delay grows with the ring: with reaction_ticks 4 the first call sees the present, and
    // from the fifth call on the entry returned is four calls old.
    if (_held == 0) return Sight{};
    const double* e = &_history[static_cast<size_t>(_oldest * SIGHT_VALUES)];
    return Sight{e[0], e[1], e[2], e[3], e[4]};
}

// Keeps the newest entries that fit reaction_ticks + 1, oldest first. Only
// allocates when reaction_ticks changed since the last fit.
void ZVAi::_fit_history() {
    const int64_t cap = _capacity();
    if (static_cast<int64_t>(_history.size()) == cap * SIGHT_VALUES) return;
    const int64_t old_cap = static_cast<int64_t>(_history.size()) / SIGHT_VALUES;
    const int64_t keep = zvnum::min(_held, cap);
    std::vector<double> fitted(static_cast<size_t>(cap * SIGHT_VALUES), 0.0);
    for (int64_t i = 0; i < keep; ++i) {
        // Walks the newest keep entries in order. With _oldest 1, _held 5, keep 3 and old_cap 5 it
        // reads slots 3, 4 and 0. On the very first fit old_cap is 0, but keep is 0 too, so the
        // modulo is never reached.
        int64_t from = (_oldest + _held - keep + i) % old_cap;
        for (int64_t k = 0; k < SIGHT_VALUES; ++k)
            fitted[static_cast<size_t>(i * SIGHT_VALUES + k)] =
                _history[static_cast<size_t>(from * SIGHT_VALUES + k)];
    }
    _history = std::move(fitted);
    _oldest = 0;
    _held = keep;
}

// Appends one tick; once full, the oldest is overwritten (the same as
// appending and then dropping the oldest).
void ZVAi::_remember(const Sight& sight) {
    const int64_t cap = _capacity();
    // reaction_ticks is a public field and may have changed since the last tick; the slot
    // arithmetic below relies on the ring matching cap.
    if (static_cast<int64_t>(_history.size()) != cap * SIGHT_VALUES) _fit_history();
    int64_t slot;
    if (_held < cap) {
        slot = _oldest + _held;
        // Both terms are below cap, so one subtraction is enough to wrap.
        if (slot >= cap) slot -= cap;
        _held += 1;
    } else {
        slot = _oldest;
        _oldest = _oldest + 1 == cap ? 0 : _oldest + 1;
    }
    double* e = &_history[static_cast<size_t>(slot * SIGHT_VALUES)];
    e[0] = sight.puck_x;
    e[1] = sight.puck_y;
    e[2] = sight.puck_vx;
    e[3] = sight.puck_vy;
    e[4] = sight.foe_x;
}

// --- roles ---------------------------------------------------------------------------------------

void ZVAi::_decide_role(const ZVState& s, double px, double py) {
    // After a change of role the new one is kept for the next 30 calls, which stops partners from
    // swapping back and forth.
    if (_role_hold > 0) {
        _role_hold -= 1;
        return;
    }
    double mine = distance(&s.mallets[static_cast<size_t>(side * 4)], px, py);
    double theirs = distance(&s.mallets[static_cast<size_t>(partner * 4)], px, py);
    bool cover = mine > theirs;
    // Near a tie the higher seat covers. Partners 0 and 2 judging the same positions thus reach
    // opposite answers, and one of them still attacks.
    if (zvnum::abs(mine - theirs) < ROLE_MARGIN) cover = side > partner;
    if (cover != _covering) {
        _covering = cover;
        _role_hold = ROLE_HOLD_TICKS;
    }
}

// --- think ---------------------------------------------------------------------------------------

ZVInput ZVAi::think(const ZVState& s) {
    const int64_t count = s.player_count();
    // A seat outside the match gets a default input, before any random draw or change to the
    // running values.
    if (side < 0 || side >= count) return ZVInput{};
    const ZVTuning& t = *s.tuning;
    const int64_t my_team = team();

    // Remember the puck and the foe nearest to it (lowest seat on a tie); the
    // foes' gauges are read now too, they are not delayed.
    Sight now{s.puck_x, s.puck_y, s.puck_vx, s.puck_vy, 0.0};
    double nearest = 0.0;
    bool any_foe = false;
    double theirs = 0.0;
    for (int64_t p = 0; p < count; ++p) {
        // Seats of equal parity form a team, so this skips the player itself and its partner.
        if ((p & 1) == my_team) continue;
        const double* m = &s.mallets[static_cast<size_t>(p * 4)];
        double dx = m[0] - s.puck_x;
        double dy = m[1] - s.puck_y;
        double d2 = dx * dx + dy * dy;
        if (!any_foe || d2 < nearest) {
            nearest = d2;
            now.foe_x = m[0];
            any_foe = true;
        }
        theirs = zvnum::max(theirs, s.charges[static_cast<size_t>(p)]);
    }
    _remember(now);
    _ticks += 1;
    const Sight seen = perceived();

    // Aim error: a goal redrawn every 9 ... 22 calls, approached by AIM_DRIFT.
    _resample -= 1;
    if (_resample <= 0) {
        // Three draws in this order on each redraw; reordering or skipping one would shift every
        // later draw and break identical replays.
        _resample = rng.next_range(9, 22);
        _goal_x = (rng.next_float() * 2.0 - 1.0) * aim_error;
        _goal_y = (rng.next_float() * 2.0 - 1.0) * aim_error;
    }
    // Each call closes 9% of the gap: toward a goal of 0.05 the error goes 0, 0.0045, 0.0086, so
    // the aim wanders instead of jumping.
    _error_x = _error_x + (_goal_x - _error_x) * AIM_DRIFT;
    _error_y = _error_y + (_goal_y - _error_y) * AIM_DRIFT;

    _bank_penalty = 0.0;
    const bool toward_me = my_team == 0 ? seen.puck_vy < 0.0 : seen.puck_vy > 0.0;
    const bool in_my_half = my_team == 0 ? seen.puck_y < 0.0 : seen.puck_y > 0.0;
    // 0 at the table's end, 1 on the centre line. With half_h 1.1, a puck at y -0.55 has depth
    // 0.5, inside the default chase_depth of 0.55.
    const double depth = zvnum::clamp(1.0 - zvnum::abs(seen.puck_y) / t.half_h, 0.0, 1.0);
    const double home = s.home_y(side);

    bool striking = in_my_half && depth <= chase_depth;

    // Wants its gauge spent on a super worth it; holds back against a loaded foe.
    const double mine = s.charges[static_cast<size_t>(side)];
    const int64_t kind = s.super_next < 0 ? 0 : s.super_next;
    const double worth = s.super_value(kind, ZVSuperField::APPEAL, 0.5);
    // A full gauge, super_iq 1 and worth 0.5 give 0.5, which passes the threshold and stretches a
    // chase depth of 0.55 to 0.66. At level 0 super_iq is 0, so greed never acts.
    const double greed = super_iq * worth * zvnum::clamp(mine, 0.0, 1.0);
    if (greed > 0.45 && in_my_half && depth <= chase_depth + 0.22 * greed) striking = true;
    // Comes after the greedy case so that it restrains that one too: 0.55 shrinks to 0.33 while a
    // foe's gauge is full.
    if (theirs >= 1.0 && super_iq > 0.4 && s.super_phase == Super::NONE)
        striking = striking && depth <= chase_depth * 0.6;

    const bool with_partner = partner >= 0 && partner < count;
    if (with_partner) {
        _decide_role(s, seen.puck_x, seen.puck_y);
        // Clearing the flag also lets mirror and patrol shift the covering position below when the
        // puck is not coming this way.
        if (_covering) striking = false;
    }

    double speed_scale = speed_factor;
    double tx, ty;
    if (with_partner && _covering) {
        tx = seen.puck_x * 0.55;
        // With guard_depth 0.45 this is 1.1475 times home, against 0.9 for a lone guard, so the
        // covering player stays deeper than the usual guard line.
        ty = home * (1.35 - guard_depth * 0.45);
    } else if (striking) {
        // Just behind the puck on the line of the shot.
        const double behind = t.puck_r + s.side(side).mallet_r;
        const double aim_y = my_team == 0 ? 1.0 : -1.0;
        // Length of the shot direction (bank_bias, aim_y), whose y part is 1 or -1. A bias of 0.85
        // gives 1.312, so the mallet goes 0.648 of behind to the side of the puck and 0.762 of it
        // in depth.
        const double len = std::sqrt(bank_bias * bank_bias + 1.0);
        tx = seen.puck_x - bank_bias / len * behind;
        ty = seen.puck_y - aim_y / len * behind;
        speed_scale = speed_scale * burst;
        speed_scale = speed_scale * (1.0 + 0.25 * greed);
    } else if (toward_me) {
        const double guard_y = home * (1.35 - guard_depth);
        double travel = 0.0;
        // Time until the puck reaches the guard line. Very small vy is left out to avoid a huge
        // quotient; a puck already past the line gives a negative time, which the clamp turns into
        // 0. The horizon caps the rest, so a short one misjudges slow, distant pucks.
        if (zvnum::abs(seen.puck_vy) > 0.001) travel = (guard_y - seen.puck_y) / seen.puck_vy;
        travel = zvnum::clamp(travel, 0.0, predict_horizon);
        const double low = -t.half_w + t.puck_r;
        const double high = t.half_w - t.puck_r;
        const double raw = seen.puck_x + seen.puck_vx * travel;
        // raw ignores the rails; fold brings it back between them, and the number of reflections
        // feeds the aim penalty.
        tx = fold(raw, low, high);
        _bank_penalty = static_cast<double>(reflections(raw, low, high)) * bank_blindness;
        ty = guard_y;
    } else {
        tx = seen.puck_x * 0.35;
        ty = home * (1.35 - guard_depth);
    }

    if (mirror > 0.0 && !striking && !toward_me) tx = tx + (seen.foe_x - tx) * mirror;
    if (patrol_amp > 0.0 && !striking && !toward_me) tx = tx + patrol_amp * triangle(_ticks, patrol_period);
    // One predicted reflection with bank_blindness 1.6 multiplies the sideways error by 2.6. The
    // error in depth is not enlarged.
    tx = tx + _error_x * (1.0 + _bank_penalty);
    ty = ty + _error_y;

    // Never ask for more than one tick of travel from where the mallet really is.
    const double* me = &s.mallets[static_cast<size_t>(side * 4)];
    const double dx = tx - me[0];
    const double dy = ty - me[1];
    const double dist = std::sqrt(dx * dx + dy * dy);
    // The cap of 1.25 binds for strong bursts: speed factor 1.0 with burst 1.8 still gives 1.25. A
    // top speed of 8.0 at scale 1.0 allows 0.133 per tick.
    const double reach = s.side(side).mallet_max_speed * zvnum::min(speed_scale, 1.25) * ZVConfig::DT;
    if (dist > reach) {
        tx = me[0] + dx * reach / dist;
        ty = me[1] + dy * reach / dist;
    }
    return ZVInput{tx, ty};
}

// --- geometry helpers ----------------------------------------------------------------------------

double ZVAi::fold(double v, double low, double high) {
    const double span = high - low;
    if (span <= 0.0) return low;
    const double period = 2.0 * span;
    // Unfolds the bounces into a path of two spans. Between -0.56 and 0.56, v 0.8 gives k 1.36,
    // beyond the span of 1.12, so it mirrors to 0.88 and returns 0.32. fmod keeps the sign of its
    // first argument, hence the added period for values below low.
    double k = std::fmod(v - low, period); // exact
    if (k < 0.0) k = k + period;
    if (k > span) k = period - k;
    return low + k;
}

int64_t ZVAi::reflections(double v, double low, double high) {
    const double span = high - low;
    if (span <= 0.0) return 0;
    // The same 0.8 gives floor(1.36 / 1.12) = 1, and -0.8 gives -1, counted as 1 through the
    // absolute value.
    const double q = std::floor((v - low) / span);
    return zvnum::trunc(zvnum::abs(q));
}

double ZVAi::triangle(int64_t tick, int64_t period) {
    if (period <= 1) return 0.0;
    int64_t m = tick % period;
    // The remainder of a negative tick is negative; this brings the phase back into 0 to 1.
    if (m < 0) m += period;
    const double phase = static_cast<double>(m) / static_cast<double>(period);
    return 4.0 * zvnum::abs(phase - 0.5) - 1.0;
}
