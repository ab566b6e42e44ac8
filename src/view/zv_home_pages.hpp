#pragma once
// The rows and texts of the pages that are not about a run or online play:
// the home page (and pause menu), the settings, the credits, the room-code
// page and the free duel's end panel; and the settings' rules: what a step or
// a slide on a settings row does to the options. Pure: the controller shows
// the pages and acts on the answers.
//
// Contents
//   ZVMenuPage                  a page as ZVMenu shows it
//   ZVCredits                   credits.json: sections of lines
//   ZVHomeFacts, ZVSettingsFacts  what the pages need to know of the game
//   ZVSettingEffect             what a settings step asks of the controller
//   ZVHomePages                 the pages, their value texts, the settings steps
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/zv_update.hpp"
#include "run/zv_options.hpp"
#include "view/zv_input_kind.hpp"
#include "view/zv_menu.hpp"

class ZVText;
class ZVProfile;
struct ZVContent;

struct ZVMenuPage {
    std::string title, subtitle, footer, back;
    std::vector<ZVMenuRow> rows;

    // The row of that id, or null.
    const ZVMenuRow* find(std::string_view id) const;
};

struct ZVCreditLine {
    std::string name, author, licence;
};

struct ZVCreditSection {
    std::string title;
    std::vector<ZVCreditLine> lines;
};

struct ZVCredits {
    static constexpr const char* FILE_NAME = "credits.json";

    std::vector<ZVCreditSection> sections;

    // {"sections": [{"titre", "lignes": [{"nom", "auteur", "licence"}]}]}; nothing
    // when the text is not such an object. Entries of the wrong type are skipped.
    static std::optional<ZVCredits> parse(std::string_view text);
    // The content's file; missing or malformed: no sections and one warning.
    static ZVCredits load(const ZVContent& content);
};

struct ZVHomeFacts {
    // A match is under way: the page is the pause menu.
    bool match_under_way = false;
    // A run duel's foe, before the profile's summary; empty otherwise.
    std::string foe_name;
    bool browser = false;
    bool touch = false;
    // The device of the last input: the footer's hint speaks of its keys or buttons.
    ZVInputKind input = ZVInputKind::KEYBOARD_MOUSE;
    std::string room_code;
    int64_t chosen_ascension = 0;
    std::string update_status;
    // An update is offered: its row comes near the top, labelled with
    // update_target (the new version, else "b" and its build), and the lower
    // "check" row goes.
    bool update_available = false;
    std::string update_target;
};

struct ZVSettingsFacts {
    ZVDeviceFacts device;
    ZVInputKind input = ZVInputKind::KEYBOARD_MOUSE;
    std::string update_status;
    // The version text, "v%s · b%d".
    std::string version;
    // The music style's title as the sound engine names it; empty: its id.
    std::string music_title;
};

enum class ZVSettingEffect : int {
    NONE = 0,      // nothing changed
    COMMIT = 1,    // the options changed: save, apply, redraw
    PICKER = 2,    // the row opens a picker
    PORTRAIT = 3,  // the options changed and the window changes shape
    TEXT_SCALE = 4 // the options changed and the interface scale is refitted
};

class ZVHomePages {
public:
    static constexpr size_t ROOM_SIZE = 6;
    static constexpr const char* ROOM_EMPTY = "\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7";
    // Section titles shown through a text key; any other is shown as written.
    struct CreditSectionKey {
        std::string_view title, key;
    };
    static constexpr CreditSectionKey CREDIT_SECTIONS[] = {
        {"Voix", "ui.credits.voices"}, {"Polices", "ui.credits.fonts"}, {"Musique", "ui.credits.music"}};
    // Home rows whose modes are not in this version yet.
    static constexpr std::string_view NOT_YET[] = {"duo",        "training", "online",  "ranked",
                                                   "ranked_duo", "daily",    "lan",     "versus",
                                                   "doubles",    "room",     "rewards", "doubles_online"};

    // --- pages ------------------------------------------------------------------------
    static ZVMenuPage home(const ZVText& text, const ZVProfile& profile, const ZVHomeFacts& facts);
    static ZVMenuPage settings(const ZVText& text, const ZVOptions& options, const ZVContent& content,
                               const ZVProfile& profile, const ZVSettingsFacts& facts);
    static ZVMenuPage credits(const ZVText& text, const ZVCredits& credits, std::string_view version);
    // The code being typed and a character row for touch screens and pads.
    static ZVMenuPage room_code(const ZVText& text, std::string_view code, int char_index,
                                ZVInputKind input = ZVInputKind::KEYBOARD_MOUSE);
    // The free duel's end: the score and two choices.
    static ZVMenuPage end_of_duel(const ZVText& text, int64_t own, int64_t foe);

    // --- value texts ------------------------------------------------------------------
    // "v%s · b%d" with the program's own version and build (those the update
    // check compares).
    static std::string version_text();
    // Without an updater: "b%d" with the build, or "v%s" with the version at build 0.
    static std::string update_status_offline();
    // What the update row shows for the updater's status (the key translated,
    // its argument filled in, the suffix after); "" for an empty status.
    static std::string update_status(const ZVText& text, const ZVUpdate::StatusText& status);
    static std::string percent(double value);
    static std::string on_off(const ZVText& text, bool on);
    static std::string room_value(std::string_view code);
    static bool not_yet(std::string_view id);
    // Upper case for the Latin scripts of the credits' title.
    static std::string upper(std::string_view text);
    // Each word's first letter in upper case.
    static std::string capitalise_words(std::string_view text);

    // --- settings rules ---------------------------------------------------------------
    // A step (-1 or +1) on a settings row. owns: whether the profile owns a style.
    static ZVSettingEffect step(ZVOptions& options, std::string_view id, int step, const ZVContent& content,
                                const ZVDeviceFacts& device, const ZVOptions::OwnsFn& owns);
    // A slider set to ratio 0..1; false when the row has no slider.
    static bool slide(ZVOptions& options, std::string_view id, double ratio);
    // Reset: the defaults but for the language, the graphics quality and the
    // player's choice of sending replays, which a reset must not overturn.
    static void reset(ZVOptions& options, const ZVControls& controls);

    // --- room codes -------------------------------------------------------------------
    // The code with c appended when it is a room character (upper-cased) and
    // the code is not full; false when nothing changed.
    static bool type_room_char(std::string& code, char c);
};
