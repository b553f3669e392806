#pragma once
// The screen window's ticks and input, for both shells: a large or slow field ticks on a thread
// of its own (BackgroundTick), so that the window's thread keeps taking input; a double-click
// ends the program at once, and the other input waits, in order, until the tick is over, as it
// would have waited in the window system's queue. A shell only translates its messages into
// the events below and says when its frame timer fires and when a tick is over.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

#include "screen/backgroundTick.h"
#include "screen/doubleClick.h"
#include "screen/frmScreen.h"
#include "screen/raster.h"

namespace plx {

// One message of the window system, translated.
struct InputEvent {
    enum class Kind {
        Press,    // button at (x, y)
        Move,     // to (x, y); button: the buttons held, as their sum
        Release,  // button at (x, y)
        Pulse,    // the pulse timer (Timer2) fired
        Copy,     // the window lost its pixels: copy the whole surface to it
        Resize,   // the window is now x by y pixels
        Start,    // a start of the field that came while a tick ran
    };
    Kind kind;
    int button = 0;  // kLeftButton...
    int shift = 0;   // 1 Shift, 2 Ctrl
    int x = 0, y = 0;  // the pointer in window pixels; Resize: the width and height
};

// What the queue needs of its shell.
class QueueShell {
public:
    virtual ~QueueShell() = default;
    // Copies what changed on the surface to the window (all of it when whole is true).
    virtual void copy(bool whole) = 0;
    // Gives the surface the window's new size and shows it.
    virtual void resize(int width, int height) = 0;
    // Whether the pulse timer still runs: a release that stopped it may have come before.
    virtual bool pulsing() const = 0;
    // Starts the field anew (a Start event).
    virtual void restart() {}
    // The program has ended: what still waits is dropped.
    virtual bool ended() const { return false; }
};

class TickQueue {
public:
    // A tick longer than this sends the next ones to the tick's thread.
    static constexpr std::chrono::milliseconds kLongTick{20};
    // The long-tick rule: a field whose last ball index is lastBall (FrmScreen::kThreadedFromBalls
    // or more) or whose last tick took longer than kLongTick ticks on the tick's thread.
    static bool onTickThread(int lastBall, std::chrono::steady_clock::duration lastTick) {
        return lastBall >= FrmScreen::kThreadedFromBalls || lastTick > kLongTick;
    }

    // done is called on the tick's thread when a tick is over: the shell wakes its loop there
    // and calls tickDone().
    TickQueue(FrmScreen& form, RasterSurface& surface, QueueShell& shell, std::function<void()> done);
    ~TickQueue();  // waits for a running tick
    TickQueue(const TickQueue&) = delete;
    TickQueue& operator=(const TickQueue&) = delete;

    // From here on only the window's thread calls.
    bool busy() const { return tick_.busy(); }

    // The frame timer fired: one frame tick, on the tick's thread when the long-tick rule says
    // so and mayThread (the shell says no where the tick may end the program, which must happen
    // on this thread), else here. Nothing while a tick runs: the next timer starts the next.
    void frameTimer(bool draw, bool mayThread);
    // One frame tick here and its copy, after the running tick (and what waited for it).
    void tickHere(bool draw);
    // Runs work (the placing of a field) on the tick's thread; input waits for it as for a tick.
    void startOnThread(std::function<void()> work);
    // The tick's done message: when the running tick is over, copies what it drew and runs
    // what waited. A message of an earlier tick may come while the next one runs: nothing then.
    void tickDone();
    // Waits for the running tick, copies what it drew and runs what waited.
    void finish();

    // A double-click the window system reports: ends the program at once, also mid-tick.
    void doubleClick();
    // A press from a window system that reports no double-clicks (X11): the double-click rule
    // judges it at once, by the server's time stamp ms; a second press of a pair ends the
    // program, any other is kept for run().
    void press(const InputEvent& e, uint32_t ms);
    // Runs e (after what waits) when no tick runs, else keeps it for after the tick.
    void post(const InputEvent& e);
    // Keeps e for run(): a shell that reads its messages in batches merges their moves.
    // Moves in a row keep only the last one (each erases the previous guide and draws its own);
    // of the repeating events (Pulse, Copy) one waiting is enough.
    void keep(const InputEvent& e);
    // Runs what waits, in order, unless a tick runs.
    void run();
    size_t waiting() const { return waiting_.size(); }

private:
    void timedTick(bool draw);
    void handle(const InputEvent& e);

    FrmScreen& form_;
    RasterSurface& surface_;
    QueueShell& shell_;
    DoubleClickRule doubleClick_;
    std::deque<InputEvent> waiting_;
    // Written by the tick on its thread, read here once the tick is over.
    std::chrono::steady_clock::duration lastTick_{};
    BackgroundTick tick_;  // last: its end waits for a tick that uses the members above
};

}  // namespace plx
