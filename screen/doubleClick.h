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

// A periodic deadline that keeps its cadence (each one a period after the last, not after
// "now") but never makes up for lost time: a deadline missed by a whole period or more is
// laid a period after now, so a stopped process goes on with one tick, not a burst.
class Deadline {
public:
    Deadline(uint64_t periodNs = 10000000) : period_(periodNs) {}
    void restart(uint64_t nowNs) { next_ = nowNs + period_; }
    bool due(uint64_t nowNs) const { return nowNs >= next_; }
    uint64_t next() const { return next_; }
    // After a tick that was due at nowNs.
    void advance(uint64_t nowNs) {
        next_ += period_;
        if (next_ <= nowNs) next_ = nowNs + period_;
    }

private:
    uint64_t period_;
    uint64_t next_ = 0;
};

}  // namespace plx
