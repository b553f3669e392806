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
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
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
    std::unique_lock<std::mutex> lock(m_);
    // The lock also makes everything the tick wrote visible to this thread.
    over_.wait(lock, [&] { return !running_; });
    busy_ = false;
}

bool BackgroundTick::tryFinish() {
    if (!busy_) return false;
    std::lock_guard<std::mutex> lock(m_);
    if (running_) return false;
    busy_ = false;
    return true;
}

void BackgroundTick::loop() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || tick_; });
        if (stop_) return;
        std::function<void()> tick = std::move(tick_);
        tick_ = nullptr;
        lock.unlock();
        tick();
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
