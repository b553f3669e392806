// The frame tick seen through the calls it makes on the window and the surface.
#include <gtest/gtest.h>

#include "screen/frmScreen.h"
#include "tests/support/balls.h"
#include "tests/support/recording.h"

using namespace plx;
using namespace plx::test;

TEST(FrameTick, HiddenWindowEndsTheProgramAndNothingMoves) {
    RecordedScreen s;
    s.screen.balls = {Ball{}, at(0, 0, 1), at(500, 500, 2)};
    const BallList before = s.screen.balls;
    s.host.setVisible(false);
    s.log.clear();
    s.screen.frameTick();
    EXPECT_EQ(s.log, Log{"end"});
    EXPECT_EQ(s.host.ends, 1);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(sameBall(s.screen.balls[i], before[i])) << i;
}

TEST(FrameTick, EachBallIsErasedWhereItWasDrawnThenDrawnWhereItIs) {
    RecordedScreen s;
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

// While nothing can be seen (the display is off) the tick moves and collides the balls but
// makes no call on the surface; the next drawing tick erases each ring where it was last
// drawn and draws it where the ball is now, so the field shows on where it has got to.
TEST(FrameTick, WithoutDrawingTheBallsMoveOnAndTheNextDrawingTickCatchesUp) {
    RecordedScreen s;
    Ball a = at(100, 200, 1);
    a.vx = 3;
    a.vy = -4;
    a.drawnX = 100;
    a.drawnY = 200;
    Ball b = at(1000, 200, 2);
    b.vx = -2;
    b.vy = 0;
    b.drawnX = 1000;
    b.drawnY = 200;
    s.screen.balls = {Ball{}, a, b};
    for (int t = 0; t < 10; ++t) s.screen.frameTick(false);
    EXPECT_TRUE(s.log.empty());
    EXPECT_EQ(s.screen.balls[1].x, 130.0f);
    EXPECT_EQ(s.screen.balls[1].y, 160.0f);
    EXPECT_EQ(s.screen.balls[2].x, 980.0f);
    EXPECT_EQ(s.screen.balls[1].drawnX, 100.0f);  // still where the ring is on the surface
    s.screen.frameTick();
    const Log resumed = {Circle(100, 200, 50, kBack), Circle(133, 156, 50, 1), Circle(1000, 200, 50, kBack),
                         Circle(978, 200, 50, 2)};
    EXPECT_EQ(s.log, resumed);
}

TEST(FrameTick, WithoutDrawingAHiddenWindowStillEndsTheProgram) {
    RecordedScreen s;
    s.host.setVisible(false);
    s.log.clear();
    s.screen.frameTick(false);
    EXPECT_EQ(s.log, Log{"end"});
}

// Two equal balls 210 apart closing at 10 a tick each (radius 100): they touch only after
// this tick's motion (10 and 200, 190 apart). So one tick moves them, then exchanges their
// velocities, then draws them where they moved to. Without the collision pass, or with it
// before the motion, the velocities stay as they were after this tick; with the drawing
// before the motion, the rings are drawn at the old places.
TEST(FrameTick, MovesThenCollidesThenDraws) {
    RecordedScreen s;
    FrmScreen& screen = s.screen;
    screen.halfWidth = 1000;
    screen.halfHeight = 800;
    screen.balls = {Ball{}, ball(0, 0, 10, 0, 100), ball(210, 0, -10, 0, 100)};

    s.log.clear();
    screen.frameTick();

    EXPECT_EQ(screen.balls[1].x, 10);
    EXPECT_EQ(screen.balls[2].x, 200);
    EXPECT_EQ(screen.balls[1].vx, -10) << "the pair that touches after the motion collides in this tick";
    EXPECT_EQ(screen.balls[2].vx, 10);
    // Per ball: erase at the old drawn place (the origin), draw at the new centre.
    const Log drawn = {Circle(0, 0, 100, kBack), Circle(10, 0, 100, kBlack), Circle(0, 0, 100, kBack),
                       Circle(200, 0, 100, kBlack)};
    EXPECT_EQ(s.log, drawn);
    EXPECT_EQ(screen.balls[1].drawnX, 10);
    EXPECT_EQ(screen.balls[2].drawnX, 200);
    EXPECT_EQ(s.host.ends, 0);
}

// A pair that overlaps and closes before the motion but has passed through each other after
// it (ball 1 jumps from 0 to 300 over ball 2 at 150): after the motion they move apart, so
// nothing is exchanged. Colliding before the motion would exchange the velocities.
TEST(FrameTick, CollidesWhereTheBallsAreAfterTheMotion) {
    RecordedScreen s;
    FrmScreen& screen = s.screen;
    screen.halfWidth = 5000;
    screen.halfHeight = 800;
    screen.balls = {Ball{}, ball(0, 0, 300, 0, 100), ball(150, 0, 0, 0, 100)};

    screen.frameTick();

    EXPECT_EQ(screen.balls[1].x, 300);
    EXPECT_EQ(screen.balls[2].x, 150);
    EXPECT_EQ(screen.balls[1].vx, 300);
    EXPECT_EQ(screen.balls[2].vx, 0);
}
