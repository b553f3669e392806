// The pool's thread count: the process's CPU affinity, or PLX_THREADS when a test forces it.
#include <gtest/gtest.h>

#include <sched.h>
#include <stdlib.h>

#include <string>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "sim/workers.h"

using namespace plx;

namespace {
// Sets PLX_THREADS (or unsets it for nullptr) for one scope.
struct ForcedThreads {
    std::string old;
    bool had;
    explicit ForcedThreads(const char* value) {
        const char* o = getenv("PLX_THREADS");
        had = o != nullptr;
        if (had) old = o;
        if (value)
            setenv("PLX_THREADS", value, 1);
        else
            unsetenv("PLX_THREADS");
    }
    ~ForcedThreads() {
        if (had)
            setenv("PLX_THREADS", old.c_str(), 1);
        else
            unsetenv("PLX_THREADS");
    }
};

// Runs on the first `count` CPUs of the current set for one scope.
struct Pinned {
    cpu_set_t old;
    int count = 0;
    explicit Pinned(int want) {
        sched_getaffinity(0, sizeof old, &old);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c = 0; c < CPU_SETSIZE && count < want; ++c)
            if (CPU_ISSET(c, &old)) {
                CPU_SET(c, &set);
                ++count;
            }
        sched_setaffinity(0, sizeof set, &set);
    }
    ~Pinned() { sched_setaffinity(0, sizeof old, &old); }
};
}  // namespace

TEST(Workers, CoresFollowTheAffinityNotTheMachine) {
    ForcedThreads none(nullptr);
    for (int want : {1, 2}) {
        Pinned pinned(want);
        if (pinned.count < want) continue;
        EXPECT_EQ(Workers::affinityCores(), want);
        EXPECT_EQ(Workers::cores(), want);
    }
    // Unpinned again: every allowed CPU, which hardware_concurrency may exceed but never undercount.
    EXPECT_GE(Workers::cores(), 1);
    EXPECT_LE(Workers::cores(), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

TEST(Workers, ThreadCountCanBeForced) {
    Pinned pinned(1);
    struct Case {
        const char* value;
        int cores;  // 0: the affinity's count
    } cases[] = {{"3", 3}, {"1", 1}, {"1024", 1024}, {"0", 0}, {"-2", 0}, {"1025", 0},
                 {"", 0},  {"4x", 0}, {"x", 0},       {" ", 0}};
    for (const Case& c : cases) {
        ForcedThreads forced(c.value);
        EXPECT_EQ(Workers::cores(), c.cores ? c.cores : pinned.count) << '"' << c.value << '"';
    }
}

TEST(Workers, EveryBandRunsOnceInEveryJob) {
    // Jobs of every size back to back, so that late threads of one job meet the next.
    for (int threads : {2, 3, 8}) {
        Workers workers(threads);
        std::vector<std::atomic<int>> ran(70000);
        for (int bands : {1, 2, 3, 7, 64, 1000, 65535, 65536, 70000}) {
            for (int round = 0; round < 20; ++round) {
                const int n = round % 2 ? bands : std::max(1, bands / 3);
                for (int b = 0; b < n; ++b) ran[b].store(0);
                workers.run(n, [&](int b) { ran[b].fetch_add(1); });
                for (int b = 0; b < n; ++b) ASSERT_EQ(ran[b].load(), 1) << threads << " threads, band " << b << " of " << n;
            }
        }
    }
}

TEST(Workers, StartedBandsRunOnceWhetherTheCallerHelpsOrNot) {
    for (int threads : {1, 2, 5}) {
        Workers workers(threads);
        std::vector<std::atomic<int>> ran(300);
        for (int helping : {0, 1}) {
            for (auto& r : ran) r.store(0);
            const std::function<void(int)> band = [&](int b) { ran[b].fetch_add(1); };
            workers.start(300, band);
            if (threads == 1) {
                EXPECT_EQ(ran[0].load(), 0) << "one thread: nothing before finish";
            }
            if (helping)
                while (workers.helpOne()) {
                }
            workers.finish();
            for (int b = 0; b < 300; ++b) ASSERT_EQ(ran[b].load(), 1) << threads << " threads, band " << b;
        }
    }
}
