// The portable SHA-256, inflate and ZIP reader a web page uses, held to what
// the desktop's libraries (OpenSSL, zlib, libzip) make and read.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "net/zv_digest.hpp"
#include "net/zv_sha256.hpp"
#include "net/zv_voice_pack_zip.hpp"
#include "net/zv_zip_reader.hpp"
#include "support/zv_zip_maker.hpp"

namespace {

std::string random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng() & 0xFF);
    return out;
}

// Text with long and short repeats, so that every kind of length and distance
// code appears.
std::string repetitive(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    static const std::vector<std::string> WORDS = {"palet ", "but ", "rebond ", "crosse ", "table ", "\n"};
    std::string out;
    while (out.size() < n) {
        if (out.size() > 40 && rng() % 5 == 0) {
            const size_t back = 1 + rng() % std::min<size_t>(out.size(), 32000);
            const size_t length = 3 + rng() % 300;
            const size_t from = out.size() - back;
            for (size_t i = 0; i < length; ++i) out += out[from + i];
        } else {
            out += WORDS[rng() % WORDS.size()];
        }
    }
    out.resize(n);
    return out;
}

// Raw deflate (no header) as zlib writes it.
std::string deflate_raw(const std::string& data, int level, int strategy) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return {};
    std::string out(deflateBound(&z, data.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

} // namespace

TEST(Sha256, MatchesOpenSslAcrossBlockBoundariesAndWhenFedInPieces) {
    EXPECT_EQ(ZVSha256::hex(std::string_view("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string data = random_bytes(3000, 7);
    // Every length around the padding's edges (55, 56, 63, 64 bytes...) and some longer ones.
    for (size_t n : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 3000}) {
        const std::string_view part(data.data(), n);
        EXPECT_EQ(ZVSha256::hex(part), ZVDigest::sha256(part)) << n;
        ZVSha256 pieces;
        for (size_t at = 0; at < n; at += 37) pieces.update(part.substr(at, 37));
        EXPECT_EQ(ZVSha256::hex(pieces.finish()), ZVDigest::sha256(part)) << n;
    }
}

TEST(ZipInflate, ReadsWhatZlibWritesAtEveryLevelAndStrategy) {
    struct Case {
        const char* what;
        std::string data;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"one byte", "x"},
        {"random", random_bytes(70000, 3)},     // stored blocks at level 0, longer than one
        {"text", repetitive(200000, 5)},        // long distances, many dynamic blocks
        {"one symbol", std::string(5000, 'q')}, // one-code distance trees
    };
    for (const Case& c : cases) {
        for (int level : {0, 1, 6, 9}) {
            for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE}) {
                const std::string packed = deflate_raw(c.data, level, strategy);
                ASSERT_FALSE(packed.empty()) << c.what;
                const auto size = static_cast<int64_t>(c.data.size());
                std::optional<std::string> out = ZVZipReader::inflate(packed, size);
                ASSERT_TRUE(out) << c.what << " level " << level << " strategy " << strategy;
                EXPECT_TRUE(*out == c.data) << c.what << " level " << level << " strategy " << strategy;
                // The stated size must be the size.
                EXPECT_FALSE(ZVZipReader::inflate(packed, size + 1)) << c.what;
                if (size > 0) {
                    EXPECT_FALSE(ZVZipReader::inflate(packed, size - 1)) << c.what;
                }
            }
        }
    }
}

TEST(ZipInflate, DamagedStreamsFailWithoutReadingPastTheirEnd) {
    const std::string data = repetitive(20000, 9);
    const std::string packed = deflate_raw(data, 6, Z_DEFAULT_STRATEGY);
    for (size_t cut : {size_t{0}, size_t{1}, packed.size() / 2, packed.size() - 1})
        EXPECT_FALSE(ZVZipReader::inflate(packed.substr(0, cut), 20000)) << cut;
    // Block type 3 does not exist.
    EXPECT_FALSE(ZVZipReader::inflate(std::string(1, '\x07'), 0));
    // A stored block whose length and its complement disagree.
    EXPECT_FALSE(ZVZipReader::inflate(std::string("\x01\x03\x00\x00\x00xyz", 8), 3));
    // Bytes flipped anywhere: either refused or, rarely, other bytes (the
    // archive's CRC catches those), never a crash.
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i) {
        std::string bad = packed;
        bad[rng() % bad.size()] ^= static_cast<char>(1 + rng() % 255);
        std::optional<std::string> out = ZVZipReader::inflate(bad, 20000);
        if (out) {
            EXPECT_EQ(out->size(), 20000u);
        }
    }
    EXPECT_EQ(ZVZipReader::crc32("123456789"), 0xCBF43926u);
}

TEST(ZipReader, ListsAndReadsWhatLibzipWrites) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"title.ogg", repetitive(30000, 1)}, {"d/goal.ogg", random_bytes(5000, 2)}, {"vide.ogg", ""}};
    for (bool stored : {false, true}) {
        const std::string zip = zv_make_zip(entries, stored);
        ASSERT_FALSE(zip.empty());
        std::optional<std::vector<ZVZipReader::Item>> items = ZVZipReader::list(zip, 100);
        std::optional<std::vector<ZVZipEntry>> reference = ZVVoicePackZip::list(zip);
        ASSERT_TRUE(items && reference);
        ASSERT_EQ(items->size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const ZVZipReader::Item& item = (*items)[i];
            EXPECT_EQ(item.name, (*reference)[i].name);
            EXPECT_EQ(item.size, (*reference)[i].size);
            EXPECT_EQ(item.crc, (*reference)[i].crc);
            std::optional<std::string> data = ZVZipReader::read(zip, item);
            ASSERT_TRUE(data) << item.name;
            EXPECT_TRUE(*data == entries[i].second) << item.name;
        }
        EXPECT_FALSE(ZVZipReader::list(zip, 2)) << "more entries than allowed";
    }
}

TEST(ZipReader, RefusesDamagedArchivesAndEntries) {
    const std::string zip = zv_make_zip({{"a.ogg", std::string(200, 'q')}}, true);
    ASSERT_FALSE(zip.empty());
    const std::vector<ZVZipReader::Item> items = ZVZipReader::list(zip, 10).value();

    // Stored data with one byte changed: its CRC no longer matches.
    std::string changed = zip;
    changed[changed.find(std::string(20, 'q')) + 5] = 'r';
    EXPECT_FALSE(ZVZipReader::read(changed, items[0]));
    // An entry that says it is encrypted, or packed by another method.
    ZVZipReader::Item locked = items[0];
    locked.flags |= 1;
    EXPECT_FALSE(ZVZipReader::read(zip, locked));
    ZVZipReader::Item other = items[0];
    other.method = 12;
    EXPECT_FALSE(ZVZipReader::read(zip, other));
    // Offsets and sizes that point outside the archive.
    ZVZipReader::Item far = items[0];
    far.header_offset = static_cast<int64_t>(zip.size());
    EXPECT_FALSE(ZVZipReader::read(zip, far));
    ZVZipReader::Item long_data = items[0];
    long_data.packed_size = long_data.size = static_cast<int64_t>(zip.size());
    EXPECT_FALSE(ZVZipReader::read(zip, long_data));

    // Cut anywhere, or not a ZIP at all: no listing.
    for (size_t cut : {size_t{0}, size_t{10}, zip.size() / 2, zip.size() - 1})
        EXPECT_FALSE(ZVZipReader::list(zip.substr(0, cut), 10)) << cut;
    EXPECT_FALSE(ZVZipReader::list("PK not really, and long enough to hold an end record", 10));
    // A trailing archive comment is allowed.
    std::string commented = zip;
    commented[commented.size() - 2] = 4;
    commented += "note";
    EXPECT_TRUE(ZVZipReader::list(commented, 10));
}
