#pragma once
// The drawing surface of the screen window, in world coordinates.
#include <cstdint>

#include <memory>

#include "sim/ball.h"

namespace plx {

class Workers;

// Pen styles used by the screen.
constexpr int kDrawSolid = 0;
constexpr int kDrawDot = 2;
constexpr int kDrawInsideSolid = 6;

class Surface {
public:
    virtual ~Surface() = default;
    virtual float scaleWidth() const = 0;   // surface size in the current unit
    virtual float scaleHeight() const = 0;
    // Lays the frame: (x1, y1) is the top-left corner, (x2, y2) the bottom-right one.
    virtual void scale(float x1, float y1, float x2, float y2) = 0;
    virtual int32_t backColor() const = 0;
    virtual void setBackColor(int32_t color) = 0;  // repaints the whole surface
    virtual void cls() = 0;                        // whole surface to the background colour
    virtual void circle(float x, float y, float radius, int32_t color) = 0;
    virtual void line(float x1, float y1, float x2, float y2, int32_t color) = 0;
    virtual void setDrawStyle(int style) = 0;
    virtual void setDrawWidth(int width) = 0;
    // World units per pixel (the larger of the two axes); 0 for a surface without pixels.
    virtual float pixelSize() const { return 0; }

    // Threads the surface may use for the drawing pass of fields from `fromBalls` balls; a
    // null pool (the default) keeps it on the calling thread.
    virtual void setWorkers(std::shared_ptr<Workers>, int /*fromBalls*/) {}

    // The drawing pass's circles for balls 1..last, in order: each ball's ring erased at
    // (drawnX, drawnY) in the background colour, then drawn at (x, y) in its colour. A surface
    // may do this faster, with exactly these pixels.
    virtual void drawRings(const BallList& balls) {
        const int last = lastIndex(balls);
        for (int i = 1; i <= last; ++i) {
            const Ball& b = balls[i];
            circle(b.drawnX, b.drawnY, b.radius, backColor());
            circle(b.x, b.y, b.radius, b.color);
        }
    }
};

}  // namespace plx
