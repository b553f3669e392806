#pragma once
// A frame tick run on a thread of its own, so that the window's thread keeps taking input while
// a long tick (a large or crowded field) runs: a double-click can end the program at once.
// Whatever else the window's thread would do to the field or its surface meanwhile waits here,
// in order, and runs when the tick is over, as it would have waited in the message queue.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plx {

class BackgroundTick {
public:
    // done is called on the tick's thread once a tick is over; the shell posts itself a message
    // there and calls tryFinish() and runDeferred() when it arrives.
    explicit BackgroundTick(std::function<void()> done);
    ~BackgroundTick();  // waits for a running tick
    BackgroundTick(const BackgroundTick&) = delete;
    BackgroundTick& operator=(const BackgroundTick&) = delete;

    // From here on only the window's thread calls.
    bool busy() const { return busy_; }
    // Starts a tick (busy() must be false). The thread starts on first use; where the system
    // gives none, the tick runs at once on the caller's thread and done is called after it.
    void start(std::function<void()> tick);
    // Clears busy() when the running tick is over; false while it still runs (a message of an
    // earlier tick's done). Never waits. What the tick threw is thrown here.
    bool tryFinish();
    // Waits until the running tick is over and clears busy(); what the tick threw is thrown.
    void finish();

    // What a deferred step is, for merging the steps that the message queue would merge too:
    // moves in a row keep only the last one (each erases the previous guide and draws its own),
    // and of a repeating step (a timer's tick, a copy to the window) one is enough.
    enum class Kind { Once, Move, Pulse, Flush };
    // Runs step now when no tick is running, else keeps it for runDeferred().
    void whenIdle(Kind kind, std::function<void()> step);
    // Runs the kept steps in the order they came.
    void runDeferred();
    size_t deferred() const { return steps_.size(); }

private:
    void loop();
    void rethrowFailure();

    std::function<void()> done_;
    bool busy_ = false;
    std::vector<std::pair<Kind, std::function<void()>>> steps_;

    std::thread thread_;
    std::mutex m_;
    std::condition_variable wake_, over_;
    std::function<void()> tick_;  // the tick to run; empty when there is none
    bool running_ = false, stop_ = false;
    std::exception_ptr failure_;  // what the last tick threw, written before running_ clears
};

}  // namespace plx
