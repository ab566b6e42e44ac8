// make_flags: draws the language picker's flag sheet and writes its table.
//
//   make_flags [DATA_DIR]     (default src/data)
//
// Writes DATA_DIR/ui/flags.png (cells of 96 x 72 pixels, 8 a row) and
// DATA_DIR/flags.json. Every flag is described below as a few geometric shapes
// (stripes, crosses, discs, stars, triangles; a simplified emblem where the
// real one is intricate) in flag units, 4 across and 3 down, painted in order
// and sampled 4 x 4 times a pixel. Same program, same bytes.
//
// Contents: shapes · flags · languages · sheet.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_files.hpp"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// The cell size and UNIT go together: 4 units across x 24 = 96 pixels and 3 units down x 24 = 72.
// draw_cell divides pixels by UNIT, so changing one of the three without the others would crop the
// flags or sample past their edge.
constexpr int CELL_W = 96;
constexpr int CELL_H = 72;
constexpr int COLS = 8;
constexpr double UNIT = 24.0; // pixels per flag unit
constexpr int SUPERSAMPLE = 4;
constexpr double PI = 3.14159265358979323846;

// --- shapes --------------------------------------------------------------------------------------

struct Pt {
    double x = 0.0, y = 0.0;
};

struct Shape {
    enum Kind : int { POLY = 0, DISC = 1, RING = 2 };
    // Flag::poly leaves kind alone and relies on this default.
    Kind kind = POLY;
    std::vector<Pt> pts;
    double cx = 0.0, cy = 0.0, r = 0.0, w = 0.0;
    uint32_t color = 0; // 0xRRGGBB

    // Tells whether a point in flag units lies in the shape. Discs compare squared distances and
    // so need no root. An edge that crosses itself would leave holes under the even-odd rule,
    // which is why outlines here list their points in order around the border.
    bool contains(double x, double y) const {
        if (kind == DISC) return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
        if (kind == RING) {
            double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            return d >= r - w * 0.5 && d <= r + w * 0.5;
        }
        bool in = false; // even-odd crossings
        // j trails i by one and starts at the last point, so the closing edge is tested too and
        // callers need not repeat the first point. With no points the loop doesn't run and the
        // answer is false.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Pt& a = pts[i];
            const Pt& b = pts[j];
            // An edge counts when its ends lie on opposite sides of the horizontal through y and
            // it crosses to the right of x. The first test also skips level edges, so the division
            // by b.y - a.y never sees zero, and a corner exactly at y isn't counted twice when the
            // outline passes through it.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    }
};

// A named list of shapes in painting order. The drawing methods append and return *this so that
// calls can be chained; nothing is clipped or merged at that point. sample() settles overlaps
// later by letting the last shape added win, so reordering the calls changes the picture.
class Flag {
public:
    std::string name;
    std::vector<Shape> shapes;

    explicit Flag(std::string n) : name(std::move(n)) {}

    Flag& poly(std::vector<Pt> pts, uint32_t c) {
        Shape s;
        s.pts = std::move(pts);
        s.color = c;
        shapes.push_back(std::move(s));
        return *this;
    }
    Flag& rect(double x0, double y0, double x1, double y1, uint32_t c) {
        return poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c);
    }
    Flag& disc(double cx, double cy, double r, uint32_t c) {
        Shape s;
        s.kind = Shape::DISC;
        s.cx = cx, s.cy = cy, s.r = r, s.color = c;
        shapes.push_back(s);
        return *this;
    }
    Flag& ring(double cx, double cy, double r, double w, uint32_t c) {
        Shape s;
        s.kind = Shape::RING;
        s.cx = cx, s.cy = cy, s.r = r, s.w = w, s.color = c;
        shapes.push_back(s);
        return *this;
    }
    // A straight band of width w from a to b.
    Flag& line(double ax, double ay, double bx, double by, double w, uint32_t c) {
        // (nx, ny) is the unit normal scaled to half the width, added on one side and subtracted
        // on the other. From (0.9, 1.5) to (2.3, 1.5) with w 0.1 it is (0, 0.05), giving a band
        // from y 1.45 to 1.55. The two ends must differ, because len is a divisor. The band stops
        // square at its ends.
        double dx = bx - ax, dy = by - ay, len = std::sqrt(dx * dx + dy * dy);
        double nx = -dy / len * w * 0.5, ny = dx / len * w * 0.5;
        return poly({{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}}, c);
    }
    // A star of n points, outer radius r, one point at angle rot (radians, 0 = right, y down).
    Flag& star(double cx, double cy, double r, uint32_t c, int n = 5, double inner = 0.382,
               double rot = -PI / 2) {
        std::vector<Pt> pts;
        // Walks 2n corners, PI / n apart, alternating outer and inner radius, so the outline never
        // crosses itself and the middle stays filled. Five points give ten corners 36 degrees
        // apart. The default inner ratio 0.382 is that of the regular five-pointed star, whose
        // edges line up across the points; the default rot points up because y grows downwards.
        for (int k = 0; k < 2 * n; ++k) {
            double a = rot + k * PI / n, rr = k % 2 == 0 ? r : r * inner;
            pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
        }
        return poly(std::move(pts), c);
    }
    // Splits the height of 3 in proportion to the weights, from the top down; without weights the
    // stripes are equal. Weights 1, 2, 1 total 4 and give heights 0.75, 1.5 and 0.75. When weights
    // are given there must be one per colour, since they are read by the colour's index and all of
    // them enter the total.
    Flag& hstripes(std::vector<uint32_t> colors, std::vector<double> weights = {}) {
        if (weights.empty()) weights.assign(colors.size(), 1.0);
        double total = 0.0;
        for (double w : weights) total += w;
        double y = 0.0;
        for (size_t i = 0; i < colors.size(); ++i) {
            double h = 3.0 * weights[i] / total;
            rect(0.0, y, 4.0, y + h, colors[i]);
            y += h;
        }
        return *this;
    }
    Flag& vstripes(std::vector<uint32_t> colors) {
        // The right edge of one stripe is the same product as the left edge of the next, so no gap
        // opens between them. The list must not be empty, or there would be no width to share out.
        double w = 4.0 / static_cast<double>(colors.size());
        for (size_t i = 0; i < colors.size(); ++i)
            rect(w * static_cast<double>(i), 0.0, w * static_cast<double>(i + 1), 3.0, colors[i]);
        return *this;
    }
    // Nordic cross: vertical band centred at x, horizontal at y, both of width w.
    Flag& cross(double x, double y, double w, uint32_t c) {
        // With x 1.45 and w 0.45, the upright band runs from 1.225 to 1.675. x = 2, y = 1.5 gives
        // a centred cross.
        rect(x - w * 0.5, 0.0, x + w * 0.5, 3.0, c);
        return rect(0.0, y - w * 0.5, 4.0, y + w * 0.5, c);
    }
    Flag& saltire(double w, uint32_t c) {
        // The square ends of the bands still cover the flag's corners: the cut goes through the
        // corner at right angles to the diagonal, so what it leaves out lies outside the flag.
        line(0.0, 0.0, 4.0, 3.0, w, c);
        return line(0.0, 3.0, 4.0, 0.0, w, c);
    }

    // Searches from the last shape painted to the first and returns the first hit, which is the
    // topmost colour at that point. Where no shape covers the point the flag is white, so a gap
    // shows as white and not as transparent.
    uint32_t sample(double x, double y) const {
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
            if (it->contains(x, y)) return it->color;
        return 0xffffff;
    }
};

// --- flags ---------------------------------------------------------------------------------------

// The arms of a "Y" lying on its side (South Africa): half-width h, from the hoist's corners to the fly.
std::vector<Pt> side_y(double h) {
    // The arms run at 45 degrees, so an edge h away from an arm's centre line is shifted by h
    // times the root of 2 along the flag's border. For h = 0.5, d is about 0.707: the upper edge
    // goes from (0.707, 0) to (1.707, 1.0), where it meets the level arm, and the notch at the
    // hoist ends at (0.793, 1.5).
    double d = h * std::sqrt(2.0);
    return {{0, 0},         {d, 0},       {1.5 - h + d, 1.5 - h},
            {4, 1.5 - h},   {4, 1.5 + h}, {1.5 - h + d, 1.5 + h},
            {d, 3},         {0, 3},       {0, 3 - d},
            {1.5 - d, 1.5}, {0, d}};
}

// Builds the flags in sheet order: a flag's position in this list is its cell number and the index
// written to the table. Names must be unique, as they become keys there. References from f.back()
// are kept within a block because a later emplace_back may move the flags in memory.
std::vector<Flag> all_flags() {
    std::vector<Flag> f;
    const uint32_t WHITE = 0xffffff, BLACK = 0x000000;

    f.emplace_back("france");
    f.back().vstripes({0x0055a4, WHITE, 0xef4135});

    f.emplace_back("united_kingdom");
    // Wide white bands go down before narrower red ones, and the difference forms the borders: 0.6
    // against 0.2 leaves 0.2 of white on either side of the diagonals, and 1.0 against 0.6 leaves
    // 0.2 beside the cross. The cross comes last so that it covers the middle of the diagonals.
    f.back()
        .rect(0, 0, 4, 3, 0x012169)
        .saltire(0.6, WHITE)
        .saltire(0.2, 0xc8102e)
        .cross(2.0, 1.5, 1.0, WHITE)
        .cross(2.0, 1.5, 0.6, 0xc8102e);

    f.emplace_back("germany");
    f.back().hstripes({BLACK, 0xdd0000, 0xffce00});

    f.emplace_back("spain");
    f.back()
        .hstripes({0xaa151b, 0xf1bf00, 0xaa151b}, {1, 2, 1})
        .rect(0.78, 1.0, 0.9, 2.05, 0xa0a0a0) // the pillars
        .rect(1.62, 1.0, 1.74, 2.05, 0xa0a0a0)
        .poly({{0.95, 1.02}, {1.57, 1.02}, {1.57, 1.75}, {1.26, 2.05}, {0.95, 1.75}}, 0xad1519) // the shield
        .poly({{1.26, 1.02}, {1.57, 1.02}, {1.57, 1.5}, {1.26, 1.5}}, 0xf1bf00)
        .rect(1.0, 0.86, 1.52, 1.0, 0xc8a300); // the crown

    f.emplace_back("italy");
    f.back().vstripes({0x009246, WHITE, 0xce2b37});

    f.emplace_back("portugal");
    // The ring is centred on the seam between the two fields at x 1.6, and the level line spans
    // its full mid-radius, 1.6 - 0.7 to 1.6 + 0.7. The white shield sits inside the red one and
    // leaves a red rim.
    f.back()
        .rect(0, 0, 1.6, 3, 0x006600)
        .rect(1.6, 0, 4, 3, 0xff0000)
        .ring(1.6, 1.5, 0.7, 0.14, 0xffe000) // the armillary sphere
        .line(0.9, 1.5, 2.3, 1.5, 0.1, 0xffe000)
        .poly({{1.28, 1.1}, {1.92, 1.1}, {1.92, 1.7}, {1.6, 1.95}, {1.28, 1.7}}, 0xff0000)
        .poly({{1.37, 1.18}, {1.83, 1.18}, {1.83, 1.65}, {1.6, 1.84}, {1.37, 1.65}}, WHITE);
    for (Pt p : {Pt{1.6, 1.3}, Pt{1.45, 1.47}, Pt{1.75, 1.47}, Pt{1.6, 1.47}, Pt{1.6, 1.64}})
        f.back().disc(p.x, p.y, 0.055, 0x003399);

    f.emplace_back("poland");
    f.back().hstripes({WHITE, 0xdc143c});

    f.emplace_back("russia");
    f.back().hstripes({WHITE, 0x0039a6, 0xd52b1e});

    f.emplace_back("turkey");
    // The crescent is a white disc with a second disc in the field's colour laid over it. Their
    // left edges, 0.65 and 0.99, leave 0.34 of white, while on the right the cover reaches 2.19,
    // past the white disc's 2.15, and opens the crescent. The star follows so that the cover can't
    // hide it; rot PI turns one point to the left. Pakistan and Malaysia cut their crescents the
    // same way.
    f.back()
        .rect(0, 0, 4, 3, 0xe30a17)
        .disc(1.4, 1.5, 0.75, WHITE)
        .disc(1.59, 1.5, 0.6, 0xe30a17)
        .star(2.32, 1.5, 0.37, WHITE, 5, 0.382, PI);

    f.emplace_back("japan");
    f.back().rect(0, 0, 4, 3, WHITE).disc(2, 1.5, 0.9, 0xbc002d);

    f.emplace_back("south_korea");
    {
        Flag& k = f.back();
        k.rect(0, 0, 4, 3, WHITE).disc(2, 1.5, 0.75, 0x0047a0);
        std::vector<Pt> top;
        // Angles from PI to 2 PI trace the upper half of the disc, as y grows downwards, and the
        // polygon closes along the diameter. The two discs of half the radius added next, red on
        // the left and blue on the right, bend that straight edge into an S.
        for (int i = 0; i <= 32; ++i) {
            double a = PI + PI * i / 32.0;
            top.push_back({2 + 0.75 * std::cos(a), 1.5 + 0.75 * std::sin(a)});
        }
        k.poly(top, 0xcd2e3a).disc(1.625, 1.5, 0.375, 0xcd2e3a).disc(2.375, 1.5, 0.375, 0x0047a0);
        // The four trigrams, as three bars each across the diagonals.
        const Pt corners[] = {{0.85, 0.62}, {3.15, 0.62}, {0.85, 2.38}, {3.15, 2.38}};
        for (const Pt& c : corners) {
            double dx = c.x < 2 ? -1 : 1, dy = c.y < 1.5 ? -1 : 1;
            double ux = dx * 0.6, uy = dy * 0.8; // along the diagonal (unit)
            double px = -uy, py = ux;            // across it
            // The bars are 0.17 apart along the diagonal and 0.1 thick, which leaves gaps of 0.07.
            // Each runs 0.3 to either side of the diagonal.
            for (int b = -1; b <= 1; ++b) {
                double ox = c.x + ux * 0.17 * b, oy = c.y + uy * 0.17 * b;
                k.line(ox - px * 0.3, oy - py * 0.3, ox + px * 0.3, oy + py * 0.3, 0.1, BLACK);
            }
        }
    }

    f.emplace_back("china");
    f.back()
        .rect(0, 0, 4, 3, 0xee1c25)
        .star(0.7, 0.75, 0.45, 0xffff00)
        .star(1.35, 0.3, 0.15, 0xffff00, 5, 0.382, 0.9)
        .star(1.62, 0.58, 0.15, 0xffff00, 5, 0.382, 1.3)
        .star(1.62, 1.0, 0.15, 0xffff00, 5, 0.382, 1.9)
        .star(1.35, 1.3, 0.15, 0xffff00, 5, 0.382, 2.3);

    f.emplace_back("egypt");
    f.back()
        .hstripes({0xce1126, WHITE, BLACK})
        .poly({{1.45, 1.1}, {1.85, 1.35}, {1.85, 1.75}, {1.4, 1.9}}, 0xc09300) // wings
        .poly({{2.55, 1.1}, {2.15, 1.35}, {2.15, 1.75}, {2.6, 1.9}}, 0xc09300)
        .poly({{1.82, 1.3}, {2.18, 1.3}, {2.18, 1.75}, {2.0, 1.92}, {1.82, 1.75}}, 0xc09300) // body
        .disc(2.0, 1.17, 0.12, 0xc09300);

    f.emplace_back("india");
    {
        Flag& k = f.back();
        k.hstripes({0xff9933, WHITE, 0x138808})
            .ring(2, 1.5, 0.42, 0.07, 0x000080)
            .disc(2, 1.5, 0.08, 0x000080);
        // 24 spokes, 15 degrees apart. Their length of 0.4 passes the ring's inner edge at 0.385,
        // so no white shows between spoke and ring.
        for (int i = 0; i < 24; ++i) {
            double a = i * PI / 12.0;
            k.line(2, 1.5, 2 + 0.4 * std::cos(a), 1.5 + 0.4 * std::sin(a), 0.03, 0x000080);
        }
    }

    f.emplace_back("indonesia");
    f.back().hstripes({0xff0000, WHITE});

    f.emplace_back("vietnam");
    f.back().rect(0, 0, 4, 3, 0xda251d).star(2, 1.55, 0.9, 0xffff00);

    f.emplace_back("thailand");
    f.back().hstripes({0xa51931, WHITE, 0x2d2a4a, WHITE, 0xa51931}, {1, 1, 2, 1, 1});

    f.emplace_back("netherlands");
    f.back().hstripes({0xae1c28, WHITE, 0x21468b});

    f.emplace_back("bangladesh");
    f.back().rect(0, 0, 4, 3, 0x006a4e).disc(1.8, 1.5, 0.8, 0xf42a41);

    f.emplace_back("sweden");
    f.back().rect(0, 0, 4, 3, 0x006aa7).cross(1.5, 1.5, 0.5, 0xfecc02);

    f.emplace_back("finland");
    f.back().rect(0, 0, 4, 3, WHITE).cross(1.5, 1.5, 0.8, 0x002f6c);

    f.emplace_back("philippines");
    {
        Flag& k = f.back();
        k.rect(0, 0, 4, 1.5, 0x0038a8).rect(0, 1.5, 4, 3, 0xce1126).poly({{0, 0}, {2.3, 1.5}, {0, 3}}, WHITE);
        // The eight rays start at 0.2 from the centre, inside the disc of radius 0.25 painted
        // afterwards, so their square inner ends are hidden.
        for (int i = 0; i < 8; ++i) {
            double a = i * PI / 4.0;
            k.line(0.75 + 0.2 * std::cos(a), 1.5 + 0.2 * std::sin(a), 0.75 + 0.45 * std::cos(a),
                   1.5 + 0.45 * std::sin(a), 0.09, 0xfcd116);
        }
        k.disc(0.75, 1.5, 0.25, 0xfcd116)
            .star(0.28, 0.38, 0.15, 0xfcd116)
            .star(0.28, 2.62, 0.15, 0xfcd116)
            .star(1.85, 1.5, 0.15, 0xfcd116);
    }

    f.emplace_back("tanzania");
    // The band follows the diagonal but starts and ends 0.4 outside the flag, so its square ends
    // fall where nothing is sampled. The black band, 0.3 narrower, leaves a yellow border of 0.15
    // on either side.
    f.back()
        .poly({{0, 0}, {4, 0}, {0, 3}}, 0x1eb53a)
        .poly({{4, 0}, {4, 3}, {0, 3}}, 0x00a3dd)
        .line(-0.4, 3.3, 4.4, -0.3, 1.05, 0xfcd116)
        .line(-0.4, 3.3, 4.4, -0.3, 0.75, BLACK);

    f.emplace_back("niger");
    f.back().hstripes({0xe05206, WHITE, 0x0db02b}).disc(2, 1.5, 0.4, 0xe05206);

    f.emplace_back("south_africa");
    // White goes under green with the same outline at half-widths 0.5 and 0.3, leaving a white
    // edge of 0.2. The yellow triangle uses the same corners as the notch of side_y(0.3), so a
    // change to that 0.3 must be made here too. The black one has its corners pulled in by 0.4
    // along the axes.
    f.back()
        .rect(0, 0, 4, 1.5, 0xe03c31)
        .rect(0, 1.5, 4, 3, 0x001489)
        .poly(side_y(0.5), WHITE)
        .poly(side_y(0.3), 0x007749)
        .poly({{0, 0.3 * std::sqrt(2.0)}, {1.5 - 0.3 * std::sqrt(2.0), 1.5}, {0, 3 - 0.3 * std::sqrt(2.0)}},
              0xffb612)
        .poly({{0, 0.3 * std::sqrt(2.0) + 0.4},
               {1.5 - 0.3 * std::sqrt(2.0) - 0.4, 1.5},
               {0, 3 - 0.3 * std::sqrt(2.0) - 0.4}},
              BLACK);

    f.emplace_back("dr_congo");
    f.back()
        .rect(0, 0, 4, 3, 0x007fff)
        .line(-0.4, 3.3, 4.4, -0.3, 0.95, 0xf7d618)
        .line(-0.4, 3.3, 4.4, -0.3, 0.65, 0xce1021)
        .star(0.75, 0.7, 0.48, 0xf7d618);

    f.emplace_back("nigeria");
    f.back().vstripes({0x008751, WHITE, 0x008751});

    f.emplace_back("ethiopia");
    {
        Flag& k = f.back();
        k.hstripes({0x078930, 0xfcdd09, 0xda121a}).disc(2, 1.5, 0.8, 0x0f47af);
        Pt p[5];
        for (int i = 0; i < 5; ++i) {
            double a = -PI / 2 + i * 2 * PI / 5;
            p[i] = {2 + 0.58 * std::cos(a), 1.52 + 0.58 * std::sin(a)};
        }
        // Joining each corner to the second one after it (0-2, 1-3, 2-4, 3-0, 4-1) draws the star
        // as five crossing bands, so the blue disc shows through between them; star() would fill
        // it.
        for (int i = 0; i < 5; ++i)
            k.line(p[i].x, p[i].y, p[(i + 2) % 5].x, p[(i + 2) % 5].y, 0.09, 0xfcdd09);
    }

    f.emplace_back("ukraine");
    f.back().hstripes({0x0057b7, 0xffd700});

    f.emplace_back("czechia");
    f.back().hstripes({WHITE, 0xd7141a}).poly({{0, 0}, {2, 1.5}, {0, 3}}, 0x11457e);

    f.emplace_back("hungary");
    f.back().hstripes({0xcd2a3e, WHITE, 0x436f4d});

    f.emplace_back("romania");
    f.back().vstripes({0x002b7f, 0xfcd116, 0xce1126});

    f.emplace_back("denmark");
    f.back().rect(0, 0, 4, 3, 0xc8102e).cross(1.45, 1.5, 0.45, WHITE);

    f.emplace_back("norway");
    f.back().rect(0, 0, 4, 3, 0xba0c2f).cross(1.5, 1.5, 0.9, WHITE).cross(1.5, 1.5, 0.45, 0x00205b);

    f.emplace_back("greece");
    {
        Flag& k = f.back();
        std::vector<uint32_t> stripes;
        // Nine stripes are 1/3 high each, blue first and last. The canton of 5/3 thus ends exactly
        // on the lower edge of the fifth stripe, and its white cross is one stripe wide, from 2/3
        // to 1.
        for (int i = 0; i < 9; ++i) stripes.push_back(i % 2 == 0 ? 0x0d5eaf : WHITE);
        k.hstripes(stripes)
            .rect(0, 0, 5.0 / 3.0, 5.0 / 3.0, 0x0d5eaf)
            .rect(2.0 / 3.0, 0, 1.0, 5.0 / 3.0, WHITE)
            .rect(0, 2.0 / 3.0, 5.0 / 3.0, 1.0, WHITE);
    }

    f.emplace_back("catalonia");
    {
        std::vector<uint32_t> stripes;
        for (int i = 0; i < 9; ++i) stripes.push_back(i % 2 == 0 ? 0xfcdd09 : 0xda121a);
        f.back().hstripes(stripes);
    }

    f.emplace_back("basque_country");
    f.back().rect(0, 0, 4, 3, 0xd52b1e).saltire(0.45, 0x009b48).cross(2, 1.5, 0.4, WHITE);

    f.emplace_back("pakistan");
    f.back()
        .rect(0, 0, 1, 3, WHITE)
        .rect(1, 0, 4, 3, 0x01411c)
        .disc(2.45, 1.55, 0.85, WHITE)
        .disc(2.7, 1.35, 0.74, 0x01411c)
        .star(2.95, 1.18, 0.3, WHITE, 5, 0.382, -0.7);

    f.emplace_back("malaysia");
    {
        Flag& k = f.back();
        std::vector<uint32_t> stripes;
        for (int i = 0; i < 14; ++i) stripes.push_back(i % 2 == 0 ? 0xcc0001 : WHITE);
        // The height of 8 of the 14 stripes, about 1.714, so the canton ends on a stripe boundary.
        // The emblem is centred on half of it.
        double canton = 8.0 * 3.0 / 14.0;
        k.hstripes(stripes)
            .rect(0, 0, 2, canton, 0x010066)
            .disc(0.72, canton / 2, 0.6, 0xffcc00)
            .disc(0.88, canton / 2, 0.51, 0x010066)
            .star(1.48, canton / 2, 0.4, 0xffcc00, 14, 0.5);
    }

    f.emplace_back("myanmar");
    f.back().hstripes({0xfecb00, 0x34b233, 0xea2839}).star(2, 1.62, 1.2, WHITE);

    f.emplace_back("kazakhstan");
    {
        Flag& k = f.back();
        k.rect(0, 0, 4, 3, 0x00afca);
        // Rays stand PI / 16 apart and reach PI / 32 to either side at radius 0.55, so
        // neighbouring bases touch. The disc of radius 0.45 leaves a thin blue ring inside them.
        for (int i = 0; i < 32; ++i) {
            double a = i * PI / 16.0, b = a + PI / 32.0, c2 = a - PI / 32.0;
            k.poly({{2.1 + 0.55 * std::cos(c2), 1.25 + 0.55 * std::sin(c2)},
                    {2.1 + 0.8 * std::cos(a), 1.25 + 0.8 * std::sin(a)},
                    {2.1 + 0.55 * std::cos(b), 1.25 + 0.55 * std::sin(b)}},
                   0xfec50c);
        }
        k.disc(2.1, 1.25, 0.45, 0xfec50c)
            .poly({{1.2, 1.95}, {2.1, 2.25}, {3.0, 1.95}, {2.75, 2.25}, {2.1, 2.5}, {1.45, 2.25}},
                  0xfec50c);          // eagle
        for (int i = 0; i < 7; ++i) { // the ornament along the hoist
            // Centres run from 0.3 to 2.7 in steps of 0.4; the diamonds are 0.36 high, leaving
            // 0.04 between them.
            double cy = 0.3 + i * 0.4;
            k.poly({{0.4, cy - 0.18}, {0.58, cy}, {0.4, cy + 0.18}, {0.22, cy}}, 0xfec50c);
        }
    }

    f.emplace_back("iran");
    {
        Flag& k = f.back();
        k.hstripes({0x239f40, WHITE, 0xda0000});
        for (int i = 0; i < 11; ++i) { // the bands of writing, as a dotted line
            // Dashes are 0.2 long, one every 0.36; the eleventh starts at 3.8 and so ends at the
            // flag's edge. Both rows lie just inside the coloured stripes, above y 1 and below y
            // 2.
            double x = 0.2 + i * 0.36;
            k.rect(x, 0.9, x + 0.2, 0.97, WHITE).rect(x, 2.03, x + 0.2, 2.1, WHITE);
        }
        k.ring(2, 1.5, 0.36, 0.1, 0xda0000)
            .rect(1.96, 1.1, 2.04, 1.92, 0xda0000)
            .disc(2, 1.12, 0.06, 0xda0000);
    }

    f.emplace_back("israel");
    {
        Flag& k = f.back();
        k.rect(0, 0, 4, 3, WHITE).rect(0, 0.3, 4, 0.75, 0x0038b8).rect(0, 2.25, 4, 2.7, 0x0038b8);
        // Two outlined triangles half a turn apart: the first points up, the second down. Their
        // corners reach y 0.88 and 2.12, clear of the blue bars that end at 0.75 and begin again
        // at 2.25.
        for (int t = 0; t < 2; ++t) {
            Pt p[3];
            for (int i = 0; i < 3; ++i) {
                double a = -PI / 2 + t * PI + i * 2 * PI / 3;
                p[i] = {2 + 0.62 * std::cos(a), 1.5 + 0.62 * std::sin(a)};
            }
            for (int i = 0; i < 3; ++i)
                k.line(p[i].x, p[i].y, p[(i + 1) % 3].x, p[(i + 1) % 3].y, 0.11, 0x0038b8);
        }
    }

    f.emplace_back("georgia");
    {
        Flag& k = f.back();
        k.rect(0, 0, 4, 3, WHITE).cross(2, 1.5, 0.6, 0xff0000);
        for (Pt c : {Pt{0.9, 0.6}, Pt{3.1, 0.6}, Pt{0.9, 2.4}, Pt{3.1, 2.4}})
            k.rect(c.x - 0.08, c.y - 0.33, c.x + 0.08, c.y + 0.33, 0xff0000)
                .rect(c.x - 0.33, c.y - 0.08, c.x + 0.33, c.y + 0.08, 0xff0000);
    }

    f.emplace_back("somalia");
    f.back().rect(0, 0, 4, 3, 0x4189dd).star(2, 1.55, 0.8, WHITE);

    f.emplace_back("madagascar");
    f.back().rect(0, 0, 4, 1.5, 0xfc3d32).rect(0, 1.5, 4, 3, 0x007e3a).rect(0, 0, 4.0 / 3.0, 3, WHITE);

    f.emplace_back("zimbabwe");
    // The black triangle extends past the white one, which leaves a black border along the two
    // slanted sides. Its corners at -0.12 and 3.12 lie outside the flag and keep that border
    // running up to the edge. The bird must follow the star it sits on.
    f.back()
        .hstripes({0x319208, 0xffd200, 0xde2010, BLACK, 0xde2010, 0xffd200, 0x319208})
        .poly({{0, -0.12}, {1.78, 1.5}, {0, 3.12}}, BLACK)
        .poly({{0, 0}, {1.62, 1.5}, {0, 3}}, WHITE)
        .star(0.58, 1.5, 0.38, 0xde2010)
        .poly({{0.45, 1.35}, {0.72, 1.3}, {0.7, 1.6}, {0.6, 1.72}, {0.5, 1.6}}, 0xffd200); // the bird

    return f;
}

// --- languages -----------------------------------------------------------------------------------

// Each language of the picker, in its order, and the flag it shows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 54> LANGUAGE_FLAGS = {{
    {"fr", "france"},       {"en", "united_kingdom"}, {"de", "germany"},     {"es", "spain"},
    {"it", "italy"},        {"pt", "portugal"},       {"pl", "poland"},      {"ru", "russia"},
    {"tr", "turkey"},       {"ja", "japan"},          {"ko", "south_korea"}, {"zh", "china"},
    {"ar", "egypt"},        {"hi", "india"},          {"id", "indonesia"},   {"vi", "vietnam"},
    {"th", "thailand"},     {"nl", "netherlands"},    {"bn", "bangladesh"},  {"sv", "sweden"},
    {"fi", "finland"},      {"fil", "philippines"},   {"sw", "tanzania"},    {"ha", "niger"},
    {"zu", "south_africa"}, {"ln", "dr_congo"},       {"yo", "nigeria"},     {"af", "south_africa"},
    {"am", "ethiopia"},     {"uk", "ukraine"},        {"cs", "czechia"},     {"hu", "hungary"},
    {"ro", "romania"},      {"da", "denmark"},        {"no", "norway"},      {"el", "greece"},
    {"ca", "catalonia"},    {"eu", "basque_country"}, {"ta", "india"},       {"te", "india"},
    {"ur", "pakistan"},     {"mr", "india"},          {"pa", "india"},       {"ms", "malaysia"},
    {"my", "myanmar"},      {"kk", "kazakhstan"},     {"fa", "iran"},        {"he", "israel"},
    {"ka", "georgia"},      {"ig", "nigeria"},        {"om", "ethiopia"},    {"so", "somalia"},
    {"mg", "madagascar"},   {"sn", "zimbabwe"},
}};

// --- sheet ---------------------------------------------------------------------------------------

void draw_cell(const Flag& flag, std::vector<uint8_t>& rgba, int sheet_w, int cx, int cy) {
    const int n = SUPERSAMPLE * SUPERSAMPLE;
    for (int py = 0; py < CELL_H; ++py)
        for (int px = 0; px < CELL_W; ++px) {
            int sum[3] = {0, 0, 0};
            for (int sy = 0; sy < SUPERSAMPLE; ++sy)
                for (int sx = 0; sx < SUPERSAMPLE; ++sx) {
                    // The 0.5 puts samples at the centres of the sub-squares: in pixel 0 they fall
                    // at 0.125, 0.375, 0.625 and 0.875. They therefore stay strictly inside the
                    // flag and never land on its outer border.
                    double ux = (px + (sx + 0.5) / SUPERSAMPLE) / UNIT;
                    double uy = (py + (sy + 0.5) / SUPERSAMPLE) / UNIT;
                    uint32_t c = flag.sample(ux, uy);
                    sum[0] += static_cast<int>((c >> 16) & 0xff);
                    sum[1] += static_cast<int>((c >> 8) & 0xff);
                    sum[2] += static_cast<int>(c & 0xff);
                }
            // Byte offset of the pixel, rows first. The casts come before the products so that
            // these are computed as size_t.
            size_t at =
                (static_cast<size_t>(cy + py) * static_cast<size_t>(sheet_w) + static_cast<size_t>(cx + px)) *
                4;
            for (int k = 0; k < 3; ++k)
                rgba[at + static_cast<size_t>(k)] = static_cast<uint8_t>((sum[k] + n / 2) / n);
            rgba[at + 3] = 255;
        }
}

// Callback for the PNG writer, which hands back the context pointer it was given. That pointer
// must be a std::string; the bytes are added at its end, so it should start empty.
void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

} // namespace

// Checks the language table, draws the sheet, encodes it and builds the table in memory before
// anything is written, so a failure up to that point leaves the files on disk untouched. Any
// failure prints a message and returns 1.
int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "src/data";
    std::vector<Flag> flags = all_flags();
    // A language naming a flag that all_flags() doesn't build stops the run here, before it could
    // enter the table. Several languages may share a flag, as "hi" and "ta" do.
    for (const auto& entry : LANGUAGE_FLAGS) {
        std::string_view name = entry.second;
        if (std::none_of(flags.begin(), flags.end(), [name](const Flag& f) { return f.name == name; })) {
            std::fprintf(stderr, "Drapeau inconnu pour %s : %s\n", std::string(entry.first).c_str(),
                         std::string(name).c_str());
            return 1;
        }
    }
    // Rounds up to whole rows: 47 flags give (47 + 7) / 8 = 6, hence a sheet of 768 x 432 pixels.
    int rows = (static_cast<int>(flags.size()) + COLS - 1) / COLS;
    int sheet_w = COLS * CELL_W, sheet_h = rows * CELL_H;
    // Zero fill makes cells without a flag transparent, since draw_cell sets alpha to 255 only
    // where it paints.
    std::vector<uint8_t> rgba(static_cast<size_t>(sheet_w) * static_cast<size_t>(sheet_h) * 4, 0);
    // Index 46 goes to column 46 % 8 = 6 and row 46 / 8 = 5, that is pixel (576, 360). Readers of
    // the table find a cell by the same sum from "cols" and "cell".
    for (size_t i = 0; i < flags.size(); ++i)
        draw_cell(flags[i], rgba, sheet_w, static_cast<int>(i) % COLS * CELL_W,
                  static_cast<int>(i) / COLS * CELL_H);

    std::string png;
    if (!stbi_write_png_to_func(append, &png, sheet_w, sheet_h, 4, rgba.data(), sheet_w * 4)) {
        std::fprintf(stderr, "Planche des drapeaux non écrite\n");
        return 1;
    }
    // The JSON is put together by hand and nothing is escaped, so flag names and language codes
    // must not contain quotes or backslashes. The last entry of each object gets no comma.
    std::string json = "{\n  \"cell\": [" + std::to_string(CELL_W) + ", " + std::to_string(CELL_H) +
                       "],\n  \"cols\": " + std::to_string(COLS) + ",\n  \"flags\": {\n";
    for (size_t i = 0; i < flags.size(); ++i)
        json += "    \"" + flags[i].name + "\": " + std::to_string(i) + (i + 1 < flags.size() ? ",\n" : "\n");
    json += "  },\n  \"locales\": {\n";
    // Languages map to a flag's name, not its number, so a reader takes two steps: "ja" to
    // "japan", then "japan" to its index under "flags".
    for (size_t i = 0; i < LANGUAGE_FLAGS.size(); ++i) {
        json += "    \"" + std::string(LANGUAGE_FLAGS[i].first) + "\": \"" +
                std::string(LANGUAGE_FLAGS[i].second) + (i + 1 < LANGUAGE_FLAGS.size() ? "\",\n" : "\"\n");
    }
    json += "  }\n}\n";

    std::string png_path = dir + "/ui/flags.png", json_path = dir + "/flags.json";
    // The image goes first, and if that fails the || skips the table. The ui folder is part of the
    // image's path only.
    if (!ZVFiles::write_atomic(png_path, png, ZVFiles::Sync::NO_SYNC) ||
        !ZVFiles::write_atomic(json_path, json, ZVFiles::Sync::NO_SYNC)) {
        std::fprintf(stderr, "Écriture impossible dans %s\n", dir.c_str());
        return 1;
    }
    std::printf("%zu drapeaux, %zu langues : %s, %s\n", flags.size(), LANGUAGE_FLAGS.size(), png_path.c_str(),
                json_path.c_str());
    return 0;
}
