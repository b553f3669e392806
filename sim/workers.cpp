/*
 * Shares the numbered bands of one job among the caller and a pool of threads, and lets threads
 * sleep until a count reaches a mark. start publishes a job in two packed words, ticket_ for bands
 * and seats_ for helpers, then bumps generation_, which the pool threads wait on in loop. They
 * join, take bands by compare-and-swap and count them in finished_, on which finish waits after
 * working itself. Jobs do not overlap: each start needs its finish before the next.
 */
#include "sim/workers.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace plx {

// The system's waits, the affinity and the quota: posix_workers.cpp or win32_workers.cpp.

int Workers::cores() {
    if (const char* forced = std::getenv("PLX_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(forced, &end, 10);
        // Text such as "8x", "0" or "2000" fails here and falls through to detection; an accepted
        // number bypasses affinity and quota.
        if (end != forced && *end == '\0' && n >= 1 && n <= 1024) return static_cast<int>(n);
    }
    int n = affinityCores();
    if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
    const int quota = quotaCores();
    // The quota can only lower a known count: affinity 8 with quota 3 gives 3. It stands alone
    // when neither source above gave a number.
    if (quota > 0 && (n <= 0 || quota < n)) n = quota;
    return n > 0 ? n : 1;
}

void Level::wakeAll() {
    // A sleeper that registers its mark after this store reads wakes_ after the bump below,
    // or sees its sleep refused because wakes_ moved: no mark is lost.
    want_.store(INT32_MAX, std::memory_order_seq_cst);
    wakes_.fetch_add(1, std::memory_order_seq_cst);
    wakeSleepers(wakes_);
}

int32_t Level::sleepUntil(int32_t mark) {
    for (;;) {
        // Read before the mark is registered and the value checked, so a wake in between changes
        // the word and the sleep below returns at once.
        const uint32_t seen = wakes_.load(std::memory_order_seq_cst);
        int32_t want = want_.load(std::memory_order_seq_cst);
        // Lowers want_ to the least mark: with 5 registered, 9 leaves it alone. The wake at 5
        // resets it, and the sleeper for 9 registers again on its next turn.
        while (mark < want && !want_.compare_exchange_weak(want, mark, std::memory_order_seq_cst)) {
        }
        const int32_t v = value_.load(std::memory_order_seq_cst);
        if (v >= mark) return v;
        sleepWhileEqual(wakes_, seen);
    }
}

namespace {
// The largest count a 16-bit field of ticket_ holds; next stops at bands, so adding 1 never
// carries into the band count.
constexpr int kMaxBands = 0xFFFF;
}  // namespace

Workers::Workers(int threads) : threads_(threads < 1 ? 1 : threads) {}

Workers::~Workers() {
    stop_.store(true, std::memory_order_seq_cst);
    // The bump follows stop_, so a thread woken by the changed word finds the flag set.
    generation_.fetch_add(1, std::memory_order_seq_cst);
    wakeSleepers(generation_);
    for (std::thread& t : pool_) t.join();
}

bool Workers::takeOne(uint32_t generation) {
    uint64_t t = ticket_.load(std::memory_order_acquire);
    for (;;) {
        const int bands = static_cast<int>((t >> 16) & 0xFFFF), next = static_cast<int>(t & 0xFFFF);
        if (static_cast<uint32_t>(t >> 32) != generation || next >= bands) return false;
        if (ticket_.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel)) {
            // The job cannot end before this band does, so its function stays valid.
            (*job_)(next);
            // The thread that completes the last band does the waking, and makes the system call
            // only if the caller has registered as a sleeper.
            if (finished_.fetch_add(1, std::memory_order_seq_cst) + 1 == static_cast<uint32_t>(bands) &&
                finishing_.load(std::memory_order_seq_cst) > 0)
                wakeSleepers(finished_);
            return true;
        }
    }
}

void Workers::work(uint32_t generation) {
    while (takeOne(generation)) {
    }
}

// Seats go to whichever pool threads arrive first: with 2 seats, a third thread gets false and
// waits for the next generation.
bool Workers::join(uint32_t generation) {
    uint64_t s = seats_.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<uint32_t>(s >> 32) != generation) return false;  // a later job: the loop sees it
        if ((s & 0xFFFF) >= ((s >> 16) & 0xFFFF)) return false;
        if (seats_.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel)) return true;
    }
}

void Workers::waitForAll(int bands) {
    const uint32_t all = static_cast<uint32_t>(bands);
    if (finished_.load(std::memory_order_acquire) == all) return;
    awaitWord(finished_, finishing_, [&] { return finished_.load(std::memory_order_acquire) == all; });
}

void Workers::loop(uint32_t seen) {
    for (;;) {
        uint32_t g = seen;
        awaitWord(generation_, idle_, [&] {
            g = generation_.load(std::memory_order_acquire);
            return g != seen || stop_.load(std::memory_order_acquire);
        });
        if (stop_.load(std::memory_order_acquire)) return;
        // Jumps to the newest generation: a thread that last saw 5 and wakes at 7 never tries 6.
        seen = g;
        if (join(g)) work(g);
    }
}

void Workers::spawn() {
    if (threads_ == 1 || !pool_.empty()) return;
    // A thread the system will not start leaves its share to the others (the caller at least).
    try {
        // The generation is read here on the caller's thread, before start bumps it, so even a
        // thread that runs late sees that job as new.
        for (int t = 1; t < threads_; ++t) pool_.emplace_back([this, g = generation_.load()] { loop(g); });
    } catch (const std::exception&) {
    }
}

int Workers::live() {
    spawn();
    return 1 + static_cast<int>(pool_.size());
}

void Workers::start(int bands, const std::function<void(int)>& band, int threads) {
    startedBands_ = bands = std::max(0, std::min(bands, kMaxBands));
    if (threads_ == 1) {
        serial_ = &band;
        return;
    }
    spawn();
    // A job without a limit of its own takes the threads that pay now.
    if (threads == INT_MAX) threads = paying_.load(std::memory_order_relaxed);
    // The caller needs no seat: a limit of 4 with 3 live threads gives 2 helpers.
    const int helpers = std::max(0, std::min(threads, live()) - 1);
    // Just the address is kept, so the function must outlive finish.
    job_ = &band;
    finished_.store(0, std::memory_order_relaxed);
    const uint32_t g = generation_.load(std::memory_order_relaxed) + 1;
    started_ = g;
    ticket_.store(uint64_t(g) << 32 | uint64_t(bands) << 16, std::memory_order_release);
    seats_.store(uint64_t(g) << 32 | uint64_t(helpers) << 16, std::memory_order_release);
    // Stored last, so a thread that sees the new generation also finds its ticket and seats in
    // place.
    generation_.store(g, std::memory_order_seq_cst);
    // A thread that counted itself idle after this store sees the new generation itself.
    if (helpers > 0 && idle_.load(std::memory_order_seq_cst) > 0) wakeSleepers(generation_, helpers);
}

bool Workers::helpOne() { return threads_ > 1 && takeOne(started_); }

void Workers::finish() {
    if (threads_ == 1) {
        for (int b = 0; b < startedBands_; ++b) (*serial_)(b);
        serial_ = nullptr;
        startedBands_ = 0;
        return;
    }
    // The caller first drains the untaken bands; what remains to wait for is bands already running
    // on other threads.
    work(started_);
    waitForAll(startedBands_);
    startedBands_ = 0;
}

void Workers::run(int bands, const std::function<void(int)>& band) {
    if (bands <= 0) return;
    if (threads_ == 1 || bands == 1) {
        for (int b = 0; b < bands; ++b) band(b);
        return;
    }
    // 70000 bands become two jobs, of 65535 and 4465, the second shifted by 65535.
    for (int first = 0; first < bands; first += kMaxBands) {
        const int count = std::min(kMaxBands, bands - first);
        if (first == 0) {
            start(count, band);
            finish();
        } else {
            const std::function<void(int)> shifted = [&band, first](int b) { band(first + b); };
            start(count, shifted);
            finish();
        }
    }
}

}  // namespace plx
