// The pool: its thread count (the process's CPU affinity and CPU quota, or PLX_THREADS when a
// test forces it), every band once, and no wake-up lost over many small jobs.
#include <gtest/gtest.h>

#include <sched.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sim/workers.h"
#include "tests/support/smallJobs.h"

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

TEST(Workers, CgroupQuotaIsTheLeastOverTheGroupAndItsParents) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / ("plx-cgroup-" + std::to_string(getpid()));
    struct Case {
        const char* what;
        std::string self;                                   // the line of /proc/self/cgroup
        std::vector<std::pair<std::string, std::string>> maxes;  // group, its cpu.max
        int cores;
    } const cases[] = {
        {"no limit anywhere", "0::/a/b\n", {{"/a/b", "max 100000\n"}, {"/a", "max 100000\n"}}, 0},
        {"the group's own", "0::/a/b\n", {{"/a/b", "150000 100000\n"}}, 2},
        {"a parent's, lower", "0::/a/b\n", {{"/a/b", "800000 100000\n"}, {"/a", "300000 100000\n"}}, 3},
        {"the root group's file", "0::/\n", {{"", "200000 100000\n"}}, 2},
        {"a v1 line first", "12:cpu,cpuacct:/x\n0::/a\n", {{"/a", "50000 100000\n"}}, 1},
        {"only v1 lines", "12:cpu,cpuacct:/x\n", {{"/x", "50000 100000\n"}}, 0},
        {"rubbish", "0::/a\n", {{"/a", "many 100000\n"}}, 0},
        {"a zero period", "0::/a\n", {{"/a", "100000 0\n"}}, 0},
        {"a huge quota", "0::/a\n", {{"/a", "999999999999 1\n"}}, 1024},
        {"no such group", "0::/gone\n", {}, 0},
        {"no cgroup file", "", {}, 0},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root / "sys");
        const fs::path self = root / "cgroup";
        if (!c.self.empty()) std::ofstream(self) << c.self;
        for (const auto& [group, max] : c.maxes) {
            fs::create_directories(root / "sys" / fs::path(group).relative_path());
            std::ofstream((root / "sys" / fs::path(group).relative_path() / "cpu.max")) << max;
        }
        EXPECT_EQ(cgroupQuotaCores((root / "sys").string(), self.string()), c.cores) << c.what;
    }
    fs::remove_all(root);
}

TEST(Workers, ManySmallJobsLoseNoWakeUp) {
    // About a second at each thread count, each within a bound of its own.
    for (int threads : {2, 4})
        test::withinBound(std::chrono::seconds(20),
                          [&] { test::manySmallJobs(threads, std::chrono::milliseconds(1000), 200000); });
}

TEST(Workers, JobsWithoutALimitRunOnThePayingThreads) {
    // The collision pass's choice sets how many threads pay; the drawing's jobs, which set no
    // limit of their own, then run on no more at once. Bands that take a little while, so that
    // every thread that may take one does.
    Workers workers(4);
    for (int paying : {1, 2, 4}) {
        workers.setPayingThreads(paying);
        std::atomic<int> running{0}, most{0};
        std::atomic<bool> others{false};
        const std::thread::id caller = std::this_thread::get_id();
        for (int job = 0; job < 20; ++job)
            workers.run(16, [&](int) {
                const int now = running.fetch_add(1) + 1;
                for (int m = most.load(); now > m && !most.compare_exchange_weak(m, now);) {
                }
                if (std::this_thread::get_id() != caller) others.store(true);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                running.fetch_sub(1);
            });
        EXPECT_LE(most.load(), paying) << paying << " paying";
        if (paying == 1) {
            EXPECT_FALSE(others.load()) << "one paying: the caller's thread alone";
        }
    }
}
