#pragma once
// A few worker threads that run the bands (parts) of one job at a time, for the drawing and
// the collision passes of large fields. The caller's thread takes a share of the bands too;
// run returns when every band is done. Threads start on first use. The waits and wake-ups are
// the system's own: POSIX threads natively (posix_workers.cpp), the Win32 slim lock and
// condition variables in the Windows build (win32_workers.cpp), where the C++ library's would
// go through winpthreads.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plx {

// One step of a spin loop: the processor's pause (kinder to the other thread of its core),
// else a yield.
inline void spinPause() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

class Workers {
public:
    explicit Workers(int threads);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    int threads() const { return threads_; }
    // The threads that take bands, the caller's among them: threads() unless the system
    // refused some. Starts them if they are not yet running. Bands of one job may wait for
    // each other only when the job has at most this many: each then has a thread of its own.
    int live();
    // Runs band(0) .. band(bands - 1), each once, spread over the threads.
    void run(int bands, const std::function<void(int)>& band);

    // The same in three steps, so that the caller can use the bands' results as they come:
    // start hands the bands (at most 65535, taken in ascending order) to the other threads
    // and returns; helpOne runs one band not yet taken on the caller's thread (false when
    // none is left); finish runs what is left and returns when every band is done. With one
    // thread, start runs nothing and finish runs them all.
    void start(int bands, const std::function<void(int)>& band);
    bool helpOne();
    void finish();

    // The cores this process may run on (at least 1): its CPU affinity, not every core of the
    // machine (taskset, containers, a job object). PLX_THREADS=N in the environment (1..1024)
    // gives N instead, so that tests can run the threaded paths at a chosen count.
    static int cores();
    // The cores of the process's affinity alone (0 when the system cannot tell).
    static int affinityCores();

private:
    struct Sync;  // the lock and the two wake-ups, per system
    static Sync* newSync();
    static void deleteSync(Sync*);
    void lock();
    void unlock();
    void waitForJob();   // with the lock held
    void waitForDone();  // with the lock held
    void wakeForJob();
    void wakeForDone();

    void spawn();
    void loop(uint32_t seen);  // a thread's life: each job after generation `seen`
    void runRound(int bands, const std::function<void(int)>& band);
    void work(uint32_t generation);  // takes bands of that job until none is left
    bool takeOne(uint32_t generation);
    void waitForAll(int bands);

    const int threads_;
    Sync* sync_;
    std::vector<std::thread> pool_;
    const std::function<void(int)>* job_ = nullptr;
    // Generation (high 32 bits), band count (16) and next band (16) of the current job: a
    // band is taken by one compare-and-swap, and a late thread cannot take a later job's band
    // for the job it woke for.
    std::atomic<uint64_t> ticket_{0};
    std::atomic<uint32_t> generation_{0};
    std::atomic<int> finished_{0};
    std::atomic<bool> stop_{false};
    // The job begun by start: its generation and band count (0: none).
    uint32_t started_ = 0;
    int startedBands_ = 0;
    const std::function<void(int)>* serial_ = nullptr;  // one thread: the job finish runs
};

}  // namespace plx
