#pragma once
// A few worker threads that run the bands (parts) of one job at a time, for the drawing and
// the collision passes of large fields. The caller's thread takes a share of the bands too;
// run returns when every band is done. Threads start on first use. Every wait spins for a few
// microseconds at most and then sleeps on the word it waits for (a futex natively,
// WaitOnAddress in the Windows build), and whoever changes the word wakes it, paying no more
// than a load when nobody sleeps: a thread that the system has not scheduled costs the
// others nothing. The system's halves: posix_workers.cpp, win32_workers.cpp.
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plx {

// One step of a spin loop: the processor's pause (kinder to the other thread of its core),
// else a yield.
inline void spinPause() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// The system's waits on a 32-bit word: sleeps while *word == expected (or returns at once
// when it differs; it may also return for no reason), and wakes up to `count` of the threads
// that sleep on it (INT_MAX: all).
void sleepWhileEqual(const std::atomic<uint32_t>& word, uint32_t expected);
void wakeSleepers(std::atomic<uint32_t>& word, int count = INT_MAX);

// A bounded spin before a thread sleeps: a few microseconds by the time-stamp counter (and
// never more than a few thousand pauses), where a sleep and a wake-up cost tens.
class ShortSpin {
public:
    ShortSpin() : left_(kMaxPauses) {
#if defined(__x86_64__) || defined(__i386__)
        until_ = __builtin_ia32_rdtsc() + kTicks;
#endif
    }
    // One pause; false once the spin's time is up.
    bool more() {
        spinPause();
#if defined(__x86_64__) || defined(__i386__)
        if (__builtin_ia32_rdtsc() >= until_) return false;
#endif
        return --left_ > 0;
    }
    static constexpr uint64_t kTicks = 6000;  // about 2-3 us at the counter's usual 2-3 GHz
    static constexpr int kMaxPauses = 4000;

private:
    uint64_t until_ = 0;
    int left_;
};

// Spins briefly on ready(), then sleeps on `word` (which changes whenever ready() may have
// become true: the waker bumps it after making ready() true) with the count of sleepers
// raised, so that the waker knows to wake.
template <class Ready>
void awaitWord(std::atomic<uint32_t>& word, std::atomic<int32_t>& sleepers, Ready ready) {
    for (ShortSpin spin; spin.more();)
        if (ready()) return;
    sleepers.fetch_add(1, std::memory_order_seq_cst);
    for (;;) {
        const uint32_t seen = word.load(std::memory_order_seq_cst);
        if (ready()) break;
        sleepWhileEqual(word, seen);
    }
    sleepers.fetch_sub(1, std::memory_order_relaxed);
}

// A count that threads wait for until it reaches a mark, and that one thread (or several)
// raises: the waits spin briefly and then sleep; a raise wakes only when a sleeper's mark is
// reached, and costs a load beyond the store otherwise.
class Level {
public:
    int32_t get() const { return value_.load(std::memory_order_acquire); }
    // Sets the count (seen by waiters with acquire) and wakes those whose mark it reaches.
    void set(int32_t v) {
        value_.store(v, std::memory_order_seq_cst);
        if (v >= want_.load(std::memory_order_seq_cst)) wakeAll();
    }
    // Returns the count once it is at least `mark`.
    int32_t awaitAtLeast(int32_t mark) {
        int32_t v = get();
        if (v >= mark) return v;
        for (ShortSpin spin; spin.more();)
            if ((v = get()) >= mark) return v;
        return sleepUntil(mark);
    }
    // For a new use (no thread may wait meanwhile).
    void reset(int32_t v) {
        value_.store(v, std::memory_order_relaxed);
        want_.store(INT32_MAX, std::memory_order_relaxed);
    }

private:
    void wakeAll();
    int32_t sleepUntil(int32_t mark);
    std::atomic<int32_t> value_{0};
    std::atomic<int32_t> want_{INT32_MAX};  // the lowest mark that a sleeper waits for
    std::atomic<uint32_t> wakes_{0};       // the word sleepers sleep on: bumped at each wake
};

#if !defined(_WIN32)
// The cores that a cgroup v2 CPU quota allows the process, rounded up: the least over its
// group and the groups above it (`cgroupFile` as /proc/self/cgroup, the groups under `root`
// as under /sys/fs/cgroup); 0 when none limits it or nothing can be read.
int cgroupQuotaCores(const std::string& root, const std::string& cgroupFile);
#endif

class Workers {
public:
    explicit Workers(int threads);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    int threads() const { return threads_; }
    // The threads that take bands, the caller's among them: threads() unless the system
    // refused some. Starts them if they are not yet running. Bands of one job may wait for
    // each other only when the job is started with a limit of at most this many threads and
    // has no more bands than that: each then has a thread of its own (see start).
    int live();
    // Runs band(0) .. band(bands - 1), each once, spread over the threads.
    void run(int bands, const std::function<void(int)>& band);

    // The threads that a job without a limit of its own runs on, the caller's among them (at
    // least 1; all of them until set): the collision pass sets it to the count its choice has
    // settled on, so that the drawing's bands go where threads pay too.
    void setPayingThreads(int threads) { paying_.store(threads < 1 ? 1 : threads, std::memory_order_relaxed); }
    int payingThreads() const { return paying_.load(std::memory_order_relaxed); }

    // The same in three steps, so that the caller can use the bands' results as they come:
    // start hands the bands (at most 65535, taken in ascending order) to the other threads
    // and returns; helpOne runs one band not yet taken on the caller's thread (false when
    // none is left); finish runs what is left and returns when every band is done. With one
    // thread, start runs nothing and finish runs them all. `threads` limits the threads that
    // take part, the caller's among them (at least 1, at most live()): exactly that many join
    // the job, however late the system runs them, so its bands may wait for each other when
    // it has at most that many. Without a limit, payingThreads() take part.
    void start(int bands, const std::function<void(int)>& band, int threads = INT_MAX);
    bool helpOne();
    void finish();

    // The cores this process may run on (at least 1): its CPU affinity, not every core of the
    // machine (taskset, containers, a job object), and no more than its CPU quota (a cgroup's
    // cpu.max). PLX_THREADS=N in the environment (1..1024) gives N instead, so that tests can
    // run the threaded paths at a chosen count.
    static int cores();
    // The cores of the process's affinity alone (0 when the system cannot tell).
    static int affinityCores();
    // The cores that the process's CPU quota allows, rounded up (0: no quota, or unknown).
    static int quotaCores();
    // CPU time used by the whole process so far, in seconds (0 where the system cannot tell).
    static double processCpuSeconds();
    // The step in which that clock moves, in seconds (0: fine): Windows' process times move
    // by the clock interrupt's period (15.6 ms; under Wine by 10 ms).
    static double processCpuStep();

private:
    void spawn();
    void loop(uint32_t seen);  // a thread's life: each job after generation `seen`
    bool join(uint32_t generation);  // takes a seat in that job; false when none is left
    void work(uint32_t generation);  // takes bands of that job until none is left
    bool takeOne(uint32_t generation);
    void waitForAll(int bands);

    const int threads_;
    std::vector<std::thread> pool_;
    const std::function<void(int)>* job_ = nullptr;
    // Generation (high 32 bits), band count (16) and next band (16) of the current job: a
    // band is taken by one compare-and-swap, and a late thread cannot take a later job's band
    // for the job it woke for.
    std::atomic<uint64_t> ticket_{0};
    // Generation (high 32 bits), seats for the pool's threads (16) and seats taken (16).
    std::atomic<uint64_t> seats_{0};
    // The word the idle threads sleep on, and how many do.
    std::atomic<uint32_t> generation_{0};
    std::atomic<int32_t> idle_{0};
    // Bands done in the current job (the word the caller sleeps on), and whether it sleeps.
    std::atomic<uint32_t> finished_{0};
    std::atomic<int32_t> finishing_{0};
    std::atomic<bool> stop_{false};
    std::atomic<int> paying_{INT_MAX};
    // The job begun by start: its generation and band count (0: none).
    uint32_t started_ = 0;
    int startedBands_ = 0;
    const std::function<void(int)>* serial_ = nullptr;  // one thread: the job finish runs
};

}  // namespace plx
