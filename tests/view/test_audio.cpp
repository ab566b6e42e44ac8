// The sound engine: the music's filter and duck laws and the intensity's slew,
// picking without repeat (effects and voice keys apart), voice priorities,
// urgency, the French fallback and voice packs, missing files, and rendered
// audio: layers open at their thresholds, the packaged content through a
// scripted match never passes the ceiling, and rendering allocates nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_content.hpp"
#include "run/zv_options.hpp"
#include "run/zv_text.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"
#include "support/zv_alloc_counter.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_fake_audio_output.hpp"
#include "support/zv_fake_platform.hpp"
#include "support/zv_input_events.hpp"
#include "support/zv_temp_dir.hpp"
#include "text/zv_text_shaper.hpp"
#include "view/zv_audio.hpp"
#include "view/zv_feedback.hpp"
#include "view/zv_match_controller.hpp"
#include "view/zv_match_cues.hpp"
#include "view/zv_renderer.hpp"

namespace fs = std::filesystem;

namespace {

// A short 16-bit mono WAV of a sine.
void write_wav(const std::string& path, double hz, double seconds = 0.05, int rate = 22050) {
    fs::create_directories(fs::path(path).parent_path());
    // The cast drops the fraction: 0.05 s at 22050 Hz is 1102.5, so 1102 samples are written. The
    // two sizes in the header use this same count.
    const int n = static_cast<int>(seconds * rate);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    // Writes the low byte first, the order WAV requires, whatever the byte order of the machine.
    auto put = [&f](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus 2 bytes per sample. With 1102 samples that is
    // 2240.
    put(36 + n * 2, 4);
    f.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    // Bytes per second: one channel of two bytes per sample. It has to agree with the block size
    // and the 16 bits written next.
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    f.write("data", 4);
    put(n * 2, 4);
    // The peak of 8000 is about a quarter of the 16-bit range. The double cast keeps the bit
    // pattern of negative samples, of which put() writes the lower two bytes.
    for (int i = 0; i < n; ++i)
        put(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate))), 2);
}

void copy_ogg(const std::string& fixture, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(std::string(ZV_TEST_DATADIR) + "/audio/" + fixture, to,
                  fs::copy_options::overwrite_existing);
}

// A packaged-data folder of its own, a user folder, and the warnings written.
struct AudioCase {
    ZVTempDir data, user;
    // Declared after the folders because it needs the user folder's path. It also goes first on
    // destruction, so the variable is put back while that folder still exists.
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    // Closes whatever log was open before this case, so that warnings() does not read lines
    // written for another one.
    AudioCase() {
        ZVLog::close();
        ZVLog::set_stderr(false);
    }
    // The body of a destructor runs before the members are destroyed, so the log is closed while
    // its folder is still there.
    ~AudioCase() {
        ZVLog::close();
        ZVLog::set_stderr(true);
    }
    // Names may contain subfolders, which are created on the way. The stream is a temporary, so
    // the file is written and closed by the end of the statement.
    void put(const std::string& name, const std::string& text) const {
        fs::create_directories(fs::path(data.file(name)).parent_path());
        std::ofstream(data.file(name), std::ios::binary | std::ios::trunc) << text;
    }
    // A log that cannot be read counts as empty text, so a warning that was expected but not
    // written fails the search in the usual way.
    std::string warnings() const { return ZVFiles::read_text(ZVLog::current_path()).value_or(""); }
    std::string sfx(const std::string& name) const { return data.file("assets/audio/sfx/" + name + ".wav"); }
    std::string voice(const std::string& loc, const std::string& name) const {
        return data.file("assets/audio/voice/" + loc + "/" + name + ".ogg");
    }
    std::string layer(const std::string& name) const {
        return data.file("assets/audio/music/" + name + ".ogg");
    }
};

// A uniform generator that returns the given values in turn.
ZVAudio::Uniform sequence(std::vector<double> values) {
    // The index lives in the closure and wraps round, so a single value makes a constant
    // generator. The list must not be empty, as the index is taken modulo its size.
    return [values = std::move(values), i = size_t{0}]() mutable { return values[i++ % values.size()]; };
}

// Some names here have no file on purpose: "missing", "en_missing", "en_pack" and "nowhere".
// "gone" is left without a sample and "half" with one. The "broken" style names a layer that does
// not exist, and "short" has two layers but one threshold. Tests count on these gaps, and on five
// groups remaining out of six.
constexpr const char* MANIFEST = R"({
  "sfx": {"pair": ["a", "b"], "goal_for": ["a", "b"], "solo": ["a"], "half": ["a", "missing"],
          "gone": ["missing"], "mark": ["a", "b", "c"]},
  "voice": {
    "fr": {"goal_for": ["fr_1", "fr_2"], "win": ["fr_1"], "only_fr": ["fr_1"], "empty": []},
    "en": {"goal_for": ["en_1", "en_2"], "win": ["en_missing"], "pack": ["en_pack"]}
  },
  "music": {"default": "tones",
            "styles": {"tones": {"title": "Trois sons", "layers": ["l110", "l165", "l220"],
                                 "enter": [0.0, 0.3, 0.6], "bpm": 120},
                       "broken": {"layers": ["l110", "nowhere"], "enter": [0.0, 0.5]},
                       "short": {"layers": ["l110", "l165"], "enter": [0.0]}},
            "per_skin": {"magma": {"layers": ["l220"], "enter": [0.0], "bpm": 90}}}
})";

// Writes the files the manifest names, except those meant to be absent. Adding one of them here
// would undo the tests on fallbacks and dropped groups.
void fill(const AudioCase& c) {
    c.put("audio.json", MANIFEST);
    write_wav(c.sfx("a"), 440);
    write_wav(c.sfx("b"), 660);
    write_wav(c.sfx("c"), 880);
    for (const char* name : {"fr_1", "fr_2"}) copy_ogg("tone_440_mono.ogg", c.voice("fr", name));
    for (const char* name : {"en_1", "en_2"}) copy_ogg("tone_440_mono.ogg", c.voice("en", name));
    copy_ogg("layer_110.ogg", c.layer("l110"));
    copy_ogg("layer_165.ogg", c.layer("l165"));
    copy_ogg("layer_220.ogg", c.layer("l220"));
}

// The amplitude of one frequency in the left channel of interleaved stereo.
double amplitude(const std::vector<float>& stereo, size_t from, size_t frames, double hz) {
    // Correlates the signal with a cosine and a sine of the wanted frequency. Taking the length of
    // the pair makes the result independent of phase, and the factor 2 / frames turns it into the
    // sine's own amplitude. Other tones cancel out when the window holds whole cycles: 9600 frames
    // are 0.2 s, which is 22 cycles at 110 Hz, 33 at 165 Hz and 44 at 220 Hz.
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double w = 2.0 * M_PI * hz * static_cast<double>(i) / 48000.0;
        re += stereo[2 * (from + i)] * std::cos(w);
        im += stereo[2 * (from + i)] * std::sin(w);
    }
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(frames);
}

} // namespace

// --- laws ----------------------------------------------------------------------------------------

struct CutoffCase {
    // punch_left is the time left of a goal's punch in seconds, 0.75 when it starts. The tolerance
    // is wider where hz is a rounded figure.
    double intensity, punch_left, hz, tolerance;
};
class MusicCutoff : public testing::TestWithParam<CutoffCase> {};
TEST_P(MusicCutoff, FollowsTheGoalPunchAndTheIntensity) {
    const CutoffCase& c = GetParam();
    EXPECT_NEAR(ZVAudio::music_cutoff(c.intensity, c.punch_left), c.hz, c.tolerance);
}
// Without a punch the cutoff is 520 * (16000 / 520) ^ intensity, so 0.5 gives the geometric mean,
// 2884.4 Hz. During a punch the intensity is set aside: with b = 1 - left / 0.75 the cutoff is 240
// * (16000 / 240) ^ (b * b), and b = 0.5 gives about 685.9 Hz. The punch therefore ends near 16000
// Hz, and the next value drops straight to the intensity's own cutoff.
INSTANTIATE_TEST_SUITE_P(Audio, MusicCutoff,
                         testing::Values(CutoffCase{0.0, 0.75, 240.0, 1e-9},   // at the goal
                                         CutoffCase{0.0, 0.375, 685.9, 0.2},   // halfway, b = 0.5
                                         CutoffCase{0.9, 1e-6, 16000.0, 1.0},  // the punch's end
                                         CutoffCase{0.0, 0.0, 520.0, 1e-9},    // straight back
                                         CutoffCase{1.0, 0.0, 16000.0, 1e-6},  // full intensity
                                         CutoffCase{0.5, 0.0, 2884.4, 0.2},    // exponential between
                                         CutoffCase{-3.0, 0.0, 520.0, 1e-9})); // clamped

TEST(Audio, DuckFallsAtOnceAndRecoversAlongASquare) {
    // The level is -7 * (left / 0.55) squared. Half the time left gives a quarter of the drop,
    // -1.75 dB, and 0.11 s gives 0.04 of it, -0.28 dB. A negative time left counts as over.
    const std::pair<double, double> table[] = {
        {0.55, -7.0}, {0.275, -1.75}, {0.11, -0.28}, {0.0, 0.0}, {-1.0, 0.0}};
    for (auto [left, db] : table) EXPECT_NEAR(ZVAudio::duck_db(left), db, 1e-9) << left;
}

TEST(Audio, IntensityRisesFastAndFallsSlowlyWithTheStepCapped) {
    AudioCase c;
    fill(c);
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    audio.start();
    audio.set_intensity(2.0); // clamped to 1
    EXPECT_DOUBLE_EQ(audio.intensity_target(), 1.0);
    // Rising goes at 3.2 per second, so 0.1 s brings 0.32.
    audio.update(0.1);
    EXPECT_NEAR(audio.intensity(), 0.32, 1e-12);
    // The capped step would add 3.2 * 0.25 = 0.8 and reach 1.12, so the value has to stop at its
    // target of 1.
    audio.update(10.0); // one step is at most 0.25 s
    EXPECT_DOUBLE_EQ(audio.intensity(), 1.0);
    audio.set_intensity(0.0);
    // Falling goes at 0.35 per second. A whole second counts as 0.25 s here, leaving 0.9125;
    // without the cap it would be 0.65.
    audio.update(1.0);
    EXPECT_NEAR(audio.intensity(), 1.0 - 0.35 * 0.25, 1e-12);
}

TEST(Audio, PunchAndDuckRunDownFrameByFrame) {
    AudioCase c;
    fill(c);
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    audio.start();
    audio.update(0.01);
    EXPECT_DOUBLE_EQ(audio.cutoff_now(), 520.0);
    // Starts the 0.75 s punch, and the cutoff reads 240 Hz before any update has run.
    audio.punctuate();
    EXPECT_DOUBLE_EQ(audio.cutoff_now(), 240.0);
    // Two steps, because one of 0.375 s would be cut to 0.25 s. Together they bring the punch to
    // its halfway point.
    audio.update(0.25);
    audio.update(0.125);
    EXPECT_NEAR(audio.cutoff_now(), 685.9, 0.2);
    audio.update(1.0); // a step is at most 0.25 s: 0.125 s left, b = 5/6
    EXPECT_NEAR(audio.cutoff_now(), 240.0 * std::pow(16000.0 / 240.0, 25.0 / 36.0), 1e-6);
    // Uses up the last 0.125 s. The cutoff returns to the 520 Hz of zero intensity.
    audio.update(0.125);
    EXPECT_DOUBLE_EQ(audio.cutoff_now(), 520.0);
    audio.duck();
    EXPECT_DOUBLE_EQ(audio.duck_db_now(), -7.0);
    audio.update(0.1);
    // 0.45 s of the 0.55 s are left, a factor of about 0.669 once squared, so the level is about
    // -4.69 dB.
    EXPECT_NEAR(audio.duck_db_now(), -7.0 * (0.45 / 0.55) * (0.45 / 0.55), 1e-9);
    // These steps take 0.5 s from the 0.45 s left. The remainder must stop at zero, or the square
    // would make the music dip again.
    audio.update(0.25);
    audio.update(0.25);
    EXPECT_DOUBLE_EQ(audio.duck_db_now(), 0.0);
}

// --- picking -------------------------------------------------------------------------------------

struct PickCase {
    // uniforms and picks run in parallel: the i-th draw must give the i-th index.
    int64_t count;
    std::vector<double> uniforms;
    std::vector<int64_t> picks;
};
class PickWithoutRepeat : public testing::TestWithParam<PickCase> {};
TEST_P(PickWithoutRepeat, NeverTakesTheSameIndexTwiceInARow) {
    const PickCase& c = GetParam();
    // -1 stands for no pick yet, so the first draw is taken as it falls. The loop does not touch
    // this variable, so pick_index has to store its answer there for the next turn.
    int64_t last = -1;
    for (size_t i = 0; i < c.uniforms.size(); ++i)
        EXPECT_EQ(ZVAudio::pick_index(c.count, c.uniforms[i], last), c.picks[i]) << i;
}
// The draw times the count, rounded down, is the index. With three samples, 0.99 gives 2; a second
// 0.99 would repeat it and wraps to 0. Then 0.5 gives 1, and the same draw again moves on to 2. A
// single sample has nowhere to move, so it may repeat.
INSTANTIATE_TEST_SUITE_P(Audio, PickWithoutRepeat,
                         testing::Values(PickCase{1, {0.9, 0.9, 0.1}, {0, 0, 0}},
                                         // Two samples always alternate, whatever the draw.
                                         PickCase{2, {0.1, 0.1, 0.9, 0.9, 0.2}, {0, 1, 0, 1, 0}},
                                         // A repeat moves on by one, wrapping at the end.
                                         PickCase{3, {0.99, 0.99, 0.5, 0.5}, {2, 0, 1, 2}}));

TEST(Audio, EffectGroupsAndVoiceKeysRememberTheirPicksApart) {
    AudioCase c;
    fill(c);
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    // A constant 0.1 lands on index 0 of two samples each time. A pick of 1 can then come only
    // from the rule against repeats, which shows which memory was used.
    audio.set_random(sequence({0.1}));
    audio.start();
    audio.set_locale("fr");
    audio.play("goal_for");
    EXPECT_EQ(audio.last_effect_pick("goal_for"), 0);
    // The line of the same name picks on its own memory: its first pick is 0 too.
    EXPECT_TRUE(audio.say("goal_for", 3));
    EXPECT_EQ(audio.last_line_pick("goal_for"), 0);
    // The second effect moves on to 1, while the line's memory has to stay at 0.
    audio.play("goal_for");
    EXPECT_EQ(audio.last_effect_pick("goal_for"), 1);
    EXPECT_EQ(audio.last_line_pick("goal_for"), 0);
}

TEST(Audio, GroupsKeepTheSamplesThatExist) {
    AudioCase c;
    fill(c);
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    audio.start();
    // "half" lists one sample that exists and one that does not, and it survives with the first.
    EXPECT_TRUE(audio.has_group("half"));
    EXPECT_FALSE(audio.has_group("gone")); // no sample at all: dropped
    // Six groups are listed. Dropping "gone" leaves pair, goal_for, solo, half and mark.
    EXPECT_EQ(audio.group_count(), 5);
    audio.play("gone"); // nothing, and nothing remembered
    EXPECT_EQ(audio.last_effect_pick("gone"), -1);
    EXPECT_EQ(audio.first_effect(), c.sfx("a"));
}

TEST(Audio, ContactSoundsChooseTheirGroupAndRange) {
    const std::pair<double, const char*> groups[] = {{0.0, "hit_light"}, {0.28, "hit_light"},
                                                     {0.29, "hit_mid"},  {0.62, "hit_mid"},
                                                     {0.63, "hit_hard"}, {5.0, "hit_hard"}};
    // The limits belong to the lower group: 0.28 is still light and 0.62 still mid.
    for (auto [s, g] : groups) EXPECT_STREQ(ZVAudio::hit_group(s), g) << s;
    // Interpolates from the first value to the second by strength: -3.5 + 5 * 0.5 is -1. A
    // strength of 2 is held at 1, which gives the upper value, -1.5.
    EXPECT_DOUBLE_EQ(ZVAudio::by_strength(-3.5, 1.5, 0.5), -1.0);
    EXPECT_DOUBLE_EQ(ZVAudio::by_strength(-7.0, -1.5, 2.0), -1.5);
}

// --- voice ---------------------------------------------------------------------------------------

TEST(Audio, EqualPriorityWaitsWhileHigherOrUrgentCutsIn) {
    struct Case {
        bool speaking;
        int current, next;
        bool urgent, starts;
    } table[] = {{false, 0, 1, false, true},
                 {true, 3, 3, false, false},
                 {true, 3, 2, false, false},
                 {true, 3, 4, false, true},
                 {true, 9, 1, true, true}};
    // The rule on its own. A free speaker takes any line, an equal or lower priority is refused, a
    // higher one cuts in, and urgency wins even with 1 against 9.
    for (const Case& t : table)
        EXPECT_EQ(ZVAudio::speaks_over(t.speaking, t.current, t.next, t.urgent), t.starts)
            << t.current << " " << t.next << " " << t.urgent;

    AudioCase c;
    fill(c);
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    audio.start();
    audio.set_locale("fr");
    // Nothing renders audio in this test, so the line does not run out and the speaker stays busy
    // for the calls that follow.
    EXPECT_TRUE(audio.say("goal_for", 3));
    EXPECT_FALSE(audio.say("win", 3)); // heard already: dropped
    EXPECT_EQ(audio.speaking_priority(), 3);
    // An urgent line brings its own low priority with it. From here the value to beat is 1, which
    // is why an ordinary line at 2 is accepted next.
    EXPECT_TRUE(audio.say("win", 1, true)); // urgent
    EXPECT_EQ(audio.speaking_priority(), 1);
    EXPECT_TRUE(audio.say("win", 2));
    // A priority of 9 would beat the line being said, so only the empty list can be the cause of
    // the refusal.
    EXPECT_FALSE(audio.say("empty", 9)); // an empty list says nothing
}

// "double_goal" follows the goal line instead of cutting it off, and gives up
// when the speaker stays busy too long.
TEST(Audio, ALineCanWaitForTheOneBeingSaid) {
    AudioCase c;
    fill(c);
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    audio.start();
    audio.set_locale("fr");
    ZVFakeAudioOutput out;
    // Lines last as long as their samples are rendered, so this test pulls audio to bring one to
    // its end.
    out.start(&ZVMixer::render_callback, &audio.mixer());
    EXPECT_TRUE(audio.say_after("win", 4)); // free: at once
    EXPECT_EQ(audio.speaking_priority(), 4);
    EXPECT_FALSE(audio.line_waiting());
    // Frees the speaker, so that the next line starts without having to outrank the first.
    audio.silence();
    EXPECT_TRUE(audio.say("goal_for", 3));
    // Priority 4 over 3 would cut in through say(); through say_after() it queues instead.
    EXPECT_TRUE(audio.say_after("win", 4));
    EXPECT_EQ(audio.speaking_priority(), 3); // the goal line goes on
    EXPECT_TRUE(audio.line_waiting());
    // 4800 frames are 0.1 s at 48000 Hz, matching the update. The bound of 20 rounds keeps a line
    // that does not start from hanging the test.
    for (int i = 0; i < 20 && audio.line_waiting(); ++i) {
        out.pull(4800); // the 0.1 s line ends
        audio.update(0.1);
    }
    EXPECT_FALSE(audio.line_waiting());
    EXPECT_EQ(audio.speaking_priority(), 4);

    audio.silence();
    EXPECT_TRUE(audio.say("goal_for", 3));
    EXPECT_TRUE(audio.say_after("win", 4));
    // 13 updates of 0.25 s make 3.25 s of waiting without any rendered audio. The waiting line
    // must be given up within that time, and the goal line keeps the speaker.
    for (int i = 0; i < 13; ++i) audio.update(0.25); // nothing renders: still speaking
    EXPECT_FALSE(audio.line_waiting());
    EXPECT_EQ(audio.speaking_priority(), 3);
}

TEST(Audio, LocalesFallBackToFrench) {
    AudioCase c;
    fill(c);
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    audio.start();
    audio.set_locale("de"); // no German voice: French lines
    EXPECT_EQ(audio.voice_locale(), "fr");
    EXPECT_TRUE(audio.has_lines("only_fr"));
    EXPECT_TRUE(audio.say("only_fr"));

    audio.silence();
    // English has its own table, so a key found only in French is not borrowed. The fallback
    // inside a locale works on missing files, not on missing keys.
    audio.set_locale("en");
    EXPECT_FALSE(audio.has_lines("only_fr"));
    EXPECT_FALSE(audio.say("only_fr")); // the locale has no such key
    EXPECT_TRUE(audio.say("win"));      // the English file is missing: the French one speaks

    AudioCase bare;
    // An English key whose file does not exist, and no French table: both ways to a sample are
    // closed.
    bare.put("audio.json", R"({"voice": {"en": {"win": ["x"]}}})");
    ZVAudio english(bare.data.path.string(), bare.user.path.string());
    english.start();
    english.set_locale("en");
    EXPECT_FALSE(english.say("win")); // missing, and no French voice to fall back on
    // No Japanese table, so French would be tried, and this manifest has none. The engine is left
    // without a voice.
    english.set_locale("ja");
    EXPECT_FALSE(english.has_voice());
}

TEST(Audio, AVoicePackCountsOnlyOnceComplete) {
    AudioCase c;
    fill(c);
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    audio.start();
    // Downloaded voices live in the user folder under one folder per locale, apart from the
    // packaged data.
    const fs::path folder = c.user.path / "voix" / "en";
    copy_ogg("tone_440_mono.ogg", (folder / "en_pack.ogg").string());
    // Half-written: no marker yet, so the pack is never read.
    EXPECT_EQ(audio.voice_file("en", "en_pack"), "");
    // Opening the stream is enough to create the marker: it is an empty file, and its presence is
    // what counts.
    std::ofstream((folder / ".complet").string());
    EXPECT_EQ(audio.voice_file("en", "en_pack"), (folder / "en_pack.ogg").string());
    EXPECT_EQ(audio.voice_file("en", "en_1"), c.voice("en", "en_1")); // packaged first
    // The sample for a locale is its own first line. Japanese gives an empty path instead of
    // falling back to French as set_locale does.
    EXPECT_EQ(audio.voice_sample("en"), c.voice("en", "en_1"));
    EXPECT_EQ(audio.voice_sample("ja"), "");
}

// --- music and failures --------------------------------------------------------------------------

TEST(Audio, StylesResolveAndABrokenOneLeavesTheMusicPlaying) {
    AudioCase c;
    fill(c);
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    audio.start();
    EXPECT_EQ(audio.music_style(), "tones");
    EXPECT_EQ(audio.style_title("tones"), "Trois sons");
    // A style without a title is shown under its id.
    EXPECT_EQ(audio.style_title("broken"), "broken");
    // The ids keep the manifest's order and include styles that cannot be built; building is tried
    // when a style is set.
    EXPECT_EQ(audio.style_ids(), (std::vector<std::string>{"tones", "broken", "short"}));
    EXPECT_EQ(audio.thresholds(), (std::vector<double>{0.0, 0.3, 0.6}));
    // "broken" has two thresholds and "tones" three, so the count of 3 below shows which music is
    // in force.
    audio.set_style("broken");
    EXPECT_NE(c.warnings().find("Couche de musique absente : nowhere"), std::string::npos);
    EXPECT_EQ(audio.thresholds().size(), 3u); // the old music stays in force
    audio.set_style("short");                 // fewer thresholds than layers: nothing built
    EXPECT_EQ(audio.thresholds().size(), 3u);
    // Without the fallback an unknown name, such as one from an old options file, would leave the
    // engine with no style to build.
    audio.set_style("unknown"); // resolves to the first style
    EXPECT_EQ(audio.music_style(), "tones");

    // A skin without music of its own is refused, and the caller is told so.
    EXPECT_FALSE(audio.set_skin_music("neon"));
    EXPECT_TRUE(audio.set_skin_music("magma"));
    // Music that belongs to a skin is named with a prefix, which keeps it apart from a style of
    // the same name.
    EXPECT_EQ(audio.music_style(), "skin:magma");
    EXPECT_EQ(audio.thresholds().size(), 1u);
    // Asking again for the music in force still answers true, and does not add a second entry.
    EXPECT_TRUE(audio.set_skin_music("magma"));
    EXPECT_EQ(audio.skin_music_count(), 1);
}

TEST(Audio, MissingOrUnreadableManifestsLeaveTheGameMute) {
    {
        // The inner scopes end one case before the next begins, so each reads its own log from its
        // own folders.
        AudioCase c;
        ZVAudio audio(c.data.path.string(), c.user.path.string());
        audio.start();
        // Playing and speaking must be harmless on an engine that started without a manifest.
        audio.play("ui_move");
        EXPECT_FALSE(audio.say("title", 9));
        EXPECT_NE(c.warnings().find("Aucun manifeste audio : le jeu sera muet"), std::string::npos);
        EXPECT_EQ(audio.group_count(), 0);
        EXPECT_FALSE(audio.has_music());
    }
    {
        AudioCase c;
        // Valid JSON but a list, which must be reported like text that does not parse, since the
        // engine needs an object.
        c.put("audio.json", "[1, 2]");
        c.put("audio_skins.json", "{broken");
        ZVAudio audio(c.data.path.string(), c.user.path.string());
        audio.start();
        EXPECT_NE(c.warnings().find("Manifeste audio illisible : "), std::string::npos);
    }
    {
        AudioCase c;
        fill(c);
        // Only the skins' manifest is damaged here, and the five groups of the main one have to
        // survive it.
        c.put("audio_skins.json", "{broken");
        ZVAudio audio(c.data.path.string(), c.user.path.string());
        audio.start();
        EXPECT_NE(c.warnings().find("Manifeste des habillages illisible : "), std::string::npos);
        EXPECT_EQ(audio.group_count(), 5);
    }
}

TEST(Audio, SkinManifestAddsOnlyCompleteMusic) {
    AudioCase c;
    fill(c);
    // "glacier" uses a layer that fill() wrote, "sable" one that it did not. The total of 2 is
    // glacier plus magma, which comes from the main manifest.
    c.put("audio_skins.json", R"({"per_skin": {"glacier": {"layers": ["l110"], "enter": [0]},
                                               "sable": {"layers": ["nowhere"], "enter": [0]}}})");
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    audio.start();
    EXPECT_TRUE(audio.has_skin_music("glacier"));
    EXPECT_FALSE(audio.has_skin_music("sable"));
    EXPECT_EQ(audio.skin_music_count(), 2);
}

TEST(Audio, NothingSoundsBeforeStart) {
    AudioCase c;
    fill(c);
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    // start() has not run, so no group is loaded and the pick must not be remembered either.
    audio.play("pair");
    audio.set_locale("fr");
    EXPECT_FALSE(audio.say("win"));
    EXPECT_EQ(audio.last_effect_pick("pair"), -1);
}

TEST(Audio, ReportsTheEngine) {
    AudioCase c;
    fill(c);
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    audio.start();
    ZVOptions options;
    // Zero volume is reported as a muted bus at +0.0 dB, since zero has no finite level in
    // decibels.
    options.volume_music = 0.0;
    audio.apply_audio(options);
    // The report rounds to whole milliseconds, so 10.7 shows as 11.
    audio.set_output_info(ZVAudioOutputInfo{.rate = 48000, .buffer_frames = 512, .latency_ms = 10.7});
    const std::string r = audio.report();
    EXPECT_NE(r.find("effets   5 groupes\n"), std::string::npos) << r;
    EXPECT_NE(r.find("musique  tones, 3 couches, lecture NON\n"), std::string::npos) << r;
    // No locale was set, so the voice reads as absent although the manifest has lines.
    EXPECT_NE(r.find("voix     non\n"), std::string::npos) << r;
    EXPECT_NE(r.find("master   -1.9 dB, actif\n"), std::string::npos) << r;
    EXPECT_NE(r.find("musique  +0.0 dB, coupé\n"), std::string::npos) << r;
    EXPECT_NE(r.find("sortie   48000 Hz, 11 ms de latence"), std::string::npos) << r;
    // Nothing has been played, so none of the 12 players is busy.
    const std::string p = audio.playing_report();
    EXPECT_NE(p.find("effets   0 / 12 lecteurs en train de jouer, 5 groupes chargés"), std::string::npos)
        << p;
}

// --- rendered audio ------------------------------------------------------------------------------

// Three sine layers with thresholds 0, 0.3 and 0.6: at intensity 0 only the
// first is heard (the others at the floor); at 0.45 the second is fully open
// and the third at 0.4 of its level (about -8 dB).
TEST(Audio, RenderedLayersOpenAtTheirThresholds) {
    AudioCase c;
    fill(c);
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    audio.start();
    ZVFakeAudioOutput out;
    out.start(&ZVMixer::render_callback, &audio.mixer());
    auto measure = [&](double intensity) {
        audio.set_intensity(intensity);
        // 20 steps of 0.25 s make 5 s, more than the slowest full change of intensity, 1 / 0.35 or
        // about 2.9 s. The level measured is then the settled one.
        for (int i = 0; i < 20; ++i) audio.update(0.25); // settled: no punch, no duck
        for (int i = 0; i < 40; ++i) out.pull();         // past the filters' ramps
        // The buffer is interleaved stereo, so half its size is the frame count. The window is the
        // last 9600 frames, after the ramps, and holds whole cycles of all three tones.
        const size_t from = out.pulled.size() / 2 - 9600;
        return std::array<double, 3>{amplitude(out.pulled, from, 9600, 110),
                                     amplitude(out.pulled, from, 9600, 165),
                                     amplitude(out.pulled, from, 9600, 220)};
    };
    const auto low = measure(0.0);
    EXPECT_GT(low[0], 0.05);
    // A factor of 0.005 is about -46 dB, which allows for closed layers that sit at a floor
    // instead of at silence.
    EXPECT_LT(low[1], low[0] * 0.005);
    EXPECT_LT(low[2], low[0] * 0.005);
    const auto mid = measure(0.45);
    // Compared with the first layer rather than as absolute levels, so the volume of the whole
    // music drops out of the result.
    EXPECT_NEAR(mid[1] / mid[0], 1.0, 0.1);
    EXPECT_NEAR(mid[2] / mid[0], 0.4, 0.06);
    EXPECT_TRUE(audio.has_music());
    EXPECT_GT(audio.beat_phase(), 0.0);
    // A super's duck: the whole music 7 dB down at once.
    auto level = [&] {
        for (int i = 0; i < 10; ++i) out.pull();
        return amplitude(out.pulled, out.pulled.size() / 2 - 4800, 4800, 110);
    };
    const double open = level();
    // No update runs between this and the measurement, so the duck does not recover: it must be
    // heard at its full depth.
    audio.duck();
    const double ducked = level();
    // -7 dB is a factor of 10 ^ (-0.35), about 0.447.
    EXPECT_NEAR(ducked / open, std::pow(10.0, -7.0 / 20.0), 0.03);
}

// The packaged sounds through a scripted match between two computer players:
// every contact, goal and line the cues ask for is played, and the master
// never passes its ceiling.
TEST(Audio, AScriptedMatchNeverPassesTheCeiling) {
    ZVTempDir user;
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    ZVAudio audio(ZV_SOURCE_DATADIR, user.path.string());
    audio.start();
    audio.set_locale("fr");
    ZVOptions loud;
    // All volumes at full, the loudest mix the options can ask for, so the ceiling is really put
    // to the test.
    loud.volume_master = loud.volume_music = loud.volume_sfx = loud.volume_voice = 1.0;
    audio.apply_audio(loud);
    // Stops here if the packaged sounds did not load, since a mute engine would stay under the
    // ceiling trivially.
    ASSERT_GT(audio.group_count(), 10);
    ASSERT_TRUE(audio.has_lines("goal_for"));
    ZVFakeAudioOutput out;
    out.start(&ZVMixer::render_callback, &audio.mixer());
    ZVFeedback feedback(nullptr, &audio);

    ZVState state = ZVState::create(7, ZVSuperTable::empty());
    ZVAi left = ZVAi::make(11, 0, 4), right = ZVAi::make(12, 1, 4);
    ZVMatchCues cues;
    int played = 0, said = 0;
    bool spoke = false;
    float peak = 0.0f;
    // At most 2400 ticks, 40 s of play, or fewer if the match finishes earlier.
    for (int tick = 0; tick < 60 * 40 && state.phase != Phase::FINISHED; ++tick) {
        // Cues come from comparing two states, and step() changes the state in place, so a copy
        // has to be taken first.
        ZVState before = state.clone();
        ZVSim::step(state, left.think(state), right.think(state));
        for (const ZVCue& cue : cues.detect(before, state, ZVCueContext{})) {
            played += cue.kind == ZVCueKind::HIT || cue.kind == ZVCueKind::RAIL;
            said += cue.kind == ZVCueKind::SAY;
            ZVMatchCues::play(cue, &audio, feedback);
        }
        audio.set_intensity(ZVMatchCues::music_intensity(&state, 0, false));
        audio.update(1.0 / 60.0);
        // 800 frames are one sixtieth of a second at 48000 Hz, which keeps the rendered sound
        // level with the ticks.
        out.pull(800);
        peak = std::max(peak, audio.mixer().bus_peak(ZVBusId::MASTER));
        spoke = spoke || audio.speaking_priority() > 0;
    }
    float loudest = 0.0f;
    for (float v : out.pulled) loudest = std::max(loudest, std::abs(v));
    // These counts show that the match made contacts and spoke; without them a quiet match would
    // pass.
    EXPECT_GT(played, 5);
    EXPECT_GT(said, 0);
    EXPECT_TRUE(spoke);
    EXPECT_GT(loudest, 0.1f);
    // The ceiling is given in decibels and turned into a linear amplitude, with a small allowance
    // for rounding.
    EXPECT_LE(loudest, static_cast<float>(std::pow(10.0, ZVAudio::OUTPUT_CEILING_DB / 20.0)) + 1e-4f);
    // A dropped command would mean a sound that was asked for and not played, so the peak would
    // not be that of the full mix.
    EXPECT_EQ(audio.mixer().dropped_commands(), 0);
}

TEST(Audio, RenderingTheEngineAllocatesNothing) {
    AudioCase c;
    fill(c);
    ZVAudio audio(c.data.path.string(), c.user.path.string());
    audio.start();
    audio.set_locale("fr");
    // Two floats per frame, for 512 frames of interleaved stereo. It is allocated before any
    // counting begins.
    std::vector<float> buffer(2 * 512);
    // One block is rendered outside the count, so work done on the first render is not held
    // against the later ones.
    audio.mixer().render(buffer.data(), 512);
    for (int round = 0; round < 3; ++round) {
        audio.play("pair");
        audio.play("mark");
        // Urgent, so that each round starts a line even when the one before is still being said.
        audio.say("goal_for", 5, true);
        audio.set_intensity(0.7);
        audio.update(0.1);
        // Created after the engine calls: playing and updating may allocate, rendering may not.
        ZVAllocCounter counter;
        // 20 blocks of 512 frames are about 0.21 s. The short effects and the 0.1 s line end
        // within them, so the end of a sound is covered too.
        for (int i = 0; i < 20; ++i) audio.mixer().render(buffer.data(), 512);
        EXPECT_EQ(counter.allocations(), 0) << round;
    }
}

// --- the controller with its engine --------------------------------------------------------------

// A run's duel with the engine attached: the countdown speaks, the music plays
// and follows the rally, the table's lights follow the beat, and F1 shows the
// engine's report.
TEST(Audio, TheControllerDrivesTheEngine) {
    ZVTempDir user;
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    ZVFakePlatform platform;
    ZVRenderer renderer;
    ZVTextShaper shaper;
    ZVOptions options;
    ZVContent content = ZVContent::load();
    ZVAudio audio(ZV_SOURCE_DATADIR, user.path.string());
    audio.start();
    audio.apply_audio(options);
    ZVFakeAudioOutput out;
    out.start(&ZVMixer::render_callback, &audio.mixer());
    ZVClientContext context{platform, renderer, shaper, options, content, {}, true, ZVText(content.strings)};
    // The context keeps a plain pointer, so the engine has to be declared before the context and
    // the controller in order to outlive them.
    context.audio = &audio;
    ZVMatchController c(context);
    c.set_seed(4);
    c.set_autopilot(6);
    c.start();
    c.on_event(zvtest::key(ZVKey::RETURN));           // "play" on the home page: a run's map
    c.on_event(zvtest::key(static_cast<ZVKey>('2'))); // its duel
    EXPECT_EQ(audio.voice_locale(), "fr");
    bool spoke = false, pulsed = false;
    // 720 frames make 12 s, enough for the countdown and some rally.
    for (int i = 0; i < 60 * 12; ++i) {
        // The platform's clock and the frame time advance by the same amount, as the controller is
        // given both.
        platform.clock += 1.0 / 60.0;
        c.frame(1.0 / 60.0);
        audio.update(1.0 / 60.0);
        out.pull(800);
        // The priority of 5 or more sets the countdown apart from lesser lines.
        spoke = spoke || audio.speaking_priority() >= 5; // the countdown
        pulsed = pulsed || c.arena().last_pulse() > 0.0;
    }
    EXPECT_TRUE(spoke);
    EXPECT_TRUE(audio.has_music());
    EXPECT_TRUE(pulsed);
    EXPECT_GT(c.feedback().trail_count(), 2);
    EXPECT_TRUE(audio.has_click()); // kept by the engine, which outlives every playback
    c.on_event(zvtest::key(ZVKey::F1));
    // rfind with position 0 tests for a prefix: the banner has to start with the report's effects
    // line.
    EXPECT_EQ(c.banner().text.rfind("effets   ", 0), 0u) << c.banner().text;
}

// The settings' sound rows are heard at once: the volumes from the options at
// start, each step and slide on the bus it names; a picked impact style plays
// one impact of its own.
TEST(Audio, TheSettingsVolumesReachTheEngineAtStartAndOnEveryChange) {
    ZVTempDir user;
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    // Written to the user folder before the controller starts. The options handed to the context
    // keep their defaults, so a music volume of 0.5 can only come from the file.
    ZVOptions saved = ZVOptions::from_controls(ZVControls::load_default());
    saved.locale = "fr";
    saved.volume_music = 0.5;
    saved.volume_voice = 0.0;
    saved.save();
    ZVFakePlatform platform;
    ZVRenderer renderer;
    ZVTextShaper shaper;
    ZVOptions options;
    ZVContent content = ZVContent::load();
    ZVAudio audio(ZV_SOURCE_DATADIR, user.path.string());
    audio.start();
    ZVClientContext context{platform, renderer, shaper, options, content, {}, false, ZVText(content.strings)};
    context.audio = &audio;
    ZVMatchController c(context);
    c.start();
    const ZVMixer& m = audio.mixer();
    // Volumes are linear and buses use decibels: 0.5 is about -6.02 dB. The master was not changed
    // and shows its default of 0.8, about -1.94 dB.
    EXPECT_NEAR(m.bus_volume_db(ZVBusId::MUSIC), 20.0 * std::log10(0.5), 1e-9);
    EXPECT_NEAR(m.bus_volume_db(ZVBusId::MASTER), 20.0 * std::log10(0.8), 1e-9);
    // A volume of 0 mutes the bus, because its logarithm would be minus infinity.
    EXPECT_TRUE(m.bus_muted(ZVBusId::VOICE));
    // Sends the release as well, so a key does not stay held into the next step.
    const auto tap = [&](ZVKey k) {
        c.on_event(zvtest::key(k));
        c.on_event(zvtest::key(k, false));
    };
    // Moves down until the row is selected, 60 steps at most, so an absent row fails instead of
    // looping for ever. The assertion leaves only this lambda; the test itself goes on.
    const auto select = [&](std::string_view id) {
        for (int i = 0; i < 60 && c.menu().selected_id() != id; ++i) tap(ZVKey::DOWN);
        ASSERT_EQ(c.menu().selected_id(), id);
    };
    select("settings");
    tap(ZVKey::RETURN);
    select("music");
    // One step to the right adds 0.05, taking 0.5 to 0.55.
    tap(ZVKey::RIGHT);
    EXPECT_NEAR(m.bus_volume_db(ZVBusId::MUSIC), 20.0 * std::log10(0.55), 1e-9);
    select("voice");
    // Leaving zero has to lift the mute as well as set the level, here 0.05.
    tap(ZVKey::RIGHT);
    EXPECT_FALSE(m.bus_muted(ZVBusId::VOICE));
    EXPECT_NEAR(m.bus_volume_db(ZVBusId::VOICE), 20.0 * std::log10(0.05), 1e-9);
    // A press on the left part of a slider row sets its fraction.
    select("sfx");
    // The row's box is in the menu's own units and mouse events are in window pixels, hence the
    // multiplication by the interface scale below.
    const ZVMenuBox row = c.menu().row_rect(c.menu().selected_index());
    const float s = c.gui_scale();
    const ZVInputEvent press = zvtest::mouse(ZVEventKind::MOUSE_BUTTON, (row.x + row.w * 0.25f) * s,
                                             (row.y + row.h * 0.5f) * s, true);
    c.on_event(press);
    // The slider's track need not fill the row exactly, so the fraction has a margin. The bus is
    // then compared with the value actually stored.
    EXPECT_NEAR(c.options().volume_sfx, 0.25, 0.02);
    EXPECT_NEAR(m.bus_volume_db(ZVBusId::EFFECTS), 20.0 * std::log10(c.options().volume_sfx), 1e-9);
    // Ends the drag, so the keys that follow do not act on a slider still held.
    c.on_event(zvtest::mouse(ZVEventKind::MOUSE_BUTTON, 0.0, 0.0, false));
    select("small_speakers");
    tap(ZVKey::RIGHT);
    EXPECT_TRUE(c.options().small_speakers);
    EXPECT_TRUE(m.small_speakers());
    // A music style stepped to plays at once, and the row names it as the engine does.
    select("music_style");
    tap(ZVKey::RIGHT);
    // The stored style starts the search and the comparisons below, and an empty one would match
    // any row.
    ASSERT_FALSE(c.options().music_style.empty());
    EXPECT_EQ(audio.music_style(), c.options().music_style);
    const ZVMenuRow& music = c.menu().rows()[static_cast<size_t>(c.menu().selected_index())];
    EXPECT_EQ(music.value.rfind(audio.style_title(c.options().music_style), 0), 0u) << music.value;

    // An impact style picked from its picker: the feedback takes it and plays one impact.
    select("impact");
    tap(ZVKey::RETURN);
    ASSERT_TRUE(c.style_picker().is_open());
    const std::string before = c.options().impact_style;
    // The ring index moves on when an impact is shown, so a change after the pick is the sign that
    // one was played.
    const int rings_before = c.feedback().next_ring();
    tap(ZVKey::RETURN); // the current (owned) style
    EXPECT_FALSE(c.style_picker().is_open());
    // Picking the style already in use leaves the option alone, yet the sample impact must still
    // play.
    EXPECT_EQ(c.options().impact_style, before);
    EXPECT_NE(c.feedback().next_ring(), rings_before);
    // The ring just used is the one before the next index. Adding the pool's size before
    // subtracting keeps the value from going below zero when the index has wrapped to 0.
    EXPECT_TRUE(c.feedback()
                    .ring((c.feedback().next_ring() + ZVFeedback::RING_POOL - 1) % ZVFeedback::RING_POOL)
                    .visible);
    // The options file is shared by the suite: put it back.
    ZVOptions fresh = ZVOptions::from_controls(ZVControls::load_default());
    fresh.locale = "fr";
    fresh.save();
}

// The packaged manifest and the committed samples agree: every name has its
// file, every note scale has its eight degrees, every voice key is spoken in
// French (the fallback), and all audio stays within its budget.
TEST(Audio, ThePackagedSoundsAreAllThere) {
    const std::string root = ZVPaths::asset_root(ZV_SOURCE_DATADIR);
    std::optional<ZVOrderedJson> doc =
        ZVJsonIO::read_file_ordered(std::string(ZV_SOURCE_DATADIR) + "/audio.json");
    ASSERT_TRUE(doc && doc->is_object());
    int files = 0;
    // Counts the names listed, so a sample used by two groups is counted twice.
    auto check = [&](const std::string& path) {
        EXPECT_TRUE(ZVFiles::exists(root + "/" + path)) << path;
        ++files;
    };
    for (auto& [group, names] : (*doc)["sfx"].items())
        for (auto& n : names) check("assets/audio/sfx/" + n.get<std::string>() + ".wav");
    // Code that plays a scale picks by degree, so a missing note would shift or cut the melody.
    EXPECT_EQ((*doc)["sfx"]["wood"].size(), 8u);
    EXPECT_EQ((*doc)["sfx"]["mark"].size(), 8u);
    for (auto& [locale, table] : (*doc)["voice"].items()) {
        // Compares the number of keys with the French table, which the other locales fall back on.
        EXPECT_EQ(table.size(), (*doc)["voice"]["fr"].size()) << locale;
        for (auto& [key, names] : table.items())
            for (auto& n : names) check("assets/audio/voice/" + locale + "/" + n.get<std::string>() + ".ogg");
    }
    for (const char* part : {"styles", "per_skin"})
        for (auto& [id, music] : (*doc)["music"][part].items()) {
            // Each layer needs its own threshold; the engine does not build music that has fewer
            // thresholds than layers.
            EXPECT_EQ(music["layers"].size(), music["enter"].size()) << id;
            for (auto& n : music["layers"]) check("assets/audio/music/" + n.get<std::string>() + ".ogg");
        }
    EXPECT_EQ((*doc)["music"]["styles"].size(), 6u);
    // Keeps the test from passing on a manifest whose lists are empty.
    EXPECT_GT(files, 100);
    uintmax_t bytes = 0;
    // Walks the folder itself rather than the manifest, so samples that no entry names count
    // towards the total too.
    for (const auto& e : fs::recursive_directory_iterator(root + "/assets/audio"))
        if (e.is_regular_file()) bytes += e.file_size();
    // The budget is 40 MiB, or 41943040 bytes.
    EXPECT_LT(bytes, 40u * 1024 * 1024);
}
