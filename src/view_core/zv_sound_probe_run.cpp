/*
 * Steps through a list of sound trials, driven by one call to frame per rendered frame. Each call
 * keeps the highest level per bus; when a change is due, the peaks of the trial just heard are
 * printed and the next index is returned, with -1 meaning no change.
 */
#include "view_core/zv_sound_probe_run.hpp"

#include <algorithm>
#include <cmath>

#include "base/zv_format.hpp"

ZVSoundProbeRun::ZVSoundProbeRun(bool automatic, std::ostream& out) : _automatic(automatic), _out(out) {}

// The least delay skips early multiples: automatic changes fall on frames 60, 90, 120, manual ones
// on 150, 300.
bool ZVSoundProbeRun::change_due(int64_t frame, bool automatic) {
    const int64_t period = automatic ? 30 : 150;
    const int64_t least = automatic ? 40 : 120;
    return frame >= least && frame % period == 0;
}

std::string ZVSoundProbeRun::peaks_line(const std::array<double, 4>& peaks) {
    std::string out = "    crêtes : ";
    for (size_t i = 0; i < BUSES.size(); ++i) {
        // A zero peak has no logarithm, so it takes the floor; 0.5 prints as -6.
        const double db = peaks[i] > 0.0 ? std::max(SILENT_DB, 20.0 * std::log10(peaks[i])) : SILENT_DB;
        if (i > 0) out += "  ";
        out += ZVFormat::sprintf("%s %d", std::string(BUSES[i].substr(0, 3)),
                                 static_cast<int64_t>(std::lround(db)));
    }
    return out;
}

std::string ZVSoundProbeRun::trial_list() {
    std::string out;
    for (const Trial& t : TRIALS) {
        if (!out.empty()) out += "\n";
        out += ZVFormat::sprintf("%s  %s", t.letter, t.what);
    }
    return out;
}

int ZVSoundProbeRun::frame(const std::array<double, 4>& peaks) {
    if (_finished) return -1;
    ++_frames;
    for (size_t i = 0; i < _peaks.size(); ++i) _peaks[i] = std::max(_peaks[i], peaks[i]);
    if (!change_due(_frames, _automatic)) return -1;
    if (_current >= 0) _out << peaks_line(_peaks) << '\n';
    // Tested after the peaks are printed, so the last trial is reported too. Manual mode wraps
    // round instead.
    if (_automatic && _played == static_cast<int>(TRIALS.size())) {
        _out << "--- fin ---\n";
        _out.flush();
        _finished = true;
        return -1;
    }
    _current = (_current + 1) % static_cast<int>(TRIALS.size());
    ++_played;
    _peaks = {};
    _out << ZVFormat::sprintf("--- essai %s : %s", TRIALS[_current].letter, TRIALS[_current].what) << '\n';
    _out.flush();
    return _current;
}
