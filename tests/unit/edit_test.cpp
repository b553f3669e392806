// Edits of the ball list: removing the balls inside a rectangle.
#include "sim/edit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "tests/support/balls.h"

using namespace plx;
using namespace plx::test;

// removeBallsInside over a list whose balls are told apart by their records.
namespace {
// The list after one removal, with the number of times the callback ran. The tests check that
// count against the drop in list size, so a ball that vanishes without a call, or a call without a
// removal, shows up.
struct RemovalResult {
    BallList balls;
    int removed = 0;
};
// Takes the list by value, so a test can keep its field const, run several rectangles over it and
// compare the result with the untouched original.
RemovalResult removeFrom(BallList balls, float ax, float ay, float bx, float by) {
    RemovalResult r;
    removeBallsInside(balls, ax, ay, bx, by, [&] { ++r.removed; });
    r.balls = std::move(balls);
    return r;
}
// Gathers the colours, which these tests use as identity tags. A set ignores order, which matters
// because a removal moves balls between slots. The loop starts at 1 because slot 0 is reserved and
// holds no ball.
std::set<int32_t> ids(const BallList& balls) {
    std::set<int32_t> s;
    for (size_t i = 1; i < balls.size(); ++i) s.insert(balls[i].color);
    return s;
}
}  // namespace

TEST(RemoveBallsInside, OnlyCentresStrictlyInsideInAnyDragDirection) {
    // Each ball's colour equals its index here, so field[color] finds a survivor's original record
    // wherever it ends up.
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
    // One rectangle given by each of its four corners as the starting point, so neither the x pair
    // nor the y pair may be assumed to be in ascending order.
    const Drag drags[] = {{0, 0, 1000, 1000}, {1000, 1000, 0, 0}, {1000, 0, 0, 1000}, {0, 1000, 1000, 0}};
    for (const Drag& d : drags) {
        RemovalResult r = removeFrom(field, d.ax, d.ay, d.bx, d.by);
        EXPECT_EQ(ids(r.balls), survivors) << d.ax << ',' << d.ay << " -> " << d.bx << ',' << d.by;
        EXPECT_EQ(r.removed, 3);
        EXPECT_EQ(r.balls.size(), field.size() - 3);
        EXPECT_TRUE(allZero(r.balls[0]));
        // Survivors keep their records exactly.
        for (size_t i = 1; i < r.balls.size(); ++i) EXPECT_TRUE(sameBall(r.balls[i], field[r.balls[i].color]));
    }
}

TEST(RemoveBallsInside, RectangleWithoutExtentHoldsNothing) {
    const BallList field = {Ball{}, at(500, 500, 1), at(500, 700, 2)};
    struct Rect { float ax, ay, bx, by; };
    // A point, a vertical line and a horizontal line, each running through ball 1 at (500, 500).
    // No coordinate is both above and below 500, so the strict test must keep the ball.
    const Rect rects[] = {{500, 500, 500, 500}, {500, 0, 500, 1000}, {0, 500, 1000, 500}};
    for (const Rect& r : rects) {
        RemovalResult res = removeFrom(field, r.ax, r.ay, r.bx, r.by);
        EXPECT_EQ(res.removed, 0);
        ASSERT_EQ(res.balls.size(), 3u);
        EXPECT_TRUE(sameBall(res.balls[1], field[1]));
        EXPECT_TRUE(sameBall(res.balls[2], field[2]));
    }
}

TEST(RemoveBallsInside, HoleIsFilledByTheLastBall) {
    const BallList field = twentyInARow();
    RemovalResult r = removeFrom(field, 450, -50, 550, 50);  // ball 5 only
    ASSERT_EQ(r.balls.size(), 20u);
    EXPECT_EQ(r.removed, 1);
    // The 21 entries shrink to 20: the record from slot 20 moves into slot 5 and the other slots
    // keep theirs.
    EXPECT_TRUE(sameBall(r.balls[5], field[20]));
    for (int i = 1; i <= 19; ++i)
        if (i != 5) {
            EXPECT_TRUE(sameBall(r.balls[i], field[i])) << i;
        }
}

TEST(RemoveBallsInside, FilledHoleIsTestedAgain) {
    BallList field = twentyInARow();
    field[20] = at(500, 10, 20);  // ball 20 sits beside ball 5, inside the same rectangle
    // Removing ball 5 brings ball 20 into slot 5. That slot has to be tested again before the scan
    // goes on, or ball 20 would survive; once it goes too, ball 19 ends up there.
    RemovalResult r = removeFrom(field, 450, -50, 550, 50);
    ASSERT_EQ(r.balls.size(), 19u);
    EXPECT_EQ(r.removed, 2);
    EXPECT_TRUE(sameBall(r.balls[5], field[19]));
    for (int i = 1; i <= 18; ++i)
        if (i != 5) {
            EXPECT_TRUE(sameBall(r.balls[i], field[i])) << i;
        }
    EXPECT_EQ(ids(r.balls).count(20), 0u);
    EXPECT_EQ(ids(r.balls).count(5), 0u);
}

TEST(RemoveBallsInside, LastBallInsideIsRemovedFromItsOwnSlot) {
    const BallList field = twentyInARow();
    // Here the hole is the last slot itself, so there is no other ball to move and the list just
    // gets shorter.
    RemovalResult r = removeFrom(field, 1950, -50, 2050, 50);  // ball 20 only
    ASSERT_EQ(r.balls.size(), 20u);
    EXPECT_EQ(r.removed, 1);
    for (int i = 1; i <= 19; ++i) EXPECT_TRUE(sameBall(r.balls[i], field[i])) << i;
}

TEST(RemoveBallsInside, ReservedSlotIsNeverRemoved) {
    BallList field = {Ball{}, at(500, 500, 1)};
    // The zero centre lies strictly inside this rectangle, so only skipping slot 0 keeps it; ball
    // 1 at (500, 500) is well outside.
    RemovalResult r = removeFrom(field, -10, -10, 10, 10);  // around slot 0's zero centre
    EXPECT_EQ(r.removed, 0);
    EXPECT_EQ(r.balls.size(), 2u);
    BallList only = {Ball{}};
    RemovalResult e = removeFrom(only, -10, -10, 10, 10);
    EXPECT_EQ(e.balls.size(), 1u);
    EXPECT_EQ(e.removed, 0);
}
