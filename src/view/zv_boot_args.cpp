/*
 * Settles the process's mode and the client's switches from one argument list, in two separate
 * readings. Searches over the whole list choose the mode, then a single left-to-right walk picks
 * up the client's switches and the values that follow them; the host options are parsed from the
 * same list whatever the mode. A value that can't be read is not stored: it logs a warning and
 * clears ok, and the walk goes on. Unknown words pass silently, so the caller gets a filled result
 * and must check ok itself.
 */
#include "view/zv_boot_args.hpp"

#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "net/zv_protocol.hpp"

namespace {

// Accepts decimal digits only and bounds that include both ends: "007" gives 7, while "+5", "-1"
// and "1.5" give nothing.
std::optional<int> whole_number(std::string_view text, int lo, int hi) {
    // Nine digits reach 999999999 at most, which fits a 32-bit int, so the loop below needs no
    // overflow check.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

bool any_switch(std::span<const std::string> args, std::string_view name) {
    for (const std::string& a : args)
        if (ZVBootArgs::is_switch(a, name)) return true;
    return false;
}

// The early returns make the order of the tests the priority between modes. sound_auto is written
// only once the first three have failed, so otherwise it keeps the caller's value.
ZVBootMode mode_of(std::span<const std::string> args, bool& sound_auto) {
    if (any_switch(args, "gate")) return ZVBootMode::GATE;
    if (any_switch(args, "selfcheck")) return ZVBootMode::SELFCHECK;
    if (any_switch(args, "tactile")) return ZVBootMode::TACTILE;
    // Both words are looked up before deciding, because "son-auto" selects the sound probe without
    // "son" and must be recorded too.
    bool sound = any_switch(args, "son");
    sound_auto = any_switch(args, "son-auto");
    if (sound || sound_auto) return ZVBootMode::SOUND;
    if (any_switch(args, "serve")) return ZVBootMode::SERVE;
    return ZVBootMode::CLIENT;
}

} // namespace

// The length test comes first, so both substr calls stay inside arg. The match is exact:
// "--son-auto" doesn't count as "son".
bool ZVBootArgs::is_switch(std::string_view arg, std::string_view name) {
    return arg == name ||
           (arg.size() == name.size() + 2 && arg.substr(0, 2) == "--" && arg.substr(2) == name);
}

std::optional<std::string> ZVBootArgs::port_warning(const ZVServerOptions& host) {
    const int64_t expected = ZVProtocol::udp_port();
    if (host.udp_port == expected) return std::nullopt;
    return ZVFormat::sprintf("compatibilité %d servie sur le port %d, les applis l'attendent sur %d",
                             ZVProtocol::COMPAT, host.udp_port, expected);
}

ZVBootArgs ZVBootArgs::parse(std::span<const std::string> args) {
    ZVBootArgs out;
    out.mode = mode_of(args, out.sound_auto);
    out.host = ZVServerOptions::parse(args);
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        const bool has_next = i + 1 < args.size();
        // Without a following word this is an empty view, so a branch may read next freely and
        // refuse it as unreadable text.
        const std::string_view next = has_next ? std::string_view(args[i + 1]) : std::string_view();
        if (a == "--capture") {
            // An empty name is refused because capturing() takes an empty string to mean that no
            // capture was asked for.
            if (!has_next || next.empty()) {
                ZVLog::warn("Option --capture sans fichier");
                out.ok = false;
            } else {
                out.capture = std::string(next);
                ++i;
            }
        } else if (a == "--frames") {
            auto n = has_next ? whole_number(next, 1, 1000000) : std::nullopt;
            if (!n) {
                ZVLog::warnf("Nombre d'images illisible : %s", next);
                out.ok = false;
            } else {
                out.frames = *n;
                out.frames_given = true;
            }
            // The following word is consumed even when refused, so the walk doesn't then read it
            // as a switch.
            if (has_next) ++i;
        } else if (a == "--size") {
            // "800x600" splits at the first x into 800 and 600. A second x falls into the height
            // and makes it unreadable, and neither side is stored unless both are valid.
            size_t x = next.find('x');
            auto w = x == std::string_view::npos ? std::nullopt : whole_number(next.substr(0, x), 64, 16384);
            auto h = x == std::string_view::npos ? std::nullopt : whole_number(next.substr(x + 1), 64, 16384);
            if (!w || !h) {
                ZVLog::warnf("Taille de fenêtre illisible : %s", next);
                out.ok = false;
            } else {
                out.width = *w;
                out.height = *h;
            }
            if (has_next) ++i;
        } else if (a == "--input-script") {
            if (!has_next || next.empty()) {
                ZVLog::warn("Option --input-script sans fichier");
                out.ok = false;
            } else {
                out.input_script = std::string(next);
                ++i;
            }
        } else if (a == "--durees-images") {
            if (!has_next || next.empty()) {
                ZVLog::warn("Option --durees-images sans fichier");
                out.ok = false;
            } else {
                out.frame_times = std::string(next);
                ++i;
            }
        } else if (a == "--autopilot") {
            // Set before looking at the next word, so a bare switch gives level 4. A refused level
            // such as 9 also leaves 4, with ok cleared.
            out.autopilot = DEFAULT_AUTOPILOT;
            // The level is optional: a following word that is no number is another switch.
            if (has_next && !next.empty() && next[0] >= '0' && next[0] <= '9') {
                auto level = whole_number(next, 0, MAX_AUTOPILOT);
                if (!level) {
                    ZVLog::warnf("Niveau du pilote automatique illisible : %s", next);
                    out.ok = false;
                } else {
                    out.autopilot = *level;
                }
                ++i;
            }
        } else if (a == "--graine") {
            auto seed = has_next ? whole_number(next, 0, 999999999) : std::nullopt;
            if (!seed) {
                ZVLog::warnf("Graine illisible : %s", has_next ? next : std::string_view());
                out.ok = false;
            } else {
                out.seed = *seed;
            }
            if (has_next) ++i;
        } else if (is_switch(a, "sans-intro")) {
            // This switch and the next are also accepted without dashes, unlike those above that
            // take a value.
            out.skip_intro = true;
        } else if (is_switch(a, "diffusion")) {
            out.broadcast = true;
        }
    }
    return out;
}
