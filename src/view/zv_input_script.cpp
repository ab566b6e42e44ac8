/*
 * Turns a text script of timed inputs into events and feeds them to the platform as frames go by.
 * parse() cuts the text into lines, read_line() makes each one into events or refuses it, and a
 * sort puts the result in frame order. load() adds the file reading and logs the warnings.
 * deliver() then moves a cursor through the list, so it depends on that order and sends nothing
 * new when called with an earlier frame.
 */
#include "view/zv_input_script.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "platform/zv_platform.hpp"

namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Leaves out untouched when no name matches, so callers must check the result.
template <typename T, size_t N>
bool find_name(const std::array<std::pair<std::string_view, T>, N>& table, std::string_view name, T& out) {
    for (const auto& [n, v] : table)
        if (same_name(n, name)) {
            out = v;
            return true;
        }
    return false;
}

// Words of a line, split on spaces and tabs.
std::vector<std::string_view> words_of(std::string_view line) {
    // The words are views into line, so the text behind it must outlive them.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        // Trailing blanks leave i equal to j. Dropping that empty word is what lets parse() read
        // the first character of words[0].
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole word must be a decimal integer that fits: "12a", "+5" and an empty word all give
// nullopt.
std::optional<int64_t> integer(std::string_view w) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || end != w.data() + w.size()) return std::nullopt;
    return v;
}

// Infinities and NaN are refused here because a range test written as "below -1 or above 1" would
// let NaN through.
std::optional<double> number(std::string_view w) {
    std::optional<double> v = ZVFormat::number(w);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

enum class Press : int { DOWN = 0, UP = 1, TAP = 2 };

// Unlike key and button names, these words must be in lower case.
std::optional<Press> press_of(std::string_view w, bool tap_allowed) {
    if (w == "down") return Press::DOWN;
    if (w == "up") return Press::UP;
    if (w == "tap" && tap_allowed) return Press::TAP;
    return std::nullopt;
}

// Adds the down, up or tap (down, then up one frame later) of one input.
void add_press(std::vector<ZVScriptEvent>& out, int64_t frame, ZVSyntheticInput in, Press press) {
    // in is a copy, so changing pressed does not reach the caller's input.
    in.pressed = press != Press::UP;
    out.push_back({frame, in});
    if (press == Press::TAP) {
        in.pressed = false;
        // A tap at frame 10 is down at 10 and up at 11, so a tap on the last allowed frame ends
        // one past MAX_FRAME.
        out.push_back({frame + 1, in});
    }
}

// One line's inputs into out; false when the line cannot be read.
bool read_line(const std::vector<std::string_view>& w, std::vector<ZVScriptEvent>& out) {
    // A frame and a kind are the least a line can hold; without this test the unsigned subtraction
    // for n would wrap round.
    if (w.size() < 2) return false;
    const std::optional<int64_t> frame = integer(w[0]);
    if (!frame || *frame < 0 || *frame > ZVInputScript::MAX_FRAME) return false;
    const std::string_view kind = w[1];
    const size_t n = w.size() - 2; // arguments
    ZVSyntheticInput in;
    if (kind == "key" && n == 2) {
        in.kind = ZVSyntheticKind::KEY;
        auto press = press_of(w[3], true);
        // Each branch checks all its words before adding to out, so a refused line leaves no half
        // of an input behind.
        if (!ZVInputScript::key_of_name(w[2], in.key) || !press) return false;
        add_press(out, *frame, in, *press);
        return true;
    }
    if ((kind == "click" || kind == "move") && n == 2) {
        auto x = number(w[2]), y = number(w[3]);
        if (!x || !y) return false;
        in.x = *x;
        in.y = *y;
        // A click moves the pointer first, then presses at the same spot. "5 click 100 200" gives
        // a motion and a press at frame 5 and a release at frame 6.
        in.kind = ZVSyntheticKind::MOUSE_MOTION;
        out.push_back({*frame, in});
        if (kind == "click") {
            in.kind = ZVSyntheticKind::MOUSE_BUTTON;
            in.button = 1;
            add_press(out, *frame, in, Press::TAP);
        }
        return true;
    }
    if (kind == "mouse" && (n == 3 || n == 4)) {
        auto x = number(w[2]), y = number(w[3]);
        // No tap here: a press and its release take two lines, which leaves room for moves between
        // them, as in a drag.
        auto press = press_of(w[4], false);
        if (!x || !y || !press) return false;
        in.kind = ZVSyntheticKind::MOUSE_BUTTON;
        in.x = *x;
        in.y = *y;
        // Without a fourth argument the button keeps the default of ZVSyntheticInput.
        if (n == 4) {
            static constexpr std::array<std::pair<std::string_view, int>, 6> BUTTONS{
                {{"left", 1}, {"middle", 2}, {"right", 3}, {"1", 1}, {"2", 2}, {"3", 3}}};
            if (!find_name(BUTTONS, w[5], in.button)) return false;
        }
        add_press(out, *frame, in, *press);
        return true;
    }
    if (kind == "wheel" && n == 1) {
        auto dy = number(w[2]);
        if (!dy) return false;
        in.kind = ZVSyntheticKind::MOUSE_WHEEL;
        in.value = *dy;
        out.push_back({*frame, in});
        return true;
    }
    if (kind == "touch" && n == 4) {
        auto finger = integer(w[2]);
        auto x = number(w[4]), y = number(w[5]);
        if (!finger || *finger < 0 || *finger > 9 || !x || !y) return false;
        in.kind = ZVSyntheticKind::TOUCH;
        in.finger = static_cast<int>(*finger);
        if (w[3] == "down")
            in.phase = ZVTouchPhase::DOWN;
        else if (w[3] == "up")
            in.phase = ZVTouchPhase::UP;
        else if (w[3] == "move")
            in.phase = ZVTouchPhase::MOVE;
        else
            return false;
        in.x = *x;
        in.y = *y;
        out.push_back({*frame, in});
        return true;
    }
    if (kind == "pad" && n == 2) {
        in.kind = ZVSyntheticKind::PAD_BUTTON;
        auto press = press_of(w[3], true);
        if (!ZVInputScript::pad_button_of_name(w[2], in.pad_button) || !press) return false;
        add_press(out, *frame, in, *press);
        return true;
    }
    if (kind == "pad-axis" && n == 2) {
        in.kind = ZVSyntheticKind::PAD_AXIS;
        auto value = number(w[3]);
        if (!ZVInputScript::pad_axis_of_name(w[2], in.axis) || !value || *value < -1.0 || *value > 1.0)
            return false;
        in.value = *value;
        out.push_back({*frame, in});
        return true;
    }
    if (kind == "quit" && n == 0) {
        in.kind = ZVSyntheticKind::QUIT;
        out.push_back({*frame, in});
        return true;
    }
    return false;
}

} // namespace

bool ZVInputScript::key_of_name(std::string_view name, ZVKey& out) {
    if (name.size() == 1) {
        // A printable ASCII character is its own key code, with letters in lower case: "A" and "a"
        // both give 97. Space is left out and goes by its name in the table below.
        char c = name[0];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c > 32 && c < 127) {
            out = static_cast<ZVKey>(c);
            return true;
        }
        return false;
    }
    if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
        auto n = integer(name.substr(1));
        if (n && *n >= 1 && *n <= 12) {
            // Counts on F1 to F12 having consecutive values in ZVKey: "F12" is F1 + 11. "F0" and
            // "F13" fall through to the table and are not found there.
            out = static_cast<ZVKey>(static_cast<int>(ZVKey::F1) + static_cast<int>(*n) - 1);
            return true;
        }
    }
    // SDL's names, without their spaces ("Left Shift" is LeftShift).
    static constexpr std::array<std::pair<std::string_view, ZVKey>, 22> KEYS{{
        {"Backspace", ZVKey::BACKSPACE},
        {"Tab", ZVKey::TAB},
        {"Return", ZVKey::RETURN},
        {"Enter", ZVKey::RETURN},
        {"Escape", ZVKey::ESCAPE},
        {"Space", ZVKey::SPACE},
        {"Left", ZVKey::LEFT},
        {"Right", ZVKey::RIGHT},
        {"Up", ZVKey::UP},
        {"Down", ZVKey::DOWN},
        {"Home", ZVKey::HOME},
        {"End", ZVKey::END},
        {"PageUp", ZVKey::PAGE_UP},
        {"PageDown", ZVKey::PAGE_DOWN},
        {"Delete", ZVKey::DELETE},
        {"LeftShift", ZVKey::LEFT_SHIFT},
        {"RightShift", ZVKey::RIGHT_SHIFT},
        {"LeftCtrl", ZVKey::LEFT_CTRL},
        {"RightCtrl", ZVKey::RIGHT_CTRL},
        {"LeftAlt", ZVKey::LEFT_ALT},
        {"RightAlt", ZVKey::RIGHT_ALT},
        {"AcBack", ZVKey::BACK},
    }};
    return find_name(KEYS, name, out);
}

bool ZVInputScript::pad_button_of_name(std::string_view name, ZVPadButton& out) {
    static constexpr std::array<std::pair<std::string_view, ZVPadButton>, 15> BUTTONS{{
        {"a", ZVPadButton::A},
        {"b", ZVPadButton::B},
        {"x", ZVPadButton::X},
        {"y", ZVPadButton::Y},
        {"back", ZVPadButton::BACK},
        {"guide", ZVPadButton::GUIDE},
        {"start", ZVPadButton::START},
        {"ls", ZVPadButton::LEFT_STICK},
        {"rs", ZVPadButton::RIGHT_STICK},
        {"lb", ZVPadButton::LEFT_SHOULDER},
        {"rb", ZVPadButton::RIGHT_SHOULDER},
        {"dpup", ZVPadButton::DPAD_UP},
        {"dpdown", ZVPadButton::DPAD_DOWN},
        {"dpleft", ZVPadButton::DPAD_LEFT},
        {"dpright", ZVPadButton::DPAD_RIGHT},
    }};
    return find_name(BUTTONS, name, out);
}

bool ZVInputScript::pad_axis_of_name(std::string_view name, ZVPadAxis& out) {
    static constexpr std::array<std::pair<std::string_view, ZVPadAxis>, 6> AXES{{
        {"leftx", ZVPadAxis::LEFT_X},
        {"lefty", ZVPadAxis::LEFT_Y},
        {"rightx", ZVPadAxis::RIGHT_X},
        {"righty", ZVPadAxis::RIGHT_Y},
        {"lefttrigger", ZVPadAxis::TRIGGER_LEFT},
        {"righttrigger", ZVPadAxis::TRIGGER_RIGHT},
    }};
    return find_name(AXES, name, out);
}

ZVInputScript ZVInputScript::parse(std::string_view text, std::string_view name) {
    ZVInputScript script;
    int64_t number = 0;
    size_t start = 0;
    // The test includes text.size(), so empty text or text ending in a line break gives one last
    // empty line, which is skipped. start then passes the end and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Counted before blank lines and comments are skipped, so a warning gives the line's
        // number in the file.
        ++number;
        start = end + 1;
        // words_of() does not split on '\r', so in a file with Windows line ends it would stick to
        // the last word and spoil it.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> words = words_of(line);
        // A '#' makes a comment only at the start of a line. After an input it counts as extra
        // arguments, and the line is refused.
        if (words.empty() || words[0][0] == '#') continue;
        if (!read_line(words, script.events))
            script.warnings.push_back(
                ZVFormat::sprintf("Script d'entrées %s, ligne %d illisible, ignorée : %s", std::string(name),
                                  number, std::string(line)));
    }
    // Needed even when the lines are in order: "5 key a tap" then "5 key b down" yields frames 5,
    // 6, 5. Being stable, the sort keeps script order within a frame, so a click's motion stays
    // ahead of its press.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ZVScriptEvent& a, const ZVScriptEvent& b) { return a.frame < b.frame; });
    return script;
}

// A file that cannot be read gives an empty script, for which deliver() does nothing. Bad lines
// are logged and the rest is kept.
ZVInputScript ZVInputScript::load(const std::string& path) {
    std::optional<std::string> text = ZVFiles::read_text(path);
    if (!text) {
        ZVLog::warnf("Script d'entrées introuvable : %s", path);
        return {};
    }
    ZVInputScript script = parse(*text, path);
    for (const std::string& w : script.warnings) ZVLog::warn(w);
    return script;
}

// Sends what is due up to and including frame, each event once. If the calls jump from frame 4 to
// 7, the events of 5, 6 and 7 go out together, in order.
void ZVInputScript::deliver(int64_t frame, ZVPlatform& platform) {
    while (_next < events.size() && events[_next].frame <= frame) {
        platform.inject(events[_next].input);
        ++_next;
    }
}
