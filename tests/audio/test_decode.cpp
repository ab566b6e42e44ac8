// Decoding: WAV files written here, the Ogg Vorbis fixtures made by
// scripts/make_test_sounds, and the silence a missing or broken file gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "audio/zv_sample.hpp"
#include "base/zv_log.hpp"
#include "support/zv_temp_dir.hpp"

namespace {

// Low byte first, as RIFF wants. Negative samples keep their two's complement bits: -16384 is
// written as 00 C0.
void put16(std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xff));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    // The low half goes first, so 48000 (0xBB80) becomes 80 BB 00 00.
    put16(b, static_cast<int>(v & 0xffff));
    put16(b, static_cast<int>(v >> 16));
}
void tag(std::vector<uint8_t>& b, const char* t) {
    // Exactly four bytes are copied, whatever the string holds, so a three-letter literal also
    // brings its terminating zero.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// A RIFF WAVE file of 16-bit samples, with an odd-sized chunk before the data.
std::vector<uint8_t> wav(int channels, int rate, const std::vector<int16_t>& samples, int bits = 16,
                         int format = 1) {
    std::vector<uint8_t> b;
    tag(b, "RIFF");
    // The RIFF size stays zero, so the tests that expect a decoded sample also require that the
    // decoder does not depend on it.
    put32(b, 0);
    tag(b, "WAVE");
    tag(b, "fmt ");
    put32(b, 16);
    put16(b, format);
    put16(b, channels);
    put32(b, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 192000 and 4 for 16-bit stereo at 48 kHz.
    put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
    put16(b, channels * bits / 8);
    put16(b, bits);
    tag(b, "LIST");
    // The size leaves out the pad byte. A reader that skips three bytes instead of four lands on
    // the pad and misses the data chunk.
    put32(b, 3);
    tag(b, "abc"); // three bytes and the pad
    tag(b, "data");
    // The data is 16-bit whatever bits says: the 8-bit and float cases differ from a playable file
    // in their header fields alone.
    put32(b, static_cast<uint32_t>(samples.size() * 2));
    for (int16_t s : samples) put16(b, s);
    return b;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DecodeWav, MonoAndStereoAtTheirOwnRates) {
    // Samples are divided by 32768 and frames are stored as left/right pairs even for mono.
    // Indices 2 and 3 are therefore both sides of the second frame (16384 becomes 0.5), and index
    // 4 is the left of the third (-32768 becomes -1).
    const auto mono = ZVSampleDecoder::wav(wav(1, 22050, {0, 16384, -32768, 32767}));
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->rate, 22050);
    ASSERT_EQ(mono->frame_count(), 4);
    EXPECT_FLOAT_EQ(mono->frames[2], 0.5f);
    EXPECT_FLOAT_EQ(mono->frames[3], 0.5f); // doubled onto the right
    EXPECT_FLOAT_EQ(mono->frames[4], -1.0f);

    const auto stereo = ZVSampleDecoder::wav(wav(2, 48000, {100, -16384, 16384, 0}));
    ASSERT_TRUE(stereo);
    ASSERT_EQ(stereo->frame_count(), 2);
    // Index 1 is the right side of the first frame, which shows that the channels are neither
    // swapped nor merged.
    EXPECT_FLOAT_EQ(stereo->frames[1], -0.5f);
    EXPECT_FLOAT_EQ(stereo->frames[2], 0.5f);
}

TEST(DecodeWav, RefusesWhatItCannotPlay) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> truncated_header = wav(1, 48000, {1, 2});
    // The RIFF header takes 12 bytes and the format chunk 24, so a cut at 30 falls inside the
    // format chunk and nothing after it is left.
    truncated_header.resize(30);
    std::vector<uint8_t> not_wave = wav(1, 48000, {1, 2});
    // Byte 8 is the W of WAVE, after the RIFF tag and its size.
    not_wave[8] = 'X';
    const Case cases[] = {
        {"empty", {}},
        {"not RIFF WAVE", not_wave},
        {"8-bit", wav(1, 48000, {1, 2}, 8)},
        {"float", wav(1, 48000, {1, 2}, 16, 3)},
        {"three channels", wav(3, 48000, {1, 2, 3})},
        {"no data chunk", truncated_header},
        {"no frames", wav(2, 48000, {})},
    };
    for (const Case& c : cases) EXPECT_FALSE(ZVSampleDecoder::wav(c.bytes)) << c.what;
}

TEST(DecodePcm, GeneratedSamplesKeepTheirRate) {
    const std::vector<int16_t> tone = {0, 8192, 16384, 8192, 0, -8192};
    const auto mono = ZVSampleDecoder::pcm16(tone, 1, 8000);
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->frame_count(), 6);
    EXPECT_DOUBLE_EQ(mono->seconds(), 6.0 / 8000);
    EXPECT_FLOAT_EQ(mono->frames[5], 0.5f);
    // The same six values now make three pairs, at 48 kHz instead of 8 kHz.
    const auto stereo = ZVSampleDecoder::pcm16(tone, 2, 48000);
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->frame_count(), 3);
    // Six samples would split evenly into three channels, so the refusal comes from the channel
    // count and not from a remainder. The next two lines refuse a 10 Hz rate and an empty input.
    EXPECT_FALSE(ZVSampleDecoder::pcm16(tone, 3, 48000));
    EXPECT_FALSE(ZVSampleDecoder::pcm16(tone, 1, 10));
    EXPECT_FALSE(ZVSampleDecoder::pcm16({}, 1, 48000));
}

TEST(DecodeOgg, TheFixturesDecodeToTheirTone) {
    struct Case {
        const char* file;
        int rate;
        double seconds;
        double left_rms, right_rms; // a half-scale sine has an RMS of 0.354
    };
    // The second fixture has its tone on the left only: a right RMS near zero proves the channels
    // stay apart, while the mono one must come out equal on both sides.
    for (const Case c : {Case{"tone_440_mono.ogg", 48000, 0.1, 0.354, 0.354},
                         Case{"tone_440_left.ogg", 22050, 0.1, 0.354, 0.0}}) {
        const auto s = ZVSampleDecoder::ogg(read_file(std::string(ZV_TEST_DATADIR) + "/audio/" + c.file));
        ASSERT_TRUE(s) << c.file;
        EXPECT_EQ(s->rate, c.rate);
        EXPECT_NEAR(s->seconds(), c.seconds, 0.002) << c.file;
        double l = 0, r = 0;
        for (int64_t i = 0; i < s->frame_count(); ++i) {
            l += double(s->frames[2 * i]) * s->frames[2 * i];
            r += double(s->frames[2 * i + 1]) * s->frames[2 * i + 1];
        }
        EXPECT_NEAR(std::sqrt(l / s->frame_count()), c.left_rms, 0.03) << c.file;
        EXPECT_NEAR(std::sqrt(r / s->frame_count()), c.right_rms, 0.03) << c.file;
    }
}

TEST(DecodeOgg, GarbageAndTruncationGiveNothing) {
    std::vector<uint8_t> bytes = read_file(std::string(ZV_TEST_DATADIR) + "/audio/tone_440_mono.ogg");
    // Without this, a missing fixture would read as empty and the truncation check would pass for
    // the wrong reason. It also keeps begin() + 60 inside the vector.
    ASSERT_GT(bytes.size(), 200u);
    EXPECT_FALSE(ZVSampleDecoder::ogg({}));
    // Vorbis puts three header packets before any audio, and 60 bytes cannot hold them all.
    EXPECT_FALSE(ZVSampleDecoder::ogg(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 60)));
    std::vector<uint8_t> garbage(4000, 0x5a);
    EXPECT_FALSE(ZVSampleDecoder::ogg(garbage));
}

TEST(DecodeFile, MissingOrBrokenFilesGiveSilence) {
    ZVTempDir dir;
    ZVLog::set_stderr(false);
    const std::string broken = dir.file("broken.wav");
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before load opens the file.
    std::ofstream(broken) << "RIFF....WAVEnothing";
    EXPECT_TRUE(ZVSampleDecoder::load(dir.file("absent.ogg")).empty());
    EXPECT_TRUE(ZVSampleDecoder::load(broken).empty());
    ZVLog::set_stderr(true);
    // load returns a plain sample, with emptiness as its sign of failure; a good file checks that
    // the result is not always empty.
    EXPECT_EQ(ZVSampleDecoder::load(std::string(ZV_TEST_DATADIR) + "/audio/tone_440_mono.ogg").rate, 48000);
}

} // namespace
