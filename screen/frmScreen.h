#pragma once
// The screen window's logic: the field, the frame tick and the two mouse gestures. The
// window itself (showing, timers, ending the program) is behind ScreenHost.
#include <cstdint>
#include <functional>
#include <vector>

#include "settings/mdlProperty.h"
#include "screen/surface.h"
#include "sim/ball.h"
#include "sim/collide.h"
#include "sim/field.h"
#include "sim/random.h"

namespace plx {

class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    virtual void setVisible(bool visible) = 0;  // true loads the window if needed and shows it
    virtual bool visible() const = 0;
    virtual void setTimer2Enabled(bool enabled) = 0;
    virtual void endProgram() = 0;  // ends at once; does not return in the real program
};

// Mouse button values: a press or release names one button, a move the sum of those held.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;
constexpr int kXButton1 = 8;
constexpr int kXButton2 = 16;

// The screen window as designed: at (0, 0), 2295 x 1680 twips (153 x 112 pixels at 96 dpi),
// light blue until the first start paints it.
constexpr int kDesignWidthTwips = 2295;
constexpr int kDesignHeightTwips = 1680;
constexpr int32_t kDesignBackColor = 16744576;

class FrmScreen {
public:
    FrmScreen(Surface& surface, ScreenHost& host, SettingsStore& settings,
              std::function<uint64_t()> clock);

    // Shows the window, lays the centred frame, reads the settings and places a new field.
    // `monitors`: the parts of the surface that monitors show, in world units measured from the
    // surface's top-left corner (as the shell finds them when the field starts). Balls are
    // placed and kept where a monitor shows them; none, or monitors that fill the surface,
    // give the whole surface.
    void start(const std::vector<FieldRect>& monitors = {});
    // One frame, every 10 ms: ends the program if the window is hidden, else moves,
    // collides and redraws the balls. With draw false (nothing can be seen, the display is
    // off) the balls move and collide but the surface is left as it is: the rings stay where
    // they were last drawn, which is where the next drawing tick erases them.
    void frameTick(bool draw = true);
    void drawBalls();

    void mouseDown(int button, int shift, float x, float y);
    void mouseMove(int button, int shift, float x, float y);
    void mouseUp(int button, int shift, float x, float y);
    void pulseTick();  // every 50 ms while the right button is held
    void dblClick();

    // Large fields find their touching pairs and draw their rings on `threads` threads (at most
    // the machine's cores), one pool shared by both passes, which never run at once; smaller
    // ones gain nothing from threads and stay on the caller's.
    static constexpr int kThreadedFromBalls = 1500;
    void useThreads(int threads, int fromBalls = kThreadedFromBalls);

    // The shown part of the frame, as the last start laid it.
    const FieldShape& fieldShape() const { return shape_; }

    // The collision pass with its buffers.
    CollisionPass& collisionPass() { return collisions_; }

    // The field and screen state; public so that the shell and tests can look at them.
    BallList balls;
    float halfWidth = 0, halfHeight = 0, ballSize = 0, pulseRadius = 0, ballSpeed = 0;
    float lastX = 0, lastY = 0, anchorX = 0, anchorY = 0;
    int32_t pulseStep = 0;

private:
    void rectangle(float px, float py, int32_t color);  // the rubber band to corner (px, py)
    void dottedPen();
    void ringPen();

    Surface& surface_;
    ScreenHost& host_;
    SettingsStore& settings_;
    std::function<uint64_t()> clock_;
    RandomSource random_;
    FieldShape shape_;
    CollisionPass collisions_;
};

}  // namespace plx
