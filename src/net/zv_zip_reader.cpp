// Contents: little-endian fields · CRC-32 · inflate · archive.
#include "net/zv_zip_reader.hpp"

#include <array>

namespace {

// --- little-endian fields ------------------------------------------------------------------------

uint32_t u16(std::string_view b, size_t at) {
    // The cast to uint8_t comes first because char may be signed: a byte 0x80 would otherwise fill
    // the upper bits with ones. The caller has checked that at + 1 is inside b.
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}

uint32_t u32(std::string_view b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

// --- CRC-32 --------------------------------------------------------------------------------------

std::array<uint32_t, 256> crc_table() {
    // Entry n is what eight shifts make of the byte n, lowest bit first, so crc32() can advance a
    // whole byte with one lookup.
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

// --- inflate -------------------------------------------------------------------------------------

constexpr int MAX_BITS = 15;

// Reads the input lowest bit first. buffer holds count bits not yet taken, and short_input stays
// set once the input has run out.
struct Bits {
    std::string_view in;
    size_t at = 0;
    uint32_t buffer = 0;
    int count = 0;
    bool short_input = false;

    // A shortage returns 0, which is also a valid value, so callers must test short_input before
    // they rely on the result. take(0) reads nothing. Bytes are loaded only while count < n, so
    // fewer than 8 bits remain after a successful call.
    uint32_t take(int n) {
        while (count < n) {
            if (at >= in.size()) {
                short_input = true;
                return 0;
            }
            buffer |= static_cast<uint32_t>(static_cast<uint8_t>(in[at++])) << count;
            count += 8;
        }
        // With 0xB5 in the buffer, take(3) returns 5 and leaves 22.
        const uint32_t v = buffer & ((1u << n) - 1);
        buffer >>= n;
        count -= n;
        return v;
    }
};

// A canonical Huffman code: how many codes of each length, and the symbols in
// code order.
struct Code {
    std::array<int16_t, MAX_BITS + 1> count{};
    std::array<int16_t, 320> symbol{};
};

// 0 for a complete code, above 0 for an incomplete one, below 0 for one with
// more codes than its lengths allow.
int build(Code& code, const uint8_t* lengths, int n) {
    code.count.fill(0);
    for (int s = 0; s < n; ++s) ++code.count[lengths[s]];
    if (code.count[0] == n) return 0; // no codes: complete, and never decoded
    int left = 1;
    for (int len = 1; len <= MAX_BITS; ++len) {
        // left counts the codes still free at this length; each further bit doubles it. Lengths 1,
        // 2, 2 give 2 - 1 = 1, then 2 - 2 = 0, a complete code; a third code of length 2 would
        // give -1.
        left <<= 1;
        left -= code.count[len];
        if (left < 0) return left;
    }
    // offset[len] is where the symbols of that length start in code.symbol. Scanning s upwards
    // keeps them in ascending order within a length, which the canonical code requires: lengths
    // {2, 1, 2} store the symbols as 1, 0, 2.
    std::array<int16_t, MAX_BITS + 1> offset{};
    for (int len = 1; len < MAX_BITS; ++len)
        offset[len + 1] = static_cast<int16_t>(offset[len] + code.count[len]);
    for (int s = 0; s < n; ++s)
        if (lengths[s] != 0) code.symbol[offset[lengths[s]]++] = static_cast<int16_t>(s);
    return left;
}

// The next symbol, or -1 for a code that is not in the table.
int decode(Bits& bits, const Code& code) {
    // first is the lowest code of the current length and index the place of its symbol. Code bits
    // arrive highest first, unlike the other fields, hence one take(1) per bit. With lengths {2,
    // 1, 2}, the bits 1, 0 miss at length 1, then give value 2 and first 2, so symbol[1], which is
    // 0.
    int value = 0, first = 0, index = 0;
    for (int len = 1; len <= MAX_BITS; ++len) {
        value |= static_cast<int>(bits.take(1));
        if (bits.short_input) return -1;
        const int count = code.count[len];
        if (value - count < first) return code.symbol[index + (value - first)];
        index += count;
        first += count;
        first <<= 1;
        value <<= 1;
    }
    return -1;
}

// Symbol 257 + i stands for LENGTH_BASE[i] plus the value of LENGTH_EXTRA[i] further bits: symbol
// 265 has i = 8, so 11 plus one bit, a length of 11 or 12. The distance tables work the same way,
// indexed by the distance symbol itself.
constexpr std::array<int16_t, 29> LENGTH_BASE = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                 15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int8_t, 29> LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int16_t, 30> DISTANCE_BASE = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int8_t, 30> DISTANCE_EXTRA = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// One block's symbols until its end code; false when damaged or too long.
bool codes(Bits& bits, std::string& out, size_t size, const Code& lengths, const Code& distances) {
    while (true) {
        const int symbol = decode(bits, lengths);
        if (symbol < 0) return false;
        if (symbol < 256) {
            // size caps the output of the whole stream, not of this block, and is tested before
            // each append.
            if (out.size() >= size) return false;
            out += static_cast<char>(symbol);
            continue;
        }
        if (symbol == 256) return true;
        const int l = symbol - 257;
        // The fixed code also has symbols 286 and 287, which have no entry in the tables.
        if (l >= static_cast<int>(LENGTH_BASE.size())) return false;
        const size_t length = static_cast<size_t>(LENGTH_BASE[l]) + bits.take(LENGTH_EXTRA[l]);
        const int d = decode(bits, distances);
        if (d < 0 || d >= static_cast<int>(DISTANCE_BASE.size())) return false;
        const size_t distance = static_cast<size_t>(DISTANCE_BASE[d]) + bits.take(DISTANCE_EXTRA[d]);
        // These tests must precede the copy: a missing extra bit reads as 0, and a distance beyond
        // the output so far would make from wrap around.
        if (bits.short_input || distance > out.size() || out.size() + length > size) return false;
        // Byte by byte: a copy may overlap what it writes.
        size_t from = out.size() - distance;
        // With "ab" in out, distance 2 and length 5, from is 0 and the result is "abababa".
        for (size_t i = 0; i < length; ++i) out += out[from + i];
    }
}

bool fixed_block(Bits& bits, std::string& out, size_t size) {
    std::array<uint8_t, 320> lengths{};
    int s = 0;
    for (; s < 144; ++s) lengths[s] = 8;
    for (; s < 256; ++s) lengths[s] = 9;
    for (; s < 280; ++s) lengths[s] = 7;
    for (; s < 288; ++s) lengths[s] = 8;
    Code lit, dist;
    build(lit, lengths.data(), 288);
    std::array<uint8_t, 30> d{};
    d.fill(5);
    // Thirty codes of five bits leave two of the 32 unused, so build() returns a positive value
    // here. It is ignored because decode() answers -1 for those two.
    build(dist, d.data(), 30);
    return codes(bits, out, size, lit, dist);
}

// The block carries its own codes, themselves compressed: a first small code (lencode) decodes the
// lengths from which the literal and distance codes are then built.
bool dynamic_block(Bits& bits, std::string& out, size_t size) {
    static constexpr std::array<uint8_t, 19> ORDER = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};
    const int nlen = static_cast<int>(bits.take(5)) + 257;
    const int ndist = static_cast<int>(bits.take(5)) + 1;
    const int ncode = static_cast<int>(bits.take(4)) + 4;
    // The fields can reach 288 and 32. Within these limits both sets of lengths together take at
    // most 316 of the 320 places.
    if (bits.short_input || nlen > 286 || ndist > 30) return false;
    std::array<uint8_t, 320> lengths{};
    // Lengths not sent stay 0, meaning the symbol is unused; ORDER puts the ones most likely to be
    // left out last.
    for (int i = 0; i < ncode; ++i) lengths[ORDER[i]] = static_cast<uint8_t>(bits.take(3));
    Code lencode;
    if (bits.short_input || build(lencode, lengths.data(), 19) != 0) return false;
    lengths.fill(0);
    int at = 0;
    // Literal and distance lengths form one sequence, so a repeat may run from the first set into
    // the second.
    while (at < nlen + ndist) {
        const int symbol = decode(bits, lencode);
        if (symbol < 0) return false;
        if (symbol < 16) {
            lengths[at++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t value = 0;
        int repeat = 0;
        // 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18 writes 11 to
        // 138.
        if (symbol == 16) {
            if (at == 0) return false;
            value = lengths[at - 1];
            repeat = 3 + static_cast<int>(bits.take(2));
        } else if (symbol == 17) {
            repeat = 3 + static_cast<int>(bits.take(3));
        } else {
            repeat = 11 + static_cast<int>(bits.take(7));
        }
        if (bits.short_input || at + repeat > nlen + ndist) return false;
        while (repeat-- > 0) lengths[at++] = value;
    }
    if (lengths[256] == 0) return false; // no end of block
    Code lit, dist;
    // An incomplete code is allowed only when it is a single code of one bit.
    const int lit_left = build(lit, lengths.data(), nlen);
    // nlen - lit.count[0] is the number of symbols in use, since count[0] holds those of length 0.
    if (lit_left < 0 || (lit_left > 0 && nlen - lit.count[0] != 1)) return false;
    const int dist_left = build(dist, lengths.data() + nlen, ndist);
    if (dist_left < 0 || (dist_left > 0 && ndist - dist.count[0] != 1)) return false;
    return codes(bits, out, size, lit, dist);
}

bool stored_block(Bits& bits, std::string& out, size_t size) {
    // The rest of the current byte is dropped; the lengths start on a byte.
    bits.buffer = 0;
    // No whole byte is lost, because take() leaves fewer than 8 bits; bits.at is already the next
    // unread byte.
    bits.count = 0;
    if (bits.in.size() - bits.at < 4) return false;
    const uint32_t length = u16(bits.in, bits.at);
    const uint32_t check = u16(bits.in, bits.at + 2);
    bits.at += 4;
    // The second field is the complement of the first: length 5 comes with 0xFFFA. The remaining
    // input is compared by subtraction, which cannot wrap as bits.at never passes the end.
    if ((length ^ 0xFFFFu) != check || bits.in.size() - bits.at < length || out.size() + length > size)
        return false;
    out.append(bits.in.substr(bits.at, length));
    bits.at += length;
    return true;
}

// --- archive -------------------------------------------------------------------------------------

constexpr uint32_t END_SIGNATURE = 0x06054b50;
// Signatures are compared after a little-endian read: this one is stored as the bytes 50 4B 01 02.
constexpr uint32_t CENTRAL_SIGNATURE = 0x02014b50;
constexpr uint32_t LOCAL_SIGNATURE = 0x04034b50;
// Sizes of the fixed parts only; names, extra fields and comments follow them.
constexpr size_t END_SIZE = 22;
constexpr size_t CENTRAL_SIZE = 46;
constexpr size_t LOCAL_SIZE = 30;

} // namespace

uint32_t ZVZipReader::crc32(std::string_view bytes) {
    // Built on the first call and shared by later ones.
    static const std::array<uint32_t, 256> TABLE = crc_table();
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) c = TABLE[(c ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// size is both a cap while decoding and the exact length required at the end. Any failure returns
// nullopt, never partial output.
std::optional<std::string> ZVZipReader::inflate(std::string_view data, int64_t size) {
    if (size < 0) return std::nullopt;
    const size_t want = static_cast<size_t>(size);
    std::string out;
    out.reserve(want);
    Bits bits;
    bits.in = data;
    bool last = false;
    while (!last) {
        last = bits.take(1) == 1;
        const uint32_t type = bits.take(2);
        if (bits.short_input) return std::nullopt;
        // The remaining type, 3, matches no branch and leaves ok false.
        bool ok = false;
        if (type == 0)
            ok = stored_block(bits, out, want);
        else if (type == 1)
            ok = fixed_block(bits, out, want);
        else if (type == 2)
            ok = dynamic_block(bits, out, want);
        if (!ok || bits.short_input) return std::nullopt;
    }
    if (out.size() != want) return std::nullopt;
    return out;
}

std::optional<std::vector<ZVZipReader::Item>> ZVZipReader::list(std::string_view archive,
                                                                int64_t max_entries) {
    if (archive.size() < END_SIZE) return std::nullopt;
    // The end record sits in the last 22 bytes plus a comment of up to 65535.
    size_t end = std::string_view::npos;
    // The comparison keeps the unsigned subtraction from wrapping on a short archive.
    const size_t lowest = archive.size() > END_SIZE + 0xFFFF ? archive.size() - END_SIZE - 0xFFFF : 0;
    // at is decremented after the test, so the scan runs from size - 22 down to lowest inclusive
    // and can stop at 0: for 100 bytes, from 78 to 0.
    for (size_t at = archive.size() - END_SIZE + 1; at-- > lowest;) {
        // The comment length must lead exactly to the end of the archive, so a signature that
        // merely occurs inside a comment is normally passed over.
        if (u32(archive, at) == END_SIGNATURE && at + END_SIZE + u16(archive, at + 20) == archive.size()) {
            end = at;
            break;
        }
    }
    if (end == std::string_view::npos) return std::nullopt;
    const uint32_t disk = u16(archive, end + 4), directory_disk = u16(archive, end + 6);
    const uint32_t here = u16(archive, end + 8), total = u16(archive, end + 10);
    const uint32_t directory_size = u32(archive, end + 12), directory_at = u32(archive, end + 16);
    if (disk != 0 || directory_disk != 0 || here != total) return std::nullopt;
    // All ones in a field means that the real value is in a ZIP64 record, which is not read here.
    if (total == 0xFFFF || directory_size == 0xFFFFFFFFu || directory_at == 0xFFFFFFFFu) return std::nullopt;
    if (static_cast<int64_t>(total) > max_entries) return std::nullopt;
    // Added in 64 bits, so two large 32-bit values cannot wrap past the test.
    if (static_cast<uint64_t>(directory_at) + directory_size > end) return std::nullopt;

    std::vector<Item> items;
    items.reserve(total);
    size_t at = directory_at;
    for (uint32_t i = 0; i < total; ++i) {
        // The bounds test comes first, as the reads of the fixed fields below rely on it.
        if (at + CENTRAL_SIZE > end || u32(archive, at) != CENTRAL_SIGNATURE) return std::nullopt;
        Item item;
        item.flags = static_cast<uint16_t>(u16(archive, at + 8));
        item.method = static_cast<uint16_t>(u16(archive, at + 10));
        item.crc = u32(archive, at + 16);
        item.packed_size = u32(archive, at + 20);
        item.size = u32(archive, at + 24);
        const size_t name_size = u16(archive, at + 28);
        const size_t extra_size = u16(archive, at + 30);
        const size_t comment_size = u16(archive, at + 32);
        item.header_offset = u32(archive, at + 42);
        if (item.packed_size == 0xFFFFFFFF || item.size == 0xFFFFFFFF || item.header_offset == 0xFFFFFFFF)
            return std::nullopt;
        // Entries have no fixed stride: the three variable parts must be skipped even though only
        // the name is kept.
        const size_t next = at + CENTRAL_SIZE + name_size + extra_size + comment_size;
        if (next > end) return std::nullopt;
        item.name = std::string(archive.substr(at + CENTRAL_SIZE, name_size));
        items.push_back(std::move(item));
        at = next;
    }
    return items;
}

std::optional<std::string> ZVZipReader::read(std::string_view archive, const Item& item) {
    if (item.encrypted() || (item.method != 0 && item.method != 8)) return std::nullopt;
    const auto header = static_cast<uint64_t>(item.header_offset);
    if (header + LOCAL_SIZE > archive.size()) return std::nullopt;
    const size_t h = static_cast<size_t>(header);
    if (u32(archive, h) != LOCAL_SIGNATURE) return std::nullopt;
    // The name and extra lengths are read again from the local header, as they may differ from the
    // directory's. The sizes and CRC come from item, because a local header may leave them 0 when
    // they follow the data.
    const uint64_t data_at = header + LOCAL_SIZE + u16(archive, h + 26) + u16(archive, h + 28);
    if (data_at + static_cast<uint64_t>(item.packed_size) > archive.size()) return std::nullopt;
    const std::string_view data =
        archive.substr(static_cast<size_t>(data_at), static_cast<size_t>(item.packed_size));
    std::optional<std::string> out;
    if (item.method == 0) {
        if (item.packed_size != item.size) return std::nullopt;
        out = std::string(data);
    } else {
        out = inflate(data, item.size);
    }
    // Stored and inflated entries both pass through this check, so a content mismatch yields
    // nullopt too.
    if (!out || crc32(*out) != item.crc) return std::nullopt;
    return out;
}
