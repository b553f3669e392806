// The pool's lost wake-up check, for both systems' tests: many jobs of a few bands back to
// back, bounded by a watchdog, since a lost wake-up shows as a job that never ends.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "sim/workers.h"

namespace plx::test {

// Runs `body` on a thread of its own and waits for it at most `bound`; a body that has not
// ended by then is a pool that will never end its job: the test fails and the process ends,
// as its threads cannot be joined.
inline void withinBound(std::chrono::seconds bound, const std::function<void()>& body) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread t([&] {
        body();
        std::lock_guard<std::mutex> lock(m);
        done = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    if (!cv.wait_for(lock, bound, [&] { return done; })) {
        std::fprintf(stderr, "a job did not end within %d s: a wake-up was lost\n", static_cast<int>(bound.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }
    lock.unlock();
    t.join();
}

// Jobs of a few bands back to back on a pool of `threads`, so that its threads go to sleep and
// are woken about once a job. In half of them the bands wait for each other (as the shared
// response's do), so a helper that was not woken stops the job for good; in the others the
// caller waits for the last band, so a lost wake-up of the caller stops it too. Runs for about
// `runFor` (so that a slow machine runs fewer) and at most `most` jobs, but more than 1000
// whatever the time, so that a starved machine (which gets through a few hundred a second)
// takes longer instead of checking too few. A job whose bands did not all run once fails the
// test and ends the run. Call it within a bound (withinBound): a lost wake-up never returns.
inline void manySmallJobs(int threads, std::chrono::milliseconds runFor, int most) {
    Workers workers(threads);
    std::atomic<int> arrived{0}, ran{0};
    int jobs = 0;
    const auto until = std::chrono::steady_clock::now() + runFor;
    constexpr int kFewest = 1001;
    for (; jobs < most && (jobs < kFewest || jobs % 256 != 0 || std::chrono::steady_clock::now() < until); ++jobs) {
        // A pause before the job, about as long as the threads' spin before they sleep (a few
        // microseconds), so that the job often comes as they go to sleep.
        const auto gap = std::chrono::nanoseconds((jobs * 2654435761u >> 8) % 8000);
        for (const auto t0 = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - t0 < gap;) {
        }
        const int kind = jobs % 4;
        const int bands = 1 + (jobs / 4) % threads;
        ran.store(0, std::memory_order_relaxed);
        if (kind < 2) {
            // Bands that meet: each has a thread of its own, so they may wait for each other.
            arrived.store(0, std::memory_order_relaxed);
            const std::function<void(int)> meet = [&](int) {
                arrived.fetch_add(1);
                while (arrived.load() < bands) std::this_thread::yield();
                ran.fetch_add(1);
            };
            workers.start(bands, meet, bands);
            workers.finish();
        } else {
            workers.run(bands + kind, [&](int) { ran.fetch_add(1); });
        }
        if (ran.load() != (kind < 2 ? bands : bands + kind)) {
            ADD_FAILURE() << threads << " threads, job " << jobs << ": " << ran.load() << " bands ran";
            return;
        }
    }
    EXPECT_GT(jobs, 1000) << threads << " threads";
    std::printf("%d threads: %d jobs\n", threads, jobs);
}

}  // namespace plx::test
