// The field that start lays out: the centred frame, the list, and every ball's random placement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "screen/frmScreen.h"
#include "screen/raster.h"
#include "screen/nullScreenHost.h"
#include "settings/memoryRegistry.h"
#include "tests/support/balls.h"
#include "tests/support/recording.h"

using namespace plx;
using namespace plx::test;

namespace {

// Spells the key path out instead of taking it from settingsRoot, so the names seeded and expected
// through it hold only while the store uses exactly this path.
std::string full(const char* name) { return std::string("HKCU\\Software\\VESK\\PLX\\") + name; }
// R and W build entries in the form of the registry's log, "R path" for a read and "W path=text"
// for a write, so whole access sequences can be compared as lists.
std::string R(const char* name) { return "R " + full(name); }
std::string W(const char* name, const char* text) { return "W " + full(name) + "=" + text; }

// A screen of the given pixel size at 15 twips per pixel, over an in-memory registry.
struct Field {
    // At 15 twips per pixel a 1024 x 768 surface is 15360 x 11520 twips, which gives the half
    // extents 7680 and 5760 used below. The surface starts in a colour other than the stored
    // default, so a start that left the background alone would show.
    Field(int widthPx, int heightPx) : surface(widthPx, heightPx, 15, 16744576), store(reg) {}
    void set(const char* name, const std::string& text) { reg.values[full(name)] = text; }
    // Converts the colour to the surface's pixel format once and gives up at the first pixel that
    // differs; a single leftover ring pixel is enough to fail.
    bool surfaceIsAll(int32_t color) const {
        const uint32_t want = RasterSurface::toPixel(color);
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (surface.pixel(x, y) != want) return false;
        return true;
    }

    // Members are built in this order and destroyed in reverse: the store refers to reg, and
    // screen to the surface, host and store, so screen has to stay last. The clock lambda holds
    // this, so a Field must not be moved once built.
    RasterSurface surface;
    MemoryRegistry reg;
    SettingsStore store;
    NullScreenHost host;
    uint64_t ticks = 1000;
    FrmScreen screen{surface, host, store, [this] { return ticks++; }};
};

}  // namespace

// The margin is the full ball size on each side: 7680 - 400 = 7280 across and 5760 - 400 = 5360
// down, even for balls whose own radius comes out smaller.
TEST(Start, FullScreenAtDefaultsPlacesBallsWithinTheirMargins) {
    Field f(1024, 768);
    f.screen.start();
    EXPECT_TRUE(f.host.visible());
    EXPECT_EQ(f.screen.halfWidth, 7680.0f);
    EXPECT_EQ(f.screen.halfHeight, 5760.0f);
    EXPECT_EQ(f.screen.ballSize, 400.0f);
    EXPECT_EQ(f.screen.ballSpeed, 15.0f);
    // 20 balls by default plus slot 0, which is a zeroed placeholder; real balls count from 1
    // throughout these tests.
    ASSERT_EQ(f.screen.balls.size(), 21u);
    EXPECT_TRUE(allZero(f.screen.balls[0]));
    for (int i = 1; i <= 20; ++i) {
        const Ball& b = f.screen.balls[i];
        SCOPED_TRACE(i);
        EXPECT_GE(b.x, -7280.0f);
        EXPECT_LT(b.x, 7280.0f);
        EXPECT_GE(b.y, -5360.0f);
        EXPECT_LT(b.y, 5360.0f);
        // The ranges are half open: a draw of 0 gives exactly -15, while +15 is not reached.
        EXPECT_GE(b.vx, -15.0f);
        EXPECT_LT(b.vx, 15.0f);
        EXPECT_GE(b.vy, -15.0f);
        EXPECT_LT(b.vy, 15.0f);
        // Random size is on by default: a fraction of the size.
        EXPECT_GE(b.radius, 0.0f);
        EXPECT_LT(b.radius, 400.0f);
        // The mass is the cube root of the radius, worked out in double and rounded to float once.
        // The comparison is exact, so computing it in float could fail here by one rounding.
        EXPECT_EQ(b.mass, static_cast<float>(std::pow(static_cast<double>(b.radius), 1.0 / 3.0)));
        EXPECT_EQ(b.color, 0);
        EXPECT_EQ(b.drawnX, 0.0f);
        EXPECT_EQ(b.drawnY, 0.0f);
    }
}

// Guards against a placement that stays within bounds but bunches up. About 16 percent of the x
// range lies below -5000, so 200 evenly spread centres have practically no chance of missing it;
// the same goes for the other three edges.
TEST(Start, CentresSpreadOverTheWholeRoom) {
    Field f(1024, 768);
    f.set("MAX_MAL", "200");
    f.screen.start();
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 1; i <= 200; ++i) {
        const Ball& b = f.screen.balls[i];
        EXPECT_GE(b.x, -7280.0f);
        EXPECT_LT(b.x, 7280.0f);
        EXPECT_GE(b.y, -5360.0f);
        EXPECT_LT(b.y, 5360.0f);
        minX = std::min(minX, b.x);
        maxX = std::max(maxX, b.x);
        minY = std::min(minY, b.y);
        maxY = std::max(maxY, b.y);
    }
    EXPECT_LT(minX, -5000.0f);
    EXPECT_GT(maxX, 5000.0f);
    EXPECT_LT(minY, -4000.0f);
    EXPECT_GT(maxY, 4000.0f);
}

// Pixel 0 maps to -7680 and each pixel adds 15, so pixel 512 lands on 0 and pixel 1024 on 7680.
TEST(Start, LaysTheFrameWithTheOriginAtTheCentre) {
    Field f(1024, 768);
    f.screen.start();
    EXPECT_EQ(f.surface.worldX(0), -7680.0f);
    EXPECT_EQ(f.surface.worldY(0), -5760.0f);
    EXPECT_EQ(f.surface.worldX(512), 0.0f);
    EXPECT_EQ(f.surface.worldY(384), 0.0f);
    EXPECT_EQ(f.surface.worldX(1024), 7680.0f);
    EXPECT_EQ(f.surface.worldY(768), 5760.0f);
    // The frame keeps the twip: a second start on the same window finds the same size.
    f.screen.start();
    // The half extents are worked out from the surface on each start. If the first start's scale
    // had changed the size of a pixel in twips, these values would differ the second time.
    EXPECT_EQ(f.screen.halfWidth, 7680.0f);
    EXPECT_EQ(f.screen.halfHeight, 5760.0f);
    EXPECT_EQ(f.surface.worldX(512), 0.0f);
}

// Checks both that the stored colour is taken over and that the whole surface is repainted in it,
// which wipes the circle drawn beforehand.
TEST(Start, PaintsTheStoredBackgroundColour) {
    Field f(153, 112);
    f.set("COLOR_FON", "255");
    f.surface.circle(0, 0, 300, 0);  // something drawn before start
    f.screen.start();
    EXPECT_EQ(f.surface.backColor(), 255);
    EXPECT_TRUE(f.surfaceIsAll(255));

    Field fresh(153, 112);
    fresh.screen.start();
    // Without a stored colour the default 16711680 replaces the 16744576 that the surface was
    // built with.
    EXPECT_EQ(fresh.surface.backColor(), 16711680);
    EXPECT_TRUE(fresh.surfaceIsAll(16711680));
}

TEST(Start, RandomSizeOffGivesEveryBallTheFullSize) {
    struct Case { const char* size; float radius; float mass; };
    // The masses are cube roots: 27 gives 3, 1000 gives 10, 400 gives about 7.368. Size 0 must
    // give mass 0.
    const Case cases[] = {{"400", 400.0f, 7.368063f}, {"27", 27.0f, 3.0f}, {"1000", 1000.0f, 10.0f}, {"0", 0, 0}};
    for (const Case& c : cases) {
        Field f(1024, 768);
        f.set("SIZE_RANDOM", "0");
        f.set("SIZE_MAL", c.size);
        f.screen.start();
        ASSERT_EQ(f.screen.balls.size(), 21u);
        for (int i = 1; i <= 20; ++i) {
            EXPECT_EQ(f.screen.balls[i].radius, c.radius) << c.size;
            // Compared with a tolerance of a few float steps, because 7.368063 is a decimal
            // rounding of the root.
            EXPECT_FLOAT_EQ(f.screen.balls[i].mass, c.mass) << c.size;
        }
    }
}

// The setting is a number, not a strict 0 or 1, so 2 has to switch random radii on as well.
TEST(Start, AnyNonzeroRandomSizeMeansRandomRadii) {
    Field f(1024, 768);
    f.set("SIZE_RANDOM", "2");
    f.set("MAX_MAL", "50");
    f.screen.start();
    std::set<float> radii;
    for (int i = 1; i <= 50; ++i) {
        EXPECT_GE(f.screen.balls[i].radius, 0.0f);
        EXPECT_LT(f.screen.balls[i].radius, 400.0f);
        radii.insert(f.screen.balls[i].radius);
    }
    // A fixed size would leave one entry in the set. The bound stays below 50 so that a few equal
    // radii do not fail the test.
    EXPECT_GT(radii.size(), 40u);
}

TEST(Start, PreviewWindowGivesHalfExtentsOfItsDesignSize) {
    Field f(153, 112);  // 2295 x 1680 twips
    f.screen.start();
    // 153 * 15 / 2 = 1147.5: the half extents keep their fraction and are not cut to whole twips.
    EXPECT_EQ(f.screen.halfWidth, 1147.5f);
    EXPECT_EQ(f.screen.halfHeight, 840.0f);
    ASSERT_EQ(f.screen.balls.size(), 21u);
    // The default size is larger than the room left: the centres spread over
    // +-(halfWidth - size) = +-747.5 and +-(halfHeight - size) = +-440 about the origin.
    for (int i = 1; i <= 20; ++i) {
        EXPECT_LE(std::fabs(f.screen.balls[i].x), 747.5f);
        EXPECT_LE(std::fabs(f.screen.balls[i].y), 440.0f);
    }
}

// With size 1000 the room down is 840 - 1000 = -160. A draw u in [0, 1) then gives 2 * u * -160 +
// 160, which runs from 160 down towards -160, so the range is mirrored instead of breaking. The
// closed end is now the positive one, hence the checks on the absolute value.
TEST(Start, SizeLargerThanHalfHeightStillCentresSymmetrically) {
    Field f(153, 112);
    f.set("SIZE_MAL", "1000");
    f.set("MAX_MAL", "200");
    f.screen.start();
    ASSERT_EQ(f.screen.balls.size(), 201u);
    // Started far outside the field so that the first ball replaces both values.
    float minY = 1e9f, maxY = -1e9f;
    for (int i = 1; i <= 200; ++i) {
        const Ball& b = f.screen.balls[i];
        EXPECT_TRUE(finiteBall(b));
        EXPECT_LE(std::fabs(b.y), 160.0f);   // |size - halfHeight|
        EXPECT_LE(std::fabs(b.x), 147.5f);   // |halfWidth - size|
        minY = std::min(minY, b.y);
        maxY = std::max(maxY, b.y);
    }
    // Spread over both sides of the origin.
    EXPECT_LT(minY, -80.0f);
    EXPECT_GT(maxY, 80.0f);
}

// An empty field still has slot 0, and the frame tick has to cope with a list that holds nothing
// else.
TEST(Start, CountZeroGivesAnEmptyFieldAndNothingIsDrawn) {
    Field f(153, 112);
    f.set("MAX_MAL", "0");
    f.screen.start();
    ASSERT_EQ(f.screen.balls.size(), 1u);
    EXPECT_TRUE(allZero(f.screen.balls[0]));
    f.host.setVisible(true);
    std::vector<PixelRect> boxes;
    // Takes away the areas that start itself marked by painting the background, so the second call
    // reports only what the two ticks drew.
    f.surface.takeDirtyRects(boxes);
    f.screen.frameTick();
    f.screen.frameTick();
    f.surface.takeDirtyRects(boxes);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(allZero(f.screen.balls[0]));
}

// Negative counts, whole or fractional, end up like 0: the list keeps slot 0 and gets no balls.
TEST(Start, NegativeCountGivesAnEmptyField) {
    for (const char* count : {"-1", "-32768", "-5.5"}) {
        Field f(153, 112);
        f.set("MAX_MAL", count);
        f.screen.start();
        ASSERT_EQ(f.screen.balls.size(), 1u) << count;
        EXPECT_TRUE(allZero(f.screen.balls[0])) << count;
    }
}

// A negative size would widen the margins past the frame and give a negative radius. It is raised
// to 0 when start takes it over, so the centres may use the full half extents and both radius and
// mass are 0, with random size on or off.
TEST(Start, NegativeSizeCountsAsZero) {
    for (const char* randomSize : {"0", "1"}) {
        Field f(1024, 768);
        f.set("SIZE_MAL", "-300");
        f.set("SIZE_RANDOM", randomSize);
        f.screen.start();
        EXPECT_EQ(f.screen.ballSize, 0.0f);
        ASSERT_EQ(f.screen.balls.size(), 21u);
        for (int i = 1; i <= 20; ++i) {
            const Ball& b = f.screen.balls[i];
            EXPECT_TRUE(finiteBall(b)) << i;
            EXPECT_EQ(b.radius, 0.0f);
            EXPECT_EQ(b.mass, 0.0f);
            EXPECT_GE(b.x, -7680.0f);
            EXPECT_LT(b.x, 7680.0f);
            EXPECT_GE(b.y, -5760.0f);
            EXPECT_LT(b.y, 5760.0f);
        }
    }
}

// For speed -15 the draw 2 * u * -15 + 15 runs from 15 down towards -15, the same span as for 15
// with the closed end swapped. That is why the bound is tested on the absolute value and includes
// 15 itself.
TEST(Start, SpeedSetsTheVelocityRangeWhateverItsSign) {
    struct Case { const char* speed; float bound; };
    const Case cases[] = {{"0", 0}, {"15", 15}, {"-15", 15}, {"1000", 1000}};
    for (const Case& c : cases) {
        Field f(1024, 768);
        f.set("SPEED_MAL", c.speed);
        f.set("MAX_MAL", "100");
        f.screen.start();
        // Starting from 0 lets the speed 0 case pass the range checks below, where both bounds are
        // 0.
        float minVx = 0, maxVx = 0, minVy = 0, maxVy = 0;
        for (int i = 1; i <= 100; ++i) {
            const Ball& b = f.screen.balls[i];
            EXPECT_LE(std::fabs(b.vx), c.bound) << c.speed;
            EXPECT_LE(std::fabs(b.vy), c.bound) << c.speed;
            minVx = std::min(minVx, b.vx);
            maxVx = std::max(maxVx, b.vx);
            minVy = std::min(minVy, b.vy);
            maxVy = std::max(maxVy, b.vy);
        }
        // The whole range is used, on both sides of 0.
        EXPECT_LE(minVx, -c.bound / 2) << c.speed;
        // A quarter of the range lies beyond half the bound on each side, so 100 balls all missing
        // it would be next to impossible.
        EXPECT_GE(maxVx, c.bound / 2) << c.speed;
        EXPECT_LE(minVy, -c.bound / 2) << c.speed;
        EXPECT_GE(maxVy, c.bound / 2) << c.speed;
    }
}

// Takes a field through ticks and a launch gesture first, so that start has moved balls, drawn
// rings, an extra ball and pulse state to deal with.
TEST(Start, SecondStartGivesAFreshFieldAndDropsLaunchedBalls) {
    Field f(1024, 768);
    f.screen.start();
    f.host.setVisible(true);
    f.screen.frameTick();  // rings on the surface
    // A launched red ball.
    f.screen.mouseDown(kRightButton, 0, 100, 100);
    // The gesture needs this order: press, at least one pulse so that the ring has grown, then
    // release, which appends the ball.
    f.screen.pulseTick();
    f.screen.mouseUp(kRightButton, 0, 300, 300);
    // The launched ball goes to the end of the list, at index 21 after slot 0 and the 20 placed
    // balls.
    ASSERT_EQ(f.screen.balls.size(), 22u);
    ASSERT_EQ(f.screen.balls[21].color, 255);
    f.screen.frameTick();

    // A count smaller than before shows that the list is rebuilt to the new length and not merely
    // refilled.
    f.set("MAX_MAL", "7");
    f.screen.start();
    ASSERT_EQ(f.screen.balls.size(), 8u);
    EXPECT_TRUE(allZero(f.screen.balls[0]));
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(f.screen.balls[i].color, 0);
        EXPECT_EQ(f.screen.balls[i].drawnX, 0.0f);
        EXPECT_EQ(f.screen.balls[i].drawnY, 0.0f);
    }
    // No old ring stays on the screen.
    EXPECT_TRUE(f.surfaceIsAll(16711680));
    // The pulse of the gesture is not reset by start.
    EXPECT_EQ(f.screen.pulseRadius, 10.0f);
    // pulseRadius and pulseStep are left from the one pulse above; only the field is made anew.
    EXPECT_EQ(f.screen.pulseStep, 1);
}

// The clock returns 42 at each call. The balls differ only if they take successive draws from one
// random sequence; seeding again from the clock for each ball would make all 100 the same.
TEST(Start, BallsDifferEvenWhenTheClockStandsStill) {
    MemoryRegistry reg;
    reg.values[full("MAX_MAL")] = "100";
    SettingsStore store(reg);
    RasterSurface surface(1024, 768, 15, 0);
    NullScreenHost host;
    FrmScreen screen(surface, host, store, [] { return uint64_t(42); });
    screen.start();
    ASSERT_EQ(screen.balls.size(), 101u);
    // Holds the full random state of a ball, so its size falls below 100 only if two balls agree
    // in all five values.
    std::set<std::tuple<float, float, float, float, float>> seen;
    for (int i = 1; i <= 100; ++i) {
        const Ball& b = screen.balls[i];
        seen.insert({b.x, b.y, b.vx, b.vy, b.radius});
    }
    EXPECT_EQ(seen.size(), 100u);
}

// Crosses extremes of size, speed and random size: 60 fields. Sizes 5000 and 32767 exceed both
// half extents (1147.5 and 840), so the room is negative there, and -1 counts as 0; in each case
// the mass and position must stay finite.
TEST(Start, SlotZeroStaysZeroAndNothingIsNaNOverManySettings) {
    const char* sizes[] = {"0", "1", "400", "5000", "-1", "32767"};
    const char* speeds[] = {"0", "-7", "15", "32767", "-32768"};
    for (const char* size : sizes)
        for (const char* speed : speeds)
            for (const char* randomSize : {"0", "1"}) {
                Field f(153, 112);
                f.set("SIZE_MAL", size);
                f.set("SPEED_MAL", speed);
                f.set("SIZE_RANDOM", randomSize);
                f.screen.start();
                ASSERT_EQ(f.screen.balls.size(), 21u);
                EXPECT_TRUE(allZero(f.screen.balls[0]));
                for (int i = 1; i <= 20; ++i)
                    EXPECT_TRUE(finiteBall(f.screen.balls[i])) << size << ' ' << speed << ' ' << randomSize;
            }
}

// Pins the access pattern. SIZE_RANDOM is read inside the placement of each ball, so three balls
// give three reads at the end, while the other four settings are read once per start. As all the
// values exist, no write appears.
TEST(Start, ReadsSpeedSizeCountColourThenRandomSizeOncePerBall) {
    MemoryRegistry reg;
    reg.values[full("MAX_MAL")] = "3";
    reg.values[full("SIZE_MAL")] = "100";
    reg.values[full("SPEED_MAL")] = "5";
    reg.values[full("COLOR_FON")] = "0";
    reg.values[full("SIZE_RANDOM")] = "0";
    SettingsStore store(reg);
    RasterSurface surface(153, 112, 15, kDesignBackColor);
    NullScreenHost host;
    FrmScreen screen(surface, host, store, [] { return uint64_t(1); });
    screen.start();
    const std::vector<std::string> expected = {R("SPEED_MAL"), R("SIZE_MAL"), R("MAX_MAL"), R("COLOR_FON"),
                                               R("SIZE_RANDOM"), R("SIZE_RANDOM"), R("SIZE_RANDOM")};
    EXPECT_EQ(reg.log, expected);

    // Each run of start reads the settings anew.
    reg.log.clear();
    // With one ball the trailing SIZE_RANDOM reads shrink to one, which also shows that the new
    // count was in effect before the placement.
    reg.values[full("MAX_MAL")] = "1";
    screen.start();
    const std::vector<std::string> again = {R("SPEED_MAL"), R("SIZE_MAL"), R("MAX_MAL"), R("COLOR_FON"),
                                            R("SIZE_RANDOM")};
    EXPECT_EQ(reg.log, again);
    EXPECT_EQ(screen.balls.size(), 2u);
}

// A missing value is stored as soon as its read finds nothing, before the next setting is read.
TEST(Start, OnAFreshProfileWritesEachDefaultRightAfterItsRead) {
    MemoryRegistry reg;
    SettingsStore store(reg);
    RasterSurface surface(153, 112, 15, kDesignBackColor);
    NullScreenHost host;
    FrmScreen screen(surface, host, store, [] { return uint64_t(1); });
    screen.start();
    std::vector<std::string> expected = {
        R("SPEED_MAL"), W("SPEED_MAL", "15"), R("SIZE_MAL"), W("SIZE_MAL", "400"),
        R("MAX_MAL"), W("MAX_MAL", "20"), R("COLOR_FON"), W("COLOR_FON", "16711680"),
        R("SIZE_RANDOM"), W("SIZE_RANDOM", "1")};
    // The first ball's read stored the default, so the other 19 balls find it and only read.
    for (int i = 2; i <= 20; ++i) expected.push_back(R("SIZE_RANDOM"));
    EXPECT_EQ(reg.log, expected);
    EXPECT_EQ(reg.values.size(), 5u);
}

// The host and the surface write to one shared log, so the order between them is checked too: the
// window is shown, then the scale is set, then the background. No drawing call follows, as the
// rings wait for the first frame tick.
TEST(Start, CallsOnTheWindowInOrder) {
    Log log;
    MemoryRegistry reg;
    reg.values[std::string(settingsRoot) + "MAX_MAL"] = "2";
    reg.values[std::string(settingsRoot) + "COLOR_FON"] = "255";
    SettingsStore store(reg);
    RecordingSurface surface(log);
    RecordingHost host(log);
    FrmScreen screen(surface, host, store, [] { return uint64_t(5); });
    screen.start();
    const Log expected = {"visible 1", "scale -7680 -5760 7680 5760", "backcolor 255"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(screen.balls.size(), 3u);
}
