// The game's own sounds, made from nothing but arithmetic: the effect groups
// and the two note scales as 16-bit WAV files, the music styles' layers as raw
// 16-bit PCM loops for oggenc, the list of commentator lines for espeak-ng, and
// the manifest src/data/audio.json that names them all.
//
// Deterministic: a fixed generator, no clock, no input but the output folder;
// built with -ffp-contract=off so the same compiler gives the same bytes.
//
// Usage: zv_sound_synth OUT_DIR  (writes OUT_DIR/sfx/*.wav, OUT_DIR/music/*.raw,
// OUT_DIR/voice_lines.txt and OUT_DIR/audio.json)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Frames per second of every sound made here. It sets the time step in make(), the filter
// coefficient, the WAV header and the harmonic limit of the oscillators, so the raw loops must be
// encoded at this rate too.
constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979323846;

// A 32-bit xorshift generator. The state must never be zero, because shifts and xors of zero stay
// zero. A default-constructed Rng restarts the same sequence, which is what makes repeated runs
// draw the same noise.
struct Rng {
    uint32_t s = 0x2545F491u;
    double uniform() { // [0, 1)
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The top 24 bits divided by 2^24, so the largest result is 16777215/16777216 and 1.0 is
        // never reached.
        return static_cast<double>(s >> 8) / 16777216.0;
    }
    double signed_unit() { return 2.0 * uniform() - 1.0; }
};

// Equal temperament around note 69 = 440 Hz: twelve notes up doubles the pitch, so note 81 gives
// 880 Hz and note 57 gives 220 Hz.
double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Band-limited oscillators by summed harmonics (offline, so cost is no concern).
double saw(double phase, double hz, int max_harmonics = 40) {
    // Phase counts cycles, not radians; hz only decides where the harmonics stop. The limit is
    // 0.45 * RATE = 9922.5 Hz, under half the rate, so no partial folds back as a false tone. At
    // 440 Hz the sum ends at k = 22 (9680 Hz); at 110 Hz the default cap of 40 ends it first.
    double v = 0.0;
    for (int k = 1; k <= max_harmonics && k * hz < RATE * 0.45; ++k) v += std::sin(2.0 * PI * k * phase) / k;
    // The full series peaks at pi/2, so this factor brings the wave to about -1..1. A truncated
    // sum can overshoot a little, which the writers absorb by scaling or clamping.
    return v * (2.0 / PI);
}
double square(double phase, double hz, int max_harmonics = 40) {
    // Odd harmonics only. max_harmonics bounds the harmonic's number, not the count of terms: a
    // cap of 7 sums k = 1, 3, 5 and 7.
    double v = 0.0;
    for (int k = 1; k <= max_harmonics && k * hz < RATE * 0.45; k += 2)
        v += std::sin(2.0 * PI * k * phase) / k;
    return v * (4.0 / PI);
}
double triangle(double phase) {
    // Keeps the fractional cycle, so any phase is accepted, negative ones included. The wave
    // starts at -1, crosses 0 at a quarter cycle and peaks at 1 at half a cycle.
    const double p = phase - std::floor(phase);
    return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
}

// Attack, then exponential decay to silence.
double env_ad(double t, double attack, double decay) {
    // decay is a time constant: the level is 1/e one decay after the attack and approaches zero
    // without reaching it, so the caller's buffer length decides where the sound ends. An attack
    // of 0 skips the ramp and its division.
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}
// Attack, hold at 1 until release starts, linear release.
double env_ahr(double t, double attack, double length, double release) {
    // length is measured from t = 0 and includes the attack, so attack should be shorter than
    // length or the hold is never reached. release must be above zero, since it divides the time
    // past length.
    if (t < 0.0 || t > length + release) return 0.0;
    if (t < attack) return t / attack;
    if (t < length) return 1.0;
    return 1.0 - (t - length) / release;
}

// A one-pole low-pass filter whose output depends on every sample before. Feed it one sample per
// frame, in order, and give each sound its own instance, or the tail of one leaks into the next.
struct OnePole {
    double y = 0.0;
    double lowpass(double x, double cutoff) {
        // The share of the distance to the input covered in one frame, always between 0 and 1 for
        // a positive cutoff: 1600 Hz gives about 0.37. It is worked out on each call, so the
        // cutoff may move during a sound, as in super_fire.
        const double a = 1.0 - std::exp(-2.0 * PI * cutoff / RATE);
        y += a * (x - y);
        return y;
    }
};

using Buffer = std::vector<double>;

// --- writing ------------------------------------------------------------------------------------

void put16(std::ofstream& f, uint16_t v) {
    // Low byte first whatever the host's byte order, as WAV requires. write_raw uses the same
    // order for its headerless samples.
    f.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8));
}
void put32(std::ofstream& f, uint32_t v) {
    put16(f, static_cast<uint16_t>(v & 0xffff));
    put16(f, static_cast<uint16_t>(v >> 16));
}

std::vector<int16_t> to_pcm(const Buffer& b, double peak_target) {
    // A tiny floor instead of zero: a silent or empty buffer would otherwise divide by zero below.
    double peak = 1e-9;
    for (double v : b) peak = std::max(peak, std::abs(v));
    const double g = peak_target / peak;
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(b[i] * g, -1.0, 1.0) * 32767.0));
    return out;
}

// Writes a mono 16-bit PCM file with the 44-byte header, normalised to the given peak. The stream
// creates the file but not its folder, so OUT_DIR/sfx must already exist.
void write_wav(const std::string& path, const Buffer& b, double peak = 0.85) {
    const std::vector<int16_t> pcm = to_pcm(b, peak);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes minus 8 is 36, plus two
    // bytes per sample.
    put32(f, static_cast<uint32_t>(36 + pcm.size() * 2));
    f.write("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, then PCM, one channel, frame rate, bytes per second, bytes
    // per frame and bits per sample. The byte rate and the frame size must change together if the
    // channels or the sample width ever do.
    put32(f, 16);
    put16(f, 1);
    put16(f, 1);
    put32(f, RATE);
    put32(f, RATE * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, static_cast<uint32_t>(pcm.size() * 2));
    for (int16_t v : pcm) put16(f, static_cast<uint16_t>(v));
}

// Unlike write_wav, applies a fixed gain and does not normalise, so the layers of a style keep
// their balance against each other; anything beyond full scale is clamped. The file has no header,
// so the encoder must be told rate, width and channel count.
void write_raw(const std::string& path, const Buffer& b, double gain) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    for (double v : b)
        put16(f, static_cast<uint16_t>(
                     static_cast<int16_t>(std::lround(std::clamp(v * gain, -1.0, 1.0) * 32767.0))));
}

// --- effects ------------------------------------------------------------------------------------

Buffer make(double seconds, const std::function<double(double)>& f) {
    // Calls f exactly once per frame in rising time order. The sounds below rely on that: their
    // lambdas advance phases, filters and the noise generator held outside them. A fraction of a
    // frame at the end is dropped.
    Buffer b(static_cast<size_t>(seconds * RATE));
    for (size_t i = 0; i < b.size(); ++i) b[i] = f(static_cast<double>(i) / RATE);
    return b;
}

// A struck body: a pitched thump with a noise transient, brighter when harder.
Buffer knock(Rng& rng, double hz, double decay, double brightness, double noise) {
    // The filter and the phase live outside the lambda because both carry over from frame to
    // frame. The buffer lasts six decay constants plus 20 ms, by which time the body has fallen to
    // about 0.25 % of its level.
    OnePole lp;
    double phase = 0.0;
    return make(decay * 6.0 + 0.02, [&](double t) {
        // The pitch starts at 1.6 times hz and settles within a few hundredths of a second, which
        // gives the strike its snap.
        const double f = hz * (1.0 + 0.6 * std::exp(-t / 0.01));
        // The frequency moves, so the phase is summed frame by frame; multiplying the current
        // frequency by t would bend the pitch wrongly.
        phase += f / RATE;
        const double body = std::sin(2.0 * PI * phase) + 0.35 * std::sin(2.0 * PI * 2.71 * phase);
        // The noise has its own 6 ms decay and bypasses the body's envelope, so a longer decay
        // lengthens the thump but not the click.
        const double n = lp.lowpass(rng.signed_unit(), brightness) * noise * std::exp(-t / 0.006);
        return (body * env_ad(t, 0.0008, decay) + n);
    });
}

// A mallet-like bar: a fundamental with inharmonic partials (marimba or bell).
Buffer bar(double hz, double seconds, const std::vector<std::pair<double, double>>& partials, double decay) {
    // Each partial is {ratio to hz, amplitude}. Its decay is divided by its ratio, so high
    // partials die first as in a real bar: with decay 0.12, the 3.93 partial has a time constant
    // of about 0.03 s.
    return make(seconds, [&](double t) {
        double v = 0.0;
        for (auto [ratio, amp] : partials)
            v += amp * std::sin(2.0 * PI * hz * ratio * t) * std::exp(-t * ratio / decay);
        // Here the envelope serves for its 2 ms attack, which avoids a click; its 10 s decay takes
        // off only about 7 % over the longest bar.
        return v * env_ad(t, 0.002, 10.0);
    });
}

Buffer tones(const std::vector<double>& notes, double step, double length, double (*shape)(double, double)) {
    const double total = step * (notes.size() - 1) + length + 0.05;
    return make(total, [&](double t) {
        double v = 0.0;
        for (size_t i = 0; i < notes.size(); ++i) {
            // Time since this note began. Using it for the phase as well starts each note at the
            // beginning of its cycle, with no jump.
            const double u = t - step * i;
            if (u < 0.0) continue;
            const double hz = midi_hz(notes[i]);
            v += shape(hz * u, hz) * env_ad(u, 0.004, length * 0.45);
        }
        return v;
    });
}

// These three give the oscillators the (phase, hz) signature tones() takes, with few harmonics for
// a rounder timbre; pure has a single partial and needs no pitch limit.
double soft_square(double phase, double hz) { return square(phase, hz, 7); }
double soft_saw(double phase, double hz) { return saw(phase, hz, 10); }
double pure(double phase, double) { return std::sin(2.0 * PI * phase); }

// One manifest entry of the effects: the name is the JSON key, the samples are file names under
// sfx without folder or extension.
struct Group {
    std::string name;
    std::vector<std::string> samples;
};

// Renders and writes every effect, returning the groups in the order the manifest lists them.
std::vector<Group> make_effects(const std::string& dir) {
    // Shared by all the effects, so the noise in each depends on the draws before it: adding,
    // removing, lengthening or reordering a noisy effect changes the bytes of the noisy ones after
    // it. Those built by tones() and bar() draw nothing.
    Rng rng;
    std::vector<Group> groups;
    // A group with a single sample, which carries the group's own name with no number.
    auto one = [&](const std::string& name, const Buffer& b, double peak = 0.8) {
        write_wav(dir + "/sfx/" + name + ".wav", b, peak);
        groups.push_back({name, {name}});
    };
    // A group of variants numbered from 1 in list order: hit_light_1, hit_light_2, hit_light_3.
    // Each is normalised on its own to the same peak, so the variants differ in timbre and not in
    // peak level.
    auto many = [&](const std::string& name, const std::vector<Buffer>& list, double peak = 0.8) {
        Group g{name, {}};
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string sample = name + "_" + std::to_string(i + 1);
            write_wav(dir + "/sfx/" + sample + ".wav", list[i], peak);
            g.samples.push_back(sample);
        }
        groups.push_back(g);
    };
    one("ui_move", tones({84}, 0.0, 0.05, pure), 0.45);
    one("ui_select", tones({79, 86}, 0.045, 0.09, soft_square), 0.5);
    one("ui_deny", tones({52, 49}, 0.07, 0.12, soft_square), 0.55);
    one("duel_start", tones({60, 64, 67, 72}, 0.07, 0.35, soft_saw), 0.7);
    one("serve", tones({88, 93}, 0.03, 0.08, pure), 0.5);
    one("goal_for", tones({67, 71, 74, 79, 83}, 0.08, 0.5, soft_saw), 0.8);
    one("goal_against", tones({64, 60, 57, 52}, 0.11, 0.45, soft_square), 0.7);
    one("super_ready", tones({84, 88, 91, 96}, 0.05, 0.3, pure), 0.55);
    one("run_win", tones({60, 64, 67, 72, 67, 72, 76, 79}, 0.12, 0.7, soft_saw), 0.8);
    one("run_lose", tones({67, 63, 60, 55, 51, 48}, 0.16, 0.6, soft_square), 0.7);
    {
        OnePole lp;
        double phase = 0.0;
        one("super_fire", make(0.7, [&](double t) {
                // The sweep climbs from 180 Hz to about 621 Hz at 0.7 s while the noise filter
                // opens from 400 to 3900 Hz. The envelope's hold and release (0.5 + 0.2) end just
                // as the buffer does.
                const double hz = 180.0 + 900.0 * t * t;
                phase += hz / RATE;
                const double whoosh = lp.lowpass(rng.signed_unit(), 400.0 + 5000.0 * t);
                return (0.6 * saw(phase, hz, 12) + 0.8 * whoosh) * env_ahr(t, 0.05, 0.5, 0.2);
            }));
    }
    // From light to hard, the three hit groups get lower in pitch, longer, noisier, brighter and
    // higher in peak. Keep those trends together when tuning one of them.
    many("hit_light",
         {knock(rng, 620, 0.018, 2500, 0.5), knock(rng, 660, 0.016, 2800, 0.5),
          knock(rng, 590, 0.02, 2300, 0.5)},
         0.45);
    many("hit_mid",
         {knock(rng, 520, 0.026, 4200, 0.8), knock(rng, 560, 0.024, 4600, 0.8),
          knock(rng, 500, 0.028, 4000, 0.8)},
         0.65);
    many("hit_hard",
         {knock(rng, 430, 0.034, 7000, 1.2), knock(rng, 460, 0.032, 7500, 1.2),
          knock(rng, 410, 0.036, 6800, 1.2)},
         0.85);
    many("cushion", {knock(rng, 180, 0.05, 600, 0.4), knock(rng, 200, 0.045, 700, 0.4)}, 0.55);
    many("rail",
         {knock(rng, 300, 0.03, 3000, 0.9), knock(rng, 330, 0.028, 3300, 0.9),
          knock(rng, 280, 0.032, 2800, 0.9)},
         0.6);
    // The scales: a major pentatonic climbing over an octave and a half.
    const int degrees[8] = {0, 2, 4, 7, 9, 12, 14, 16};
    // Both scales follow degrees in order, so sample numbers 1 to 8 climb in pitch. wood starts at
    // 440 Hz; mark is an octave higher, with other partials and a longer ring.
    std::vector<Buffer> wood, mark;
    for (int d : degrees) {
        wood.push_back(bar(midi_hz(69 + d), 0.5, {{1.0, 1.0}, {3.93, 0.35}, {10.7, 0.08}}, 0.12));
        mark.push_back(bar(midi_hz(81 + d), 0.7, {{1.0, 1.0}, {2.76, 0.4}, {5.4, 0.15}}, 0.3));
    }
    many("wood", wood, 0.6);
    many("mark", mark, 0.5);
    return groups;
}

// --- music --------------------------------------------------------------------------------------

struct Style {
    // The id prefixes the layer files and is the manifest key; main also compares it with fixed
    // ids to choose the manifest section. The title is written only for styles outside per_skin.
    std::string id, title;
    double bpm;
    int root;                          // MIDI note of the key
    // Rising offsets from root within one octave. Degrees beyond the list continue in the next
    // octave, see note_hz.
    std::vector<int> scale;            // semitones
    // The number of entries is the loop's length in bars. Keep it even: the lead phrase is laid
    // down two bars at a time.
    std::vector<int> chords;           // scale degree of each bar's chord
    int pad_wave, lead_wave;           // 0 sine, 1 saw, 2 square, 3 triangle
    std::vector<int> kick, snare, hat; // steps of 16 per bar
    // make_music reads exactly 16 entries here and 32 in lead without checking the size, so
    // shorter patterns would be read past their end.
    std::vector<int> bass;             // 16 steps: -1 rest, else scale degree offset from the chord
    std::vector<int> lead;             // 32 steps over two bars: -1 rest, else scale degree
    // Delay of the odd sixteenth steps, as a fraction of a step; 0 is straight time.
    double swing;
};

// Maps the wave numbers of Style to oscillators; any number other than 1, 2 or 3 gives a sine.
// harmonics matters only to the saw and the square.
double wave(int kind, double phase, double hz, int harmonics) {
    switch (kind) {
    case 1:
        return saw(phase, hz, harmonics);
    case 2:
        return square(phase, hz, harmonics);
    case 3:
        return triangle(phase);
    default:
        return std::sin(2.0 * PI * phase);
    }
}

struct Loop {
    Buffer b;
    // Adds a sound starting at frame `at`, wrapping round the loop's end.
    void add(size_t at, const Buffer& sound, double gain) {
        // The modulo folds a tail that runs past the end back onto the start, so the loop repeats
        // without a cut. The buffer must already have its final, non-zero length.
        const size_t n = b.size();
        for (size_t i = 0; i < sound.size(); ++i) b[(at + i) % n] += sound[i] * gain;
    }
};

double note_hz(const Style& s, int degree, int octave) {
    const int n = static_cast<int>(s.scale.size());
    // Floor division, which plain integer division does not give for negative degrees. With a
    // seven-note scale, degree 9 is one octave up at index 2, and degree -1 is one octave down at
    // index 6.
    int oct = octave + (degree >= 0 ? degree / n : -((-degree + n - 1) / n));
    int d = ((degree % n) + n) % n;
    return midi_hz(s.root + 12 * oct + s.scale[static_cast<size_t>(d)]);
}

// One note of a style: two slightly detuned copies of the wave, mixed 0.6 to 0.4 so the sum keeps
// the level of one, then filtered and shaped. The result lasts seconds plus release, so callers
// that fill a slot exactly will overlap the next one.
Buffer synth_note(int kind, double hz, double seconds, double attack, double release, int harmonics,
                  double cutoff) {
    OnePole lp, lp2;
    return make(seconds + release, [&](double t) {
        const double detune = 1.0 + 0.003 * std::sin(2.0 * PI * 5.0 * t);
        const double v = wave(kind, hz * t * detune, hz, harmonics) * 0.6 +
                         wave(kind, hz * 1.004 * t, hz, harmonics) * 0.4;
        // Two filters in series cut the highs twice as steeply as one. The envelope comes after
        // them, so the fade still reaches zero at the end.
        return lp2.lowpass(lp.lowpass(v, cutoff), cutoff) * env_ahr(t, attack, seconds, release);
    });
}

// Renders a style as four loops of identical length and writes each to its own raw file, so they
// stay aligned when repeated together. Returns the layer names and replaces enter with one value
// per layer, in the same order.
std::vector<std::string> make_music(const std::string& dir, const Style& s, std::vector<double>& enter) {
    const int bars = static_cast<int>(s.chords.size());
    const double beat = 60.0 / s.bpm;
    // A sixteenth note. At 160 bpm a beat is 0.375 s and a step 0.09375 s; four bars then make 6
    // s, or 132300 frames.
    const double step = beat / 4.0;
    const size_t frames = static_cast<size_t>(std::lround(bars * 4 * beat * RATE));
    // A fresh generator for each style: its snare and hat noise does not depend on which styles
    // were rendered before it.
    Rng rng;
    // Start frame of a step. It is computed from the loop's beginning and rounded once, so
    // rounding errors do not build up over the bars. In velours (96 bpm, swing 0.28) odd steps
    // come about 0.044 s late. The modulo keeps a position at or past the end inside the loop.
    auto at = [&](int bar, int st) {
        double t = (bar * 16 + st) * step;
        if (st % 2 == 1) t += s.swing * step;
        return static_cast<size_t>(std::lround(t * RATE)) % frames;
    };
    Loop pad{Buffer(frames)}, drums{Buffer(frames)}, bass{Buffer(frames)}, lead{Buffer(frames)};
    // Harmony: a triad held through each bar.
    for (int bar = 0; bar < bars; ++bar) {
        const int c = s.chords[static_cast<size_t>(bar)];
        // Every other degree of the scale from the chord's own, so the scale decides whether the
        // triad is major or minor.
        for (int k : {0, 2, 4}) {
            // Held until 0.05 s before the bar ends and released over 0.3 s, so each chord fades
            // 0.25 s into the next; the last bar's fade wraps onto the first.
            Buffer n = synth_note(s.pad_wave, note_hz(s, c + k, 0), 4 * beat - 0.05, 0.25, 0.3, 12, 1600.0);
            pad.add(at(bar, 0), n, 0.22);
        }
    }
    // Drums.
    Buffer kick = make(0.35, [](double t) {
        // The phase is the integral of a pitch falling from 155 Hz to 45 Hz, 45 + 110 * exp(-30
        // t), written in closed form so nothing has to be accumulated.
        const double ph = 45.0 * t + (110.0 / 30.0) * (1.0 - std::exp(-30.0 * t));
        return std::sin(2.0 * PI * ph) * env_ad(t, 0.001, 0.12);
    });
    OnePole sl;
    Buffer snare = make(0.25, [&](double t) {
        const double n = rng.signed_unit() - sl.lowpass(rng.signed_unit(), 900.0);
        return (0.7 * n + 0.4 * std::sin(2.0 * PI * 190.0 * t)) * env_ad(t, 0.001, 0.06);
    });
    OnePole hl;
    Buffer hat = make(0.08, [&](double t) {
        const double x = rng.signed_unit();
        // The noise minus its own low-passed copy leaves the highs. Both terms must use the same
        // x, or the lows would not cancel.
        return (x - hl.lowpass(x, 5000.0)) * env_ad(t, 0.0005, 0.018);
    });
    // Each drum was rendered once above and is mixed in at every hit, so hits of one drum are
    // identical and the pattern draws no further noise.
    for (int bar = 0; bar < bars; ++bar) {
        for (int st : s.kick) drums.add(at(bar, st), kick, 0.9);
        for (int st : s.snare) drums.add(at(bar, st), snare, 0.5);
        for (int st : s.hat) drums.add(at(bar, st), hat, 0.35);
    }
    // Bass: the chord's root an octave down, on the pattern's steps.
    for (int bar = 0; bar < bars; ++bar) {
        const int c = s.chords[static_cast<size_t>(bar)];
        for (int st = 0; st < 16; ++st) {
            const int d = s.bass[static_cast<size_t>(st)];
            if (d < 0) continue;
            // Octave -2 is two octaves below the pad's chord tones: with root 57, the first
            // chord's bass is note 33, 55 Hz. At 1.6 steps plus the release, a note runs into the
            // following step.
            Buffer n = synth_note(1, note_hz(s, c + d, -2), step * 1.6, 0.004, 0.05, 16, 700.0);
            bass.add(at(bar, st), n, 0.5);
        }
    }
    // Lead: a two-bar phrase over the scale, repeated.
    for (int bar = 0; bar < bars; bar += 2) {
        for (int st = 0; st < 32; ++st) {
            const int d = s.lead[static_cast<size_t>(st)];
            if (d < 0) continue;
            Buffer n = synth_note(s.lead_wave, note_hz(s, d, 1), step * 1.8, 0.01, 0.12, 10, 3500.0);
            // Steps 0 to 15 fall in the first bar of the pair and 16 to 31 in the second: step 20
            // is step 4 of bar + 1. The lead's degrees count from the key, not from the current
            // chord.
            lead.add(at(bar + st / 16, st % 16), n, 0.36);
        }
    }
    std::vector<std::string> names;
    // This order ties together the gains, the returned names and the enter values; a layer added
    // or moved here must be moved in all of them.
    const std::pair<const char*, Loop*> layers[] = {
        {"pad", &pad}, {"drums", &drums}, {"bass", &bass}, {"lead", &lead}};
    const double gains[] = {0.9, 0.8, 0.8, 0.7};
    int i = 0;
    for (auto [name, loop] : layers) {
        const std::string layer = s.id + "_" + name;
        // The common factor 0.55 lowers all four layers alike and leaves their balance to gains;
        // the pad, for instance, is written at 0.495.
        write_raw(dir + "/music/" + layer + ".raw", loop->b, gains[i++] * 0.55);
        names.push_back(layer);
    }
    enter = {0.0, 0.3, 0.55, 0.8};
    return names;
}

// The scales shared by several styles, seven notes each. DORIAN differs from MINOR only in its
// sixth, 9 semitones instead of 8.
const std::vector<int> MINOR = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> MAJOR = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> DORIAN = {0, 2, 3, 5, 7, 9, 10};

// Each entry is filled by position, so its values must follow the field order of Style. The order
// of the entries is also their order in the manifest, and the id "pulsation" must stay, since main
// writes it as the default.
std::vector<Style> styles() {
    const std::vector<int> four = {0, 4, 8, 12};
    const std::vector<int> eighths = {0, 2, 4, 6, 8, 10, 12, 14};
    const std::vector<int> sixteenths = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    return {
        {"pulsation",
         "Pulsation",
         160,
         57,
         MINOR,
         {0, 5, 2, 6},
         1,
         1,
         four,
         {4, 12},
         eighths,
         {0, -1, 0, -1, 0, -1, 0, 7, 0, -1, 0, -1, 0, -1, 4, -1},
         {7, -1, 9, -1, 11, -1, 9,  7,  -1, -1, 4, -1, 7, -1, -1, -1,
          7, -1, 9, -1, 11, -1, 12, -1, 11, -1, 9, -1, 7, -1, -1, -1},
         0.0},
        {"arcade",
         "Arcade",
         150,
         60,
         MAJOR,
         {0, 3, 4, 0},
         2,
         2,
         {0, 6, 8},
         {4, 12},
         eighths,
         {0, -1, 7, -1, 0, -1, 7, -1, 0, -1, 7, -1, 0, 2, 4, -1},
         {7, 9, 11, 14, 11, 9,  7,  -1, 4, -1, 7, -1, 9, -1, -1, -1,
          7, 9, 11, 14, 16, 14, 11, -1, 9, -1, 7, -1, 4, -1, -1, -1},
         0.0},
        {"orage",
         "Orage",
         174,
         52,
         MINOR,
         {0, 0, 5, 4},
         1,
         1,
         {0, 10},
         {4, 12},
         sixteenths,
         {0, 0, -1, 0, -1, 0, 0, -1, 0, -1, 0, 0, -1, 3, -1, 4},
         {7, -1, -1, 8, -1, 7,  -1, 4,  -1, -1, 3,  -1, 4, -1, -1, -1,
          7, -1, -1, 8, -1, 10, -1, 11, -1, -1, 10, -1, 7, -1, -1, -1},
         0.0},
        {"velours",
         "Velours",
         96,
         62,
         DORIAN,
         {0, 3, 1, 4},
         0,
         3,
         {0, 7, 10},
         {4, 12},
         eighths,
         {0, -1, -1, -1, -1, -1, 4, -1, 0, -1, -1, 2, -1, -1, 4, -1},
         {4, -1, -1, 6, -1, -1, 7, -1, -1, -1, 6, -1, 4, -1, -1, -1,
          2, -1, -1, 4, -1, -1, 6, -1, 7,  -1, 9, -1, 7, -1, -1, -1},
         0.28},
        {"horizon",
         "Horizon",
         120,
         64,
         MAJOR,
         {0, 5, 3, 4},
         3,
         0,
         four,
         {12},
         {2, 6, 10, 14},
         {0, -1, -1, 0, -1, -1, 0, -1, 4, -1, -1, 4, -1, -1, 4, -1},
         {9, -1, -1, -1, 7, -1, -1, -1, 11, -1, -1, -1, 9, -1, 7,  -1,
          4, -1, -1, -1, 7, -1, -1, -1, 6,  -1, -1, -1, 4, -1, -1, -1},
         0.0},
        {"fonderie",
         "Fonderie",
         140,
         50,
         {0, 1, 3, 5, 7, 8, 10},
         {0, 1, 0, 6},
         2,
         1,
         {0, 3, 8, 11},
         {4, 12},
         eighths,
         {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 1, -1, 0, -1},
         {7, -1, 8, -1, 7,  -1, 5, -1, 3, -1, 1, -1, 0, -1, -1, -1,
          7, -1, 8, -1, 10, -1, 8, -1, 7, -1, 5, -1, 7, -1, -1, -1},
         0.0},
        // Music of the darker table skins, where bosses play.
        {"magma",
         "Magma",
         132,
         45,
         {0, 1, 4, 5, 7, 8, 10},
         {0, 1, 0, 5},
         1,
         2,
         {0, 3, 6, 8, 11, 14},
         {4, 12},
         eighths,
         {0, -1, 0, 0, -1, 0, -1, 0, 0, -1, 0, 0, -1, 1, -1, -1},
         {7, -1, -1, 8, -1, -1, 11, -1, 10, -1, 8, -1, 7, -1, -1, -1,
          4, -1, -1, 5, -1, -1, 8,  -1, 7,  -1, 5, -1, 4, -1, -1, -1},
         0.0},
        {"ebene",
         "Ébène",
         110,
         47,
         MINOR,
         {0, 5, 3, 4},
         0,
         3,
         {0, 8, 11},
         {4, 12},
         {2, 6, 10, 14},
         {0, -1, -1, -1, 0, -1, -1, 4, 0, -1, -1, -1, 0, -1, 3, -1},
         {4, -1, -1, -1, 3, -1, 2, -1, 0, -1, -1, -1, -1, -1, -1, -1,
          4, -1, -1, -1, 5, -1, 7, -1, 6, -1, 4,  -1, -1, -1, -1, -1},
         0.12},
    };
}

// --- commentator ----------------------------------------------------------------------------------

struct Line {
    // Names the line in the manifest and, with a number when a locale has several texts, each of
    // its recordings. It must be unique within lines(), or the voice table would repeat a JSON
    // key.
    const char* key;
    std::vector<const char*> fr, en, es, de, it, pt;
};

// The locales written out, in manifest order. A new one also needs a field in Line and a branch in
// texts_of, which falls back to French for a locale it does not know.
constexpr const char* LOCALES[] = {"fr", "en", "es", "de", "it", "pt"};

// Returns a reference into l, so the line must outlive its use; main holds it for the whole loop
// body.
const std::vector<const char*>& texts_of(const Line& l, const std::string& locale) {
    if (locale == "en") return l.en;
    if (locale == "es") return l.es;
    if (locale == "de") return l.de;
    if (locale == "it") return l.it;
    if (locale == "pt") return l.pt;
    return l.fr;
}

// Within an entry the texts follow the order of Line's fields: fr, en, es, de, it, pt. A swapped
// pair would compile and give a locale the wrong language.
std::vector<Line> lines() {
    return {
        {"title",
         {"Zelvorant !"},
         {"Zelvorant!"},
         {"¡Zelvorant!"},
         {"Zelvorant!"},
         {"Zelvorant!"},
         {"Zelvorant!"}},
        {"fight", {"Jouez !"}, {"Play!"}, {"¡A jugar!"}, {"Los!"}, {"Via!"}, {"Jogue!"}},
        {"count_3", {"Trois"}, {"Three"}, {"Tres"}, {"Drei"}, {"Tre"}, {"Três"}},
        {"count_2", {"Deux"}, {"Two"}, {"Dos"}, {"Zwei"}, {"Due"}, {"Dois"}},
        {"count_1", {"Un"}, {"One"}, {"Uno"}, {"Eins"}, {"Uno"}, {"Um"}},
        {"sudden_death",
         {"Mort subite !"},
         {"Sudden death!"},
         {"¡Muerte súbita!"},
         {"Sudden Death!"},
         {"Morte improvvisa!"},
         {"Morte súbita!"}},
        {"unlock",
         {"Nouveau déblocage !"},
         {"New unlock!"},
         {"¡Nuevo desbloqueo!"},
         {"Neu freigeschaltet!"},
         {"Nuovo sblocco!"},
         {"Novo desbloqueio!"}},
        {"double_goal",
         {"Doublé !"},
         {"Double goal!"},
         {"¡Doblete!"},
         {"Doppeltor!"},
         {"Doppietta!"},
         {"Golo duplo!"}},
        {"rewind",
         {"But annulé, on rembobine !"},
         {"Goal taken back!"},
         {"¡Gol anulado!"},
         {"Tor zurückgenommen!"},
         {"Gol annullato!"},
         {"Golo anulado!"}},
        {"win", {"Victoire !"}, {"Victory!"}, {"¡Victoria!"}, {"Sieg!"}, {"Vittoria!"}, {"Vitória!"}},
        {"lose", {"Défaite."}, {"Defeat."}, {"Derrota."}, {"Niederlage."}, {"Sconfitta."}, {"Derrota."}},
        {"run_win",
         {"La course est à vous !"},
         {"The run is yours!"},
         {"¡La partida es tuya!"},
         {"Der Lauf gehört dir!"},
         {"La corsa è tua!"},
         {"A corrida é tua!"}},
        {"run_lose",
         {"Fin de la course."},
         {"The run is over."},
         {"Fin de la partida."},
         {"Der Lauf ist vorbei."},
         {"La corsa è finita."},
         {"A corrida acabou."}},
        {"boss",
         {"Voici le boss !"},
         {"Here comes the boss!"},
         {"¡Aquí llega el jefe!"},
         {"Hier kommt der Boss!"},
         {"Ecco il boss!"},
         {"Aí vem o chefe!"}},
        {"goal_for",
         {"But !", "Superbe but !"},
         {"Goal!", "What a goal!"},
         {"¡Gol!", "¡Golazo!"},
         {"Tor!", "Was für ein Tor!"},
         {"Gol!", "Che gol!"},
         {"Golo!", "Que golo!"}},
        {"goal_against",
         {"But encaissé.", "Ils marquent."},
         {"Goal conceded.", "They score."},
         {"Gol en contra.", "Ellos marcan."},
         {"Gegentor.", "Sie treffen."},
         {"Gol subito.", "Segnano loro."},
         {"Golo sofrido.", "Eles marcam."}},
        {"praise",
         {"Magnifique !", "Quelle maîtrise !"},
         {"Magnificent!", "What control!"},
         {"¡Magnífico!", "¡Qué control!"},
         {"Großartig!", "Welche Kontrolle!"},
         {"Magnifico!", "Che controllo!"},
         {"Magnífico!", "Que controlo!"}},
        {"scorn",
         {"Réveillez-vous !", "Trop facile pour eux."},
         {"Wake up!", "Too easy for them."},
         {"¡Despierta!", "Demasiado fácil para ellos."},
         {"Aufwachen!", "Zu leicht für sie."},
         {"Svegliati!", "Troppo facile per loro."},
         {"Acorda!", "Fácil demais para eles."}},
        {"super_fire",
         {"Super lancé !"},
         {"Super launched!"},
         {"¡Súper lanzado!"},
         {"Super gestartet!"},
         {"Super lanciato!"},
         {"Super lançado!"}},
        {"elite",
         {"Un adversaire d'élite."},
         {"An elite opponent."},
         {"Un rival de élite."},
         {"Ein Elite-Gegner."},
         {"Un avversario d'élite."},
         {"Um adversário de elite."}},
        {"tie", {"Égalité !"}, {"All square!"}, {"¡Empate!"}, {"Ausgleich!"}, {"Pareggio!"}, {"Empate!"}},
        {"match_point",
         {"Balle de match !"},
         {"Match point!"},
         {"¡Punto de partido!"},
         {"Matchball!"},
         {"Match point!"},
         {"Ponto de partida!"}},
        {"level_up",
         {"Niveau supérieur !"},
         {"Level up!"},
         {"¡Subes de nivel!"},
         {"Stufe aufgestiegen!"},
         {"Livello superiore!"},
         {"Subiste de nível!"}},
        {"duel_start",
         {"Que le duel commence !"},
         {"Let the duel begin!"},
         {"¡Que empiece el duelo!"},
         {"Das Duell beginnt!"},
         {"Che il duello abbia inizio!"},
         {"Que comece o duelo!"}},
        {"duo_start",
         {"En double, c'est parti !"},
         {"Doubles, let's go!"},
         {"¡Dobles, vamos!"},
         {"Doppel, los geht's!"},
         {"Doppio, si parte!"},
         {"Duplas, vamos!"}},
        {"draft",
         {"Choisissez un pouvoir."},
         {"Pick a power."},
         {"Elige un poder."},
         {"Wähle eine Kraft."},
         {"Scegli un potere."},
         {"Escolhe um poder."}},
        {"shop",
         {"La boutique est ouverte."},
         {"The shop is open."},
         {"La tienda está abierta."},
         {"Der Laden ist offen."},
         {"Il negozio è aperto."},
         {"A loja está aberta."}},
        {"rally",
         {"Quel échange !"},
         {"What a rally!"},
         {"¡Qué intercambio!"},
         {"Was für ein Ballwechsel!"},
         {"Che scambio!"},
         {"Que troca de bolas!"}},
        {"super_ready",
         {"Super prêt !"},
         {"Super ready!"},
         {"¡Súper listo!"},
         {"Super bereit!"},
         {"Super pronto!"},
         {"Super pronto!"}},
    };
}

// Adds the quotes without escaping, so it suits only plain names and titles: no quote, backslash
// or control character. The spoken texts do not pass through here.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string list_json(const std::vector<std::string>& names) {
    std::string out = "[";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + quoted(names[i]);
    return out + "]";
}

// Two decimals per value: the enter list becomes [0.00, 0.30, 0.55, 0.80]. Finer differences would
// be lost.
std::string numbers_json(const std::vector<double>& v) {
    std::string out = "[";
    char buf[32];
    for (size_t i = 0; i < v.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%.2f", i ? ", " : "", v[i]);
        out += buf;
    }
    return out + "]";
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument is accepted; otherwise nothing is written and the exit code is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage : zv_sound_synth DOSSIER\n");
        return 2;
    }
    // The folder must already contain sfx and music, because the file streams do not create
    // directories.
    const std::string dir = argv[1];
    const std::vector<Group> groups = make_effects(dir);

    std::string music_styles, per_skin;
    for (const Style& s : styles()) {
        // Filled by make_music, so the call has to come before the entry is put together below.
        std::vector<double> enter;
        const std::vector<std::string> layers = make_music(dir, s, enter);
        char bpm[32];
        // %g keeps whole tempos short: 160 and not 160.000000.
        std::snprintf(bpm, sizeof bpm, "%g", s.bpm);
        const bool skin = s.id == "magma" || s.id == "ebene";
        // Picks the section this style is appended to. Whether a comma comes first depends on that
        // section being empty, so the two lists stay valid JSON however the styles are
        // interleaved.
        std::string& target = skin ? per_skin : music_styles;
        target += std::string(target.empty() ? "" : ",\n") + "      " + quoted(s.id) + ": {\n" +
                  (skin ? "" : "        \"title\": " + quoted(s.title) + ",\n") +
                  "        \"layers\": " + list_json(layers) +
                  ",\n        \"enter\": " + numbers_json(enter) + ",\n        \"bpm\": " + bpm + "\n      }";
    }

    // Voice lines: "locale name text" per line for espeak-ng, and the table.
    std::ofstream voice(dir + "/voice_lines.txt", std::ios::trunc);
    std::string voice_json;
    for (const char* locale : LOCALES) {
        std::string table;
        for (const Line& l : lines()) {
            const std::vector<const char*>& texts = texts_of(l, locale);
            std::vector<std::string> names;
            for (size_t i = 0; i < texts.size(); ++i) {
                // The number depends on the count in this locale: goal_for, with two texts, gives
                // goal_for_1 and goal_for_2, while title stays title.
                const std::string name =
                    std::string(l.key) + (texts.size() > 1 ? "_" + std::to_string(i + 1) : "");
                // Tab-separated, because the texts contain spaces. The same name recurs for each
                // locale, so only locale and name together identify a recording.
                voice << locale << '\t' << name << '\t' << texts[i] << '\n';
                names.push_back(name);
            }
            table +=
                std::string(table.empty() ? "" : ",\n") + "      " + quoted(l.key) + ": " + list_json(names);
        }
        voice_json += std::string(voice_json.empty() ? "" : ",\n") + "    " + quoted(locale) + ": {\n" +
                      table + "\n    }";
    }

    std::string sfx;
    // Sample names come from the groups make_effects returned, so the manifest lists the names it
    // used for its files.
    for (const Group& g : groups)
        sfx += std::string(sfx.empty() ? "" : ",\n") + "    " + quoted(g.name) + ": " + list_json(g.samples);
    std::ofstream manifest(dir + "/audio.json", std::ios::trunc);
    // The collected pieces carry commas only between their entries; the commas between sections
    // are written here, and the last section has none after it.
    manifest << "{\n  \"sfx\": {\n"
             << sfx << "\n  },\n  \"voice\": {\n"
             << voice_json << "\n  },\n  \"music\": {\n    \"default\": \"pulsation\",\n    \"styles\": {\n"
             << music_styles << "\n    },\n    \"per_skin\": {\n"
             << per_skin << "\n    }\n  }\n}\n";
    return 0;
}
