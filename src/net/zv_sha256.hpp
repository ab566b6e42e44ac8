#pragma once
// SHA-256 (FIPS 180-4) in portable C++, for the builds that have no OpenSSL:
// a web page checks its voice packs and update packages with it. Desktops use
// OpenSSL through ZVDigest; the tests hold this one to OpenSSL's digests.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class ZVSha256 {
public:
    ZVSha256();
    // Adds bytes to the message.
    void update(std::string_view bytes);
    // The digest of everything added; the hash then starts again empty.
    std::array<uint8_t, 32> finish();

    // Lowercase hexadecimal digest of the bytes.
    static std::string hex(std::string_view bytes);
    static std::string hex(const std::array<uint8_t, 32>& digest);

private:
    void _block(const uint8_t* block);
    void _reset();

    std::array<uint32_t, 8> _state{};
    std::array<uint8_t, 64> _buffer{};
    size_t _buffered = 0;
    uint64_t _length = 0; // bytes added
};
