#pragma once
// How many threads a pass runs on, chosen from what its ticks take on this machine now. The
// settings form a ladder from the caller's thread alone to every thread the process may run
// on; the choice stays on one rung and now and then tries a neighbour for a few ticks: it
// moves up when that makes the tick clearly faster, and down when the rung below is about as
// fast. A change of the tick's time by half or more (the load, the field) tries again soon.
// The choice changes only how fast a tick is, never what it computes.
#include <cstdint>
#include <vector>

namespace plx {

class ThreadChoice {
public:
    struct Rung {
        int threads;  // threads that take part, the caller's among them
        bool shared;  // the ordered response shared out (where the field allows it)
    };
    // Rungs for a pool of `threads` (at least 1): 1, 2, 4, 8, ... and `threads` itself, each
    // from `shareFrom` threads on also with the response shared out. Starts on the top rung,
    // which pays on an idle machine, and tries the one below after a few ticks.
    void setThreads(int threads, int shareFrom);
    const std::vector<Rung>& rungs() const { return rungs_; }

    // The rung for the next tick, and what that tick took (in any unit, seconds say).
    int next();
    void took(int rung, double time);

    // The rung the choice has settled on (not a neighbour being tried).
    int settled() const { return at_; }

    // A longer tick than a rung below must beat to be chosen: the rung above must take less
    // than this share of the time.
    static constexpr double kPays = 0.9;
    static constexpr int kTryTicks = 3;       // ticks timed on a neighbour, after one unused
    static constexpr int kMinInterval = 4;    // ticks between tries after a move
    static constexpr int kMaxInterval = 100;  // ... and at most, after tries that did not pay

private:
    static double median(std::vector<double> v);
    void begin(int at);

    std::vector<Rung> rungs_{{1, false}};
    int at_ = 0;
    int trying_ = -1;   // the neighbour being tried, or -1
    int tryTicks_ = 0;  // ticks taken on it so far
    std::vector<double> tried_;
    std::vector<double> recent_;  // the last ticks on at_, newest last
    double settledTime_ = 0;      // the median on at_ when the choice last moved or tried
    int countdown_ = 0;           // ticks to the next try
    int interval_ = kMinInterval;
    int direction_ = -1;  // the next neighbour to try: -1 below, +1 above
};

}  // namespace plx
