#include "sim/workers.h"

#include <cstdlib>
#if defined(__linux__)
#include <sched.h>
#endif

namespace plx {

#if !defined(_WIN32)  // Windows: win32_workers.cpp
int Workers::affinityCores() {
#if defined(__linux__)
    // Sets of up to 32768 CPUs; a larger machine than that reports EINVAL and counts as unknown.
    for (int size = 1024; size <= 32768; size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set) return 0;
        const size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const int rc = sched_getaffinity(0, bytes, set);
        const int n = rc == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (rc == 0) return n;
    }
#endif
    return 0;
}
#endif

int Workers::cores() {
    if (const char* forced = std::getenv("PLX_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(forced, &end, 10);
        if (end != forced && *end == '\0' && n >= 1 && n <= 1024) return static_cast<int>(n);
    }
    int n = affinityCores();
    if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
    return n > 0 ? n : 1;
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
