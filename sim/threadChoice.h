#pragma once
// How many threads a pass runs on, chosen from what its ticks take on this machine now. The
// settings form a ladder from the caller's thread alone to every thread the process may run
// on; the choice stays on one rung and now and then tries a neighbour for a few ticks. A rung
// pays over the one below it when its ticks are clearly faster without costing much more CPU:
// the choice moves up to a rung that pays in two tries in a row (or in one whose every tick
// was faster than every tick here), and down from one that does not. From a rung of several
// threads every other try above (the first after a move) goes to the top rung, the response
// shared out, whatever lies between (rungs of more threads without it can all take as long,
// when the caller's thread's response bounds them), its CPU bounded as by the steps between;
// from there the tries below go back to that rung, by the same bound. A try that did not pay
// is tried again after twice as long as the last time, up to a bound, and no neighbour is
// tried for a while after such a try; a change of the tick's time by 2x (the load, the field)
// on several threads makes both neighbours worth a try again soon (on the caller's thread
// alone the pace is the machine's, and the back-off's bound decides). A rung of several
// threads whose ticks get far less CPU than their wall time (the threads do not run side by
// side) gives way to the caller's thread alone at once. The choice changes only how fast a
// tick is, never what it computes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plx {

class ThreadChoice {
public:
    struct Rung {
        int threads;  // threads that take part, the caller's among them
        bool shared;  // the ordered response shared out (where the field allows it)
    };
    // Rungs for a pool of `threads` (at least 1): 1, 2, 4, 8, ... and `threads` itself, and
    // above that, from `shareFrom` threads on, `threads` with the response shared out (where
    // sharing pays, it pays most on every thread). Starts on the top rung: a field whose ticks
    // take seconds (the densest ones) would take minutes to climb from one thread, while a
    // busy machine's short ticks come down in a few dozen; and the fields where sharing pays
    // are the largest, whose first ticks (the field still spreading from where it was placed)
    // are too unlike the later ones to judge a climb by.
    void setThreads(int threads, int shareFrom);
    const std::vector<Rung>& rungs() const { return rungs_; }

    // The rung for the next tick, and what that tick took: its wall time and the CPU time
    // the process used meanwhile (any units, the same for both and each call; cpu 0 where the
    // system cannot tell, and then the choice goes by the wall time alone). The CPU may come
    // from a clock that steps coarsely (a tick reads 0 or one or more whole steps): the choice
    // compares the CPU of rungs by its mean over their ticks, the wall by the median.
    int next();
    void took(int rung, double wall, double cpu = 0);

    // The step in which the CPU clock moves (0: fine), in took's units: a coarse clock (10 ms
    // under Wine, 15.6 on Windows) reads a short tick as 0 or a whole step, so the choice
    // gives each side of a comparison a step of doubt.
    void setCpuStep(double step) { cpuStep_ = step > 0 ? step : 0; }

    // The rung the choice has settled on (not a neighbour being tried).
    int settled() const { return at_; }

    // The rung above must take less than this share of the wall time to be chosen...
    static constexpr double kPays = 0.9;
    // ... and no more than this multiple of the CPU time (steps compound: a busy machine's
    // saver may take at most about 1.3x the CPU of one thread)...
    static constexpr double kCpuCost = 1.3;
    // ... or of this one for the step to the shared response, whose ordering, copies and
    // pairs put off cost CPU on any machine (at 32767 random-size balls about 1.4x the CPU of
    // every thread without it, for twice the speed).
    static constexpr double kSharedCpuCost = 1.5;
    // Two tried ticks this much slower than the rung's own end the try at once.
    static constexpr double kClearlySlower = 2.0;
    static constexpr int kTryTicks = 5;       // ticks timed on a neighbour, after one unused
    // No try before this tick of the start: a field's first ticks and the pool's (its threads
    // starting, its buffers made) are slower than the later ones on the top rung, by more
    // than what it gains over the rungs below (at 5000 full-size balls under Wine its first
    // five took 2.7-2.9 ms, against 2.8-3.1 ms without the shared response; later 2.0-2.4).
    static constexpr int kFirstTry = 24;
    static constexpr int kRecentTicks = 8;    // ticks on the rung itself that it is judged by
    static constexpr int kMinInterval = 4;    // ticks before a neighbour is tried again...
    static constexpr int kMaxInterval = 128;  // ... at most, after tries that did not pay
    // Ticks without any try after one that did not pay, so that however the times vary (a
    // busy machine's do by 2x and more) tries take a small share of the ticks.
    static constexpr int kQuiet = 64;
    // A change of the rung's own time by this factor makes both neighbours worth a try (after
    // the quiet, unless it changed by the second factor).
    static constexpr double kChanged = 2.0;
    static constexpr double kChangedMuch = 4.0;
    // A rung of several threads whose ticks used less CPU than this share of their wall time
    // (mean CPU, give or take the CPU clock's step, against median wall) is starved: for
    // most of each tick none of the process's threads ran (a busy machine runs a thread that
    // slept late, and each wait for one costs the others), and the caller's thread alone,
    // which waits for none, would take about that CPU time. The choice then goes straight to
    // the caller's thread, and a rung above that is starved when tried does not pay.
    static constexpr double kStarved = 0.5;

private:
    // The last few times, in place: the choice allocates nothing once made, so a tick that
    // runs short of memory is not failed by its own timing.
    struct Series {
        static constexpr int kCapacity = 8;
        double v[kCapacity];
        int n = 0;
        const double* begin() const { return v; }
        const double* end() const { return v + n; }
        double operator[](int i) const { return v[i]; }
        void add(double x, int keep);  // keeps the last `keep`
        void keepLast(int keep);
    };
    static_assert(kRecentTicks <= Series::kCapacity && kTryTicks <= Series::kCapacity, "times kept in place");
    struct Times {
        Series wall, cpu;
        void add(double w, double c, int keep) { wall.add(w, keep), cpu.add(c, keep); }
        void keepLast(int keep) { wall.keepLast(keep), cpu.keepLast(keep); }
        void clear() { wall.n = cpu.n = 0; }
        size_t size() const { return static_cast<size_t>(wall.n); }
    };
    static double median(const Series& s);
    static double mean(const Series& s);
    // The CPU that rung `upper` may cost over rung `lower`: each step's bound between them.
    double cpuBound(int lower, int upper) const;
    bool pays(double lowerWall, double lowerCpu, int lowerTicks, double upperWall, double upperCpu, int upperTicks,
              double cpuBound) const;
    bool starved(double wall, double cpu, int ticks) const;
    void settle(int at);
    void endTry(bool move);
    void endPlateauTry(double wall, double cpu);  // the base's try done (see took)

    std::vector<Rung> rungs_{{1, false}};
    int at_ = 0;
    int trying_ = -1;   // the neighbour being tried, or -1
    int tryTicks_ = 0;  // ticks taken on it so far
    Times tried_;
    Times recent_;              // the last ticks on at_, newest last
    double settledTime_ = 0;    // the median on at_ when the choice last moved or saw a change
    int64_t tick_ = 0;          // ticks taken on at_ so far
    int64_t due_[2] = {0, 0};   // the tick from which the neighbour below (0) and above (1) may be tried
    int64_t quietUntil_ = 0;    // ... and from which any may be
    int confirming_ = -1;       // the rung above, when its last try paid
    int interval_[2] = {kMinInterval, kMinInterval};
    int last_ = 1;  // the side tried last
    bool jumpNext_ = true;   // the next try above goes to the top rung (see next)
    int jumpedFrom_ = -1;    // on the top rung: the rung it was reached from past the others
    int plateauBase_ = -1;   // on the top rung: the rung to try next to judge it by (see took)
    Times plainTop_;         // ... and the times of the rung below the top, tried last
    double cpuStep_ = 0;
};

}  // namespace plx
