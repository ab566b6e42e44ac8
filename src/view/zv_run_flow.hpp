#pragma once
// A run from its start to its rewards, without a window: which screen the run
// shows, what each choice and each dismissal does to it, the duel it asks the
// controller to play, the recording of every duel and of the end (once), the
// rewards gathered on the way, the reveal of what it won, and the run kept in
// the profile after every change so that it can be taken up again.
//
// The controller owns one and shows what it says; sounds, voice lines and
// flashes come back as cues (take_cues() after every call) for it to play.
// Its calls, in order:
//   start-up        resume(); when true, act on screen() as after a step.
//   home rows       start(CLOCK_SEED, 2) "play", start(CLOCK_SEED, 4) "duo",
//                   start(ZVRun::daily_seed(), 2, true) "daily".
//   overlay         chosen -> choose(index), dismissed -> dismiss().
//   after each      SCREEN: screen().show(overlay), pointer freed (apply the
//                   step's equip first); DUEL: begin_duel(options skin), set
//                   the flow's loadouts, levels, styles and seats from it,
//                   new match, countdown, pointer captured; HOME: home page.
//   during a duel   run()->supers_fired and run()->best_rally as the cues
//                   count them.
//   end of match    ZVEndOfMatch::plan(); run_duel: duel_finished(score),
//                   then as after a step. Every other record_rewards report
//                   goes through reward().
//   pause, abandon  abandon().
//   online runs     follow(hydrated run, same run) at every RUN packet.
//
// Contents
//   ZVRunCue, ZVRunNext, ZVRunStep, ZVDuelSetup   what the flow hands back
//   ZVRunHooks                                     what it asks of the client
//   ZVRunFlow                                      the chain
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/zv_run.hpp"
#include "view/zv_run_screens.hpp"
#include "view_core/zv_run_record.hpp"

class ZVProfile;
class ZVText;
struct ZVContent;

struct ZVRunCue {
    enum class Kind : int { SOUND = 0, VOICE = 1, FLASH = 2 };
    Kind kind = Kind::SOUND;
    std::string name; // a sound or voice line name, or the flash's text
    int priority = 0; // voice lines

    bool operator==(const ZVRunCue&) const = default;
};

enum class ZVRunNext : int {
    NOTHING = 0, // the screen stays as it is
    SCREEN = 1,  // show screen() on the overlay, pointer free
    DUEL = 2,    // begin_duel(), then build and start the match
    HOME = 3,    // the home page
};

struct ZVRunStep {
    ZVRunNext next = ZVRunNext::NOTHING;
    // Set when the player chose to wear an item of the reveal: the option of
    // that kind (skin, impact, trail, music) takes the id, is saved and applied.
    std::string equip_kind, equip_id;
};

// What the duel the run asks for is played with.
struct ZVDuelSetup {
    std::vector<ZVPower> loadout, foe_loadout;
    int64_t seats = 2;
    int64_t foe_level = 0;
    ZVAi::Style foe_style = ZVAi::Style::BALANCED;
    ZVAi::Style ally_style = ZVAi::Style::BALANCED;
    int64_t ally_level = 0;
    std::string skin; // the table skin of the duel (kept until the home page)
    std::string foe_name;
    std::string foe_style_label;
    std::vector<ZVOverlayOption> foe_powers; // the foe's powers as rows, for the preparation
};

// Hooks into the rest of the client; every one may be left empty.
struct ZVRunHooks {
    bool touch = false;
    ZVMusicTitle music_title;
    // The audio engine has a voice line of that name.
    std::function<bool(std::string_view)> has_voice;
    // The id the options hold for an item kind ("skin", "impact", "trail", "music").
    std::function<std::string(std::string_view)> worn;
    // The Unix time in seconds (seeds from the clock).
    std::function<int64_t()> now;
    // The local date rewards are recorded on ("" is today).
    std::string date;
    // When set, keeping the run after a change only changes the profile in
    // memory and calls this: the client saves the profile when a frame's
    // wait for the disk suits it. Unset, every change is saved at once.
    std::function<void()> save_later;
};

class ZVRunFlow {
public:
    static constexpr int64_t CLOCK_SEED = -1;

    // The chosen ascension starts at the profile's unlocked level.
    ZVRunFlow(const ZVContent& content, const ZVText& text, ZVProfile& profile, ZVRunHooks hooks = {});

    // --- starting ----------------------------------------------------------------
    // A new run (home rows "play": CLOCK_SEED, 2 seats; "duo": 4 seats; "daily":
    // ZVRun::daily_seed() with daily set, which flashes "ui.flash.daily").
    // Then show screen().
    void start(int64_t seed, int64_t seats, bool daily = false);
    // The run kept in the profile, if there is one that can be restored; one
    // that cannot is set aside with a warning (false). Then show screen(), or
    // begin_duel() when it stood before a duel.
    bool resume();
    // A run that lives elsewhere (ranked or series, from the host): shown as
    // it is and never kept in the profile; once it is over its end is
    // recorded here, once. same: a newer copy of the run already followed.
    void follow(ZVRun run, bool same);
    // Drops the run (the pause menu's abandon, the home page).
    void abandon();
    int64_t chosen_ascension = 0;

    // --- the screens -------------------------------------------------------------
    bool has_run() const { return _run.has_value(); }
    const ZVRun* run() const { return _run ? &*_run : nullptr; }
    // The controller keeps supers_fired and best_rally on it during a duel.
    ZVRun* run() { return _run ? &*_run : nullptr; }
    bool daily() const { return _daily; }
    const ZVRunRewards& rewards() const { return _rewards; }
    bool revealing() const { return !_reveal.empty(); }
    // The screen to show now: the reveal's first entry while one is in
    // progress, else the screen of the run's phase (NONE without a run).
    ZVRunScreen screen() const;

    // --- the player's answers ----------------------------------------------------
    // The overlay's chosen event (plays "ui_select" first).
    ZVRunStep choose(int index);
    // The overlay's dismissed event.
    ZVRunStep dismiss();

    // --- duels -------------------------------------------------------------------
    // The duel of the DUEL phase: remembers supers_fired, chooses the skin
    // (options_skin outside a table that has skins), flashes the foe and says
    // the duel's voice line.
    ZVDuelSetup begin_duel(std::string_view options_skin);
    // The end of a run duel, from the end-of-match branch: records the duel
    // once (ZVRunRecord::record_duel), announces its rewards and moves the run
    // on; a second call for the same duel does nothing.
    ZVRunStep duel_finished(const ZVDuelScore& score);
    // Every report of record_rewards while a run exists: gathered into the
    // run's rewards and announced (a flash, "unlock" when several items).
    void reward(const ZVRewardsReport& report);

    // The cues gathered since the last call, in order.
    std::vector<ZVRunCue> take_cues();

private:
    ZVScreenTexts _texts() const;
    void _reset(bool daily);
    // After every change: the end of a run that just finished, the reveal, the
    // profile's copy of the run.
    void _settle();
    void _enter_end();
    void _announce(const ZVRunScreen& screen);
    void _keep();
    void _sound(std::string name) { _cues.push_back({ZVRunCue::Kind::SOUND, std::move(name), 0}); }
    void _voice(std::string name, int priority) {
        _cues.push_back({ZVRunCue::Kind::VOICE, std::move(name), priority});
    }
    void _flash(std::string text) { _cues.push_back({ZVRunCue::Kind::FLASH, std::move(text), 0}); }
    ZVRunStep _shown();
    ZVRunStep _reveal_answer(bool chose_first);

    const ZVContent& _content;
    const ZVText& _text;
    ZVProfile& _profile;
    ZVRunHooks _hooks;

    std::optional<ZVRun> _run;
    bool _local = true; // kept in the profile (a followed run is not)
    bool _daily = false;
    ZVRunRewards _rewards;
    int64_t _duel_supers_start = 0;
    bool _end_recorded = false;
    std::string _headline;
    bool _reveal_done = false;
    std::vector<ZVRevealEntry> _reveal;
    int64_t _reveal_items = 0; // items of the reveal, for "i / n"
    std::vector<ZVRunCue> _cues;
};
