#include "screen/backgroundTick.h"

namespace plx {

BackgroundTick::BackgroundTick(std::function<void()> done) : done_(std::move(done)) {}

BackgroundTick::~BackgroundTick() {
    if (!thread_.joinable()) return;
    {
        std::unique_lock<std::mutex> lock(m_);
        over_.wait(lock, [&] { return !running_; });
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BackgroundTick::start(std::function<void()> tick) {
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { loop(); });
        } catch (const std::exception&) {
            // No thread to be had (short memory): the tick runs here, and its end comes as
            // from the thread, so the shell's steps stay the same.
            busy_ = true;
            try {
                tick();
            } catch (...) {
                failure_ = std::current_exception();
            }
            if (done_) done_();
            return;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        tick_ = std::move(tick);
        running_ = true;
    }
    busy_ = true;
    wake_.notify_one();
}

void BackgroundTick::finish() {
    if (!busy_) return;
    {
        std::unique_lock<std::mutex> lock(m_);
        // The lock also makes everything the tick wrote visible to this thread.
        over_.wait(lock, [&] { return !running_; });
        busy_ = false;
    }
    rethrowFailure();
}

bool BackgroundTick::tryFinish() {
    if (!busy_) return false;
    {
        std::lock_guard<std::mutex> lock(m_);
        if (running_) return false;
        busy_ = false;
    }
    rethrowFailure();
    return true;
}

void BackgroundTick::rethrowFailure() {
    if (!failure_) return;
    std::exception_ptr failure;
    failure.swap(failure_);
    std::rethrow_exception(failure);
}

void BackgroundTick::loop() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || tick_; });
        if (stop_) return;
        std::function<void()> tick = std::move(tick_);
        tick_ = nullptr;
        lock.unlock();
        // What the tick throws (short memory) is thrown again on the window's thread.
        try {
            tick();
        } catch (...) {
            failure_ = std::current_exception();
        }
        lock.lock();
        running_ = false;
        over_.notify_all();
        // Outside the lock: the shell's callback may take locks of its own (the message queue's).
        lock.unlock();
        if (done_) done_();
        lock.lock();
    }
}

}  // namespace plx
