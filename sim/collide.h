#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sim/ball.h"
#include "sim/threadChoice.h"
#include "sim/workers.h"

namespace plx {

// Elastic collisions: every pair (i, j), i < j, of balls 1..last whose discs touch and whose
// centres approach gets its normal velocity parts exchanged by the 1-D elastic rule
// (masses from Ball::mass). Pairs are handled in order and in place; positions never change.
// A pair on a common centre has no line of centres and is left as it is.
//
// The reference pass: tests every pair, n(n-1)/2 contact tests.
void resolveCollisionsAllPairs(BallList& balls);

// The same pass with a broad phase. Positions and radii do not change during the pass, so the
// pairs that pass the contact test depend on positions alone; grids find them, and they are
// then handled in exactly the all-pairs order (i ascending, then j ascending). The result is
// bit for bit that of resolveCollisionsAllPairs on every field.
//
// The balls are split into a few classes by radius, each class in a dense grid of its own over
// the field's box with cells fitted to its radii, sorted by cell, so that the neighbours of a
// ball in one class are one run of entries per grid row. A ball looks into each class only as
// far as its own radius and that class's largest reach. A ball whose neighbourhood holds more
// candidates than a quarter of the later balls tests the later balls one by one instead, as the
// all-pairs loop does, so that no field costs much more than that loop (a field where every
// ball touches every other, say). Balls that a grid cannot hold honestly (non-finite position
// or radius, a radius far above the field's mean, a position far outside the others) are tested
// against every other ball.
//
// Memory is bounded by the balls, not the pairs: the pairs found ahead on the pool's threads
// are kept for a bounded number at a time (rounds sized from the previous tick's counts), and
// a ball whose list does not fit is found again on the caller's thread as it is handled.
// Its buffers are kept from call to call: a running field allocates nothing. When they cannot
// be had, the pass runs as the all-pairs loop, which needs none.
class CollisionPass {
public:
    // Fields with fewer balls than this use the all-pairs loop, which is cheaper there.
    explicit CollisionPass(int allPairsBelow = 48);
    ~CollisionPass();
    CollisionPass(const CollisionPass&) = delete;
    CollisionPass& operator=(const CollisionPass&) = delete;
    void run(BallList& balls);

    // Fields from `fromBalls` balls find their touching pairs on the pool's threads (a null pool:
    // on the caller's); the pairs are handled in order on the caller's as they are found, or
    // shared out (setSharedResponse).
    void setWorkers(std::shared_ptr<Workers> workers, int fromBalls);

    // The ordered response shared out over at most `threads` threads (1: always on the
    // caller's) in ticks whose last count of touching pairs reached `fromPairs`, when the pool
    // has at least `fromCores` threads (below that the threads are better spent finding pairs
    // while the caller handles them). Each thread handles the pairs of the balls of one strip
    // of the field, in order; a pair whose ball another strip's pair touched last is put off
    // until that pair is done, so the result is the same bits as on one thread. Few strips:
    // each border between them ties its two strips' threads, and the threads they take are not
    // finding pairs, so 4 strips beat 2, 3, 5, 6 and 8 on the fields measured (32767
    // random-size balls, 15 threads: about 16-17 ms a pass against 20-40).
    static constexpr int kShareThreads = 4;
    static constexpr int64_t kShareFromPairs = 50000;
    static constexpr int kShareFromCores = 8;
    void setSharedResponse(int threads, int64_t fromPairs, int fromCores = kShareFromCores);

    // How many threads take part, the caller's among them, and whether the response may be
    // shared out, in place of the pass's own choice (threads 0: its own choice again). The
    // pass chooses from the times of its ticks: the caller's thread alone when more threads
    // do not make the tick faster, and never more than the pool has (see ThreadChoice).
    void forceThreads(int threads, bool shared) { forced_ = ThreadChoice::Rung{threads < 0 ? 0 : threads, shared}; }
    // The process's CPU clock that the choice's ticks are timed by (Workers::processCpuSeconds;
    // tests give their own). Its two readings a tick may cost at most kCpuClockShare of the
    // pass's time; a tick where they cost more leaves it unread for the next kCpuClockPause
    // ticks (their CPU then reads 0: the choice goes by the wall time).
    void setCpuClock(std::function<double()> clock) { cpuClock_ = std::move(clock); }
    static constexpr double kCpuClockShare = 0.1;
    static constexpr int kCpuClockPause = 1024;
    const ThreadChoice& threadChoice() const { return choice_; }

    // Pairs kept found ahead at most (the threaded path's memory, 4 bytes a pair and 4 more
    // with the response shared out, is about twice this, plus about 1 MB for each strip's
    // thread's pairs put off); for tests, which make it small to exercise the rounds.
    void setPairBudget(size_t pairs) { budget_ = pairs < 64 ? 64 : pairs; }
    // For tests: how many pairs each strip's thread may put off before it waits (at most the
    // default), and what runs on each strip's thread as it starts its share of a round (a test
    // holds one back there so that the others must put pairs off).
    void setHeldCapacity(int pairs);
    void setBeforeStrip(std::function<void(int strip)> before) { beforeStrip_ = std::move(before); }

    // What the last run did, for tests and benchmarks.
    struct Stats {
        int classes = 0;           // radius classes in the grid (0: the all-pairs loop ran)
        int everywhere = 0;        // balls tested against every other ball
        int64_t candidates = 0;    // pairs looked at by the grid (caller's thread only: threaded runs leave 0)
        int rounds = 0;            // rounds of pairs found ahead on the pool
        int streamed = 0;          // balls whose pairs did not fit and were found on the caller's thread
        size_t keptPairs = 0;      // capacity of the kept pair lists
        int64_t pairs = 0;         // touching pairs of the tick before, which the sharing goes by (threaded runs only)
        int responders = 0;        // threads the ordered response was shared out over (0: the caller's alone)
        int64_t held = 0;          // pairs the strips' threads put off
        int threads = 1;           // threads that took part (pool fields only)
        double seconds = 0;        // the pass's time, pool fields only
        double cpuSeconds = 0;     // the process's CPU time meanwhile (0 where the system cannot tell)
    };
    const Stats& stats() const { return stats_; }

private:
    // The pass's entry (collide.cpp).
    void runOn(BallList& balls, int last, ThreadChoice::Rung rung, bool counting);
    int allPairsBelow_;
    Stats stats_;
    ThreadChoice choice_;
    ThreadChoice::Rung forced_{0, false};
    std::function<double()> cpuClock_ = &Workers::processCpuSeconds;
    int cpuPause_ = 0;  // ticks left without reading the CPU clock

    // The broad phase (collide_broadphase.cpp): the radius classes' grids over the box.
    bool build(const BallList& balls, int last);
    // Appends the later balls that ball i touches (those that pass the contact test), ascending.
    // A ball whose neighbourhood holds more balls than follow it tests those one by one; with
    // leaveCrowded it returns false for such a ball instead, having appended nothing.
    bool findContacts(const BallList& balls, int i, std::vector<int32_t>& out, int64_t* candidates,
                      bool leaveCrowded) const;
    struct Entry {
        float x, y, r;
        int32_t index;
    };
    // One class of radii: a dense grid of w x h cells over the box.
    struct Grid {
        double cell = 1, inv = 1;
        int32_t w = 1, h = 1;
        double rmax = 0;              // the largest |radius| in the class
        uint32_t base = 0;            // its entries: entries_[base .. base + count)
        std::vector<uint32_t> start;  // w*h+1 entries, relative to base
    };
    double ox_ = 0, oy_ = 0;  // the box's corner
    double width_ = 0, height_ = 0;
    int last_ = 0;
    int classes_ = 0;
    Grid grids_[4];
    std::vector<Entry> entries_;
    std::vector<uint8_t> classOf_;     // per ball index; kEverywhere for a ball tested against all
    std::vector<int32_t> everywhere_;  // ascending
    std::vector<int32_t> contacts_;
    std::vector<float> scratch_;
    std::vector<uint32_t> cellOf_;

    // Rounds of pairs found ahead on the pool (collide_rounds.cpp): a round's part p holds the
    // lists of balls [partBegin_[p], partStop_[p]); ball i's list is lists_[p][first_[i] .. end_[i]).
    void runThreaded(BallList& balls, int last, int threads, bool share);
    template <class At>
    void streamPart(const BallList& balls, int from, int to, At at);
    size_t budget_ = size_t(1) << 21;
    std::shared_ptr<Workers> workers_;
    int parallelFrom_ = 0;
    std::vector<std::vector<int32_t>> lists_;
    std::vector<int32_t> first_, end_, lastCount_;
    std::vector<int> partBegin_, partStop_;
    std::unique_ptr<Level[]> partDone_;
    size_t partDoneSize_ = 0;

    // The shared response (collide_rounds.cpp): each ball's strip; the strips' balls in order
    // (strip s: byStrip_[stripStart_[s] .. stripStart_[s + 1])); each ball's copy (slot); per
    // part, what each pair waits for (codes_, beside lists_), and for each ball's first pair
    // firstCode_; per slot, the strip of the last pair ordered on it and the count of its pairs
    // ordered so far.
    void assignStrips(const BallList& balls, int last, int strips);
    void orderShare(int parts);
    void respondShare(BallList& balls, int t, int parts, int from, bool firstRound, bool lastRound);
    int maxResponders_ = kShareThreads;
    int64_t respondFromPairs_ = kShareFromPairs;
    int shareFromCores_ = kShareFromCores;
    int responders_ = 0;  // this tick's
    std::vector<uint8_t> strip_;
    std::vector<int32_t> byStrip_, stripStart_, slot_, rowStart_, count_, firstCode_;
    std::vector<uint8_t> owner_;
    std::vector<std::unique_ptr<int32_t[]>> codes_;
    size_t codesCap_ = 0;
    std::vector<Ball> slots_;
    std::unique_ptr<Level[]> ordered_;
    // Per slot, the pairs on it done so far (its copy the first), raised by whichever strip's
    // thread does the next pair on it.
    std::unique_ptr<std::atomic<int32_t>[]> done_;
    size_t doneSize_ = 0;
    // Per strip's thread: the pairs it has put off, oldest first, and per slot how many of
    // them are on it (all 0 between jobs).
    struct Held {
        struct Pair {
            int32_t a, b, codeA, codeB;
        };
        static constexpr int kCapacity = 65535;  // 1 MB; within the counts' 16 bits
        std::unique_ptr<Pair[]> queue;
        std::unique_ptr<uint16_t[]> pending;
        std::unique_ptr<uint32_t[]> mark;  // per slot: the last sweep that kept a pair on it
        uint32_t sweep = 0;
        int64_t count = 0;  // pairs put off this tick
    };
    std::vector<Held> held_;
    size_t heldSize_ = 0;
    int heldCapacity_ = Held::kCapacity;
    std::function<void(int)> beforeStrip_;
    // Per strip's thread: where it has come to (every pair of an earlier ball done), for the
    // few places where all of them meet, and a count raised at each batch of pairs done, which
    // a thread waiting for one of them sleeps on.
    struct alignas(64) Progress {
        Level at;
        Level events;
    };
    std::unique_ptr<Progress[]> progress_;
};

// The pass with buffers of its own (allocates per call): for tools and tests.
void resolveCollisions(BallList& balls);

}  // namespace plx
