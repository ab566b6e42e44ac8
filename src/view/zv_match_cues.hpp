#pragma once
// What one step of a match changed, as cues: contact sounds and scale notes,
// rings, the commentator's lines, goal and super vibrations, flash texts, the
// music's punch and duck, and the end of the match. The decisions are made here
// from the state before and after the step and a little memory kept between
// steps; the controller carries the cues out (audio, feedback, banner, arena).
// The music's intensity target is here too.
//
// No window, no sound, no allocation once the cue list has grown to its size.
#include <array>
#include <cstdint>
#include <vector>

#include "view/zv_render_math.hpp"

class ZVState;
class ZVAudio;
class ZVFeedback;

enum class ZVCueKind : int {
    SOUND = 0,        // play an effect group: name
    SAY = 1,          // a voice line: name, priority, urgent; flag: after the line being said
    HIT = 2,          // mallet contact sound: force, spin
    RAIL = 3,         // rail contact sound: force
    CUSHION = 4,      // cushion sound: strength
    NOTE = 5,         // scale note: rail, degree, volume (dB)
    IMPACT_RING = 6,  // impact ring: point, force, colour
    CUSHION_RING = 7, // cushion ring: point, strength, colour
    GOAL_SCORED = 8,  // the goal vibrations
    GOAL_CONCEDED = 9,
    CLEAR_TRAIL = 10,
    PUNCTUATE = 11,
    DUCK = 12,
    FLASH = 13,         // name: a text key; second: joined as "%s — %s" when set
    GOAL_MOUTHS = 14,   // the arena follows the state's goal shrink
    RECENTER = 15,      // seat 0's input source recentres
    SUPER_COUNTED = 16, // a run counts one super of seat 0
    MATCH_END = 17,     // record, reward and hand over (offline only); won
};

struct ZVCue {
    ZVCueKind kind = ZVCueKind::SOUND;
    const char* name = nullptr;
    const char* second = nullptr;
    int priority = 0;
    bool urgent = false;
    bool flag = false;  // rail for a note, won for the end of a match
    double value = 0.0; // force, strength or volume
    double extra = 0.0; // spin
    int64_t degree = 0;
    ZVVec3 point;
    uint32_t color = 0;
};

// What the cues need to know beyond the two states.
struct ZVCueContext {
    int64_t local_seat = 0;
    bool online = false;
    bool broadcast = false;
    bool commentator_mood = true;
    int64_t match_seed = 0;
    // Runs: a run duel, whether it is act 1 at ascension 0, and whether this
    // result ends the run (a won last duel, a lost duel that ends it).
    bool run = false;
    bool first_act_ascension0 = false;
    bool run_ends_on_win = false;
    bool run_ends_on_loss = false;
};

class ZVMatchCues {
public:
    static constexpr double CONTACT_CHANGE = 0.35;
    static constexpr double CONTACT_HEIGHT = 0.02;
    static constexpr double REACH_MARGIN = 0.02;
    static constexpr uint32_t CUSHION_COLOR = 0x8ef0c4;
    static constexpr uint32_t MALLET_COLOR = 0xffd9a8;
    static constexpr uint32_t RAIL_COLOR = 0x8fe6ff;
    static constexpr uint32_t GOAL_COLOR = 0xff5546;
    static constexpr int64_t PRAISE_RALLY = 12, PRAISE_STREAK = 3, PRAISE_TOUCHES = 4, PRAISE_TOUCH_RALLY = 8;
    static constexpr double SCORN_DEPTH = 0.22;
    static constexpr int64_t SCORN_DEPTH_TICKS = 60, SCORN_IDLE_TICKS = 90, SCORN_STREAK = 3;
    static constexpr double ACT_FLOOR = 0.14, OVERLAY_FLOOR_MAX = 0.45, HEAT_CURVE = 0.55;

    // Kept between steps; a new match resets it.
    bool super_was_ready = false;
    std::array<int64_t, 2> scores_seen{0, 0};
    int64_t player_score_streak = 0, opponent_score_streak = 0;
    int64_t point_ticks = 0, point_player_touches = 0;
    double point_player_depth_sum = 0.0;
    int64_t point_player_depth_count = 0;
    int64_t super_counted_tick = -1;
    // "tie" or "match_point", waiting for the goal pause to end.
    const char* pending_call = nullptr;

    ZVMatchCues() { _cues.reserve(32); }
    void reset();

    // The cues of one step, in the order they are to be carried out; valid
    // until the next call.
    const std::vector<ZVCue>& detect(const ZVState& before, const ZVState& after,
                                     const ZVCueContext& context);
    const std::vector<ZVCue>& cues() const { return _cues; }

    // The music's intensity target: 0 without a match or once it is finished;
    // the act floor while the choice overlay is open; else the rally heat
    // raised to HEAT_CURVE, not below the act floor.
    static double music_intensity(const ZVState* state, int64_t act, bool overlay_open);

    // Carries out a cue of sound or feedback (audio may be null); the
    // controller's own cues (flash, goal mouths, recentring, the end of the
    // match, a run's count) do nothing here.
    static void play(const ZVCue& cue, ZVAudio* audio, ZVFeedback& feedback);

private:
    void _contacts(const ZVState& before, const ZVState& after, const ZVCueContext& c);
    void _goal(const ZVState& before, const ZVState& after, const ZVCueContext& c);
    void _end(const ZVState& after, const ZVCueContext& c);
    ZVCue& _add(ZVCueKind kind, const char* name = nullptr);
    void _say(const char* key, int priority, bool urgent = false);

    std::vector<ZVCue> _cues;
};
