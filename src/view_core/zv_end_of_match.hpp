#pragma once
// What the end of a match leads to, by the kind of match that ended: the
// cues always; the replay, the uploader's survey, the local-match reward, an
// end panel or the run's duel result only where they belong. Watching the TV
// grants nothing, opens no panel and records nothing, whatever the tape's
// seat count; online matches end on the session's side.
//
// Also the replay context stored beside a local match's replay.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_json.hpp"

class ZVRun;
class ZVText;
class ZVPower;

enum class ZVMatchMode : int {
    FREE = 0,          // a duel against the computer outside any run
    RUN_DUEL = 1,      // a duel of a solo or doubles run
    VERSUS = 2,        // two people on one screen
    LOCAL_DOUBLES = 3, // the player and an ally against two computers, no run
    TRAINING = 4,
    TV = 5,
    ONLINE = 6,
};

struct ZVEndPlan {
    enum class Panel : int { NONE = 0, VERSUS = 1, DOUBLES = 2 };
    bool finish_recording = false;   // finish() of the recorder with the replay context
    bool survey_uploads = false;     // the uploader looks at the stored replays
    bool local_match_reward = false; // {"xp": {"local_match": 1}} through the profile
    Panel panel = Panel::NONE;
    bool run_duel = false; // ZVRunFlow::duel_finished with the score
};

class ZVEndOfMatch {
public:
    // The mode of the match the controller shows, from its flags (the TV and
    // online first: a tape of four seats is still the TV).
    static ZVMatchMode mode_of(bool online, bool tv, bool training, bool versus, bool has_run, int64_t seats);
    static ZVEndPlan plan(ZVMatchMode mode);

    // _duel_context: "mode" ("versus" in versus, else "solo"), "act", "step"
    // and "node" of the run (-1, -1 and "libre" without one), "foe_style",
    // "foe_level", "powers" and "foe_powers" (ids), "rewards" (the profile's
    // reward context); a lesson adds its id under "lesson".
    struct Context {
        ZVMatchMode mode = ZVMatchMode::FREE;
        const ZVRun* run = nullptr;
        std::string foe_style_label;
        int64_t foe_level = 0;
        const std::vector<ZVPower>* powers = nullptr;
        const std::vector<ZVPower>* foe_powers = nullptr;
        ZVJson rewards = ZVJson::object();
        std::string lesson; // the lesson's id in training
    };
    static ZVJson context(const ZVText& text, const Context& c);
};
