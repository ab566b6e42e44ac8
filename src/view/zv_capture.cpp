/*
 * Takes RGBA pixels from GL, drops the alpha and turns the rows over, so that the result of
 * read_framebuffer can go straight to write_png with the same width and height. The empty result
 * for a size that is not positive is refused there with a warning.
 */
#include "view/zv_capture.hpp"

#include <algorithm>

#include "base/zv_log.hpp"
#include "platform/zv_gl_context.hpp"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

std::vector<uint8_t> ZVCapture::read_framebuffer(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The buffer has no room for padding between rows, which an alignment of 8 would add to a row
    // of 3 pixels (12 bytes).
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        rgb[3 * i] = rgba[4 * i];
        rgb[3 * i + 1] = rgba[4 * i + 1];
        rgb[3 * i + 2] = rgba[4 * i + 2];
    }
    flip_rows(rgb, width, height, 3);
    return rgb;
}

void ZVCapture::flip_rows(std::vector<uint8_t>& pixels, int width, int height, int channels) {
    if (width <= 0 || height <= 0 || channels <= 0) return;
    size_t row = static_cast<size_t>(width) * channels;
    if (pixels.size() < row * height) return;
    // The two rows close in on the middle, so an odd height leaves the centre row in place: of 5
    // rows, 0 swaps with 4 and 1 with 3.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(row * top),
                         pixels.begin() + static_cast<std::ptrdiff_t>(row * (top + 1)),
                         pixels.begin() + static_cast<std::ptrdiff_t>(row * bottom));
}

bool ZVCapture::write_png(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height) {
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * height * 3) {
        ZVLog::warnf("Capture vide, rien d'écrit : %s", path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
        ZVLog::warnf("Capture impossible à écrire : %s", path);
        return false;
    }
    return true;
}
