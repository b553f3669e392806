#include "sim/threadChoice.h"

#include <algorithm>

namespace plx {

void ThreadChoice::setThreads(int threads, int shareFrom) {
    threads = std::max(1, threads);
    std::vector<int> counts;
    for (int t = 1; t < threads; t *= 2) counts.push_back(t);
    counts.push_back(threads);
    rungs_.clear();
    for (int t : counts) rungs_.push_back({t, false});
    if (threads >= shareFrom && threads >= 3) rungs_.push_back({threads, true});
    settle(static_cast<int>(rungs_.size()) - 1);
    due_[0] = due_[1] = kFirstTry;
}

void ThreadChoice::Series::add(double x, int keep) {
    if (n >= keep) {
        std::copy(v + n - (keep - 1), v + n, v);
        n = keep - 1;
    }
    v[n++] = x;
}

void ThreadChoice::Series::keepLast(int keep) {
    if (n <= keep) return;
    std::copy(v + n - keep, v + n, v);
    n = keep;
}

void ThreadChoice::settle(int at) {
    at_ = at;
    trying_ = -1;
    tried_.clear();
    recent_.clear();
    settledTime_ = 0;
    tick_ = 0;
    due_[0] = due_[1] = 2;
    quietUntil_ = 0;
    confirming_ = -1;
    interval_[0] = interval_[1] = kMinInterval;
    jumpNext_ = true;
    jumpedFrom_ = -1;
    plateauBase_ = -1;
}

double ThreadChoice::median(const Series& s) {
    if (s.n == 0) return 0;
    double v[Series::kCapacity];
    for (int i = 0; i < s.n; ++i) {  // insertion: eight at most
        int j = i;
        for (; j > 0 && v[j - 1] > s[i]; --j) v[j] = v[j - 1];
        v[j] = s[i];
    }
    const int m = s.n / 2;
    return s.n % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double ThreadChoice::mean(const Series& s) {
    double sum = 0;
    for (double x : s) sum += x;
    return s.n ? sum / s.n : 0;
}

double ThreadChoice::cpuBound(int lower, int upper) const {
    double bound = 1;
    for (int r = lower + 1; r <= upper; ++r)
        bound *= rungs_[r].shared && !rungs_[r - 1].shared ? kSharedCpuCost : kCpuCost;
    return bound;
}

bool ThreadChoice::pays(double lowerWall, double lowerCpu, int lowerTicks, double upperWall, double upperCpu,
                        int upperTicks, double cpuBound) const {
    // Both 0: a clock that cannot tell. One 0: a coarse clock that did not step during the
    // ticks below, which used less than the ticks above. A coarse clock's readings, summed
    // over a few ticks, are off by up to a step: more CPU above only counts beyond that.
    const double above = std::max(0.0, upperCpu * upperTicks - cpuStep_) / std::max(1, upperTicks);
    const double below = (lowerCpu * lowerTicks + cpuStep_) / std::max(1, lowerTicks);
    const bool cheapEnough = (lowerCpu <= 0 && upperCpu <= 0) || above <= below * cpuBound;
    return upperWall < lowerWall * kPays && cheapEnough;
}

bool ThreadChoice::starved(double wall, double cpu, int ticks) const {
    // The ticks' CPU as read, give or take one step of the clock: a coarse clock reads
    // several short ticks in a row as 0 now and then, then one as a whole step.
    return cpu > 0 && cpu * ticks + cpuStep_ < wall * kStarved * ticks;
}

int ThreadChoice::next() {
    if (trying_ >= 0) return trying_;
    if (recent_.size() < static_cast<size_t>(kTryTicks)) return at_;  // too few to judge by
    if (at_ > 0 && starved(median(recent_.wall), mean(recent_.cpu), recent_.wall.n)) {
        // The threads do not run side by side: the caller's alone, which waits for none.
        settle(0);
        return at_;
    }
    const int top = static_cast<int>(rungs_.size()) - 1;
    if (tick_ < quietUntil_) return at_;
    // While a rung above waits for its second try, no other is tried.
    const bool below = at_ > 0 && due_[0] <= tick_ && confirming_ < 0, above = at_ < top && due_[1] <= tick_;
    if (!below && !above) return at_;
    // Both due: the side not tried last (the rung above first when it paid once).
    const int side = confirming_ >= 0 && above ? 1 : below && above ? 1 - last_ : above ? 1 : 0;
    last_ = side;
    // Above: the rung that paid once, else the next one, or every other time the top (the
    // shared response) where rungs lie between: the rungs of more threads without it may all
    // take as long (the caller's response bounds them), and each would fail its try.
    bool jump = false;
    if (side && confirming_ < 0 && at_ >= 1 && at_ + 1 < top && rungs_[top].shared && !rungs_[at_ + 1].shared) {
        jump = jumpNext_;
        jumpNext_ = !jumpNext_;
    }
    // Below: the next rung, or from the top the rung it was reached from past the others, by
    // the same bound.
    const int down = at_ != top ? at_ - 1 : plateauBase_ >= 0 ? plateauBase_ : jumpedFrom_ >= 0 ? jumpedFrom_ : at_ - 1;
    trying_ = !side ? down : confirming_ >= 0 ? confirming_ : jump ? top : at_ + 1;
    tryTicks_ = 0;
    tried_.clear();
    return trying_;
}

void ThreadChoice::endTry(bool move) {
    const int side = trying_ > at_ ? 1 : 0;
    if (move && side == 1 && confirming_ != trying_) {
        // A rung above that paid once is tried again after a few more ticks here: one try on a
        // machine whose ticks vary by 2x pays by chance now and then, two in a row seldom.
        confirming_ = trying_;
        due_[1] = tick_ + kTryTicks;
        trying_ = -1;
        return;
    }
    confirming_ = -1;
    if (move) {
        // Up to the top past the rungs between: the way down goes back there (see next).
        jumpedFrom_ = side && trying_ > at_ + 1 ? at_ : -1;
        at_ = trying_;
        recent_ = tried_;
        // The next rung the same way soon; the way back, just measured, after the quiet.
        interval_[0] = interval_[1] = kMinInterval;
        due_[side] = tick_ + 1;
        due_[1 - side] = tick_ + kQuiet;
        jumpNext_ = true;  // the rung above was just measured, or was just left
        settledTime_ = median(recent_.wall);
    } else {
        interval_[side] = std::min(interval_[side] * 2, kMaxInterval);
        due_[side] = tick_ + interval_[side];
        quietUntil_ = tick_ + kQuiet;
    }
    trying_ = -1;
}

void ThreadChoice::endPlateauTry(double there, double cpuThere) {
    // The top rung was faster than the one below it, for more CPU than one step may cost:
    // when that one is no faster than the base just tried (a plateau), the top is judged
    // against the base, as if reached from there; else the first try's verdict holds.
    const int neighbour = at_ - 1;
    plateauBase_ = -1;
    if (median(plainTop_.wall) >= there * kPays &&
        pays(there, cpuThere, tried_.wall.n, median(recent_.wall), mean(recent_.cpu), recent_.wall.n,
             cpuBound(trying_, at_))) {
        jumpedFrom_ = trying_;
        endTry(false);
    } else {
        trying_ = neighbour;
        tried_ = plainTop_;
        endTry(true);
    }
}

void ThreadChoice::took(int rung, double wall, double cpu) {
    if (trying_ >= 0 && rung == trying_) {
        if (tryTicks_++ == 0) return;  // the first tick on a rung wakes threads and warms caches
        tried_.add(wall, cpu, kTryTicks);
        const double here = median(recent_.wall);
        // Two ticks both clearly slower (one may be the system's doing): not worth more.
        // Or, above, two ticks starved: the threads above would not run side by side either.
        if (tried_.size() == 2 && (std::min(tried_.wall[0], tried_.wall[1]) > here * kClearlySlower ||
                                   (trying_ > at_ && starved(std::min(tried_.wall[0], tried_.wall[1]), mean(tried_.cpu), 2)))) {
            if (plateauBase_ >= 0 && trying_ == plateauBase_)
                endPlateauTry(std::min(tried_.wall[0], tried_.wall[1]), mean(tried_.cpu));
            else
                endTry(false);
            return;
        }
        if (static_cast<int>(tried_.size()) < kTryTicks) return;
        // The CPU by its mean: a clock that steps coarsely (by 10-16 ms, Windows' and Wine's
        // process times) reads a tick as 0 or a whole step, and the median of such readings
        // says 0 or a step whatever the ticks took; their mean is near the ticks' own.
        const double there = median(tried_.wall), cpuHere = mean(recent_.cpu), cpuThere = mean(tried_.cpu);
        // Up when the rung above pays; down when this one does not pay over the one below.
        if (trying_ > at_) {
            // Every tried tick faster than every tick here: no second try needed.
            const bool clearly = *std::max_element(tried_.wall.begin(), tried_.wall.end()) <
                                 *std::min_element(recent_.wall.begin(), recent_.wall.end());
            const int nHere = recent_.wall.n, nThere = tried_.wall.n;
            const bool up = pays(here, cpuHere, nHere, there, cpuThere, nThere, cpuBound(at_, trying_)) &&
                            !starved(there, cpuThere, nThere);
            if (clearly && up) confirming_ = trying_;
            endTry(up);
        } else if (plateauBase_ >= 0 && trying_ == plateauBase_) {
            endPlateauTry(there, cpuThere);
        } else {
            const bool move = !pays(there, cpuThere, tried_.wall.n, here, cpuHere, recent_.wall.n, cpuBound(trying_, at_));
            const int top = static_cast<int>(rungs_.size()) - 1;
            if (move && at_ == top && jumpedFrom_ < 0 && trying_ == top - 1 && rungs_[top].shared &&
                !rungs_[trying_].shared && trying_ > 1 && here < there * kPays) {
                // Faster but dearer than every thread without the shared response: the rung
                // of two threads is tried next, to see whether those rungs are a plateau.
                plainTop_ = tried_;
                plateauBase_ = 1;
                due_[0] = tick_ + 1;
                trying_ = -1;
                return;
            }
            endTry(move);
        }
        return;
    }
    if (rung != at_) return;
    recent_.add(wall, cpu, kRecentTicks);
    ++tick_;
    if (settledTime_ == 0) {
        settledTime_ = wall;
        return;
    }
    // The load or the field changed: the last choice may be wrong now. A change by 2x waits
    // out the quiet after a try that did not pay (a busy machine's ticks change that much
    // now and then), one by 4x does not.
    const double now = median(recent_.wall);
    if (recent_.size() < static_cast<size_t>(kRecentTicks) || !(now > 0)) return;
    const double ratio = now > settledTime_ ? now / settledTime_ : settledTime_ / now;
    if (ratio >= kChanged && (ratio >= kChangedMuch || tick_ >= quietUntil_)) {
        // The newer half of the ticks is the new time (the median moved only when more than
        // half were); the neighbours are tried against it once a few more have come, first
        // the one below when the ticks got slower (fewer threads may pay now), else the one
        // above.
        // On the caller's thread alone, which waits for nothing, the pace is the machine's:
        // no try above for it (a busy machine's ticks change by 5x every few dozen ticks);
        // the back-off's bound finds out when threads pay again.
        last_ = now > settledTime_ ? 1 : 0;
        recent_.keepLast(kRecentTicks / 2);
        settledTime_ = median(recent_.wall);
        if (at_ == 0) return;
        // One try each way soon; one that does not pay backs off as before.
        due_[0] = due_[1] = quietUntil_ = tick_ + kRecentTicks / 2;
    }
}

}  // namespace plx
