#pragma once
// Helpers shared by the text suites: one shaper per suite (opening faces is
// the slow part) and visual-order queries on a layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "text/zv_text_shaper.hpp"

class ZVTextCase : public ::testing::Test {
protected:
    static ZVTextShaper& shaper() {
        static ZVTextShaper* s = new ZVTextShaper();
        return *s;
    }
    void SetUp() override {
        shaper().set_primary_font("");
        shaper().set_language("");
        shaper().clear_cache();
    }

    // Horizontal centre of the first quad drawn for the cluster starting at
    // a byte offset; NAN when no quad comes from it.
    static float centre_of(const ZVTextLayout& l, int source) {
        for (const ZVGlyphQuad& q : l.quads)
            if (q.source == source) return 0.5f * (q.x0 + q.x1);
        return std::nanf("");
    }
    // Source offsets of the quads of one line, left to right.
    static std::vector<int> visual_sources(const ZVTextLayout& l, int line) {
        const ZVTextLine& li = l.line_info[static_cast<size_t>(line)];
        std::vector<const ZVGlyphQuad*> qs;
        for (int i = li.first_quad; i < li.first_quad + li.quad_count; ++i)
            qs.push_back(&l.quads[static_cast<size_t>(i)]);
        std::stable_sort(qs.begin(), qs.end(), [](const ZVGlyphQuad* a, const ZVGlyphQuad* b) {
            return a->x0 + a->x1 < b->x0 + b->x1;
        });
        std::vector<int> out;
        for (const ZVGlyphQuad* q : qs) out.push_back(q->source);
        return out;
    }
    static int line_of(const ZVTextLayout& l, int source) {
        for (int i = 0; i < l.lines; ++i) {
            const ZVTextLine& li = l.line_info[static_cast<size_t>(i)];
            for (int k = li.first_quad; k < li.first_quad + li.quad_count; ++k)
                if (l.quads[static_cast<size_t>(k)].source == source) return i;
        }
        return -1;
    }
    static int offset_of(std::string_view text, std::string_view part) {
        size_t at = text.find(part);
        return at == std::string_view::npos ? -1 : static_cast<int>(at);
    }
};
