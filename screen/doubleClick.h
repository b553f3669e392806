#pragma once
// Double-clicks from plain presses, for window systems that report none (X11): a second left
// press within 500 ms of the first (by the server's millisecond time stamps, which wrap) and
// at most 2 pixels away in each direction is a double-click, as Windows' default rule sees it.
// A third press starts afresh; a press of another button in between breaks the pair.
#include <cstdint>

namespace plx {

class DoubleClickRule {
public:
    static constexpr uint32_t kTimeMs = 500;
    static constexpr int kDistancePx = 2;

    // A press of button (kLeftButton...) at pixel (x, y) at time ms: true when it completes a
    // double-click (then it is not a press of its own).
    bool press(int button, uint32_t ms, int x, int y);

private:
    bool armed_ = false;  // the last press was a first left press
    uint32_t ms_ = 0;
    int x_ = 0, y_ = 0;
};

}  // namespace plx
