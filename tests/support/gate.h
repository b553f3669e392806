// A tick that runs until the test lets it go, and the done signal the shell would post.
#pragma once

#include <condition_variable>
#include <mutex>

namespace plx::test {

struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false, done = false;
    void release() {
        std::lock_guard<std::mutex> l(m);
        open = true;
        cv.notify_all();
    }
    void pass() {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return open; });
    }
    void signalDone() {
        std::lock_guard<std::mutex> l(m);
        done = true;
        cv.notify_all();
    }
    void waitDone() {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return done; });
    }
};

}  // namespace plx::test
