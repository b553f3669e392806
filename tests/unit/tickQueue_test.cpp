// The ticks and input of both shells: the long-tick rule, and what waits for a tick on its
// thread (in order, merged as the window system's queue merges it, the double-click judged at
// once), seen through the calls the queue makes on its shell and the field they leave.
#include "screen/tickQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>

#include "tests/support/balls.h"
#include "tests/support/gate.h"
#include "tests/support/recording.h"

using namespace plx;
using namespace plx::test;
using Kind = InputEvent::Kind;

namespace {


// A started, empty field on a 300 x 200 pixel raster surface, with a shell that logs every call
// and, with each copy, where the gestures stand (in pixels) and how many balls there are.
struct Field : QueueShell {
    Field() {
        reg.values[std::string(settingsRoot) + "MAX_MAL"] = "0";
        form.start();
        log.clear();
    }
    void copy(bool whole) override { log.push_back(whole ? "whole" : state()); }
    void resize(int width, int height) override {
        log.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    bool pulsing() const override { return host.timer2; }
    void restart() override { log.push_back("restart"); }
    bool ended() const override { return host.ends > 0; }

    int px(float world, bool vertical) const {
        const double at0 = vertical ? surface.worldY(0) : surface.worldX(0);
        const double at1 = vertical ? surface.worldY(1) : surface.worldX(1);
        return static_cast<int>(std::lround((world - at0) / (at1 - at0)));
    }
    std::string state() const {
        return seen(px(form.lastX, false), px(form.lastY, true), px(form.anchorX, false), px(form.anchorY, true),
                    lastIndex(form.balls), static_cast<int>(form.pulseRadius));
    }
    static std::string seen(int lx, int ly, int ax, int ay, int balls, int radius) {
        return "copy last " + std::to_string(lx) + "," + std::to_string(ly) + " anchor " + std::to_string(ax) + "," +
               std::to_string(ay) + " balls " + std::to_string(balls) + " radius " + std::to_string(radius);
    }
    // Holds the tick's thread until the gate opens.
    void startGatedTick() {
        queue.startOnThread([this] { gate.pass(); });
        ASSERT_TRUE(queue.busy());
    }
    void endGatedTick() {
        gate.release();
        gate.waitDone();
        queue.tickDone();
        ASSERT_FALSE(queue.busy());
    }

    Log log, hostLog;
    MemoryRegistry reg;
    SettingsStore store{reg};
    RasterSurface surface{300, 200, 15.0, kDesignBackColor};
    RecordingHost host{hostLog};
    FrmScreen form{surface, host, store, [] { return uint64_t(5); }};
    Gate gate;
    TickQueue queue{form, surface, *this, [this] { gate.signalDone(); }};
};

InputEvent mouse(Kind kind, int button, int x, int y) { return {kind, button, 0, x, y}; }

}  // namespace

TEST(TickQueue, EventsRunAtOnceWhenNoTickRuns) {
    Field f;
    const int lx = f.px(f.form.lastX, false), ly = f.px(f.form.lastY, true);
    const int r = static_cast<int>(f.form.pulseRadius);
    f.queue.post(mouse(Kind::Press, kRightButton, 10, 20));
    f.queue.post(mouse(Kind::Move, kRightButton, 30, 40));
    f.queue.post(mouse(Kind::Move, kRightButton, 50, 60));  // nothing waits to merge with
    EXPECT_EQ(f.log, (Log{Field::seen(lx, ly, 10, 20, 0, r), Field::seen(30, 40, 10, 20, 0, r),
                          Field::seen(50, 60, 10, 20, 0, r)}));
    EXPECT_EQ(f.queue.waiting(), 0u);
}

TEST(TickQueue, WhileATickRunsEventsWaitInOrderMergedAsTheQueueWould) {
    Field f;
    const int lx = f.px(f.form.lastX, false), ly = f.px(f.form.lastY, true);
    const int ax = f.px(f.form.anchorX, false), ay = f.px(f.form.anchorY, true);
    const int r = static_cast<int>(f.form.pulseRadius);
    f.startGatedTick();
    f.queue.post(mouse(Kind::Press, kRightButton, 10, 20));
    f.queue.post(mouse(Kind::Move, kRightButton, 30, 40));
    f.queue.post(mouse(Kind::Move, kRightButton, 50, 60));  // replaces the move before it
    f.queue.post({Kind::Pulse});
    f.queue.post(mouse(Kind::Move, kRightButton, 70, 80));  // not next to a move: kept
    f.queue.post({Kind::Pulse});                             // one pulse waits already
    f.queue.post({Kind::Copy});
    f.queue.post({Kind::Copy});  // one copy of everything waits already
    f.queue.post({Kind::Resize, 0, 0, 320, 240});
    f.queue.post(mouse(Kind::Release, kRightButton, 70, 80));
    f.queue.post(mouse(Kind::Release, kRightButton, 70, 80));  // two releases are two
    f.queue.post({Kind::Start});
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.queue.waiting(), 9u);
    f.queue.tickDone();  // an earlier tick's done: the tick still runs
    EXPECT_TRUE(f.queue.busy());
    EXPECT_TRUE(f.log.empty());
    f.endGatedTick();
    EXPECT_EQ(f.log, (Log{
                         Field::seen(lx, ly, ax, ay, 0, r),  // what the tick drew, first
                         Field::seen(lx, ly, 10, 20, 0, r),
                         Field::seen(50, 60, 10, 20, 0, r),
                         Field::seen(50, 60, 10, 20, 0, r + 10),
                         Field::seen(70, 80, 10, 20, 0, r + 10),
                         "whole",
                         "resize 320x240",
                         Field::seen(70, 80, 10, 20, 1, r + 10),
                         Field::seen(70, 80, 10, 20, 2, r + 10),
                         "restart",
                     }));
    EXPECT_EQ(f.queue.waiting(), 0u);
}

TEST(TickQueue, APulseThatWaitedBehindTheReleaseThatStoppedItDoesNothing) {
    Field f;
    f.startGatedTick();
    f.queue.post(mouse(Kind::Press, kRightButton, 10, 20));
    f.queue.post(mouse(Kind::Release, kRightButton, 10, 20));
    f.queue.post({Kind::Pulse});
    const float radius = f.form.pulseRadius;
    f.endGatedTick();
    EXPECT_EQ(f.log.size(), 3u);  // the tick's copy, the press's and the release's
    EXPECT_EQ(f.form.pulseRadius, radius);
}

TEST(TickQueue, ADoubleClickEndsAtOnceMidTickAndWhatWaitedIsDropped) {
    Field f;
    f.startGatedTick();
    f.queue.press(mouse(Kind::Press, kLeftButton, 5, 5), 1000);
    EXPECT_EQ(f.host.ends, 0);
    EXPECT_EQ(f.queue.waiting(), 1u);  // a first press waits like any other
    f.queue.press(mouse(Kind::Press, kLeftButton, 6, 7), 1300);
    EXPECT_EQ(f.host.ends, 1);  // the pair, judged now, with the tick still running
    EXPECT_TRUE(f.queue.busy());
    EXPECT_EQ(f.queue.waiting(), 1u);  // the second press is the double-click, not a press
    f.queue.doubleClick();  // one the window system reports
    EXPECT_EQ(f.host.ends, 2);
    const float anchor = f.form.anchorX;
    f.endGatedTick();
    EXPECT_EQ(f.log.size(), 1u);  // the tick's copy; the first press never runs
    EXPECT_EQ(f.form.anchorX, anchor);
}

TEST(TickQueue, PressesFromTheRuleWaitForRunAndMergeTheirMoves) {
    // A shell that reads its messages in batches keeps them and runs them once it has read all.
    Field f;
    f.queue.press(mouse(Kind::Press, kLeftButton, 5, 5), 1000);
    f.queue.keep(mouse(Kind::Move, kLeftButton, 8, 8));
    f.queue.keep(mouse(Kind::Move, kLeftButton, 9, 9));
    f.queue.keep(mouse(Kind::Release, kLeftButton, 9, 9));
    EXPECT_TRUE(f.log.empty());
    f.queue.run();
    ASSERT_EQ(f.log.size(), 3u);
    EXPECT_EQ(f.log[1], Field::seen(9, 9, 5, 5, 0, static_cast<int>(f.form.pulseRadius)));
}

TEST(TickQueue, TheLongTickRule) {
    using std::chrono::milliseconds;
    using std::chrono::nanoseconds;
    struct Case { int lastBall; std::chrono::steady_clock::duration lastTick; bool onThread; };
    const Case cases[] = {
        {FrmScreen::kThreadedFromBalls - 1, nanoseconds(0), false},
        {FrmScreen::kThreadedFromBalls, nanoseconds(0), true},
        {10, milliseconds(20), false},
        {10, milliseconds(20) + nanoseconds(1), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TickQueue::onTickThread(c.lastBall, c.lastTick), c.onThread) << c.lastBall << " " << c.lastTick.count();
}

TEST(TickQueue, TheFrameTimerTicksALargeFieldOnTheTicksThreadWhenTheShellLetsIt) {
    struct Case { int balls; bool mayThread; bool onThread; };
    const Case cases[] = {
        {10, true, false},
        {FrmScreen::kThreadedFromBalls, true, true},
        {FrmScreen::kThreadedFromBalls, false, false},
    };
    for (const Case& c : cases) {
        Field f;
        f.form.balls = randomField(7, c.balls, f.form.halfWidth, f.form.halfHeight, 5, 10, 20);
        const BallList before = f.form.balls;
        f.queue.frameTimer(true, c.mayThread);
        EXPECT_EQ(f.queue.busy(), c.onThread) << c.balls << " " << c.mayThread;
        f.queue.frameTimer(true, c.mayThread);  // nothing while a tick runs
        f.queue.finish();
        EXPECT_FALSE(f.queue.busy());
        // One copy per tick that ran: a second timer during a tick on its thread starts none.
        EXPECT_EQ(f.log.size(), c.onThread ? 1u : 2u) << c.balls << " " << c.mayThread;
        EXPECT_NE(f.form.balls[1].x, before[1].x);  // the tick moved the balls
    }
}
