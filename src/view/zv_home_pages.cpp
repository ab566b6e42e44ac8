// The home, settings, credits, room-code and end pages, and the settings' steps.
// Contents: credits · value texts · home · settings · credits page · room code and end · settings rules.
#include "view/zv_home_pages.hpp"

#include <algorithm>
#include <cmath>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "net/zv_protocol.hpp"
#include "run/zv_content.hpp"
#include "run/zv_font_choice.hpp"
#include "run/zv_impact_style.hpp"
#include "run/zv_profile.hpp"
#include "run/zv_skin.hpp"
#include "run/zv_text.hpp"
#include "run/zv_trail_style.hpp"

namespace {

// The base of the row builders: value_row() and header() start from this row and then change its
// kind, so anything set here reaches those too. The strings are taken by value and moved on, so
// callers can hand over temporaries without a copy.
ZVMenuRow action(std::string id, std::string label, std::string value = {}) {
    ZVMenuRow r;
    r.id = std::move(id);
    r.label = std::move(label);
    r.value = std::move(value);
    return r;
}

// A ratio places the row's value on its range from 0 to 1. The default of -1 lies outside what
// place() can return, so a row without a range stays distinct from one whose value sits at the
// bottom of its range, at 0.
ZVMenuRow value_row(std::string id, std::string label, std::string value, float ratio = -1.0f) {
    ZVMenuRow r = action(std::move(id), std::move(label), std::move(value));
    r.kind = ZVMenuRowKind::VALUE;
    r.ratio = ratio;
    return r;
}

ZVMenuRow header(std::string id, std::string label) {
    ZVMenuRow r = action(std::move(id), std::move(label));
    r.kind = ZVMenuRowKind::HEADER;
    return r;
}

// Maps v linearly from lo..hi to 0..1 and holds values outside the range at the ends; hi must
// differ from lo, or this divides by zero. A pitch of 57 on 25..89 gives 32 / 64 = 0.5. slide()
// holds the inverse of this mapping, with the ranges written out again, so a range changed in
// settings() must change there too.
float place(double v, double lo, double hi) {
    return static_cast<float>(std::clamp((v - lo) / (hi - lo), 0.0, 1.0));
}

// Rounded to the nearest step, so repeated steps never drift off the grid.
double step_within(double v, double by, double lo, double hi) {
    // The sign of by gives the direction and its size the grid, so by must not be zero. From 0.52,
    // a step of +0.05 gives 0.57 / 0.05 = 11.4, rounded to 11, hence 0.55; a step of -0.05 gives
    // 9.4, rounded to 9, hence 0.45. A value left between two steps by a slide is thus brought
    // back onto the grid by the next press.
    const double n = std::round((v + by) / std::fabs(by));
    // Clamping comes after the rounding, so a limit that is not a multiple of the step can still
    // be reached.
    return std::clamp(n * std::fabs(by), lo, hi);
}

// Joins a title and its count, as in "Title   (3 / 12)" for 3 owned out of 12.
std::string owned_value(const ZVText& text, const std::string& title, int64_t owned, size_t all) {
    (void)text;
    return ZVFormat::sprintf("%s   (%d / %d)", title, owned, static_cast<int64_t>(all));
}

// A negative quality means that the player has chosen none, so the device decides. A stored choice
// is held to 0..2, because settings() uses the result as an index into a table of three keys.
int resolved_quality(const ZVOptions& o, const ZVDeviceFacts& device) {
    return o.quality < 0 ? ZVOptions::default_quality(device) : std::clamp(o.quality, 0, 2);
}

} // namespace

// Returns the first row with this id, or null. The pointer refers into rows, so adding or removing
// rows may leave it dangling.
const ZVMenuRow* ZVMenuPage::find(std::string_view id) const {
    for (const ZVMenuRow& r : rows)
        if (r.id == id) return &r;
    return nullptr;
}

// --- credits -------------------------------------------------------------------------------------

std::optional<ZVCredits> ZVCredits::parse(std::string_view text) {
    // Nothing is returned when the text does not parse, its root is not an object, or "sections"
    // is missing or not an array. Faults further down are tolerated: the entry is skipped or the
    // field left empty, so one bad line does not cost the whole page.
    std::optional<ZVJson> doc = ZVJsonIO::parse(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    const ZVJson* sections = zvjson::find(*doc, "sections");
    if (!sections || !sections->is_array()) return std::nullopt;
    ZVCredits out;
    for (const ZVJson& s : *sections) {
        if (!s.is_object()) continue;
        ZVCreditSection section;
        // The keys inside a section are French while "sections" is not; they belong to the file's
        // format and must match it exactly.
        section.title = zvjson::string(s, "titre", "");
        // A section whose lines are missing or not an array is still kept, with its title and no
        // lines.
        if (const ZVJson* lines = zvjson::find(s, "lignes"); lines && lines->is_array())
            for (const ZVJson& l : *lines) {
                if (!l.is_object()) continue;
                section.lines.push_back({zvjson::string(l, "nom", ""), zvjson::string(l, "auteur", ""),
                                         zvjson::string(l, "licence", "")});
            }
        out.sections.push_back(std::move(section));
    }
    return out;
}

// Both failures, an unreadable file and text that parse() rejects, are logged and give empty
// credits, so the caller gets a usable value and credits() then builds a page without rows.
ZVCredits ZVCredits::load(const ZVContent& content) {
    const std::string path = content.file(FILE_NAME);
    std::optional<std::string> text = ZVFiles::read_text(path);
    if (!text) {
        ZVLog::warnf("Fichier des crédits introuvable : %s", path);
        return {};
    }
    std::optional<ZVCredits> credits = parse(*text);
    if (!credits) {
        ZVLog::warnf("Fichier des crédits illisible : %s", path);
        return {};
    }
    return *credits;
}

// --- value texts ---------------------------------------------------------------------------------

std::string ZVHomePages::version_text() {
    return ZVFormat::sprintf("v%s \u00B7 b%d", ZVUpdate::local_version(), ZVUpdate::local_build());
}

// Prefers the build number and falls back to the version when the build number is zero or less.
std::string ZVHomePages::update_status_offline() {
    if (ZVUpdate::local_build() > 0) return ZVFormat::sprintf("b%d", ZVUpdate::local_build());
    return ZVFormat::sprintf("v%s", ZVUpdate::local_version());
}

// An empty key means there is nothing to translate, so the suffix stands alone. Otherwise the key
// is translated, with the argument passed only when there is one, and the suffix is appended as it
// is.
std::string ZVHomePages::update_status(const ZVText& text, const ZVUpdate::StatusText& status) {
    if (status.key.empty()) return status.suffix;
    return (status.argument.empty() ? text.t(status.key) : text.t(status.key, status.argument)) +
           status.suffix;
}

std::string ZVHomePages::percent(double value) {
    // The clamp comes before the scaling, so the text stays within 0 and 100. The value is rounded
    // rather than cut: 0.487 shows as 49 %. The doubled percent sign in the format prints a single
    // one.
    return ZVFormat::sprintf("%d %%", static_cast<int64_t>(std::lround(std::clamp(value, 0.0, 1.0) * 100.0)));
}

std::string ZVHomePages::on_off(const ZVText& text, bool on) { return text.t(on ? "ui.on" : "ui.off"); }

// An empty code shows the ROOM_EMPTY placeholder, so the row still has a visible value.
std::string ZVHomePages::room_value(std::string_view code) {
    return code.empty() ? std::string(ROOM_EMPTY) : std::string(code);
}

bool ZVHomePages::not_yet(std::string_view id) {
    return std::find(std::begin(NOT_YET), std::end(NOT_YET), id) != std::end(NOT_YET);
}

// Works on UTF-8 bytes and keeps the length unchanged. It covers ASCII and the accented letters
// encoded with the lead byte 0xC3; other characters pass through untouched.
std::string ZVHomePages::upper(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // Latin-1 lower case letters (U+00E0..U+00FE but U+00F7) are 0x20 above their capitals.
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            // The second byte 0xA0..0xBE stands for U+00E0..U+00FE, and 0xB7 is the division sign,
            // which has no capital. For example, é is C3 A9 and becomes C3 89, which is É.
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = static_cast<char>(d - 0x20);
            // Steps over the second byte, which has been dealt with as part of the pair.
            ++i;
        }
    }
    return out;
}

std::string ZVHomePages::capitalise_words(std::string_view text) {
    std::string out;
    bool start = true;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A word that begins with a non-ASCII byte is handed to upper() as two bytes, since
        // upper() needs the lead byte and its successor together to change an accented letter. Of
        // a longer sequence, the remaining bytes are copied unchanged by the following rounds.
        if (start && static_cast<unsigned char>(c) >= 0x80 && i + 1 < text.size()) {
            out += upper(text.substr(i, 2));
            ++i;
        } else {
            out += start ? upper(std::string_view(&c, 1)) : std::string(1, c);
        }
        // Only a space opens a new word, so a letter after a hyphen or an apostrophe keeps its
        // case. After a two-byte letter, c is still its lead byte, so the flag is cleared
        // correctly.
        start = c == ' ';
    }
    return out;
}

// --- home ----------------------------------------------------------------------------------------

ZVMenuPage ZVHomePages::home(const ZVText& text, const ZVProfile& profile, const ZVHomeFacts& f) {
    ZVMenuPage p;
    std::vector<ZVMenuRow>& rows = p.rows;
    // A match under way changes the page in three places: this row at the top, "abandon" near the
    // end, and the back label, which then also reads as resuming.
    if (f.match_under_way) rows.push_back(action("resume", text.t("ui.menu.resume")));
    // The update row has two possible places: up here when an update is available, or just above
    // the settings when there is none. The two conditions exclude each other, so the id appears at
    // most once, and not at all in a browser.
    if (f.update_available && !f.browser)
        rows.push_back(action("update", text.t("ui.update.available", f.update_target), f.update_status));
    rows.push_back(action("play", text.t("ui.home.play")));
    // Shows its level and progress, and opens the rewards page when pressed.
    const ZVLevelInfo level = profile.level_info();
    ZVMenuRow rewards = action(
        "rewards", text.t("ui.rewards"),
        ZVFormat::sprintf("%s   %d / %d XP", text.t("ui.rewards.rank", level.level), level.into, level.need));
    // When the level needs no further points, the bar is shown full, which also avoids a division
    // by zero.
    rewards.ratio = level.need > 0
                        ? static_cast<float>(std::clamp(double(level.into) / double(level.need), 0.0, 1.0))
                        : 1.0f;
    rewards.badge = profile.rewards_news();
    rows.push_back(std::move(rewards));
    rows.push_back(action("training", text.t("training.title")));
    rows.push_back(action("duo", text.t("ui.start.doubles.run")));
    // The unlocked count is clamped first because it is the upper limit for the choice. With 3
    // unlocked, a stored choice of 7 shows as 3, with "(3 / 3)" after its name.
    const int64_t unlocked = std::clamp<int64_t>(profile.unlocked, 0, ZVProfile::MAX_ASCENSION);
    const int64_t chosen = std::clamp<int64_t>(f.chosen_ascension, 0, unlocked);
    ZVMenuRow asc = value_row(
        "ascension", text.t("ui.difficulty"),
        ZVFormat::sprintf("%s   (%d / %d)", ZVProfile::difficulty_name(text, chosen), chosen, unlocked));
    // With nothing unlocked, 0 is the one possible value, so the row is dimmed.
    asc.dim = unlocked == 0;
    rows.push_back(std::move(asc));
    rows.push_back(action("online", text.t("ui.start.online")));
    rows.push_back(action("ranked", text.t("ui.start.ranked")));
    rows.push_back(action("ranked_duo", text.t("ui.start.ranked.duo")));
    rows.push_back(action("daily", text.t("ui.start.daily")));
    rows.push_back(action("lan", text.t("ui.start.lan")));
    rows.push_back(action("versus", text.t("ui.start.versus")));
    rows.push_back(action("doubles", text.t("ui.start.doubles")));
    rows.push_back(action("doubles_online", text.t("ui.start.doubles.online")));
    rows.push_back(action("room", text.t("ui.room.open")));
    // Action rows showing the code: pressing one joins or watches, or opens the
    // code page while the code is not complete.
    for (const char* id : {"room_watch", "room_join"}) {
        // The id is compared through a string_view, because comparing two char pointers would
        // compare addresses and not text.
        ZVMenuRow room =
            action(id, text.t(id == std::string_view("room_watch") ? "ui.room.watch" : "ui.room.join"),
                   room_value(f.room_code));
        room.typing = true;
        rows.push_back(std::move(room));
    }
    if (!f.browser && !f.update_available)
        rows.push_back(action("update", text.t("ui.update.check"), f.update_status));
    rows.push_back(action("settings", text.t("ui.home.settings")));
    if (f.match_under_way) rows.push_back(action("abandon", text.t("ui.menu.abandon")));
    // A page cannot end the program: "quit" means nothing there.
    if (!f.browser) rows.push_back(action("quit", text.t("ui.home.quit")));

    p.title = text.t("ui.start.title");
    p.subtitle = profile.summary(text);
    if (!f.foe_name.empty()) p.subtitle = f.foe_name + "   \u00B7   " + p.subtitle;
    p.footer = ZVInputKinds::hint(text, "ui.home.hint", f.input, f.touch);
    if (f.match_under_way) p.back = text.t("ui.menu.resume");
    return p;
}

// --- settings ------------------------------------------------------------------------------------

ZVMenuPage ZVHomePages::settings(const ZVText& text, const ZVOptions& o, const ZVContent& content,
                                 const ZVProfile& profile, const ZVSettingsFacts& f) {
    ZVMenuPage p;
    std::vector<ZVMenuRow>& rows = p.rows;
    // On handheld devices the fullscreen and portrait rows are left out. step() does not repeat
    // this test and accepts both ids on any device.
    const bool handheld = ZVOptions::handheld(f.device);
    auto on_off_row = [&](const char* id, const char* key, bool on) {
        rows.push_back(value_row(id, text.t(key), on_off(text, on)));
    };
    // The same value feeds the text and the bar. The rows given a ratio on this page are the ones
    // whose ids slide() accepts; keep the two in step when adding a row.
    auto volume = [&](const char* id, const char* key, double v) {
        rows.push_back(value_row(id, text.t(key), percent(v), place(v, 0.0, 1.0)));
    };
    rows.push_back(value_row("locale", text.t("ui.settings.language"), ZVText::locale_name(text.locale())));
    rows.push_back(value_row("font", text.t("ui.settings.font"), content.fonts.title_of(o.font_style)));
    rows.push_back(header("h_sound", text.t("ui.settings.sound")));
    volume("master", "ui.settings.master", o.volume_master);
    volume("music", "ui.settings.music", o.volume_music);
    volume("sfx", "ui.settings.sfx", o.volume_sfx);
    volume("voice", "ui.settings.voice", o.volume_voice);
    on_off_row("commentator_mood", "ui.settings.commentator_mood", o.commentator_mood);
    on_off_row("vibration", "ui.settings.vibration", o.vibration);
    rows.push_back(header("h_display", text.t("ui.settings.display")));
    if (!handheld) on_off_row("fullscreen", "ui.settings.fullscreen", o.fullscreen);
    on_off_row("vsync", "ui.settings.vsync", o.vsync);
    rows.push_back(value_row("skin", text.t("ui.settings.skin"),
                             owned_value(text, ZVSkin::title_of(content.skins, o.skin),
                                         profile.owned_count("skin"), content.skins.order.size())));
    rows.push_back(value_row("impact", text.t("ui.settings.impact"),
                             owned_value(text, ZVImpactStyle::title_of(content.impacts, o.impact_style),
                                         profile.owned_count("impact"), content.impacts.order.size())));
    rows.push_back(value_row("trail", text.t("ui.settings.trail"),
                             owned_value(text, ZVTrailStyle::title_of(content.trails, o.trail_style),
                                         profile.owned_count("trail"), content.trails.order.size())));
    on_off_row("small_speakers", "ui.settings.small", o.small_speakers);
    on_off_row("send_replays", "ui.settings.send", o.send_replays);
    // Shows the effective scale, worked out with the content's fonts, rather than the stored one.
    // step() starts from the same figure, so a press moves on from what the player sees.
    rows.push_back(value_row(
        "text_scale", text.t("ui.settings.text"),
        ZVFormat::sprintf("%d %%",
                          static_cast<int64_t>(std::lround(o.effective_text_scale(content.fonts) * 100.0)))));
    volume("pulse", "ui.settings.pulse", o.light_pulse);
    {
        // An empty style means the default and gets a translated name. Otherwise the title from
        // the facts is used, and without one the id itself is shown with its words capitalised.
        const std::string& current = o.music_style;
        std::string title = current.empty() ? text.t("ui.settings.music.default") : current;
        if (!current.empty()) title = f.music_title.empty() ? capitalise_words(current) : f.music_title;
        int64_t owned = 0;
        for (const std::string& id : content.music_styles)
            if (profile.owns("music", id)) ++owned;
        // Both counts are raised to at least 1, so the row reads "(1 / 1)" and not "(0 / 0)" when
        // the content lists no music styles.
        rows.push_back(value_row("music_style", text.t("ui.settings.music.style"),
                                 owned_value(text, title, std::max<int64_t>(owned, 1),
                                             std::max<size_t>(content.music_styles.size(), 1))));
    }
    static constexpr const char* QUALITY_KEYS[] = {"ui.quality.low", "ui.quality.medium", "ui.quality.high"};
    rows.push_back(value_row("quality", text.t("ui.settings.quality"),
                             text.t(QUALITY_KEYS[resolved_quality(o, f.device)])));
    // Clamped because it indexes ZVOptions::MSAA. 0 is shown as a word, without reading the table.
    const int msaa = std::clamp(o.msaa, 0, 2);
    rows.push_back(value_row("msaa", text.t("ui.settings.aa"),
                             msaa == 0
                                 ? text.t("ui.aa.none")
                                 : ZVFormat::sprintf("%d\u00D7", int64_t{ZVOptions::MSAA[size_t(msaa)]})));
    on_off_row("fps", "ui.settings.fps", o.show_fps);
    if (!handheld) on_off_row("portrait", "ui.settings.portrait", o.portrait);
    rows.push_back(value_row("pitch", text.t("ui.settings.pitch"),
                             ZVFormat::sprintf("%d\u00B0", static_cast<int64_t>(std::lround(o.camera_pitch))),
                             place(o.camera_pitch, 25.0, 89.0)));
    rows.push_back(header("h_controls", text.t("ui.settings.controls")));
    // The percentage is the position on the range and not the raw sensitivity: 0.01 gives 0.0095 /
    // 0.0195, about 0.487, and shows as 49 %.
    const float sens = place(o.mouse_sensitivity, 0.0005, 0.02);
    rows.push_back(value_row("sensitivity", text.t("ui.settings.sensitivity"), percent(sens), sens));
    rows.push_back(value_row("touch", text.t("ui.settings.touch"),
                             ZVFormat::sprintf("%d px", static_cast<int64_t>(std::lround(o.touch_offset))),
                             place(o.touch_offset, 0.0, 220.0)));
    rows.push_back(header("credit_groove", text.t("ui.credits.groove")));
    if (!f.device.browser) rows.push_back(action("update", text.t("ui.update.check"), f.update_status));
    rows.push_back(action("gate", text.t("ui.gate.title")));
    rows.push_back(action("reset", text.t("ui.settings.reset")));
    rows.push_back(action("credits", text.t("ui.credits")));
    rows.push_back(action("back", text.t("ui.settings.back")));

    p.title = text.t("ui.settings.title");
    p.subtitle = f.version;
    p.footer = ZVInputKinds::hint(text, "ui.settings.hint", f.input, ZVOptions::touch(f.device));
    p.back = text.t("ui.settings.back");
    return p;
}

// --- credits page --------------------------------------------------------------------------------

ZVMenuPage ZVHomePages::credits(const ZVText& text, const ZVCredits& credits, std::string_view version) {
    ZVMenuPage p;
    for (const ZVCreditSection& s : credits.sections) {
        std::string label = s.title;
        // A title found in CREDIT_SECTIONS is replaced by its translation; one not listed there is
        // shown as the file has it.
        for (const CreditSectionKey& k : CREDIT_SECTIONS)
            if (k.title == s.title) label = text.t(k.key);
        // Row ids use the file's title rather than the translated label, so they stay the same
        // when the language changes.
        p.rows.push_back(header("h_" + s.title, label));
        for (size_t i = 0; i < s.lines.size(); ++i) {
            const ZVCreditLine& l = s.lines[i];
            std::string name = l.name;
            if (!l.author.empty()) name += "  \u2014  " + l.author;
            p.rows.push_back(
                value_row(ZVFormat::sprintf("c_%s_%d", s.title, static_cast<int64_t>(i)), name, l.licence));
        }
    }
    p.title = upper(text.t("ui.credits"));
    p.subtitle = std::string(version);
    p.back = capitalise_words(text.t("ui.settings.title"));
    return p;
}

// --- room code and end ---------------------------------------------------------------------------

ZVMenuPage ZVHomePages::room_code(const ZVText& text, std::string_view code, int char_index,
                                  ZVInputKind input) {
    const std::string_view alphabet = ZVProtocol::ROOM_ALPHABET;
    const int n = static_cast<int>(alphabet.size());
    // Wraps any index into 0..n-1. The remainder of a negative number is negative or zero in C++,
    // hence the added n: with n = 10, -1 gives -1 + 10 = 9. The caller may therefore keep counting
    // up or down without limits of its own.
    const int at = ((char_index % n) + n) % n;
    ZVMenuPage p;
    // The character row: steps or a slide choose the character, shown with its neighbours.
    std::string row;
    // Two neighbours on each side, wrapped like the index itself. With 10 characters and at = 0,
    // the row shows those at 8, 9, 0, 1 and 2, with the one at 0 between the angle marks.
    for (int d = -2; d <= 2; ++d) {
        const char c = alphabet[static_cast<size_t>(((at + d) % n + n) % n)];
        if (d == 0) {
            row += "\u2039 ";
            row += c;
            row += " \u203A";
        } else {
            row += c;
        }
        if (d < 2) row += "   ";
    }
    // Divided by n - 1 so that the last character lies at exactly 1; the alphabet must therefore
    // hold at least two characters.
    p.rows.push_back(value_row("code_char", text.t("ui.room.code.char"), row,
                               static_cast<float>(at) / static_cast<float>(n - 1)));
    std::string add = text.t("ui.room.code.add");
    // Shows the character that is now chosen, so the player sees what pressing the row adds.
    p.rows.push_back(action("code_add", add, std::string(1, alphabet[static_cast<size_t>(at)])));
    p.rows.push_back(action("code_erase", text.t("ui.room.code.erase")));
    p.rows.push_back(action("code_done", text.t("ui.room.code.done")));
    p.title = text.t("ui.room.code.title");
    // The code is padded with underscores to ROOM_SIZE, then spaced out one byte at a time. This
    // relies on single-byte characters, as a space would break a longer UTF-8 sequence apart. Were
    // the size 4, "AB" would show as "A B _ _".
    std::string shown(code);
    while (shown.size() < ROOM_SIZE) shown += "_";
    std::string spaced;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i) spaced += ' ';
        spaced += shown[i];
    }
    p.subtitle = spaced;
    p.footer = ZVInputKinds::hint(text, "ui.room.code.hint", input, false);
    p.back = text.t("ui.settings.back");
    return p;
}

ZVMenuPage ZVHomePages::end_of_duel(const ZVText& text, int64_t own, int64_t foe) {
    ZVMenuPage p;
    p.rows.push_back(action("again", text.t("ui.end.again")));
    p.rows.push_back(action("home", text.t("ui.end.home")));
    // The score in the title: the subtitle's small grey would be lost over the table.
    p.title = ZVFormat::sprintf("%s   %d \u2014 %d", text.t(own > foe ? "ui.flash.win" : "ui.flash.lose"),
                                own, foe);
    return p;
}

// --- settings rules ------------------------------------------------------------------------------

ZVSettingEffect ZVHomePages::step(ZVOptions& o, std::string_view id, int step, const ZVContent& content,
                                  const ZVDeviceFacts& device, const ZVOptions::OwnsFn& owns) {
    // Only the sign of step counts: -5 moves as far as -1, and 0 counts as forward.
    const int s = step < 0 ? -1 : 1;
    // The stored value is clamped before the step, so one far outside the range responds to the
    // first press instead of needing several to come back.
    auto vol = [&](double& v, double by) {
        v = step_within(std::clamp(v, 0.0, 1.0), by * s, 0.0, 1.0);
        return ZVSettingEffect::COMMIT;
    };
    // A switch has two states, so both directions do the same.
    auto flip = [](bool& b) {
        b = !b;
        return ZVSettingEffect::COMMIT;
    };
    // These are chosen on a grid of their own; the options stay untouched and the caller is told
    // to open the picker.
    if (id == "locale" || id == "font" || id == "skin" || id == "impact" || id == "trail")
        return ZVSettingEffect::PICKER;
    if (id == "master") return vol(o.volume_master, 0.05);
    if (id == "music") return vol(o.volume_music, 0.05);
    if (id == "sfx") return vol(o.volume_sfx, 0.05);
    if (id == "voice") return vol(o.volume_voice, 0.05);
    if (id == "pulse") return vol(o.light_pulse, 0.1);
    if (id == "commentator_mood") return flip(o.commentator_mood);
    if (id == "vibration") return flip(o.vibration);
    if (id == "fullscreen") return flip(o.fullscreen);
    if (id == "vsync") return flip(o.vsync);
    if (id == "small_speakers") return flip(o.small_speakers);
    if (id == "send_replays") return flip(o.send_replays);
    if (id == "fps") return flip(o.show_fps);
    // Flipped like the other switches, but reported with its own effect so that the caller can
    // tell it from a plain COMMIT.
    if (id == "portrait") {
        o.portrait = !o.portrait;
        return ZVSettingEffect::PORTRAIT;
    }
    if (id == "text_scale") {
        // The cap depends on the chosen font, so the same press can lead to different sizes under
        // different fonts.
        const double cap = ZVFontChoice::max_text_scale(content.fonts, o.font_style);
        o.text_scale = ZVOptions::next_text_scale(o.effective_text_scale(content.fonts), s, cap);
        return ZVSettingEffect::TEXT_SCALE;
    }
    if (id == "music_style") {
        // Holds pointers into content.music_styles, which is not changed here, so they stay valid
        // until the chosen id is copied into the options. Without an owns function, every style
        // counts as owned.
        std::vector<const std::string*> owned;
        for (const std::string& m : content.music_styles)
            if (!owns || owns("music", m)) owned.push_back(&m);
        // Leaves before the remainder by n below, which would divide by zero.
        if (owned.empty()) return ZVSettingEffect::NONE;
        const int n = static_cast<int>(owned.size());
        int at = -1;
        for (int i = 0; i < n; ++i)
            if (*owned[static_cast<size_t>(i)] == o.music_style) at = i;
        // Not among them: counting from the first.
        const int next = at < 0 ? (s > 0 ? 0 : n - 1) : ((at + s) % n + n) % n;
        // Wraps at both ends: with 3 owned styles, stepping back from index 0 gives (-1 + 3) % 3 =
        // 2, the last. A current style that is not owned leads to the first going forward and to
        // the last going back.
        o.music_style = *owned[static_cast<size_t>(next)];
        return ZVSettingEffect::COMMIT;
    }
    if (id == "quality") {
        // Starts from the level in effect, so the first press moves on from what the row shows.
        // The result is stored as 0..2, so from then on the device's default no longer applies.
        const int q = resolved_quality(o, device);
        o.quality = ((q + s) % 3 + 3) % 3;
        return ZVSettingEffect::COMMIT;
    }
    if (id == "msaa") {
        o.msaa = ((std::clamp(o.msaa, 0, 2) + s) % 3 + 3) % 3;
        return ZVSettingEffect::COMMIT;
    }
    if (id == "pitch") {
        // Rounds to a whole degree first and then moves by two: 62.4 goes up to 64. At the upper
        // end 88 goes to 89, and the next step down gives 87.
        o.camera_pitch = std::clamp(std::round(o.camera_pitch) + 2.0 * s, 25.0, 89.0);
        return ZVSettingEffect::COMMIT;
    }
    if (id == "sensitivity") {
        // The lower limit equals one step, so the sensitivity cannot reach zero.
        o.mouse_sensitivity = step_within(o.mouse_sensitivity, 0.0005 * s, 0.0005, 0.02);
        return ZVSettingEffect::COMMIT;
    }
    if (id == "touch") {
        o.touch_offset = step_within(o.touch_offset, 10.0 * s, 0.0, 220.0);
        return ZVSettingEffect::COMMIT;
    }
    // Ids without a steppable setting, such as headers and plain actions, end here with the
    // options unchanged.
    return ZVSettingEffect::NONE;
}

bool ZVHomePages::slide(ZVOptions& o, std::string_view id, double ratio) {
    // The inverse of the bar positions in settings(): a ratio of 0.5 for the pitch gives 25 + 32 =
    // 57. Values are stored as they fall, without snapping to the grid of step(). An id that
    // cannot slide returns false and changes nothing.
    const double r = std::clamp(ratio, 0.0, 1.0);
    if (id == "master")
        o.volume_master = r;
    else if (id == "music")
        o.volume_music = r;
    else if (id == "sfx")
        o.volume_sfx = r;
    else if (id == "voice")
        o.volume_voice = r;
    else if (id == "pulse")
        o.light_pulse = r;
    else if (id == "pitch")
        o.camera_pitch = 25.0 + r * 64.0;
    else if (id == "sensitivity")
        o.mouse_sensitivity = 0.0005 + r * 0.0195;
    else if (id == "touch")
        o.touch_offset = r * 220.0;
    else
        return false;
    return true;
}

void ZVHomePages::reset(ZVOptions& options, const ZVControls& controls) {
    // The choice about sending replays is set aside and put back, so resetting the settings does
    // not alter what the player decided on it.
    const bool send = options.send_replays;
    options.reset(controls);
    options.send_replays = send;
}

bool ZVHomePages::type_room_char(std::string& code, char c) {
    // A full code takes no more characters. The code is changed only on the path that returns
    // true, so a refused character leaves it as it was.
    if (code.size() >= ROOM_SIZE) return false;
    // Folded to upper case before the lookup, so either case can be typed for a letter that the
    // alphabet holds as a capital.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c == '\0' || ZVProtocol::ROOM_ALPHABET.find(c) == std::string_view::npos) return false;
    code.push_back(c);
    return true;
}
