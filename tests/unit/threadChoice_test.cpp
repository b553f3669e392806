// The choice of threads from the ticks' times, driven by machines of known behaviour: it finds
// the rung that pays, goes down to the caller's thread alone where threads buy nothing, keeps
// off rungs that buy a little time for much CPU, follows a change of load both ways, and spends
// few ticks trying once it has settled.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/threadChoice.h"

using namespace plx;

namespace {
// A machine: the wall and CPU time of a tick on `threads` threads (response shared or not) at
// tick t.
struct Tick {
    double wall, cpu;
};
using Machine = std::function<Tick(const ThreadChoice::Rung&, int t)>;

// Ticks the choice over the machine; the threads settled on at the end, and how many of the
// last `tail` ticks ran on a rung other than the settled one.
struct Outcome {
    int threads = 0;
    bool shared = false;
    int offTicks = 0;
};
Outcome drive(ThreadChoice& c, const Machine& m, int from, int to, int tail = 0) {
    Outcome r;
    for (int t = from; t < to; ++t) {
        const int rung = c.next();
        EXPECT_GE(rung, 0);
        EXPECT_LT(rung, static_cast<int>(c.rungs().size()));
        const Tick k = m(c.rungs()[rung], t);
        c.took(rung, k.wall, k.cpu);
        if (t >= to - tail && rung != c.settled()) ++r.offTicks;
    }
    r.threads = c.rungs()[c.settled()].threads;
    r.shared = c.rungs()[c.settled()].shared;
    return r;
}

// Work that splits over threads up to `useful` of them, with a cost per thread beyond; the
// shared response a given factor faster or slower on top, for a given factor of CPU.
Machine splits(double work, int useful, double perThread, double sharedWall = 1.0, double sharedCpu = 1.3) {
    return [=](const ThreadChoice::Rung& r, int) {
        const int t = r.threads < useful ? r.threads : useful;
        Tick k{work / t + perThread * r.threads, work + perThread * r.threads * r.threads};
        if (r.shared) k.wall *= sharedWall, k.cpu *= sharedCpu;
        return k;
    };
}
}  // namespace

TEST(ThreadChoice, LadderGoesFromOneThreadToThePoolAndNoFurther) {
    struct Case {
        int threads, shareFrom;
        std::string want;  // threads of each rung, "s" for the shared response
    } const cases[] = {
        {1, 8, "1"},
        {0, 8, "1"},
        {2, 8, "1 2"},
        {3, 1, "1 2 3 3s"},
        {15, 8, "1 2 4 8 15 15s"},
        {16, 8, "1 2 4 8 16 16s"},
        {8, 8, "1 2 4 8 8s"},
        {6, 8, "1 2 4 6"},
    };
    for (const Case& k : cases) {
        ThreadChoice c;
        c.setThreads(k.threads, k.shareFrom);
        std::string got;
        for (const ThreadChoice::Rung& r : c.rungs())
            got += (got.empty() ? "" : " ") + std::to_string(r.threads) + (r.shared ? "s" : "");
        EXPECT_EQ(got, k.want) << k.threads << " threads";
        // It starts on the top rung: every thread, the response shared where the ladder has it.
        EXPECT_EQ(c.rungs()[c.settled()].threads, k.threads < 1 ? 1 : k.threads);
        EXPECT_EQ(c.rungs()[c.settled()].shared, k.want.back() == 's');
    }
}

TEST(ThreadChoice, SettlesWhereTheTicksAreFastest) {
    struct Case {
        const char* what;
        Machine machine;
        int threads;
        bool shared;
    } const cases[] = {
        {"idle: every thread pays", splits(100, 15, 0.01), 15, false},
        {"idle, the shared response pays", splits(100, 15, 0.01, 0.6), 15, true},
        {"idle, the shared response costs", splits(100, 15, 0.01, 1.4), 15, false},
        {"idle, the shared response pays for twice the CPU", splits(100, 15, 0.01, 0.6, 2.0), 15, false},
        {"idle, the shared response pays for 1.45x the CPU", splits(100, 15, 0.01, 0.5, 1.45), 15, true},
        // Each step up 1.4x as fast for 1.4x the CPU: a busy machine's saver would soon take
        // several times the CPU of one thread.
        {"each thread more costs 1.4x the CPU",
         [](const ThreadChoice::Rung& r, int) {
             const double f = r.threads >= 15 ? 5 : r.threads >= 8 ? 4 : r.threads >= 4 ? 3 : r.threads >= 2 ? 2 : 1;
             return Tick{100 / std::pow(1.4, f - 1), 100 * std::pow(1.4, f - 1)};
         },
         1, false},
        // Four threads are all the work can use; more only cost.
        {"four threads pay", splits(100, 4, 0.5), 4, false},
        // A busy machine: the other threads do not run, so they buy nothing.
        {"busy: threads buy nothing", splits(100, 1, 0.2), 1, false},
        {"a small field: the waits cost more than the work",
         [](const ThreadChoice::Rung& r, int) { return Tick{1.0 + 0.3 * (r.threads - 1), 1.0 + 0.3 * (r.threads - 1)}; },
         1, false},
        // Two threads are 20 % faster but use twice the CPU: not worth it.
        {"a little time for much CPU",
         [](const ThreadChoice::Rung& r, int) {
             return r.threads == 1 ? Tick{10, 10} : Tick{8, 10.0 * r.threads};
         },
         1, false},
    };
    for (const Case& k : cases) {
        ThreadChoice c;
        c.setThreads(15, 8);
        const Outcome r = drive(c, k.machine, 0, 2000, 1000);
        EXPECT_EQ(r.threads, k.threads) << k.what;
        EXPECT_EQ(r.shared, k.shared) << k.what;
        // Once settled, tries take few ticks: each at most 4, with growing pauses between.
        EXPECT_LT(r.offTicks, 100) << k.what;
    }
}

TEST(ThreadChoice, FollowsTheLoadBothWays) {
    // Idle for 3000 ticks (long enough for the pauses between tries to reach their bound),
    // then a busy machine (the other threads hardly run: each tick on more threads waits for
    // them), then idle again.
    const Machine idle = splits(100, 15, 0.01);
    const Machine busy = [](const ThreadChoice::Rung& r, int) {
        return Tick{100.0 * (1 + 0.5 * (r.threads - 1)), 100.0 + r.threads};
    };
    const Machine phases = [&](const ThreadChoice::Rung& r, int t) { return t >= 3000 && t < 5000 ? busy(r, t) : idle(r, t); };
    ThreadChoice c;
    c.setThreads(15, 8);
    EXPECT_EQ(drive(c, phases, 0, 3000).threads, 15);
    // Ticks eight times as long: the choice tries again soon rather than after its pause.
    EXPECT_EQ(drive(c, phases, 3000, 3050).threads, 1);
    EXPECT_EQ(drive(c, phases, 3050, 5000).threads, 1);
    // Idle again: the caller's thread alone takes as long as before, so only the next try finds
    // out, within its bound.
    EXPECT_EQ(drive(c, phases, 5000, 5000 + ThreadChoice::kMaxInterval + 100).threads, 15);
}

TEST(ThreadChoice, NoiseDoesNotMoveAGoodChoice) {
    // Every eighth tick on any rung is ten times as long (a preemption, a page fault).
    const Machine noisy = [](const ThreadChoice::Rung& r, int t) {
        Tick k = splits(100, 15, 0.01)(r, t);
        if (t % 8 == 3) k.wall *= 10;
        return k;
    };
    ThreadChoice c;
    c.setThreads(15, 8);
    const Outcome r = drive(c, noisy, 0, 3000, 1500);
    EXPECT_EQ(r.threads, 15);
    EXPECT_LT(r.offTicks, 200);
}

TEST(ThreadChoice, TriesStayFewWhenEveryTickVaries) {
    // A busy machine: each tick takes 1x to 3x its time at random, and threads buy nothing.
    // The medians jump by 2x now and then, which would call for tries all the time; they still
    // take a small share of the ticks, and the choice stays low.
    uint32_t seed = 12345;
    const Machine busy = [&](const ThreadChoice::Rung& r, int) {
        seed = seed * 1664525u + 1013904223u;
        const double u = static_cast<double>(seed >> 8) / 16777216.0;
        return Tick{(100.0 + r.threads) * (1 + 2 * u), 100.0 + r.threads};
    };
    ThreadChoice c;
    c.setThreads(15, 8);
    const Outcome r = drive(c, busy, 0, 4000, 3000);
    EXPECT_LE(r.threads, 2);
    EXPECT_LT(r.offTicks, 3000 * 0.12);
}

TEST(ThreadChoice, ACoarseCpuClockDoesNotMisleadIt) {
    // Process times that step by 10 ms (Wine's; Windows' by 15.6): a tick reads the steps the
    // clock took while it ran, so a tick of 6 ms reads 0 or 10, one of 13 ms 10 or 20. Over
    // the few ticks a comparison has, CPU that differs by less than a step or two cannot be
    // told apart; more than that must be, and a short tick's 0 must not read as "no clock". Between
    // ticks the drawing uses a few ms more, so each tick starts at another point of a step.
    struct Case {
        const char* what;
        Machine machine;
        int threads;
    } const cases[] = {
        // Two threads and more are 25 % faster for 3x the CPU and more: the caller's alone.
        // Most one-thread ticks read one step, two-thread ones two.
        {"a little time for much CPU",
         [](const ThreadChoice::Rung& r, int) { return r.threads == 1 ? Tick{6, 6} : Tick{4.5, 10.0 * r.threads}; },
         1},
        // Ticks shorter than a step, 10x the CPU on two threads: most one-thread ticks read 0.
        {"ticks shorter than a step",
         [](const ThreadChoice::Rung& r, int) { return r.threads == 1 ? Tick{1.5, 1.5} : Tick{1.2, 8.0 * r.threads}; },
         1},
        // Every thread pays, each tick using about as much CPU as wall time and less than a
        // step: eight ticks in a row may read one step between them, or none.
        {"every thread pays, ticks shorter than a step",
         [](const ThreadChoice::Rung& r, int) { return Tick{2.0 + 15.0 / r.threads, 3.0 + 0.1 * r.threads}; },
         15},
        // Every thread pays for about 10 % more CPU: every thread.
        {"every thread pays for a little CPU",
         [](const ThreadChoice::Rung& r, int) { return Tick{10.0 / r.threads, 10.5 + 0.2 * (r.threads - 1)}; },
         15},
    };
    for (const Case& k : cases) {
        for (const double step : {0.0, 10.0}) {
            double clock = 0;
            uint32_t seed = 777;
            const Machine read = [&](const ThreadChoice::Rung& r, int t) {
                Tick tick = k.machine(r, t);
                if (step > 0) {
                    const double before = std::floor(clock / step);
                    clock += tick.cpu;
                    tick.cpu = (std::floor(clock / step) - before) * step;
                    seed = seed * 1664525u + 1013904223u;
                    clock += 3.0 * static_cast<double>(seed >> 8) / 16777216.0;  // the drawing
                }
                return tick;
            };
            // Most of the ticks after the first thousand run on the rung that pays.
            ThreadChoice c;
            c.setThreads(15, 8);
            c.setCpuStep(step);
            int onIt = 0;
            for (int t = 0; t < 3000; ++t) {
                const int rung = c.next();
                const Tick tick = read(c.rungs()[rung], t);
                c.took(rung, tick.wall, tick.cpu);
                if (t >= 1000 && c.rungs()[rung].threads == k.threads) ++onIt;
            }
            EXPECT_GT(onIt, 2000 * 0.85) << k.what << ", clock step " << step;
        }
    }
}

TEST(ThreadChoice, StarvedThreadsGiveWayToTheCallersAtOnce) {
    // A busy machine that runs the process in phases: 10 to 40 ticks at a time everything
    // takes 1x or 5x as long. A thread that slept runs late, so on several threads the tick
    // waits for one: 3x-4x the caller's alone (a little less on 8 and more threads, which
    // the system gives more turns), while the process gets a fifth of the wall time as CPU
    // or less. Neighbours alone would keep it on 8 threads (faster than 4) and try above
    // at each change of phase; the starved CPU says that none of them pays.
    uint32_t seed = 4242;
    auto random = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    int phaseEnd = 0;
    double slow = 1;
    const Machine busy = [&](const ThreadChoice::Rung& r, int t) {
        if (t >= phaseEnd) {
            phaseEnd = t + 10 + static_cast<int>(30 * random());
            slow = random() < 0.5 ? 1 : 5;
        }
        const double wall = (r.threads == 1 ? 5.0 : r.threads < 8 ? 20.0 : 16.0) * slow * (0.9 + 0.2 * random());
        return Tick{wall, r.threads == 1 ? 3.0 : 3.0 + 0.1 * r.threads};
    };
    for (const double step : {0.0, 10.0}) {  // a fine CPU clock, and one of 10 ms steps
        double clock = 0;
        const Machine read = [&](const ThreadChoice::Rung& r, int t) {
            Tick k = busy(r, t);
            if (step > 0) {
                const double before = std::floor(clock / step);
                clock += k.cpu;
                k.cpu = (std::floor(clock / step) - before) * step;
                clock += 3.0 * random();  // the drawing
            }
            return k;
        };
        ThreadChoice c;
        c.setThreads(15, 8);
        c.setCpuStep(step);
        int several = 0;  // ticks on several threads, from the start
        int reached = -1;  // the first tick settled on the caller's thread
        for (int t = 0; t < 3000; ++t) {
            const int rung = c.next();
            const Tick k = read(c.rungs()[rung], t);
            c.took(rung, k.wall, k.cpu);
            if (c.rungs()[rung].threads > 1) ++several;
            if (reached < 0 && c.rungs()[c.settled()].threads == 1) reached = t;
        }
        // Within a few ticks of the start on every thread.
        EXPECT_LT(reached, 12) << "clock step " << step;
        EXPECT_EQ(c.rungs()[c.settled()].threads, 1) << "clock step " << step;
        EXPECT_LT(several, 120) << "clock step " << step;
    }
}

TEST(ThreadChoice, APlateauBelowTheSharedResponseDoesNotHideIt) {
    // 5000 full-size balls as measured: two threads or more take the same time (the caller's
    // thread's response bounds them) for more CPU, and the response shared out on every thread
    // is faster. The first ticks (the field spreading from where it was placed) are slow on
    // the shared rung, so that the choice leaves it and comes down to two threads first.
    struct Case {
        const char* what;
        double sharedWall, sharedCpu;
        double plainTopCpu;  // every thread without the shared response
        bool shared;         // settled on it at the end
    } const cases[] = {
        {"the shared response pays", 1.4, 7.4, 5.3, true},
        {"the shared response is no faster", 2.0, 7.4, 5.3, false},
        // Beyond the steps' bounds from two threads: 1.3 x 1.3 x 1.3 x 1.5 = 3.3x their 3.5.
        {"the shared response costs too much CPU", 1.4, 12.0, 5.3, false},
        // Every thread without it as cheap as two (under Wine its threads sleep most of the
        // tick): the shared rung costs too much over that one, not over two threads, which
        // it is judged against both ways.
        {"every thread alone as cheap as two", 1.4, 7.4, 3.5, true},
    };
    for (const Case& k : cases) {
        const Machine plateau = [&](const ThreadChoice::Rung& r, int t) {
            if (r.shared) return t < 40 ? Tick{5.0, 9.0} : Tick{k.sharedWall, k.sharedCpu};
            switch (r.threads) {
            case 1: return Tick{3.3, 3.3};
            case 2: return Tick{2.1, 3.5};
            case 4: return Tick{2.1, 3.9};
            case 8: return Tick{2.1, 4.4};
            default: return Tick{2.1, k.plainTopCpu};
            }
        };
        if (k.shared) {
            // Without the slow start it stays on the shared rung from the first tick (but for
            // its tries): the plateau is seen from there, and the first few ticks, slower than
            // later, do not move it.
            // Its first dozen ticks a little slower than every thread without it: the field
            // and the pool's threads starting.
            const Machine steady = [&](const ThreadChoice::Rung& r, int t) {
                Tick tick = plateau(r, t + 40);
                if (r.shared && t < 12) tick.wall = 2.3;
                return tick;
            };
            ThreadChoice c;
            c.setThreads(15, 8);
            int off = 0;
            for (int t = 0; t < 300; ++t) {
                const int rung = c.next();
                const Tick tick = steady(c.rungs()[rung], t);
                c.took(rung, tick.wall, tick.cpu);
                if (!c.rungs()[rung].shared) ++off;
            }
            EXPECT_LE(off, 40) << k.what << ", from the start: " << off;
        }
        ThreadChoice c;
        c.setThreads(15, 8);
        const Outcome early = drive(c, plateau, 0, 40);
        EXPECT_FALSE(early.shared) << k.what << ": the slow start moves it off the shared rung";
        const Outcome r = drive(c, plateau, 40, 3000, 1500);
        EXPECT_EQ(r.shared, k.shared) << k.what;
        EXPECT_EQ(r.threads, k.shared ? 15 : 2) << k.what;
        EXPECT_LT(r.offTicks, 150) << k.what;
    }
}
