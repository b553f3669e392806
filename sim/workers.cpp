#include "sim/workers.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace plx {

// The lock, the wake-ups and the affinity: posix_workers.cpp or win32_workers.cpp.

int Workers::cores() {
    if (const char* forced = std::getenv("PLX_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(forced, &end, 10);
        if (end != forced && *end == '\0' && n >= 1 && n <= 1024) return static_cast<int>(n);
    }
    int n = affinityCores();
    if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
    return n > 0 ? n : 1;
}

namespace {
// Short spins before a thread sleeps: a job's last bands usually end within microseconds of
// each other, and the drawing job follows the collision job at once. Both are far below a
// sleep and a wake-up, which under Wine cost tens of microseconds.
constexpr int kSpinForDone = 4000;
constexpr int kSpinForJob = 2000;
constexpr int kMaxBands = 0xFFFF;
}  // namespace

Workers::Workers(int threads) : threads_(threads < 1 ? 1 : threads), sync_(newSync()) {}

Workers::~Workers() {
    lock();
    stop_.store(true);
    unlock();
    wakeForJob();
    for (std::thread& t : pool_) t.join();
    deleteSync(sync_);
}

bool Workers::takeOne(uint32_t generation) {
    uint64_t t = ticket_.load(std::memory_order_acquire);
    for (;;) {
        const int bands = static_cast<int>((t >> 16) & 0xFFFF), next = static_cast<int>(t & 0xFFFF);
        if (static_cast<uint32_t>(t >> 32) != generation || next >= bands) return false;
        if (ticket_.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel)) {
            // The job cannot end before this band does, so its function stays valid.
            (*job_)(next);
            if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
                lock();  // the caller is either before its check or asleep
                unlock();
                wakeForDone();
            }
            return true;
        }
    }
}

void Workers::work(uint32_t generation) {
    while (takeOne(generation)) {
    }
}

void Workers::waitForAll(int bands) {
    for (int s = 0; s < kSpinForDone && finished_.load(std::memory_order_acquire) != bands; ++s) spinPause();
    if (finished_.load(std::memory_order_acquire) != bands) {
        lock();
        while (finished_.load(std::memory_order_acquire) != bands) waitForDone();
        unlock();
    }
}

void Workers::loop(uint32_t seen) {
    for (;;) {
        uint32_t g = generation_.load(std::memory_order_acquire);
        for (int s = 0; s < kSpinForJob && g == seen && !stop_.load(std::memory_order_relaxed); ++s) {
            spinPause();
            g = generation_.load(std::memory_order_acquire);
        }
        if (g == seen) {
            lock();
            while (!stop_.load() && (g = generation_.load()) == seen) waitForJob();
            unlock();
        }
        if (stop_.load()) return;
        seen = g;
        work(g);
    }
}

void Workers::spawn() {
    if (threads_ == 1 || !pool_.empty()) return;
    // A thread the system will not start leaves its share to the others (the caller at least).
    try {
        for (int t = 1; t < threads_; ++t) pool_.emplace_back([this, g = generation_.load()] { loop(g); });
    } catch (const std::exception&) {
    }
}

int Workers::live() {
    spawn();
    return 1 + static_cast<int>(pool_.size());
}

void Workers::runRound(int bands, const std::function<void(int)>& band) {
    start(bands, band);
    finish();
}

void Workers::start(int bands, const std::function<void(int)>& band) {
    startedBands_ = bands = std::max(0, std::min(bands, kMaxBands));
    if (threads_ == 1) {
        serial_ = &band;
        return;
    }
    spawn();
    job_ = &band;
    finished_.store(0);
    const uint32_t g = generation_.load() + 1;
    started_ = g;
    ticket_.store(uint64_t(g) << 32 | uint64_t(bands) << 16, std::memory_order_release);
    generation_.store(g, std::memory_order_release);
    lock();  // a thread between its check and its sleep holds the lock
    unlock();
    wakeForJob();
}

bool Workers::helpOne() { return threads_ > 1 && takeOne(started_); }

void Workers::finish() {
    if (threads_ == 1) {
        for (int b = 0; b < startedBands_; ++b) (*serial_)(b);
        serial_ = nullptr;
        startedBands_ = 0;
        return;
    }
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
    for (int first = 0; first < bands; first += kMaxBands) {
        const int count = std::min(kMaxBands, bands - first);
        if (first == 0) {
            runRound(count, band);
        } else {
            const std::function<void(int)> shifted = [&band, first](int b) { band(first + b); };
            runRound(count, shifted);
        }
    }
}

}  // namespace plx
