#pragma once
// Screenshots: the default framebuffer read back and written as a PNG.
#include <cstdint>
#include <string>
#include <vector>

class ZVCapture {
public:
    // Reads the current default framebuffer (bottom row first, as GL gives it)
    // into top-first RGB rows. Empty when the size is not positive.
    static std::vector<uint8_t> read_framebuffer(int width, int height);
    // Reverses the order of rows in place (GL's bottom-up to an image's top-down).
    static void flip_rows(std::vector<uint8_t>& pixels, int width, int height, int channels);
    // Writes RGB rows as a PNG; false, with a French warning, when it failed.
    static bool write_png(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height);
};
