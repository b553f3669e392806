// The pixel surface: rings stay inside their radius, figures erase exactly when drawn again in
// the background colour, and nothing breaks far off the surface.
#include "screen/raster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "sim/ball.h"

using namespace plx;

namespace {

constexpr double kUnit = 15;  // twips per pixel; without a frame laid, pixel p is at world p * 15

// Takes pixels and gives twips, so w(100) is 1500. Whole pixel numbers in the range used here
// convert to float exactly and land on a pixel's own position, while figures given as raw numbers
// such as 1507.3f fall between pixels on purpose.
float w(double px) { return static_cast<float>(px * kUnit); }

// A square test surface of 200 x 200 pixels by default, which is 3000 x 3000 in world units. A
// pixel counts as painted when it differs from the current background, so black counts, while a
// figure drawn in the background colour counts as erased. After setBackColor the comparison
// follows the new colour.
struct Surf {
    Surf(int width = 200, int height = 200) : s(width, height, kUnit, kBlue) {}
    uint32_t back() const { return RasterSurface::toPixel(s.backColor()); }
    bool painted(int x, int y) const { return s.pixel(x, y) != back(); }
    int paintedCount() const {
        int n = 0;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) n += painted(x, y);
        return n;
    }
    bool clean() const { return paintedCount() == 0; }
    // Copies width times height pixels as one run, which is right only while the rows lie next to
    // each other. Nothing in this file attaches a buffer with longer rows. The result is indexed
    // as y * width + x.
    std::vector<uint32_t> snapshot() const { return std::vector<uint32_t>(s.pixels(), s.pixels() + s.width() * s.height()); }
    RasterSurface s;
};

// The changed boxes, taken from the surface.
std::vector<PixelRect> taken(RasterSurface& s) {
    // Taking the boxes also empties the surface's list, so a call before a drawing drops what
    // earlier figures left there and the next call reports that drawing alone.
    std::vector<PixelRect> rects;
    s.takeDirtyRects(rects);
    return rects;
}

// The right and bottom edges are exclusive: a box from 10 to 31 holds columns 10 to 30. The area
// sums further down rely on the same reading.
bool inAny(const std::vector<PixelRect>& rects, int x, int y) {
    for (const PixelRect& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// Style and width stay set on the surface. A test that switches to the dotted pen must set both
// again before it erases a figure drawn with this one.
void ringPen(RasterSurface& s, int width) {
    s.setDrawStyle(kDrawInsideSolid);
    s.setDrawWidth(width);
}

}  // namespace

TEST(RasterSurface, ColourValuesBecomeRgbPixels) {
    // Red sits in the low byte of a colour value but in bits 16 to 23 of a pixel, so the two outer
    // bytes change places and green stays in the middle: 255 becomes 0x00FF0000.
    EXPECT_EQ(RasterSurface::toPixel(255), 0x00FF0000u);        // red
    EXPECT_EQ(RasterSurface::toPixel(16711680), 0x000000FFu);   // blue
    EXPECT_EQ(RasterSurface::toPixel(0x00008000), 0x00008000u); // green
    EXPECT_EQ(RasterSurface::toPixel(0), 0u);
}

TEST(RasterSurface, SizeInTwipsBeforeAnyFrame) {
    RasterSurface s(153, 112, 15, 0);
    EXPECT_EQ(s.scaleWidth(), 2295.0f);
    EXPECT_EQ(s.scaleHeight(), 1680.0f);
    // The new frame spans the same 2295 by 1680 units but moves the origin to the middle, so the
    // sizes must not change while the positions do. Pixel 112 is one past the last row and so maps
    // to the bottom edge.
    s.scale(-1147.5f, -840, 1147.5f, 840);
    EXPECT_EQ(s.scaleWidth(), 2295.0f);
    EXPECT_EQ(s.scaleHeight(), 1680.0f);
    EXPECT_EQ(s.worldX(0), -1147.5f);
    EXPECT_EQ(s.worldY(112), 840.0f);
}

// Rings of radius r pixels and pen width pw, centred on pixel (100, 100).
TEST(RasterSurface, RingStaysInsideItsRadiusWithThePenWidthAsThickness) {
    struct Case { int r, pw; };
    // Radii 0 to 3 are smaller than the pen and must give filled discs, and radius 4 equals it.
    // Radius 95 reaches pixels 5 and 195, the largest ring here and still wholly on the surface.
    const Case cases[] = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {10, 4}, {27, 4}, {60, 4},
                          {95, 4}, {10, 1}, {40, 1}, {20, 2}, {30, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.r << " width " << c.pw);
        Surf f;
        ringPen(f.s, c.pw);
        f.s.circle(w(100), w(100), w(c.r), kRed);
        int painted = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const double dx = x - 100, dy = y - 100;
                const double d = std::sqrt(dx * dx + dy * dy);
                // Nearest point of the pixel's square to the centre.
                const double nx = std::max(0.0, std::fabs(dx) - 0.5), ny = std::max(0.0, std::fabs(dy) - 0.5);
                const bool on = f.painted(x, y);
                painted += on;
                if (on) {
                    EXPECT_EQ(f.s.pixel(x, y), RasterSurface::toPixel(kRed));
                    // Measured to the nearest point of the pixel's square, so a pixel may stick
                    // out past the radius as long as part of it lies within. For radius 0 only the
                    // centre pixel passes: its neighbours start at 0.5.
                    EXPECT_LE(std::sqrt(nx * nx + ny * ny), c.r) << x << ',' << y;
                }
                // Radius 10 with pen 4 must paint distances above 6.5 up to 10 and leave those
                // below 5.5 empty. Between 5.5 and 6.5 either result is accepted, since rounding
                // decides there. When the pen is wider than the radius the lower limit is
                // negative, so the whole disc is required and no hole is checked.
                if (d <= c.r && d > c.r - c.pw + 0.5) {
                    EXPECT_TRUE(on) << "band pixel " << x << ',' << y;
                }
                if (d < c.r - c.pw - 0.5) {
                    EXPECT_FALSE(on) << "hole pixel " << x << ',' << y;
                }
            }
        EXPECT_GT(painted, 0);
        // It reaches its radius on every axis.
        EXPECT_TRUE(f.painted(100 + c.r, 100));
        EXPECT_TRUE(f.painted(100 - c.r, 100));
        EXPECT_TRUE(f.painted(100, 100 + c.r));
        EXPECT_TRUE(f.painted(100, 100 - c.r));
        if (c.r < c.pw) {
            EXPECT_TRUE(f.painted(100, 100)) << "a pen wider than the radius fills the disc";
        }

        // The same circle with the same pen must hit exactly the same pixels, otherwise a moving
        // ring would leave specks behind.
        f.s.circle(w(100), w(100), w(c.r), f.s.backColor());
        EXPECT_TRUE(f.clean());
    }
}

TEST(RasterSurface, RingDrawnAgainInTheBackgroundLeavesNothingAnywhere) {
    struct Case { float x, y, r; };
    // Centres between pixels, on a corner and off the surface; radii of zero and of 7.4, just
    // under half a pixel; and one of 1e6, whose outline passes far outside the surface so that
    // nothing is painted at all.
    const Case cases[] = {{1507.3f, 1499.1f, 401.7f}, {0, 0, 400}, {2990, 10, 750}, {-100, 1500, 333.3f},
                          {1500, 1500, 7.4f}, {1500, 1500, 0}, {1500, 1500, 1e6f}, {12.5f, 2987.5f, 22.5f}};
    for (const Case& c : cases) {
        Surf f;
        ringPen(f.s, 4);
        f.s.circle(c.x, c.y, c.r, kRed);
        f.s.circle(c.x, c.y, c.r, f.s.backColor());
        EXPECT_TRUE(f.clean()) << c.x << ',' << c.y << " r " << c.r;
    }
}

TEST(RasterSurface, OverlappingRingsEraseOnlyTheirOwnPixelsOutsideTheOverlap) {
    Surf f;
    ringPen(f.s, 4);
    f.s.circle(w(80), w(100), w(30), kRed);
    // Compared as a whole picture rather than with clean(), because the first ring has to survive.
    // It spans columns 50 to 110 and the second one 130 to 170.
    const std::vector<uint32_t> one = f.snapshot();
    f.s.circle(w(150), w(100), w(20), 0);  // far enough not to touch the first
    f.s.circle(w(150), w(100), w(20), f.s.backColor());
    EXPECT_EQ(f.snapshot(), one);
}

TEST(RasterSurface, DottedLineIsThreeOnThreeOff) {
    struct Case { int x1, y1, x2, y2; };
    // Both directions along a row, a column, a diagonal and a steep line. The steep one moves a
    // fifth of a pixel sideways per step, so no position falls halfway between two columns and the
    // expected pixel is never a matter of rounding. No case is a single point, which would make
    // the division by n below fail.
    const Case cases[] = {{10, 50, 60, 50}, {60, 50, 10, 50}, {30, 10, 30, 190}, {5, 5, 105, 105}, {150, 20, 120, 170}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << ',' << c.y1 << " -> " << c.x2 << ',' << c.y2);
        Surf f;
        f.s.setDrawStyle(kDrawDot);
        f.s.setDrawWidth(1);
        f.s.line(w(c.x1), w(c.y1), w(c.x2), w(c.y2), kRed);
        // Walk the line's pixels from the first end point along its major axis.
        const int dx = c.x2 - c.x1, dy = c.y2 - c.y1;
        const int n = std::max(std::abs(dx), std::abs(dy));
        int on = 0;
        for (int k = 0; k <= n; ++k) {
            const int x = c.x1 + static_cast<int>(std::lround(double(k) * dx / n));
            const int y = c.y1 + static_cast<int>(std::lround(double(k) * dy / n));
            // The pattern starts at the first end point, wherever that lies: steps 0, 1 and 2 are
            // on, 3, 4 and 5 off. The 50-pixel row has steps 0 to 50, eight full groups and three
            // more painted steps, 27 pixels in all.
            const bool expectOn = (k % 6) < 3;
            EXPECT_EQ(f.painted(x, y), expectOn) << "step " << k;
            on += expectOn;
        }
        EXPECT_EQ(f.paintedCount(), on);  // nothing off the line

        f.s.line(w(c.x1), w(c.y1), w(c.x2), w(c.y2), f.s.backColor());
        EXPECT_TRUE(f.clean());
    }
}

TEST(RasterSurface, SolidFourPixelLineCoversADottedOneWithTheSameEndPoints) {
    struct Case { float x1, y1, x2, y2; };
    // Rows, columns, diagonals, a single point, a line with both ends off the surface and one with
    // ends between pixels. Each rounds the two lines in its own way.
    const Case cases[] = {{150, 750, 900, 750},   {450, 150, 450, 2850}, {75, 75, 2925, 2925},
                          {2900, 100, 1300, 2400}, {1500, 1500, 1500, 1500}, {-300, 1000, 3300, 1700},
                          {1507.3f, 20.2f, 33.7f, 2999.9f}};
    for (const Case& c : cases) {
        for (int style : {kDrawInsideSolid, kDrawSolid}) {
            Surf f;
            f.s.setDrawStyle(kDrawDot);
            f.s.setDrawWidth(1);
            f.s.line(c.x1, c.y1, c.x2, c.y2, kRed);
            // The erasing line uses another style and width than the one it removes, so clean()
            // holds only if the four-pixel band contains every dot the thin line rounded to from
            // the same end points.
            f.s.setDrawStyle(style);
            f.s.setDrawWidth(4);
            f.s.line(c.x1, c.y1, c.x2, c.y2, f.s.backColor());
            EXPECT_TRUE(f.clean()) << c.x1 << ',' << c.y1 << " -> " << c.x2 << ',' << c.y2 << " style " << style;
        }
    }
}

TEST(RasterSurface, SolidLineIsAsThickAsTheDrawWidth) {
    for (int pw : {1, 2, 4, 6}) {
        for (bool horizontal : {true, false}) {
            Surf f;
            ringPen(f.s, pw);
            if (horizontal)
                f.s.line(w(20), w(100), w(180), w(100), kRed);
            else
                f.s.line(w(100), w(20), w(100), w(180), kRed);
            // Across the middle of the line exactly pw pixels, next to each other, are painted.
            int across = 0, first = -1, last = -1;
            for (int k = 0; k < 200; ++k) {
                const bool on = horizontal ? f.painted(100, k) : f.painted(k, 100);
                if (!on) continue;
                ++across;
                // Still -1 until the first painted pixel is met, so first keeps the lowest
                // position while last moves on with each hit.
                if (first < 0) first = k;
                last = k;
            }
            EXPECT_EQ(across, pw) << "width " << pw << (horizontal ? " horizontal" : " vertical");
            // Together with the count this rules out gaps: rows 98, 99, 101 and 102 would count as
            // 4 but span 5. An even width cannot be centred on one row, so the checks after this
            // ask only that the band includes row 100, not which side gets the extra pixel.
            EXPECT_EQ(last - first + 1, pw);
            EXPECT_LE(first, 100);
            EXPECT_GE(last, 100);
            // And along it there is no gap.
            for (int k = 20; k <= 180; ++k) EXPECT_TRUE(horizontal ? f.painted(k, 100) : f.painted(100, k)) << k;
        }
    }
}

TEST(RasterSurface, SolidLineDrawnAgainInTheBackgroundLeavesNothing) {
    Surf f;
    ringPen(f.s, 4);
    f.s.line(10, 20, 2800, 1900, kRed);
    // Without this check a line that painted nothing would pass as perfectly erased.
    EXPECT_GT(f.paintedCount(), 0);
    f.s.line(10, 20, 2800, 1900, f.s.backColor());
    EXPECT_TRUE(f.clean());
}

TEST(RasterSurface, FarOffAndHugeCoordinatesDoNotBreakIt) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The clock runs over all the drawing below. Walking such figures pixel by pixel would take
    // far too long, so the limit at the end holds only if they are cut to the surface first.
    const auto t0 = std::chrono::steady_clock::now();
    Surf f;
    ringPen(f.s, 4);
    f.s.circle(1e30f, 1e30f, 10, kRed);
    f.s.circle(-1e30f, 5, 1e6f, kRed);
    f.s.circle(1500, 1500, 1e30f, kRed);  // the whole surface lies in the ring's hole
    // A negative radius, a NaN in any place and infinite values must paint nothing, and none of
    // them may stop the test.
    f.s.circle(1500, 1500, -5, kRed);
    f.s.circle(nan, 1500, 20, kRed);
    f.s.circle(1500, 1500, nan, kRed);
    f.s.circle(inf, -inf, inf, kRed);
    f.s.line(1e30f, 1e30f, 2e30f, 1e30f, kRed);
    f.s.line(-1e30f, -3e30f, -2e30f, -1e30f, kRed);
    f.s.line(nan, 0, inf, -inf, kRed);
    f.s.setDrawStyle(kDrawDot);
    f.s.setDrawWidth(1);
    // Row 0 is on the surface, but both ends lie far to the right of it. The dotted pen also has
    // to cope with a length of 2e30 without counting its steps.
    f.s.line(3e30f, 0, 1e30f, 0, kRed);
    EXPECT_TRUE(f.clean());

    // A line far beyond both edges still paints its whole row.
    f.s.setDrawStyle(kDrawInsideSolid);
    f.s.setDrawWidth(1);
    f.s.line(-1e7f, w(100), 1e7f, w(100), kRed);
    for (int x = 0; x < 200; ++x) EXPECT_TRUE(f.painted(x, 100)) << x;
    // Exactly 200 means the one row and nothing else, so the distant end points have not tilted or
    // thickened the line.
    EXPECT_EQ(f.paintedCount(), 200);

    // A ring of huge radius whose edge crosses the surface.
    Surf g;
    ringPen(g.s, 4);
    g.s.circle(-1e6f, w(100), 1001505.0f, kRed);  // centre at pixel -66667, radius 66767 pixels
    // On row 100 the outer edge falls at 66767 - 66667 = column 100, and the four-pixel pen covers
    // columns 97 to 100. Column 101 is outside the ring and 95 is in its hole. A small relative
    // error in the radius would already shift the edge by whole pixels.
    EXPECT_TRUE(g.painted(100, 100));
    EXPECT_TRUE(g.painted(97, 100));
    EXPECT_FALSE(g.painted(95, 100));
    EXPECT_FALSE(g.painted(101, 100));
    g.s.circle(-1e6f, w(100), 1001505.0f, g.s.backColor());
    EXPECT_TRUE(g.clean());

    const auto elapsed = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 2000);
}

TEST(RasterSurface, FiguresPartlyOffTheSurfaceEraseExactly) {
    Surf f(160, 120);
    ringPen(f.s, 4);
    f.s.circle(0, 0, 600, kRed);
    f.s.circle(w(160), w(60), 900, kRed);
    f.s.setDrawStyle(kDrawDot);
    f.s.setDrawWidth(1);
    f.s.line(-500, 300, 3000, 2000, kRed);
    EXPECT_GT(f.paintedCount(), 0);
    // The dotted pen is still set, so the line goes first. The rings then need their own style and
    // width back, since a one-pixel pen would leave part of their bands standing.
    f.s.line(-500, 300, 3000, 2000, f.s.backColor());
    f.s.setDrawStyle(kDrawInsideSolid);
    f.s.setDrawWidth(4);
    f.s.circle(w(160), w(60), 900, f.s.backColor());
    f.s.circle(0, 0, 600, f.s.backColor());
    EXPECT_TRUE(f.clean());
}

TEST(RasterSurface, ClsAndBackColorFillTheWholeSurface) {
    Surf f;
    ringPen(f.s, 4);
    f.s.circle(1500, 1500, 600, kRed);
    f.s.line(0, 0, 3000, 3000, 0);
    ASSERT_GT(f.paintedCount(), 0);
    f.s.cls();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(f.s.pixel(x, y), RasterSurface::toPixel(kBlue));

    f.s.circle(1500, 1500, 600, kRed);
    // Changing the background repaints the whole surface at once, so the ring just drawn must be
    // gone without a call to cls.
    f.s.setBackColor(0x00008000);
    EXPECT_EQ(f.s.backColor(), 0x00008000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(f.s.pixel(x, y), 0x00008000u);
    // The new background is what erasing draws with, and cls fills with it.
    f.s.circle(1500, 1500, 600, kRed);
    f.s.cls();
    // The ring has a radius of 40 pixels around (100, 100), so this pixel was red before the
    // clearing.
    EXPECT_EQ(f.s.pixel(100, 100 - 40), 0x00008000u);
    EXPECT_TRUE(f.clean());
    // Setting the colour it already has still repaints.
    f.s.circle(1500, 1500, 600, kRed);
    // A shortcut that returns early when the colour is unchanged would leave the ring on the
    // surface.
    f.s.setBackColor(0x00008000);
    EXPECT_TRUE(f.clean());
}

TEST(RasterSurface, DirtyBoxCoversEveryChangedPixel) {
    // A plain function pointer is enough because the lambdas capture nothing. Each one gets a new
    // surface, so the pen set by the dotted case does not reach the next.
    struct Op { const char* what; void (*draw)(RasterSurface&); };
    const Op ops[] = {
        {"ring", [](RasterSurface& s) { s.circle(1000, 1200, 300, kRed); }},
        {"line", [](RasterSurface& s) { s.line(100, 2800, 2900, 2500, kRed); }},
        {"dotted line",
         [](RasterSurface& s) {
             s.setDrawStyle(kDrawDot);
             s.setDrawWidth(1);
             s.line(2900, 100, 300, 2900, kRed);
         }},
        {"ring at an edge", [](RasterSurface& s) { s.circle(0, 1500, 450, kRed); }},
    };
    for (const Op& op : ops) {
        Surf f;
        ringPen(f.s, 4);
        // Gives the surface something to report, which is then taken away, so that boxes left over
        // from this ring cannot stand in for missing ones of the figure under test.
        f.s.circle(1500, 300, 150, 0);  // some earlier picture
        (void)taken(f.s);
        const std::vector<uint32_t> before = f.snapshot();
        op.draw(f.s);
        const std::vector<uint32_t> after = f.snapshot();
        const std::vector<PixelRect> boxes = taken(f.s);
        int changed = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                // Only pixels whose value really changed have to be covered. Boxes may be larger
                // than the figure, but never smaller.
                if (before[y * 200 + x] == after[y * 200 + x]) continue;
                ++changed;
                EXPECT_TRUE(inAny(boxes, x, y)) << op.what << ' ' << x << ',' << y;
            }
        EXPECT_GT(changed, 0) << op.what;
        EXPECT_FALSE(boxes.empty()) << op.what;
        // Taken: nothing is dirty until the next change.
        EXPECT_TRUE(taken(f.s).empty()) << op.what;
    }
}

TEST(RasterSurface, DirtyBoxOfClsCoversWhatItCleared) {
    Surf f;
    ringPen(f.s, 4);
    f.s.circle(1500, 1500, 300, kRed);
    f.s.line(30, 30, 2970, 60, kRed);
    (void)taken(f.s);
    const std::vector<uint32_t> before = f.snapshot();
    f.s.cls();
    // The test asks only for cover, so one box over the whole surface would satisfy it too.
    const std::vector<PixelRect> boxes = taken(f.s);
    const std::vector<uint32_t> after = f.snapshot();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (before[y * 200 + x] != after[y * 200 + x]) {
                EXPECT_TRUE(inAny(boxes, x, y)) << x << ',' << y;
            }
}

TEST(RasterSurface, ScatteredChangesStayInSmallBoxes) {
    // Two rings in opposite corners: their boxes, not the whole surface between them.
    Surf f;
    ringPen(f.s, 4);
    (void)taken(f.s);
    f.s.circle(300, 300, 150, kRed);
    f.s.circle(2700, 2700, 150, kRed);
    int area = 0;
    for (const PixelRect& r : taken(f.s)) area += (r.right - r.left) * (r.bottom - r.top);
    EXPECT_GT(area, 0);
    // The rings span pixels 10 to 30 and 170 to 190. Two tight boxes make 2 * 21 * 21 = 882, below
    // the limit of 1250, while one box around both would be 181 * 181 = 32761.
    EXPECT_LT(area, 2 * 25 * 25);  // each ring is 21 pixels across
}

TEST(RasterSurface, ManyChangesFoldIntoBoxesThatStillCoverThem) {
    // More separate figures than boxes are kept: every changed pixel is still covered.
    Surf f;
    ringPen(f.s, 1);
    (void)taken(f.s);
    const std::vector<uint32_t> before = f.snapshot();
    // A grid of ten by ten rings, 20 pixels apart and 7 across, so no two touch. The integer
    // division i / 10 picks the row.
    for (int i = 0; i < 100; ++i) f.s.circle(float(150 + (i % 10) * 300), float(150 + (i / 10) * 300), 45, kRed);
    const std::vector<uint32_t> after = f.snapshot();
    const std::vector<PixelRect> boxes = taken(f.s);
    EXPECT_LE(boxes.size(), 64u);
    int changed = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (before[y * 200 + x] != after[y * 200 + x]) {
                ++changed;
                EXPECT_TRUE(inAny(boxes, x, y)) << x << ',' << y;
            }
    EXPECT_GT(changed, 100 * 10);
}
