#pragma once
// A few worker threads that run the bands (parts) of one job at a time, for the drawing and
// the collision passes of large fields. The caller's thread takes a
// share of the bands too; run returns when every band is done. Threads start on first use.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plx {

class Workers {
public:
    explicit Workers(int threads) : threads_(threads < 1 ? 1 : threads) {}
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    int threads() const { return threads_; }
    // Runs band(0) .. band(bands - 1), each once, spread over the threads.
    void run(int bands, const std::function<void(int)>& band);

    // The cores this process may run on (at least 1): its CPU affinity, not every core of the
    // machine (taskset, containers, a job object). PLX_THREADS=N in the environment (1..1024)
    // gives N instead, so that tests can run the threaded paths at a chosen count.
    static int cores();
    // The cores of the process's affinity alone (0 when the system cannot tell).
    static int affinityCores();

private:
    void loop();
    void work();  // takes bands until none is left

    const int threads_;
    std::vector<std::thread> pool_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    unsigned long generation_ = 0;
    int bands_ = 0, next_ = 0, finished_ = 0;
    bool stop_ = false;
};

}  // namespace plx
