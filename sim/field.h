#pragma once
// Placement of a fresh random field, and the part of the frame that the monitors show.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/ball.h"
#include "sim/random.h"

namespace plx {

// radius^(1/3) in double, stored as float; 0 for a radius that is not positive.
float massOf(float radius);

// An axis-aligned rectangle in world units, edges included.
struct FieldRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// The shown part of the frame [-halfWidth, halfWidth] x [-halfHeight, halfHeight]: the union
// of the monitors' rectangles, clipped to the frame. Monitors of different sizes leave parts of
// their bounding rectangle that no monitor shows; balls must stay out of those. With no
// rectangle, or rectangles that fill the frame, the whole frame is shown (whole()), and the
// motion pass and placement are exactly those of a plain rectangular frame.
//
// Kept as a grid cut by every rectangle's edges, each cell shown or hidden. A ball "fits" where
// the square around its centre with half side `radius` lies in the shown part; the walls that a
// ball meets on one axis are the ends of the run of such centres along its row or column.
class FieldShape {
public:
    FieldShape() = default;  // the whole of an empty frame
    // `guard`: each hidden part reaches this much further towards -x and -y. A ring's pixels
    // run from its centre's pixel minus its radius to plus its radius, so a ring whose right or
    // bottom edge touches a wall colours the pixel just beyond it; at the frame that pixel is
    // off the surface, inside it would be hidden, so the shell asks for a little over a pixel.
    FieldShape(float halfWidth, float halfHeight, const std::vector<FieldRect>& shown, float guard = 0);

    bool whole() const { return whole_; }
    float halfWidth() const { return hw_; }
    float halfHeight() const { return hh_; }

    // The square of half side `margin` around (x, y) lies in the shown part.
    bool fits(float x, float y, float margin) const;
    // The centre of the largest shown cell (a place for a ball that fits nowhere).
    void largestCentre(float& x, float& y) const;
    // A centre drawn evenly from every place where the square of half side `margin` fits
    // (three draws from rnd); false, with nothing drawn, when it fits nowhere.
    bool drawFitting(float margin, RandomSource& rnd, float& x, float& y) const;

    // The band [low, high] that a ball of this radius at (x, y) may take its centre in along one
    // axis: the run of fitting centres along its row (horizontal) or column (vertical) that
    // holds it, or else the nearest one. No run at all gives low = +inf, high = -inf: every
    // step along that axis is reversed.
    void horizontalBand(float x, float y, float radius, float& low, float& high) const;
    void verticalBand(float x, float y, float radius, float& low, float& high) const;

    // For tests: the shown state of the grid cell holding (x, y) (false outside the frame).
    bool shownAt(float x, float y) const;

private:
    bool cell(int i, int j) const { return shown_[static_cast<size_t>(j) * nx() + i] != 0; }
    int nx() const { return static_cast<int>(xs_.size()) - 1; }
    int ny() const { return static_cast<int>(ys_.size()) - 1; }
    void build(const std::vector<FieldRect>& shown, float guard);
    template <bool Horizontal>
    void band(float pos, float across, float radius, float& low, float& high) const;

    // Hidden cells in [0, i) x [0, j), at (nx() + 1) * j + i.
    int hiddenBelow(int i, int j) const { return hidden_[static_cast<size_t>(j) * (nx() + 1) + i]; }

    float hw_ = 0, hh_ = 0;
    bool whole_ = true;
    std::vector<float> xs_, ys_;   // grid lines, ascending, from the frame's low edge to its high one
    std::vector<uint8_t> shown_;   // row-major, nx() x ny() cells
    std::vector<int> hidden_;      // prefix counts of hidden cells
    // The places where a square of half side fitMargin_ fits: open boxes (or points, when
    // they have no area), with their running total of area; found once per margin.
    struct FitBox {
        float left, top, right, bottom;
        double upTo;
    };
    mutable float fitMargin_ = -1;
    mutable std::vector<FitBox> fitBoxes_;
};

// Fills one ball as a fresh field places it: radius (a random fraction of ballSize when
// randomSize), centre within +-(half extent - ballSize), each velocity component in
// [-ballSpeed, ballSpeed). Draws u in the order radius (only with randomSize), x, y, vx, vy.
// Colour and the drawn position are left alone.
void placeBall(Ball& b, RandomSource& rnd, bool randomSize, float halfWidth, float halfHeight,
               float ballSize, float ballSpeed);

// The same on a shaped field: a centre whose ballSize square does not fit in the shown part is
// drawn again (x, then y, from the same source) until one does, so centres spread evenly over
// the shown part; after 64 draws that miss (the fitting part is small) it is drawn from the
// places where the square fits. Where it fits nowhere, a place where the ball's own ring fits,
// else a centre on a monitor. On a whole field nothing is drawn again and the draws are those
// above.
void placeBall(Ball& b, RandomSource& rnd, bool randomSize, const FieldShape& shape, float ballSize,
               float ballSpeed);

}  // namespace plx
