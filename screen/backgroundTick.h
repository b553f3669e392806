#pragma once
// A frame tick run on a thread of its own, so that the window's thread keeps taking input while
// a long tick (a large or crowded field) runs: a double-click can end the program at once.
// What waits for the tick meanwhile is TickQueue's (screen/tickQueue.h).
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace plx {

class BackgroundTick {
public:
    // done is called on the tick's thread once a tick is over; the shell posts itself a message
    // there and calls tryFinish() when it arrives.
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

private:
    void loop();
    void rethrowFailure();

    std::function<void()> done_;
    bool busy_ = false;

    std::thread thread_;
    std::mutex m_;
    std::condition_variable wake_, over_;
    std::function<void()> tick_;  // the tick to run; empty when there is none
    bool running_ = false, stop_ = false;
    std::exception_ptr failure_;  // what the last tick threw, written before running_ clears
};

}  // namespace plx
