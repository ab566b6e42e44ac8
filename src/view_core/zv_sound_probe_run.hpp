#pragma once
// The sound probe's course, without a window or a device: the trials in
// order, when the next one starts, the peaks of each bus since the last
// change and the lines printed on standard output.
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

class ZVSoundProbeRun {
public:
    struct Trial {
        const char* letter;
        const char* what;
        const char* why;
    };
    static constexpr std::array<Trial, 11> TRIALS = {{
        {"A", "effet (WAV) sur la bus « Effets »", "le chemin normal du jeu"},
        {"B", "effet (WAV) sur « Master »", "la bus est-elle en cause ?"},
        {"C", "voix (OGG) sur la bus « Voix »", "le chemin normal du jeu"},
        {"D", "voix (OGG) sur « Master »", "la bus est-elle en cause ?"},
        {"E", "musique (OGG) jouée comme un effet", "le format est-il en cause ?"},
        {"F", "silence", "le témoin : ici on ne doit RIEN entendre"},
        {"G", "la musique, normalement", "ce qui marche déjà"},
        {"H", "effet sur un lecteur CRÉÉ À L'INSTANT", "le lecteur était-il mort-né ?"},
        {"I", "effet redemandé À CHAQUE IMAGE", "un play() perdu se rattrape-t-il ?"},
        {"J", "effet en « autoplay » à la création", "le chemin de la musique"},
        {"K", "effet EMBALLÉ comme la musique", "le conteneur fait-il la différence ?"},
    }};
    // The trial that leaves the music bus audible.
    static constexpr int MUSIC_TRIAL = 6;
    static constexpr const char* START_LETTER = "…";
    static constexpr const char* START_WHAT = "préparation";
    static constexpr const char* START_WHY = "le premier essai démarre dans deux secondes";
    static constexpr const char* NO_STREAM = "AUCUN FLUX À JOUER — le fichier ne s'est pas chargé";
    static constexpr const char* FOOTER = "Notez les lettres que vous ENTENDEZ.";
    // Peaks, in this order: "Master", "Musique", "Effets", "Voix".
    static constexpr std::array<std::string_view, 4> BUSES = {"Master", "Musique", "Effets", "Voix"};
    static constexpr double SILENT_DB = -200.0;

    ZVSoundProbeRun(bool automatic, std::ostream& out);

    // One frame with each bus's left-channel peak (linear) of that frame.
    // Returns the index of the trial that starts at this frame, or -1.
    int frame(const std::array<double, 4>& peaks);

    bool automatic() const { return _automatic; }
    // The trial being played, -1 before the first.
    int current() const { return _current; }
    // In automatic mode, once the last trial's peaks are printed.
    bool finished() const { return _finished; }
    int64_t frames() const { return _frames; }

    // Whether the trial changes at that frame count (1 for the first frame).
    static bool change_due(int64_t frame, bool automatic);
    // "    crêtes : Mas -12  Mus -200  Eff -6  Voi -200".
    static std::string peaks_line(const std::array<double, 4>& peaks);
    // "%s  %s" of every trial, one a line.
    static std::string trial_list();

private:
    bool _automatic = false;
    std::ostream& _out;
    int64_t _frames = 0;
    int _current = -1;
    int _played = 0;
    bool _finished = false;
    std::array<double, 4> _peaks = {};
};
