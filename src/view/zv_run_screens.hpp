#pragma once
// What each run screen shows, as the choice overlay's and the menu page's own
// records: the map with its node offers, the draft's and the shop's power
// cards, an event, the end of a run, the reveal of won items, the rewards
// page, and the end panels of versus and local doubles. Pure builders: they
// read a run, the profile and the texts, and neither show nor change anything.
//
// Contents
//   ZVRunScreenKind, ZVRunScreen   one overlay screen and how to show it
//   ZVRewardsPage                  the rewards menu page
//   ZVRunScreens                   the builders
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/zv_rewards_text.hpp"
#include "view/zv_menu.hpp"
#include "view/zv_overlay.hpp"
#include "view_core/zv_run_record.hpp"

class ZVProfile;
class ZVRun;
class ZVText;
struct ZVContent;
class ZVPower;

enum class ZVRunScreenKind : int {
    NONE = 0, // no run: the home page
    MAP = 1,
    DUEL = 2, // no screen: the duel starts
    DRAFT = 3,
    SHOP = 4,
    EVENT = 5,
    END = 6,
    REVEAL = 7,
    VERSUS_END = 8,
    DOUBLES_END = 9,
};

struct ZVRunScreen {
    ZVRunScreenKind kind = ZVRunScreenKind::NONE;
    bool cards = false;
    bool plain = false;
    std::string title, subtitle, footer, exit_label;
    std::vector<ZVOverlayOption> options;
    // One per option of the draft and the shop: the power the card shows.
    std::vector<std::string> preview_ids;

    bool is_overlay() const { return kind != ZVRunScreenKind::NONE && kind != ZVRunScreenKind::DUEL; }
    // show_cards or show_panel with this screen's texts; closes the overlay
    // for a screen that is not an overlay's.
    void show(ZVOverlay& overlay) const;
};

struct ZVRewardsPage {
    std::string title, subtitle, back_label;
    std::vector<ZVMenuRow> rows;

    void show(ZVMenu& menu) const;
};

// What the screens need beside the run: the texts, the packaged content, the
// footers' touch variants and the titles of music styles.
struct ZVScreenTexts {
    const ZVText& text;
    const ZVContent& content;
    bool touch = false;
    ZVMusicTitle music_title;

    // The key's text, or its ".touch" variant on a touch screen when the language has one.
    std::string hint(std::string_view key) const;
};

class ZVRunScreens {
public:
    static constexpr float REVEAL_PREVIEW_SCALE = 2.5f;

    // --- pieces ------------------------------------------------------------------
    // A power as an option: levelled title, family, levelled description, icon, colour.
    static ZVOverlayOption power_row(const ZVText& text, const ZVPower& power);

    // --- the run's screens ---------------------------------------------------------
    // The screen of the run's phase: map, duel, draft, shop, event or the end
    // (with the headline of its recording).
    static ZVRunScreen for_phase(const ZVScreenTexts& st, const ZVRun& run, const ZVRunRewards& rewards,
                                 std::string_view headline);
    static ZVRunScreen map(const ZVScreenTexts& st, const ZVRun& run);
    static ZVRunScreen draft(const ZVScreenTexts& st, const ZVRun& run);
    static ZVRunScreen shop(const ZVScreenTexts& st, const ZVRun& run);
    static ZVRunScreen event(const ZVScreenTexts& st, const ZVRun& run);
    static ZVRunScreen end(const ZVScreenTexts& st, const ZVRun& run, const ZVRunRewards& rewards,
                           std::string_view headline);
    // The reveal's rank screen.
    static ZVRunScreen reveal_rank(const ZVScreenTexts& st, const ZVProfile& profile,
                                   const ZVRunRewards& rewards);
    // An item of the reveal: position counts from 1 among count items; worn
    // when the option of its kind already holds it.
    static ZVRunScreen reveal_item(const ZVScreenTexts& st, const ZVRewardItem& item, int64_t position,
                                   int64_t count, bool worn);

    // --- local modes' end panels ---------------------------------------------------
    static ZVRunScreen versus_end(const ZVScreenTexts& st, int64_t score0, int64_t score1);
    static ZVRunScreen doubles_end(const ZVScreenTexts& st, int64_t score0, int64_t score1);

    // --- the rewards page ----------------------------------------------------------
    // Reads the day's quests (starting the day in memory if needed); marking
    // the rewards as seen is the caller's, when it shows the page.
    static ZVRewardsPage rewards_page(const ZVScreenTexts& st, ZVProfile& profile, std::string_view version,
                                      std::string_view date = {});
};
