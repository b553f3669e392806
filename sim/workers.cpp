#include "sim/workers.h"

namespace plx {

int Workers::cores() {
    const unsigned n = std::thread::hardware_concurrency();
    return n ? static_cast<int>(n) : 1;
}

Workers::~Workers() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : pool_) t.join();
}

void Workers::work() {
    std::unique_lock<std::mutex> lock(m_);
    while (next_ < bands_) {
        const int b = next_++;
        const std::function<void(int)>& job = *job_;
        lock.unlock();
        job(b);
        lock.lock();
        if (++finished_ == bands_) done_.notify_all();
    }
}

void Workers::loop() {
    unsigned long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
        }
        work();
    }
}

void Workers::run(int bands, const std::function<void(int)>& band) {
    if (bands <= 0) return;
    if (threads_ == 1 || bands == 1) {
        for (int b = 0; b < bands; ++b) band(b);
        return;
    }
    if (pool_.empty())
        for (int t = 1; t < threads_; ++t) pool_.emplace_back([this] { loop(); });
    {
        std::lock_guard<std::mutex> lock(m_);
        job_ = &band;
        bands_ = bands;
        next_ = 0;
        finished_ = 0;
        ++generation_;
    }
    wake_.notify_all();
    work();
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [&] { return finished_ == bands_; });
    job_ = nullptr;
    bands_ = 0;  // a late worker finds nothing to take
}

}  // namespace plx
