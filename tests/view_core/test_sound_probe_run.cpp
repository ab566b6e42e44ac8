// The sound probe's timing, its printed lines and its end in automatic mode.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "view_core/zv_sound_probe_run.hpp"

namespace {

TEST(SoundProbeRun, TrialsChangeOnTheirFrames) {
    struct Case {
        bool automatic;
        std::vector<int64_t> due;
        std::vector<int64_t> not_due;
    };
    // Without automatic mode a trial changes every 150 frames. In automatic mode the first change
    // comes at frame 60 and the others every 30 frames, so frame 30 is not due.
    for (const Case& c : {Case{false, {150, 300, 450}, {1, 120, 149, 151, 299}},
                          Case{true, {60, 90, 120, 390}, {30, 40, 59, 61}}}) {
        for (int64_t f : c.due) EXPECT_TRUE(ZVSoundProbeRun::change_due(f, c.automatic)) << f;
        for (int64_t f : c.not_due) EXPECT_FALSE(ZVSoundProbeRun::change_due(f, c.automatic)) << f;
    }
}

TEST(SoundProbeRun, PeaksAreWholeDecibelsPerBus) {
    // A peak of 0.5 is 20 x log10(0.5) = -6.02, written as -6. Silence has no logarithm and 1e-30
    // would give -600, so both stop at the floor of -200.
    EXPECT_EQ(ZVSoundProbeRun::peaks_line({1.0, 0.0, 0.5, 1e-30}),
              "    crêtes : Mas 0  Mus -200  Eff -6  Voi -200");
}

TEST(SoundProbeRun, AutomaticModeEndsAfterTheEleventhPeaks) {
    std::ostringstream out;
    ZVSoundProbeRun run(true, out);
    std::vector<int> started;
    int64_t frames = 0;
    // The limit of 1000 frames turns a run that never finishes into a failed test and not an
    // endless loop.
    while (!run.finished() && frames < 1000) {
        ++frames;
        // A peak only during the second frame of trial C.
        const bool loud = run.current() == 2 && frames % 30 == 1;
        const int s = run.frame({loud ? 0.25 : 0.0, 0.0, 0.0, 0.0});
        if (s >= 0) started.push_back(s);
    }
    // Eleven trials start at frames 60, 90 and so on up to 360, and the last one gets its 30
    // frames too: 60 + 11 x 30 = 390.
    EXPECT_EQ(frames, 390);
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    std::istringstream in(out.str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Two lines for each of the eleven trials and one for the end: 11 x 2 + 1 = 23.
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[0], "--- essai A : effet (WAV) sur la bus « Effets »");
    EXPECT_EQ(lines[1], "    crêtes : Mas -200  Mus -200  Eff -200  Voi -200");
    EXPECT_EQ(lines[4], "--- essai C : voix (OGG) sur la bus « Voix »");
    // The sound was loud for one frame only, so the line reports the highest peak of the whole
    // trial: 0.25 is about -12 dB.
    EXPECT_EQ(lines[5], "    crêtes : Mas -12  Mus -200  Eff -200  Voi -200");
    EXPECT_EQ(lines[20], "--- essai K : effet EMBALLÉ comme la musique");
    EXPECT_EQ(lines[22], "--- fin ---");
    // Once finished, further frames start nothing.
    EXPECT_EQ(run.frame({}), -1);
}

TEST(SoundProbeRun, InteractiveModeCyclesForEver) {
    std::ostringstream out;
    ZVSoundProbeRun run(false, out);
    int last = -1;
    for (int64_t f = 1; f <= 150 * 12; ++f) {
        const int s = run.frame({});
        if (f == 150) {
            EXPECT_EQ(s, 0);
        }
        if (s >= 0) last = s;
    }
    EXPECT_EQ(last, 0); // the twelfth change starts A again
    EXPECT_FALSE(run.finished());
}

} // namespace
