/*
 * Runs the ball field: start lays out the coordinates and fills balls, frameTick moves, collides
 * and draws them, and the mouse handlers remove or launch balls. All of them share balls, whose
 * loops here begin at index 1. The mouse side keeps the press point in anchorX and anchorY and the
 * last pointer position in lastX and lastY, because a guide is erased by drawing it again in the
 * background colour at its old place.
 */
#include "screen/frmScreen.h"

#include <algorithm>

#include "sim/collide.h"
#include "sim/edit.h"
#include "sim/field.h"
#include "sim/motion.h"
#include "sim/workers.h"

namespace plx {

FrmScreen::FrmScreen(Surface& surface, ScreenHost& host, SettingsStore& settings,
                     std::function<uint64_t()> clock)
    : surface_(surface), host_(host), settings_(settings), clock_(std::move(clock)) {}

void FrmScreen::start(const std::vector<FieldRect>& monitors) {
    // frameTick ends the program when the host is not visible, so the window is shown before any
    // tick.
    host_.setVisible(true);
    halfWidth = surface_.scaleWidth() / 2;
    halfHeight = surface_.scaleHeight() / 2;
    // Puts the origin in the middle of the field. The halves are read first, since they come from
    // the scale that this call replaces.
    surface_.scale(-halfWidth, -halfHeight, halfWidth, halfHeight);
    // The monitors are shifted into the centred coordinates: a left edge at 0 becomes -halfWidth.
    std::vector<FieldRect> shown;
    for (const FieldRect& m : monitors) {
        auto x = [&](float v) { return static_cast<float>(static_cast<double>(v) - halfWidth); };
        auto y = [&](float v) { return static_cast<float>(static_cast<double>(v) - halfHeight); };
        shown.push_back(FieldRect{x(m.left), y(m.top), x(m.right), y(m.bottom)});
    }
    // Over a pixel and a half: a ring at a wall's far side covers the pixel beyond the wall.
    shape_ = FieldShape(halfWidth, halfHeight, shown, 1.5f * surface_.pixelSize());
    ballSpeed = settings_.getBallSpeed();
    // A negative size would give negative radii (and NaN masses): it counts as size 0.
    ballSize = std::max<int16_t>(settings_.getBallSize(), 0);
    // A negative count gives an empty field.
    const int n = std::max<int16_t>(settings_.getBallCount(), 0);
    // One more than n, so that ball i sits at balls[i]. Balls of an earlier start are dropped.
    balls.assign(static_cast<size_t>(n) + 1, Ball{});
    surface_.setBackColor(settings_.getBackColor());
    // Lives to the end of start and so covers the loop, which reads the random size setting once
    // for each ball.
    const SettingsStore::RepeatedReads sameRandomSize(settings_);
    for (int i = 1; i <= n; ++i) {
        // Seeded anew for each ball, so the clock given to the constructor decides the placement.
        random_.reseed(clock_());
        const bool randomSize = settings_.getRandomSize() != 0;
        if (shape_.whole())
            placeBall(balls[i], random_, randomSize, halfWidth, halfHeight, ballSize, ballSpeed);
        else
            placeBall(balls[i], random_, randomSize, shape_, ballSize, ballSpeed);
    }
}

void FrmScreen::useThreads(int threads, int fromBalls) {
    threads = std::min(threads, Workers::cores());
    // Collisions and drawing share one pool. With one thread or fewer after the cap, both are
    // given a null pointer instead.
    auto workers = threads > 1 ? std::make_shared<Workers>(threads) : nullptr;
    collisions_.setWorkers(workers, fromBalls);
    surface_.setWorkers(workers, fromBalls);
}

void FrmScreen::frameTick(bool draw) {
    if (!host_.visible()) {
        host_.endProgram();
        return;
    }
    // A whole field's walls are halfWidth and halfHeight themselves, which tests may set.
    if (shape_.whole())
        moveBalls(balls, halfWidth, halfHeight);
    else
        moveBalls(balls, shape_);
    collisions_.run(balls);
    // Without drawing, drawnX and drawnY keep the place of the last drawn ring, so skipped frames
    // do not lose track of what is on the surface.
    if (draw) drawBalls();
}

void FrmScreen::drawBalls() {
    // Each ball is erased and redrawn before the next one is touched.
    surface_.drawRings(balls);
    const int last = lastIndex(balls);
    for (int i = 1; i <= last; ++i) {
        Ball& b = balls[i];
        b.drawnX = b.x;
        b.drawnY = b.y;
    }
}

void FrmScreen::dottedPen() {
    surface_.setDrawStyle(kDrawDot);
    surface_.setDrawWidth(1);
}

// mouseMove and pulseTick call this after their dotted guides, or the next rings would be drawn
// with the dotted pen.
void FrmScreen::ringPen() {
    surface_.setDrawStyle(kDrawInsideSolid);
    surface_.setDrawWidth(4);
}

// Draws two sides from the anchor and two from the opposite corner. The same call in the
// background colour erases the rectangle.
void FrmScreen::rectangle(float px, float py, int32_t color) {
    surface_.line(anchorX, anchorY, px, anchorY, color);
    surface_.line(anchorX, anchorY, anchorX, py, color);
    surface_.line(px, py, px, anchorY, color);
    surface_.line(px, py, anchorX, py, color);
}

void FrmScreen::mouseDown(int button, int, float x, float y) {
    anchorX = x;
    anchorY = y;
    if (button == kRightButton) host_.setTimer2Enabled(true);
}

void FrmScreen::mouseMove(int button, int, float x, float y) {
    dottedPen();
    if (button == kLeftButton) {
        // The old rectangle goes first: erasing it after the new one is drawn would cut holes
        // where they cross.
        rectangle(lastX, lastY, surface_.backColor());
        rectangle(x, y, kRed);
    }
    if (button == kRightButton) {
        surface_.line(anchorX, anchorY, lastX, lastY, surface_.backColor());
        surface_.line(anchorX, anchorY, x, y, kBlack);
    }
    ringPen();
    // Kept up to date without a button too, so the first move of a drag erases at the latest
    // pointer position and not at the end of an older drag.
    lastX = x;
    lastY = y;
}

void FrmScreen::mouseUp(int button, int, float x, float y) {
    // Each step stands on its own: a step that fails is skipped and the next one runs.
    auto step = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    if (button == kLeftButton) {
        step([&] { rectangle(lastX, lastY, surface_.backColor()); });
        step([&] { removeBallsInside(balls, anchorX, anchorY, x, y, [&] { surface_.cls(); }); });
    }
    if (button == kRightButton) {
        // pulseTick leaves pulseRadius at the size it drew last, so this erases the circle on
        // show, and launchBall below gets that same size.
        step([&] { surface_.circle(anchorX, anchorY, pulseRadius, surface_.backColor()); });
        step([&] { host_.setTimer2Enabled(false); });
        step([&] { surface_.line(anchorX, anchorY, lastX, lastY, surface_.backColor()); });
        step([&] { surface_.circle(anchorX, anchorY, ballSize, surface_.backColor()); });
        step([&] { launchBall(balls, anchorX, anchorY, x, y, pulseRadius); });
    }
}

void FrmScreen::pulseTick() {
    surface_.circle(anchorX, anchorY, pulseRadius, surface_.backColor());
    // With a step of 0 the radius would never change.
    if (pulseStep == 0) pulseStep = 1;
    pulseRadius = static_cast<float>(pulseRadius + pulseStep * 10.0);
    // The turn comes after the step, so the radius overshoots once: 1000 grows to 1010, is drawn,
    // and the next tick returns to 1000.
    if (pulseRadius > 1000 || pulseRadius < 10) pulseStep = -pulseStep;
    surface_.circle(anchorX, anchorY, pulseRadius, kRed);
    dottedPen();
    // Erasing the old circle can cut through the guide line, so the line is drawn again.
    surface_.line(anchorX, anchorY, lastX, lastY, kBlack);
    ringPen();
}

void FrmScreen::dblClick() { host_.endProgram(); }

}  // namespace plx
