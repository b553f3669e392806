#include "sim/threadChoice.h"

#include <algorithm>

namespace plx {

void ThreadChoice::setThreads(int threads, int shareFrom) {
    threads = std::max(1, threads);
    std::vector<int> counts;
    for (int t = 1; t < threads; t *= 2) counts.push_back(t);
    counts.push_back(threads);
    rungs_.clear();
    for (int t : counts) {
        rungs_.push_back({t, false});
        if (t >= shareFrom && t >= 3) rungs_.push_back({t, true});
    }
    begin(static_cast<int>(rungs_.size()) - 1);
}

void ThreadChoice::begin(int at) {
    at_ = at;
    trying_ = -1;
    tried_.clear();
    recent_.clear();
    settledTime_ = 0;
    interval_ = kMinInterval;
    countdown_ = 2;
    direction_ = -1;
}

double ThreadChoice::median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

int ThreadChoice::next() {
    if (trying_ >= 0) return trying_;
    const int top = static_cast<int>(rungs_.size()) - 1;
    if (countdown_ > 0 || recent_.empty() || top == 0) return at_;
    if (at_ + direction_ < 0 || at_ + direction_ > top) direction_ = -direction_;
    trying_ = at_ + direction_;
    tryTicks_ = 0;
    tried_.clear();
    return trying_;
}

void ThreadChoice::took(int rung, double time) {
    if (trying_ >= 0 && rung == trying_) {
        if (tryTicks_++ == 0) return;  // the first tick on a rung wakes threads and warms caches
        tried_.push_back(time);
        if (static_cast<int>(tried_.size()) < kTryTicks) return;
        const double here = median(recent_), there = median(tried_);
        const bool up = trying_ > at_;
        const bool move = up ? there < here * kPays : there * kPays <= here;
        if (move) {
            at_ = trying_;
            recent_ = tried_;
            interval_ = kMinInterval;
            countdown_ = 1;  // the next rung the same way soon
        } else {
            direction_ = -direction_;
            interval_ = std::min(interval_ * 2, kMaxInterval);
            countdown_ = interval_;
        }
        settledTime_ = median(recent_);
        trying_ = -1;
        return;
    }
    if (rung != at_) return;
    recent_.push_back(time);
    if (recent_.size() > static_cast<size_t>(kTryTicks)) recent_.erase(recent_.begin());
    if (countdown_ > 0) --countdown_;
    if (settledTime_ == 0) {
        settledTime_ = time;
        return;
    }
    // The load or the field changed: the last choice may be wrong now.
    const double now = median(recent_);
    if (recent_.size() == static_cast<size_t>(kTryTicks) && (now > settledTime_ * 1.5 || now * 1.5 < settledTime_)) {
        settledTime_ = now;
        interval_ = kMinInterval;
        countdown_ = 0;
    }
}

}  // namespace plx
