#pragma once
// The frame and pulse timers of a shell that has none of its own (X11): deadlines on a
// monotonic clock that the event loop waits for.
#include <cstdint>

namespace plx {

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
