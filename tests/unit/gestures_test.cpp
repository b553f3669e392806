// The screen window's mouse gestures, the pulse step and the frame tick, seen through every
// call they make on the drawing surface and the window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "screen/surface.h"
#include "settings/memory_registry.h"
#include "sim/edit.h"

using namespace plx;

namespace {

constexpr int32_t kBack = 1234567;  // background colour of the tests' field
constexpr int32_t kRed = 255;
constexpr int32_t kBlack = 0;

std::string num(double v) {
    std::ostringstream s;
    s << std::setprecision(9) << v;
    return s.str();
}
std::string Line(double x1, double y1, double x2, double y2, int32_t c) {
    return "line " + num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2) + " " + std::to_string(c);
}
std::string Circle(double x, double y, double r, int32_t c) {
    return "circle " + num(x) + " " + num(y) + " " + num(r) + " " + std::to_string(c);
}
const std::string DottedPen[] = {"style 2", "width 1"};
const std::string RingPen[] = {"style 6", "width 4"};

using Log = std::vector<std::string>;

// A surface that draws nothing and records every call, in order, with its arguments.
class RecordingSurface : public Surface {
public:
    explicit RecordingSurface(Log& log) : log_(log) {}
    float scaleWidth() const override { return 15360; }
    float scaleHeight() const override { return 11520; }
    void scale(float x1, float y1, float x2, float y2) override {
        log_.push_back("scale " + num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2));
    }
    int32_t backColor() const override { return back_; }
    void setBackColor(int32_t c) override {
        back_ = c;
        log_.push_back("backcolor " + std::to_string(c));
    }
    void cls() override { log_.push_back("cls"); }
    void circle(float x, float y, float r, int32_t c) override { log_.push_back(Circle(x, y, r, c)); }
    void line(float x1, float y1, float x2, float y2, int32_t c) override {
        log_.push_back(Line(x1, y1, x2, y2, c));
    }
    void setDrawStyle(int s) override {
        style = s;
        log_.push_back("style " + std::to_string(s));
    }
    void setDrawWidth(int w) override {
        width = w;
        log_.push_back("width " + std::to_string(w));
    }
    int style = kDrawInsideSolid;  // the window loads with the ring pen
    int width = 4;

private:
    Log& log_;
    int32_t back_ = 16744576;
};

class RecordingHost : public ScreenHost {
public:
    explicit RecordingHost(Log& log) : log_(log) {}
    void setVisible(bool v) override {
        visible_ = v;
        log_.push_back(std::string("visible ") + (v ? "1" : "0"));
    }
    bool visible() const override { return visible_; }
    void setTimer2Enabled(bool e) override {
        timer2 = e;
        log_.push_back(std::string("timer2 ") + (e ? "1" : "0"));
    }
    void endProgram() override {
        ++ends;
        log_.push_back("end");
    }
    bool timer2 = false;
    int ends = 0;

private:
    Log& log_;
    bool visible_ = false;
};

Ball at(float x, float y, int32_t id, float radius = 50) {
    Ball b;
    b.x = x;
    b.y = y;
    b.vx = static_cast<float>(id);  // identifies the ball after moves in the list
    b.vy = static_cast<float>(-id);
    b.radius = radius;
    b.mass = static_cast<float>(std::cbrt(static_cast<double>(radius)));
    b.color = id;
    b.drawnX = static_cast<float>(id) + 0.5f;
    b.drawnY = static_cast<float>(id) + 0.25f;
    return b;
}

bool same(const Ball& a, const Ball& b) {
    return a.x == b.x && a.y == b.y && a.vx == b.vx && a.vy == b.vy && a.radius == b.radius &&
           a.mass == b.mass && a.color == b.color && a.drawnX == b.drawnX && a.drawnY == b.drawnY;
}

bool allZero(const Ball& b) { return same(b, Ball{}); }

// A started, empty field (size 400) on the recording surface; the log starts empty.
struct Screen {
    Screen() {
        reg.values[std::string(settingsRoot) + "MAX_MAL"] = "0";
        reg.values[std::string(settingsRoot) + "COLOR_FON"] = std::to_string(kBack);
        screen.start();
        log.clear();
    }
    bool ringPen() const { return surface.style == kDrawInsideSolid && surface.width == 4; }
    int count(const std::string& entry) const {
        int n = 0;
        for (const std::string& e : log) n += e == entry;
        return n;
    }
    std::vector<double> redRings() const {
        std::vector<double> r;
        for (const std::string& e : log) {
            std::istringstream s(e);
            std::string op;
            double x, y, rad;
            int32_t c;
            s >> op >> x >> y >> rad >> c;
            if (op == "circle" && c == kRed) r.push_back(rad);
        }
        return r;
    }

    Log log;
    MemoryRegistry reg;
    SettingsStore store{reg};
    RecordingSurface surface{log};
    RecordingHost host{log};
    FrmScreen screen{surface, host, store, [] { return uint64_t(5); }};
};

Log concat(std::initializer_list<Log> parts) {
    Log all;
    for (const Log& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
const Log kDotted(std::begin(DottedPen), std::end(DottedPen));
const Log kRing(std::begin(RingPen), std::end(RingPen));

Log rectangle(float ax, float ay, float px, float py, int32_t c) {
    return {Line(ax, ay, px, ay, c), Line(ax, ay, ax, py, c), Line(px, py, px, ay, c), Line(px, py, ax, py, c)};
}

}  // namespace

TEST(Gestures, PressOnlyRecordsTheAnchorAndStartsThePulseForTheRightButton) {
    struct Case { int button; Log expected; };
    const Case cases[] = {{1, {}}, {2, {"timer2 1"}}, {4, {}}, {3, {}}};
    for (const Case& c : cases) {
        Screen s;
        s.screen.mouseMove(0, 0, 7, 8);
        s.log.clear();
        s.screen.mouseDown(c.button, 0, 100, 200);
        EXPECT_EQ(s.log, c.expected) << c.button;
        EXPECT_EQ(s.screen.anchorX, 100.0f);
        EXPECT_EQ(s.screen.anchorY, 200.0f);
        EXPECT_EQ(s.screen.lastX, 7.0f);
        EXPECT_EQ(s.screen.lastY, 8.0f);
        EXPECT_TRUE(s.ringPen());
    }
}

TEST(Gestures, MoveWithTheLeftButtonRedrawsTheRubberBand) {
    Screen s;
    s.screen.mouseMove(0, 0, 10, 20);
    s.screen.mouseDown(kLeftButton, 0, 100, 200);
    s.log.clear();
    s.screen.mouseMove(kLeftButton, 0, 300, 400);
    const Log expected = concat({kDotted, rectangle(100, 200, 10, 20, kBack), rectangle(100, 200, 300, 400, kRed), kRing});
    EXPECT_EQ(s.log, expected);
    EXPECT_EQ(s.screen.lastX, 300.0f);
    EXPECT_EQ(s.screen.lastY, 400.0f);

    // The next move erases exactly the rectangle just drawn.
    s.log.clear();
    s.screen.mouseMove(kLeftButton, 0, -50, 60);
    const Log next = concat({kDotted, rectangle(100, 200, 300, 400, kBack), rectangle(100, 200, -50, 60, kRed), kRing});
    EXPECT_EQ(s.log, next);
}

TEST(Gestures, MoveWithTheRightButtonRedrawsTheAimLine) {
    Screen s;
    s.screen.mouseMove(0, 0, 10, 20);
    s.screen.mouseDown(kRightButton, 0, 100, 200);
    s.log.clear();
    s.screen.mouseMove(kRightButton, 0, 300, 400);
    const Log expected = concat({kDotted, {Line(100, 200, 10, 20, kBack), Line(100, 200, 300, 400, kBlack)}, kRing});
    EXPECT_EQ(s.log, expected);
    EXPECT_EQ(s.screen.lastX, 300.0f);
    EXPECT_EQ(s.screen.lastY, 400.0f);
}

TEST(Gestures, MoveWithNoneOrSeveralButtonsOnlySwitchesPensAndFollowsThePointer) {
    for (int button : {0, 3, 4, 5, 7}) {
        Screen s;
        s.screen.mouseDown(kRightButton, 0, 100, 200);
        s.log.clear();
        s.screen.mouseMove(button, 0, -30, 45);
        EXPECT_EQ(s.log, concat({kDotted, kRing})) << button;
        EXPECT_EQ(s.screen.lastX, -30.0f);
        EXPECT_EQ(s.screen.lastY, 45.0f);
    }
}

TEST(Gestures, LeftReleaseErasesTheBandWithTheRingPenAndRemovesToTheReleasePoint) {
    Screen s;
    // Ball 1 lies inside the rectangle to the release point but outside the one last drawn.
    s.screen.balls = {Ball{}, at(450, 550, 1), at(50, 50, 2)};
    s.screen.mouseMove(0, 0, 10, 20);
    s.screen.mouseDown(kLeftButton, 0, 100, 200);
    s.screen.mouseMove(kLeftButton, 0, 300, 400);
    s.log.clear();
    s.screen.mouseUp(kLeftButton, 0, 500, 600);
    const Log expected = concat({rectangle(100, 200, 300, 400, kBack), {"cls"}});
    EXPECT_EQ(s.log, expected);
    ASSERT_EQ(s.screen.balls.size(), 2u);
    EXPECT_EQ(s.screen.balls[1].color, 2);
    EXPECT_TRUE(s.ringPen());
}

TEST(Gestures, LeftClickWithoutMovementRemovesNothingAndDoesNotClear) {
    Screen s;
    s.screen.balls = {Ball{}, at(100, 200, 1), at(101, 201, 2)};
    s.screen.mouseMove(0, 0, 100, 200);
    s.screen.mouseDown(kLeftButton, 0, 100, 200);
    s.log.clear();
    s.screen.mouseUp(kLeftButton, 0, 100, 200);
    EXPECT_EQ(s.log, rectangle(100, 200, 100, 200, kBack));
    EXPECT_EQ(s.screen.balls.size(), 3u);
}

TEST(Gestures, RightReleaseErasesTheGuidesStopsThePulseAndLaunches) {
    Screen s;
    s.screen.mouseMove(0, 0, 10, 20);
    s.screen.mouseDown(kRightButton, 0, 100, 200);
    s.screen.mouseMove(kRightButton, 0, 300, 400);
    for (int i = 0; i < 3; ++i) s.screen.pulseTick();
    s.log.clear();
    s.screen.mouseUp(kRightButton, 0, 500, 600);
    const Log expected = {Circle(100, 200, 30, kBack), "timer2 0", Line(100, 200, 300, 400, kBack),
                          Circle(100, 200, 400, kBack)};
    EXPECT_EQ(s.log, expected);
    EXPECT_FALSE(s.host.timer2);
    EXPECT_TRUE(s.ringPen());
    ASSERT_EQ(s.screen.balls.size(), 2u);
    const Ball& b = s.screen.balls[1];
    EXPECT_EQ(b.x, 100.0f);
    EXPECT_EQ(b.y, 200.0f);
    EXPECT_EQ(b.vx, -20.0f);
    EXPECT_EQ(b.vy, -20.0f);
    EXPECT_EQ(b.radius, 30.0f);
    EXPECT_EQ(b.color, kRed);
    // The pulse is left where it stood.
    EXPECT_EQ(s.screen.pulseRadius, 30.0f);
    EXPECT_EQ(s.screen.pulseStep, 1);
}

TEST(Gestures, ReleaseOfAnotherButtonDoesNothing) {
    for (int button : {0, 3, 4}) {
        Screen s;
        s.screen.balls = {Ball{}, at(150, 150, 1)};
        s.screen.mouseDown(kLeftButton, 0, 100, 100);
        s.screen.mouseMove(kLeftButton, 0, 200, 200);
        s.log.clear();
        s.screen.mouseUp(button, 0, 200, 200);
        EXPECT_TRUE(s.log.empty()) << button;
        EXPECT_EQ(s.screen.balls.size(), 2u) << button;
    }
}

TEST(Gestures, PulseStepErasesGrowsAndRedrawsTheRingThenTheAimLine) {
    Screen s;
    s.screen.mouseMove(0, 0, 300, 400);
    s.screen.mouseDown(kRightButton, 0, 100, 200);
    s.log.clear();
    s.screen.pulseTick();
    const Log first = concat({{Circle(100, 200, 0, kBack), Circle(100, 200, 10, kRed)}, kDotted,
                              {Line(100, 200, 300, 400, kBlack)}, kRing});
    EXPECT_EQ(s.log, first);
    s.log.clear();
    s.screen.pulseTick();
    const Log second = concat({{Circle(100, 200, 10, kBack), Circle(100, 200, 20, kRed)}, kDotted,
                               {Line(100, 200, 300, 400, kBlack)}, kRing});
    EXPECT_EQ(s.log, second);
}

TEST(Gestures, EveryHandlerLeavesTheRingPen) {
    Screen s;
    s.screen.balls = {Ball{}, at(150, 150, 1), at(-150, 150, 2)};
    struct Step { const char* what; std::function<void()> run; };
    const std::vector<Step> steps = {
        {"move 0", [&] { s.screen.mouseMove(0, 0, 1, 2); }},
        {"press left", [&] { s.screen.mouseDown(1, 0, 100, 100); }},
        {"move left", [&] { s.screen.mouseMove(1, 0, 200, 200); }},
        {"release left", [&] { s.screen.mouseUp(1, 0, 200, 200); }},
        {"press right", [&] { s.screen.mouseDown(2, 0, -100, 100); }},
        {"move right", [&] { s.screen.mouseMove(2, 0, -200, 200); }},
        {"pulse", [&] { s.screen.pulseTick(); }},
        {"move both", [&] { s.screen.mouseMove(3, 0, -250, 250); }},
        {"pulse again", [&] { s.screen.pulseTick(); }},
        {"release right", [&] { s.screen.mouseUp(2, 0, -300, 300); }},
        {"frame", [&] { s.screen.frameTick(); }},
    };
    for (const Step& st : steps) {
        st.run();
        EXPECT_TRUE(s.ringPen()) << st.what;
    }
}

// removeBallsInside over a list whose balls are told apart by their records.
namespace {
struct RemovalResult {
    BallList balls;
    int removed = 0;
};
RemovalResult removeFrom(BallList balls, float ax, float ay, float bx, float by) {
    RemovalResult r;
    removeBallsInside(balls, ax, ay, bx, by, [&] { ++r.removed; });
    r.balls = std::move(balls);
    return r;
}
std::set<int32_t> ids(const BallList& balls) {
    std::set<int32_t> s;
    for (size_t i = 1; i < balls.size(); ++i) s.insert(balls[i].color);
    return s;
}
}  // namespace

TEST(RemoveBallsInside, OnlyCentresStrictlyInsideInAnyDragDirection) {
    const BallList field = {Ball{},
                            at(500, 500, 1),            // inside
                            at(-1, 500, 2),             // left of it
                            at(500, 1001, 3),           // below it
                            at(999, 1, 4),              // inside, near a corner
                            at(1000, 500, 5),           // on the right edge
                            at(0, 0, 6),                // on a corner
                            at(1, 999, 7),              // inside
                            at(500, 0, 8),              // on the top edge
                            at(1100, 500, 9, 400),      // ring reaches inside, centre outside
                            at(1000, 1000, 10)};        // on the opposite corner
    const std::set<int32_t> survivors = {2, 3, 5, 6, 8, 9, 10};
    struct Drag { float ax, ay, bx, by; };
    const Drag drags[] = {{0, 0, 1000, 1000}, {1000, 1000, 0, 0}, {1000, 0, 0, 1000}, {0, 1000, 1000, 0}};
    for (const Drag& d : drags) {
        RemovalResult r = removeFrom(field, d.ax, d.ay, d.bx, d.by);
        EXPECT_EQ(ids(r.balls), survivors) << d.ax << ',' << d.ay << " -> " << d.bx << ',' << d.by;
        EXPECT_EQ(r.removed, 3);
        EXPECT_EQ(r.balls.size(), field.size() - 3);
        EXPECT_TRUE(allZero(r.balls[0]));
        // Survivors keep their records exactly.
        for (size_t i = 1; i < r.balls.size(); ++i) EXPECT_TRUE(same(r.balls[i], field[r.balls[i].color]));
    }
}

TEST(RemoveBallsInside, RectangleWithoutExtentHoldsNothing) {
    const BallList field = {Ball{}, at(500, 500, 1), at(500, 700, 2)};
    struct Rect { float ax, ay, bx, by; };
    const Rect rects[] = {{500, 500, 500, 500}, {500, 0, 500, 1000}, {0, 500, 1000, 500}};
    for (const Rect& r : rects) {
        RemovalResult res = removeFrom(field, r.ax, r.ay, r.bx, r.by);
        EXPECT_EQ(res.removed, 0);
        ASSERT_EQ(res.balls.size(), 3u);
        EXPECT_TRUE(same(res.balls[1], field[1]));
        EXPECT_TRUE(same(res.balls[2], field[2]));
    }
}

namespace {
BallList twentyInARow() {
    BallList balls = {Ball{}};
    for (int i = 1; i <= 20; ++i) balls.push_back(at(100.0f * i, 0, i));
    return balls;
}
}  // namespace

TEST(RemoveBallsInside, HoleIsFilledByTheLastBall) {
    const BallList field = twentyInARow();
    RemovalResult r = removeFrom(field, 450, -50, 550, 50);  // ball 5 only
    ASSERT_EQ(r.balls.size(), 20u);
    EXPECT_EQ(r.removed, 1);
    EXPECT_TRUE(same(r.balls[5], field[20]));
    for (int i = 1; i <= 19; ++i)
        if (i != 5) {
            EXPECT_TRUE(same(r.balls[i], field[i])) << i;
        }
}

TEST(RemoveBallsInside, FilledHoleIsTestedAgain) {
    BallList field = twentyInARow();
    field[20] = at(500, 10, 20);  // ball 20 sits beside ball 5, inside the same rectangle
    RemovalResult r = removeFrom(field, 450, -50, 550, 50);
    ASSERT_EQ(r.balls.size(), 19u);
    EXPECT_EQ(r.removed, 2);
    EXPECT_TRUE(same(r.balls[5], field[19]));
    for (int i = 1; i <= 18; ++i)
        if (i != 5) {
            EXPECT_TRUE(same(r.balls[i], field[i])) << i;
        }
    EXPECT_EQ(ids(r.balls).count(20), 0u);
    EXPECT_EQ(ids(r.balls).count(5), 0u);
}

TEST(RemoveBallsInside, LastBallInsideIsRemovedFromItsOwnSlot) {
    const BallList field = twentyInARow();
    RemovalResult r = removeFrom(field, 1950, -50, 2050, 50);  // ball 20 only
    ASSERT_EQ(r.balls.size(), 20u);
    EXPECT_EQ(r.removed, 1);
    for (int i = 1; i <= 19; ++i) EXPECT_TRUE(same(r.balls[i], field[i])) << i;
}

TEST(RemoveBallsInside, ReservedSlotIsNeverRemoved) {
    BallList field = {Ball{}, at(500, 500, 1)};
    RemovalResult r = removeFrom(field, -10, -10, 10, 10);  // around slot 0's zero centre
    EXPECT_EQ(r.removed, 0);
    EXPECT_EQ(r.balls.size(), 2u);
    BallList only = {Ball{}};
    RemovalResult e = removeFrom(only, -10, -10, 10, 10);
    EXPECT_EQ(e.balls.size(), 1u);
    EXPECT_EQ(e.removed, 0);
}

TEST(Gestures, LeftReleaseClearsOncePerRemovedBall) {
    struct Case { float bx, by; int removed; };
    // Balls at x = 100 .. 2000 on the line y = 0; the drag starts at (50, -50).
    const Case cases[] = {{60, 50, 0}, {150, 50, 1}, {350, 50, 3}, {2050, 50, 20}, {2050, 0, 0}};
    for (const Case& c : cases) {
        Screen s;
        s.screen.balls = twentyInARow();
        s.screen.mouseMove(0, 0, 50, -50);
        s.screen.mouseDown(kLeftButton, 0, 50, -50);
        s.screen.mouseMove(kLeftButton, 0, c.bx, c.by);
        s.log.clear();
        s.screen.mouseUp(kLeftButton, 0, c.bx, c.by);
        EXPECT_EQ(s.count("cls"), c.removed) << c.bx;
        EXPECT_EQ(s.log.size(), 4u + c.removed) << c.bx;
        EXPECT_EQ(static_cast<int>(s.screen.balls.size()), 21 - c.removed) << c.bx;
    }
}

TEST(Gestures, AfterEveryBallIsRemovedALaunchAppendsAtSlotOne) {
    Screen s;
    s.screen.balls = twentyInARow();
    s.screen.mouseDown(kLeftButton, 0, 0, -100);
    s.screen.mouseUp(kLeftButton, 0, 3000, 100);
    ASSERT_EQ(s.screen.balls.size(), 1u);
    EXPECT_TRUE(allZero(s.screen.balls[0]));
    s.log.clear();
    s.screen.frameTick();
    // Nothing to draw: only slot 0 is left.
    EXPECT_TRUE(s.log.empty());
    s.screen.mouseDown(kRightButton, 0, 10, 20);
    s.screen.mouseUp(kRightButton, 0, 10, 20);
    ASSERT_EQ(s.screen.balls.size(), 2u);
    EXPECT_EQ(s.screen.balls[1].x, 10.0f);
    EXPECT_EQ(s.screen.balls[1].y, 20.0f);
    EXPECT_EQ(s.screen.balls[1].color, kRed);
}

namespace {
std::vector<double> pulseCycle() {
    std::vector<double> r;
    for (int v = 10; v <= 1010; v += 10) r.push_back(v);
    for (int v = 1000; v >= 0; v -= 10) r.push_back(v);
    for (int v = 10; v <= 50; v += 10) r.push_back(v);
    return r;
}
}  // namespace

TEST(Pulse, RunsUpTo1010DownTo0AndTurns) {
    Screen s;
    s.screen.mouseDown(kRightButton, 0, 0, 0);
    const std::vector<double> expected = pulseCycle();
    ASSERT_EQ(expected.size(), 207u);  // one cycle of 202 steps, then five more
    double previous = 0;               // the pulse stands at 0 after program start
    for (size_t i = 0; i < expected.size(); ++i) {
        s.log.clear();
        s.screen.pulseTick();
        ASSERT_EQ(s.log.size(), 7u) << i;
        // Each step erases the ring the step before drew.
        EXPECT_EQ(s.log[0], Circle(0, 0, previous, kBack)) << i;
        EXPECT_EQ(s.log[1], Circle(0, 0, expected[i], kRed)) << i;
        previous = expected[i];
    }
}

TEST(Pulse, DirectionTurnsOnlyPastTheBounds) {
    Screen s;
    s.screen.mouseDown(kRightButton, 0, 0, 0);
    EXPECT_EQ(s.screen.pulseStep, 0);
    s.screen.pulseTick();
    EXPECT_EQ(s.screen.pulseStep, 1);
    for (int i = 0; i < 99; ++i) s.screen.pulseTick();
    EXPECT_EQ(s.screen.pulseRadius, 1000.0f);
    EXPECT_EQ(s.screen.pulseStep, 1);  // 1000 does not turn
    s.screen.pulseTick();
    EXPECT_EQ(s.screen.pulseRadius, 1010.0f);
    EXPECT_EQ(s.screen.pulseStep, -1);
    for (int i = 0; i < 100; ++i) s.screen.pulseTick();
    EXPECT_EQ(s.screen.pulseRadius, 10.0f);
    EXPECT_EQ(s.screen.pulseStep, -1);  // 10 does not turn
    s.screen.pulseTick();
    EXPECT_EQ(s.screen.pulseRadius, 0.0f);
    EXPECT_EQ(s.screen.pulseStep, 1);
}

TEST(Pulse, NextGestureGoesOnFromThePreviousRadiusAndDirection) {
    Screen s;
    s.screen.mouseDown(kRightButton, 0, 0, 0);
    for (int i = 0; i < 101 + 51; ++i) s.screen.pulseTick();  // up to 1010, back down to 500
    ASSERT_EQ(s.screen.pulseRadius, 500.0f);
    s.screen.mouseUp(kRightButton, 0, 0, 0);
    EXPECT_EQ(s.screen.balls.back().radius, 500.0f);
    s.screen.start();  // a new field does not reset the pulse either
    s.log.clear();
    s.screen.mouseDown(kRightButton, 0, 700, 800);
    for (int i = 0; i < 3; ++i) s.screen.pulseTick();
    EXPECT_EQ(s.redRings(), (std::vector<double>{490, 480, 470}));
    // The first erase of the new gesture falls at the new anchor with the old radius.
    EXPECT_EQ(s.log.at(1), Circle(700, 800, 500, kBack));
}

TEST(Launch, RecordOfTheNewBall) {
    struct Case {
        const char* what;
        int pulses;
        float ax, ay, rx, ry;
        float vx, vy, radius, mass;
    };
    const Case cases[] = {
        {"drag 1000 right and 500 down", 20, 100, 200, 1100, 700, -50, -25, 200, 5.848035f},
        {"click before the first pulse", 0, 30, 40, 30, 40, 0, 0, 0, 0},
        {"release at the press point", 5, -300, 250, -300, 250, 0, 0, 50, 3.6840315f},
        {"drag up and to the left", 1, 0, 0, -20, -40, 1, 2, 10, 2.1544347f},
    };
    for (const Case& c : cases) {
        Screen s;
        s.screen.mouseDown(kRightButton, 0, c.ax, c.ay);
        for (int i = 0; i < c.pulses; ++i) s.screen.pulseTick();
        s.screen.mouseUp(kRightButton, 0, c.rx, c.ry);
        ASSERT_EQ(s.screen.balls.size(), 2u) << c.what;
        const Ball& b = s.screen.balls[1];
        EXPECT_EQ(b.x, c.ax) << c.what;
        EXPECT_EQ(b.y, c.ay) << c.what;
        EXPECT_EQ(b.vx, c.vx) << c.what;
        EXPECT_EQ(b.vy, c.vy) << c.what;
        EXPECT_EQ(b.radius, c.radius) << c.what;
        EXPECT_FLOAT_EQ(b.mass, c.mass) << c.what;
        EXPECT_EQ(b.mass, static_cast<float>(std::pow(static_cast<double>(b.radius), 1.0 / 3.0))) << c.what;
        EXPECT_EQ(b.color, kRed) << c.what;
        EXPECT_EQ(b.drawnX, 0.0f) << c.what;
        EXPECT_EQ(b.drawnY, 0.0f) << c.what;
    }
}

TEST(Launch, MassOfTheTwentyStepBallIsAbout5848) {
    Screen s;
    s.screen.mouseDown(kRightButton, 0, 0, 0);
    for (int i = 0; i < 20; ++i) s.screen.pulseTick();
    EXPECT_EQ(s.redRings().back(), 200.0);
    s.screen.mouseUp(kRightButton, 0, 0, 0);
    EXPECT_NEAR(s.screen.balls.back().mass, 5.848, 5e-4);
}

TEST(Launch, ExistingBallsKeepTheirSlots) {
    Screen s;
    s.screen.balls = twentyInARow();
    const BallList before = s.screen.balls;
    s.screen.mouseDown(kRightButton, 0, 5, 5);
    s.screen.mouseUp(kRightButton, 0, 5, 5);
    ASSERT_EQ(s.screen.balls.size(), 22u);
    for (int i = 0; i <= 20; ++i) EXPECT_TRUE(same(s.screen.balls[i], before[i])) << i;
    EXPECT_EQ(s.screen.balls[21].color, kRed);
}

TEST(Launch, FullListTakesNoMoreBalls) {
    BallList balls(32768, Ball{});  // slots 0 .. 32767
    EXPECT_FALSE(launchBall(balls, 0, 0, 10, 10, 100));
    EXPECT_EQ(balls.size(), 32768u);
    balls.pop_back();  // ends at 32766
    EXPECT_TRUE(launchBall(balls, 0, 0, 10, 10, 100));
    EXPECT_EQ(balls.size(), 32768u);

    Screen s;
    s.screen.balls.assign(32768, Ball{});
    s.screen.mouseDown(kRightButton, 0, 0, 0);
    s.log.clear();
    s.screen.mouseUp(kRightButton, 0, 0, 0);
    EXPECT_EQ(s.screen.balls.size(), 32768u);
    EXPECT_TRUE(allZero(s.screen.balls.back()));
    // The erasing steps and the timer still ran.
    EXPECT_EQ(s.count("timer2 0"), 1);
    EXPECT_EQ(s.log.size(), 4u);
}

TEST(Gestures, PulseTimerRunsFromARightPressToTheRightRelease) {
    Screen s;
    s.screen.mouseDown(kRightButton, 0, 10, 10);
    EXPECT_TRUE(s.host.timer2);
    s.screen.mouseDown(kRightButton, 0, 20, 30);  // pressed again while pulsing: still on
    EXPECT_TRUE(s.host.timer2);
    EXPECT_EQ(s.screen.anchorX, 20.0f);
    s.screen.mouseDown(kLeftButton, 0, 40, 50);
    s.screen.mouseUp(kLeftButton, 0, 40, 50);
    EXPECT_TRUE(s.host.timer2);
    s.screen.mouseUp(kRightButton, 0, 60, 70);
    EXPECT_FALSE(s.host.timer2);
    const Log timerCalls = [&] {
        Log t;
        for (const std::string& e : s.log)
            if (e.rfind("timer2", 0) == 0) t.push_back(e);
        return t;
    }();
    EXPECT_EQ(timerCalls, (Log{"timer2 1", "timer2 1", "timer2 0"}));
    // The left press moved the anchor: the launch starts there.
    EXPECT_EQ(s.screen.balls.back().x, 40.0f);
    EXPECT_EQ(s.screen.balls.back().y, 50.0f);
    EXPECT_EQ(s.screen.balls.back().vx, -1.0f);
    EXPECT_EQ(s.screen.balls.back().vy, -1.0f);
}

TEST(Gestures, BothButtonsHeldMoveTheAimLineEndButDrawNoGuide) {
    Screen s;
    s.screen.mouseMove(0, 0, 100, 100);
    s.screen.mouseDown(kRightButton, 0, 0, 0);
    s.screen.mouseMove(3, 0, 200, 300);
    s.log.clear();
    s.screen.pulseTick();
    EXPECT_EQ(s.log.at(4), Line(0, 0, 200, 300, kBlack));
    s.log.clear();
    s.screen.mouseUp(kRightButton, 0, 200, 300);
    EXPECT_EQ(s.log.at(2), Line(0, 0, 200, 300, kBack));
}

TEST(Gestures, DoubleClickEndsTheProgram) {
    Screen s;
    s.screen.mouseDown(kRightButton, 0, 0, 0);  // also while the pulse runs
    s.log.clear();
    s.screen.dblClick();
    EXPECT_EQ(s.log, Log{"end"});
    EXPECT_EQ(s.host.ends, 1);
}

TEST(FrameTick, HiddenWindowEndsTheProgramAndNothingMoves) {
    Screen s;
    s.screen.balls = {Ball{}, at(0, 0, 1), at(500, 500, 2)};
    const BallList before = s.screen.balls;
    s.host.setVisible(false);
    s.log.clear();
    s.screen.frameTick();
    EXPECT_EQ(s.log, Log{"end"});
    EXPECT_EQ(s.host.ends, 1);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(same(s.screen.balls[i], before[i])) << i;
}

TEST(FrameTick, EachBallIsErasedWhereItWasDrawnThenDrawnWhereItIs) {
    Screen s;
    Ball a;
    a.x = 100;
    a.y = 200;
    a.vx = 3;
    a.vy = -4;
    a.radius = 50;
    a.mass = 1;
    Ball b = a;
    b.x = 1000;
    b.vx = 0;
    b.vy = 0;
    b.radius = 70;
    b.color = kRed;
    b.drawnX = 5;
    b.drawnY = 6;
    s.screen.balls = {Ball{}, a, b};
    s.log.clear();
    s.screen.frameTick();
    const Log first = {Circle(0, 0, 50, kBack), Circle(103, 196, 50, 0), Circle(5, 6, 70, kBack),
                       Circle(1000, 200, 70, kRed)};
    EXPECT_EQ(s.log, first);
    EXPECT_EQ(s.screen.balls[1].drawnX, 103.0f);
    EXPECT_EQ(s.screen.balls[1].drawnY, 196.0f);
    s.log.clear();
    s.screen.frameTick();
    const Log second = {Circle(103, 196, 50, kBack), Circle(106, 192, 50, 0), Circle(1000, 200, 70, kBack),
                        Circle(1000, 200, 70, kRed)};
    EXPECT_EQ(s.log, second);
    EXPECT_TRUE(allZero(s.screen.balls[0]));
}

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
