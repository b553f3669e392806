// The pool under Windows: its thread count (the process's affinity mask, or PLX_THREADS), and
// no wake-up lost over many small jobs (its waits are WaitOnAddress's).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "sim/workers.h"

using namespace plx;

TEST(Workers, CoresFollowTheProcessAffinityMask) {
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    _putenv("PLX_THREADS=");
    const DWORD_PTR lowest = process & (~process + 1);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
    EXPECT_EQ(Workers::affinityCores(), 1);
    EXPECT_EQ(Workers::cores(), 1);
    _putenv("PLX_THREADS=3");
    EXPECT_EQ(Workers::cores(), 3);
    _putenv("PLX_THREADS=3x");
    EXPECT_EQ(Workers::cores(), 1);
    _putenv("PLX_THREADS=");
    SetProcessAffinityMask(GetCurrentProcess(), process);
}

TEST(Workers, ManySmallJobsLoseNoWakeUp) {
    // As the native test: jobs of a few bands after pauses about as long as the threads' spin,
    // half of them with bands that wait for each other; a job that does not end within the
    // bound is a lost wake-up, and the process ends (its threads cannot be joined).
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 400 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done.load()) {
            std::fprintf(stderr, "a job did not end within 20 s: a wake-up was lost\n");
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
    for (int threads : {2, 4}) {
        Workers workers(threads);
        std::atomic<int> arrived{0}, ran{0};
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
        int jobs = 0;
        for (; jobs < 100000 && (jobs % 256 != 0 || std::chrono::steady_clock::now() < until); ++jobs) {
            const auto gap = std::chrono::nanoseconds((jobs * 2654435761u >> 8) % 8000);
            for (const auto t0 = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - t0 < gap;) {
            }
            const int kind = jobs % 4, bands = 1 + (jobs / 4) % threads;
            ran.store(0);
            if (kind < 2) {
                arrived.store(0);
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
            ASSERT_EQ(ran.load(), kind < 2 ? bands : bands + kind) << "job " << jobs;
        }
        EXPECT_GT(jobs, 1000) << threads << " threads";
    }
    done.store(true);
    watchdog.join();
}
