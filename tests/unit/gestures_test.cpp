// The screen window's mouse gestures, the pulse step and the launch, seen through every call
// they make on the drawing surface and the window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "sim/edit.h"
#include "tests/support/balls.h"
#include "tests/support/recording.h"

using namespace plx;
using namespace plx::test;

namespace {

// Joins call sequences into one expected log. Logs are compared entry by entry, so the order of
// the parts is part of what is tested.
Log concat(std::initializer_list<Log> parts) {
    Log all;
    for (const Log& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
// The calls that switch to the dotted guide pen and back to the ring pen. Each sequence is two
// entries long, which the tests that index into the log rely on.
const Log kDotted(std::begin(DottedPen), std::end(DottedPen));
const Log kRing(std::begin(RingPen), std::end(RingPen));

// The four edges in the order the handler draws them: two from the anchor corner (ax, ay), then
// two from the pointer corner (px, py). Erasing is the same four lines in the back colour.
Log rectangle(float ax, float ay, float px, float py, int32_t c) {
    return {Line(ax, ay, px, ay, c), Line(ax, ay, ax, py, c), Line(px, py, px, ay, c), Line(px, py, ax, py, c)};
}

}  // namespace

TEST(Gestures, PressOnlyRecordsTheAnchorAndStartsThePulseForTheRightButton) {
    struct Case { int button; Log expected; };
    // Buttons are bit values: 1 is left, 2 is right, and 3 is both at once, which must match
    // neither.
    const Case cases[] = {{1, {}}, {2, {"timer2 1"}}, {4, {}}, {3, {}}};
    for (const Case& c : cases) {
        RecordedScreen s;
        s.screen.mouseMove(0, 0, 7, 8);
        s.log.clear();
        s.screen.mouseDown(c.button, 0, 100, 200);
        EXPECT_EQ(s.log, c.expected) << c.button;
        EXPECT_EQ(s.screen.anchorX, 100.0f);
        EXPECT_EQ(s.screen.anchorY, 200.0f);
        // The press leaves the last pointer position alone, so the first move after it erases a
        // guide from the new anchor to this older point.
        EXPECT_EQ(s.screen.lastX, 7.0f);
        EXPECT_EQ(s.screen.lastY, 8.0f);
        EXPECT_TRUE(s.ringPen());
    }
}

TEST(Gestures, MoveWithTheLeftButtonRedrawsTheRubberBand) {
    RecordedScreen s;
    s.screen.mouseMove(0, 0, 10, 20);
    s.screen.mouseDown(kLeftButton, 0, 100, 200);
    s.log.clear();
    s.screen.mouseMove(kLeftButton, 0, 300, 400);
    // The first erase goes to (10, 20), where the pointer was before the press, although no
    // rectangle was drawn there.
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
    RecordedScreen s;
    s.screen.mouseMove(0, 0, 10, 20);
    s.screen.mouseDown(kRightButton, 0, 100, 200);
    s.log.clear();
    s.screen.mouseMove(kRightButton, 0, 300, 400);
    // The aim line follows the same steps as the band, erase to the old point and then draw to the
    // new one, with one black line in place of four red ones.
    const Log expected = concat({kDotted, {Line(100, 200, 10, 20, kBack), Line(100, 200, 300, 400, kBlack)}, kRing});
    EXPECT_EQ(s.log, expected);
    EXPECT_EQ(s.screen.lastX, 300.0f);
    EXPECT_EQ(s.screen.lastY, 400.0f);
}

TEST(Gestures, MoveWithNoneOrSeveralButtonsOnlySwitchesPensAndFollowsThePointer) {
    // 3, 5 and 7 contain the left bit and 3 and 7 the right one, yet no guide appears: the whole
    // value is compared, not single bits.
    for (int button : {0, 3, 4, 5, 7}) {
        RecordedScreen s;
        s.screen.mouseDown(kRightButton, 0, 100, 200);
        s.log.clear();
        s.screen.mouseMove(button, 0, -30, 45);
        EXPECT_EQ(s.log, concat({kDotted, kRing})) << button;
        // The pointer position is updated even when no guide is drawn, so a later erase or pulse
        // uses this point.
        EXPECT_EQ(s.screen.lastX, -30.0f);
        EXPECT_EQ(s.screen.lastY, 45.0f);
    }
}

TEST(Gestures, LeftReleaseErasesTheBandWithTheRingPenAndRemovesToTheReleasePoint) {
    RecordedScreen s;
    // Ball 1 lies inside the rectangle to the release point but outside the one last drawn.
    s.screen.balls = {Ball{}, at(450, 550, 1), at(50, 50, 2)};
    s.screen.mouseMove(0, 0, 10, 20);
    s.screen.mouseDown(kLeftButton, 0, 100, 200);
    s.screen.mouseMove(kLeftButton, 0, 300, 400);
    s.log.clear();
    s.screen.mouseUp(kLeftButton, 0, 500, 600);
    // Two different corners are in use: the erase goes to (300, 400), where the band was last
    // drawn, while the removal tests against the release point (500, 600). Ball 1 at (450, 550)
    // lies only in the second rectangle. No pen entries appear, because the ring pen is already
    // set.
    const Log expected = concat({rectangle(100, 200, 300, 400, kBack), {"cls"}});
    EXPECT_EQ(s.log, expected);
    ASSERT_EQ(s.screen.balls.size(), 2u);
    // Removal closes the gap, so the ball of colour 2 moves from slot 2 down to slot 1.
    EXPECT_EQ(s.screen.balls[1].color, 2);
    EXPECT_TRUE(s.ringPen());
}

TEST(Gestures, LeftClickWithoutMovementRemovesNothingAndDoesNotClear) {
    RecordedScreen s;
    s.screen.balls = {Ball{}, at(100, 200, 1), at(101, 201, 2)};
    s.screen.mouseMove(0, 0, 100, 200);
    s.screen.mouseDown(kLeftButton, 0, 100, 200);
    s.log.clear();
    s.screen.mouseUp(kLeftButton, 0, 100, 200);
    // The rectangle has no area, but its four edges are still erased. Ball 1 sits exactly on the
    // corner and stays, as a centre on the border does not count as inside.
    EXPECT_EQ(s.log, rectangle(100, 200, 100, 200, kBack));
    EXPECT_EQ(s.screen.balls.size(), 3u);
}

TEST(Gestures, RightReleaseErasesTheGuidesStopsThePulseAndLaunches) {
    RecordedScreen s;
    s.screen.mouseMove(0, 0, 10, 20);
    s.screen.mouseDown(kRightButton, 0, 100, 200);
    s.screen.mouseMove(kRightButton, 0, 300, 400);
    // Three steps of 10 bring the pulse to radius 30, which becomes the radius of the launched
    // ball.
    for (int i = 0; i < 3; ++i) s.screen.pulseTick();
    s.log.clear();
    s.screen.mouseUp(kRightButton, 0, 500, 600);
    // The ring is erased at its current radius and the aim line to (300, 400), where it was last
    // drawn, not to the release point.
    const Log expected = {Circle(100, 200, 30, kBack), "timer2 0", Line(100, 200, 300, 400, kBack),
                          Circle(100, 200, 400, kBack)};
    EXPECT_EQ(s.log, expected);
    EXPECT_FALSE(s.host.timer2);
    EXPECT_TRUE(s.ringPen());
    ASSERT_EQ(s.screen.balls.size(), 2u);
    const Ball& b = s.screen.balls[1];
    EXPECT_EQ(b.x, 100.0f);
    EXPECT_EQ(b.y, 200.0f);
    // Velocity is the press point minus the release point, divided by 20: (100 - 500) / 20 = -20.
    // The ball flies against the drag, and the end of the last drawn line would have given -10.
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
        RecordedScreen s;
        // The ball lies inside the dragged band from (100, 100) to (200, 200), so a wrongly
        // accepted release would remove it.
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
    RecordedScreen s;
    s.screen.mouseMove(0, 0, 300, 400);
    s.screen.mouseDown(kRightButton, 0, 100, 200);
    s.log.clear();
    s.screen.pulseTick();
    // The first step erases a ring of radius 0 before drawing the one of radius 10. The dotted pen
    // is set only around the aim line, so the rings are drawn with the ring pen.
    const Log first = concat({{Circle(100, 200, 0, kBack), Circle(100, 200, 10, kRed)}, kDotted,
                              {Line(100, 200, 300, 400, kBlack)}, kRing});
    EXPECT_EQ(s.log, first);
    s.log.clear();
    s.screen.pulseTick();
    const Log second = concat({{Circle(100, 200, 10, kBack), Circle(100, 200, 20, kRed)}, kDotted,
                               {Line(100, 200, 300, 400, kBlack)}, kRing});
    EXPECT_EQ(s.log, second);
}

// The pen is state shared by all drawing, and the frame tick draws its rings without setting one.
// A handler that returned with the dotted pen set would change how the balls look from then on.
TEST(Gestures, EveryHandlerLeavesTheRingPen) {
    RecordedScreen s;
    s.screen.balls = {Ball{}, at(150, 150, 1), at(-150, 150, 2)};
    struct Step { const char* what; std::function<void()> run; };
    // The steps run in this order on one screen, so each handler starts from the state the one
    // before left, including a pulse while both buttons are held.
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

TEST(Gestures, LeftReleaseClearsOncePerRemovedBall) {
    struct Case { float bx, by; int removed; };
    // Balls at x = 100 .. 2000 on the line y = 0; the drag starts at (50, -50).
    const Case cases[] = {{60, 50, 0}, {150, 50, 1}, {350, 50, 3}, {2050, 50, 20}, {2050, 0, 0}};
    // Dragging to (350, 50) takes in the centres at 100, 200 and 300, so three go. Dragging to
    // (2050, 0) puts the lower edge exactly on the line of centres, and a centre on the edge
    // stays.
    for (const Case& c : cases) {
        RecordedScreen s;
        s.screen.balls = twentyInARow();
        s.screen.mouseMove(0, 0, 50, -50);
        s.screen.mouseDown(kLeftButton, 0, 50, -50);
        s.screen.mouseMove(kLeftButton, 0, c.bx, c.by);
        s.log.clear();
        s.screen.mouseUp(kLeftButton, 0, c.bx, c.by);
        EXPECT_EQ(s.count("cls"), c.removed) << c.bx;
        // Four entries erase the band, and each removed ball adds one clear.
        EXPECT_EQ(s.log.size(), 4u + c.removed) << c.bx;
        EXPECT_EQ(static_cast<int>(s.screen.balls.size()), 21 - c.removed) << c.bx;
    }
}

TEST(Gestures, AfterEveryBallIsRemovedALaunchAppendsAtSlotOne) {
    RecordedScreen s;
    s.screen.balls = twentyInARow();
    s.screen.mouseDown(kLeftButton, 0, 0, -100);
    // There is no move between press and release, so the removal depends on the release point
    // alone.
    s.screen.mouseUp(kLeftButton, 0, 3000, 100);
    ASSERT_EQ(s.screen.balls.size(), 1u);
    // Slot 0 holds no ball; it stays zeroed and survives the removal, so the first ball is at
    // index 1 even in an empty field.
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
// The radii expected one by one: 101 steps up from 10 to 1010, 101 steps down from 1000 to 0, then
// five of the next rise. The turning values 1010 and 0 occur once each.
std::vector<double> pulseCycle() {
    std::vector<double> r;
    for (int v = 10; v <= 1010; v += 10) r.push_back(v);
    for (int v = 1000; v >= 0; v -= 10) r.push_back(v);
    for (int v = 10; v <= 50; v += 10) r.push_back(v);
    return r;
}
}  // namespace

TEST(Pulse, RunsUpTo1010DownTo0AndTurns) {
    RecordedScreen s;
    s.screen.mouseDown(kRightButton, 0, 0, 0);
    const std::vector<double> expected = pulseCycle();
    ASSERT_EQ(expected.size(), 207u);  // one cycle of 202 steps, then five more
    double previous = 0;               // the pulse stands at 0 after program start
    for (size_t i = 0; i < expected.size(); ++i) {
        s.log.clear();
        s.screen.pulseTick();
        // Two rings, one aim line and two entries for each of the two pen switches make seven.
        ASSERT_EQ(s.log.size(), 7u) << i;
        // Each step erases the ring the step before drew.
        EXPECT_EQ(s.log[0], Circle(0, 0, previous, kBack)) << i;
        EXPECT_EQ(s.log[1], Circle(0, 0, expected[i], kRed)) << i;
        previous = expected[i];
    }
}

TEST(Pulse, DirectionTurnsOnlyPastTheBounds) {
    RecordedScreen s;
    s.screen.mouseDown(kRightButton, 0, 0, 0);
    // The direction is 0 until the first step, which sets it to 1 and already grows the ring.
    EXPECT_EQ(s.screen.pulseStep, 0);
    s.screen.pulseTick();
    EXPECT_EQ(s.screen.pulseStep, 1);
    // With the step above this makes 100 steps of 10, so the radius stands exactly at 1000. The
    // ring has to go beyond that, to 1010, before it turns.
    for (int i = 0; i < 99; ++i) s.screen.pulseTick();
    EXPECT_EQ(s.screen.pulseRadius, 1000.0f);
    EXPECT_EQ(s.screen.pulseStep, 1);  // 1000 does not turn
    s.screen.pulseTick();
    EXPECT_EQ(s.screen.pulseRadius, 1010.0f);
    EXPECT_EQ(s.screen.pulseStep, -1);
    // 100 steps down from 1010 end at 10; one more reaches 0, where the direction changes back to
    // 1.
    for (int i = 0; i < 100; ++i) s.screen.pulseTick();
    EXPECT_EQ(s.screen.pulseRadius, 10.0f);
    EXPECT_EQ(s.screen.pulseStep, -1);  // 10 does not turn
    s.screen.pulseTick();
    EXPECT_EQ(s.screen.pulseRadius, 0.0f);
    EXPECT_EQ(s.screen.pulseStep, 1);
}

TEST(Pulse, NextGestureGoesOnFromThePreviousRadiusAndDirection) {
    RecordedScreen s;
    s.screen.mouseDown(kRightButton, 0, 0, 0);
    // 101 steps reach 1010 and 51 steps down take off 510, which leaves 500 with the direction
    // still downwards.
    for (int i = 0; i < 101 + 51; ++i) s.screen.pulseTick();  // up to 1010, back down to 500
    ASSERT_EQ(s.screen.pulseRadius, 500.0f);
    s.screen.mouseUp(kRightButton, 0, 0, 0);
    EXPECT_EQ(s.screen.balls.back().radius, 500.0f);
    s.screen.start();  // a new field does not reset the pulse either
    s.log.clear();
    s.screen.mouseDown(kRightButton, 0, 700, 800);
    for (int i = 0; i < 3; ++i) s.screen.pulseTick();
    // The rings shrink from 500, which shows that the direction was kept along with the radius.
    EXPECT_EQ(s.redRings(), (std::vector<double>{490, 480, 470}));
    // The first erase of the new gesture falls at the new anchor with the old radius.
    EXPECT_EQ(s.log.at(1), Circle(700, 800, 500, kBack));
}

TEST(Launch, RecordOfTheNewBall) {
    // Each case gives the number of pulse steps, the press point (ax, ay), the release point (rx,
    // ry) and the record they must produce. The radius is 10 per step here, and the velocity is
    // press minus release over 20: from 100 to 1100 gives -1000 / 20 = -50.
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
        RecordedScreen s;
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
        // The mass is the cube root of the radius, worked out in double and then narrowed to
        // float. This check is exact, so a change to float arithmetic could fail it in the last
        // digit. Radius 0 gives mass 0.
        EXPECT_EQ(b.mass, static_cast<float>(std::pow(static_cast<double>(b.radius), 1.0 / 3.0))) << c.what;
        EXPECT_EQ(b.color, kRed) << c.what;
        // The ball starts with its drawn place at the origin, so the first frame tick erases a
        // ring at (0, 0) before it draws the ball at its real place.
        EXPECT_EQ(b.drawnX, 0.0f) << c.what;
        EXPECT_EQ(b.drawnY, 0.0f) << c.what;
    }
}

TEST(Launch, MassOfTheTwentyStepBallIsAbout5848) {
    RecordedScreen s;
    s.screen.mouseDown(kRightButton, 0, 0, 0);
    for (int i = 0; i < 20; ++i) s.screen.pulseTick();
    // The last red ring on the surface has the radius the ball is about to get, so the player
    // launches what is shown.
    EXPECT_EQ(s.redRings().back(), 200.0);
    s.screen.mouseUp(kRightButton, 0, 0, 0);
    EXPECT_NEAR(s.screen.balls.back().mass, 5.848, 5e-4);
}

TEST(Launch, ExistingBallsKeepTheirSlots) {
    RecordedScreen s;
    s.screen.balls = twentyInARow();
    const BallList before = s.screen.balls;
    s.screen.mouseDown(kRightButton, 0, 5, 5);
    s.screen.mouseUp(kRightButton, 0, 5, 5);
    // Slot 0 and twenty balls make 21 entries, so the new ball lands at index 21 and no earlier
    // index shifts.
    ASSERT_EQ(s.screen.balls.size(), 22u);
    for (int i = 0; i <= 20; ++i) EXPECT_TRUE(sameBall(s.screen.balls[i], before[i])) << i;
    EXPECT_EQ(s.screen.balls[21].color, kRed);
}

TEST(Launch, FullListTakesNoMoreBalls) {
    // The highest index allowed is 32767, so 32768 entries including slot 0 is full; launchBall
    // then returns false and leaves the list as it was.
    BallList balls(32768, Ball{});  // slots 0 .. 32767
    EXPECT_FALSE(launchBall(balls, 0, 0, 10, 10, 100));
    EXPECT_EQ(balls.size(), 32768u);
    // With 32767 entries the last index is 32766, so exactly one more ball fits.
    balls.pop_back();  // ends at 32766
    EXPECT_TRUE(launchBall(balls, 0, 0, 10, 10, 100));
    EXPECT_EQ(balls.size(), 32768u);

    RecordedScreen s;
    s.screen.balls.assign(32768, Ball{});
    s.screen.mouseDown(kRightButton, 0, 0, 0);
    s.log.clear();
    s.screen.mouseUp(kRightButton, 0, 0, 0);
    EXPECT_EQ(s.screen.balls.size(), 32768u);
    // The last slot is still zeroed: a refused launch does not overwrite an existing entry.
    EXPECT_TRUE(allZero(s.screen.balls.back()));
    // The erasing steps and the timer still ran.
    EXPECT_EQ(s.count("timer2 0"), 1);
    // The ring erase, the timer stop, the line erase and the second circle erase are made whether
    // or not a ball can be added.
    EXPECT_EQ(s.log.size(), 4u);
}

TEST(Gestures, PulseTimerRunsFromARightPressToTheRightRelease) {
    RecordedScreen s;
    s.screen.mouseDown(kRightButton, 0, 10, 10);
    EXPECT_TRUE(s.host.timer2);
    s.screen.mouseDown(kRightButton, 0, 20, 30);  // pressed again while pulsing: still on
    EXPECT_TRUE(s.host.timer2);
    EXPECT_EQ(s.screen.anchorX, 20.0f);
    s.screen.mouseDown(kLeftButton, 0, 40, 50);
    // The left release must not stop the timer, which belongs to the right button's gesture.
    s.screen.mouseUp(kLeftButton, 0, 40, 50);
    EXPECT_TRUE(s.host.timer2);
    s.screen.mouseUp(kRightButton, 0, 60, 70);
    EXPECT_FALSE(s.host.timer2);
    // The log also holds the erased band and guides, so only entries that begin with "timer2" are
    // kept. The second right press repeats the start call without a stop in between.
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
    // Both buttons share one anchor, so the left press at (40, 50) replaced (20, 30): (40 - 60) /
    // 20 = -1, and the same for y.
    EXPECT_EQ(s.screen.balls.back().vx, -1.0f);
    EXPECT_EQ(s.screen.balls.back().vy, -1.0f);
}

TEST(Gestures, BothButtonsHeldMoveTheAimLineEndButDrawNoGuide) {
    RecordedScreen s;
    s.screen.mouseMove(0, 0, 100, 100);
    s.screen.mouseDown(kRightButton, 0, 0, 0);
    // With both buttons down the move draws no line but still records (200, 300), and the next
    // pulse step draws the aim line to that point.
    s.screen.mouseMove(3, 0, 200, 300);
    s.log.clear();
    s.screen.pulseTick();
    // Entry 4 follows the two rings and the two entries of the dotted pen.
    EXPECT_EQ(s.log.at(4), Line(0, 0, 200, 300, kBlack));
    s.log.clear();
    s.screen.mouseUp(kRightButton, 0, 200, 300);
    // On release the line erase is entry 2, after the ring erase and the timer stop.
    EXPECT_EQ(s.log.at(2), Line(0, 0, 200, 300, kBack));
}

TEST(Gestures, DoubleClickEndsTheProgram) {
    RecordedScreen s;
    s.screen.mouseDown(kRightButton, 0, 0, 0);  // also while the pulse runs
    s.log.clear();
    s.screen.dblClick();
    // Ending is the one call made: the running pulse is neither stopped nor erased first.
    EXPECT_EQ(s.log, Log{"end"});
    EXPECT_EQ(s.host.ends, 1);
}

