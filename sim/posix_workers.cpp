// The POSIX side of the worker pool: sleeping on a word (a futex on Linux; one lock and
// condition variable elsewhere), the cores of the process's CPU affinity and of its cgroup's
// CPU quota (Linux), and the process's CPU time.
#include <pthread.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#if defined(__linux__)
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "sim/workers.h"

namespace plx {

#if defined(__linux__)
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex is a plain 32-bit word");

void sleepWhileEqual(const std::atomic<uint32_t>& word, uint32_t expected) {
    // Returns at once when the word differs (EAGAIN), on a wake-up, or on a signal.
    syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void wakeSleepers(std::atomic<uint32_t>& word, int count) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}
#else
namespace {
pthread_mutex_t sleepLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t sleepCond = PTHREAD_COND_INITIALIZER;
}  // namespace

void sleepWhileEqual(const std::atomic<uint32_t>& word, uint32_t expected) {
    pthread_mutex_lock(&sleepLock);
    if (word.load() == expected) pthread_cond_wait(&sleepCond, &sleepLock);
    pthread_mutex_unlock(&sleepLock);
}

void wakeSleepers(std::atomic<uint32_t>&, int) {
    // The word changed before this: a sleeper either saw that under the lock or sleeps now.
    pthread_mutex_lock(&sleepLock);
    pthread_mutex_unlock(&sleepLock);
    pthread_cond_broadcast(&sleepCond);
}
#endif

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

namespace {
// The first line of a small file, or "" when it cannot be read.
std::string firstLine(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return {};
    char buf[512];
    const bool ok = std::fgets(buf, sizeof buf, f) != nullptr;
    std::fclose(f);
    if (!ok) return {};
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}
}  // namespace

int cgroupQuotaCores(const std::string& root, const std::string& cgroupFile) {
    // cgroup v2: the line "0::/path" names the process's group; each group from it up to the
    // root may limit the CPU ("max 100000": none; "150000 100000": 1.5 CPUs).
    std::FILE* f = std::fopen(cgroupFile.c_str(), "r");
    if (!f) return 0;
    std::string path;
    char line[4096];
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "0::", 3) == 0) {
            path = line + 3;
            while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
            break;
        }
    std::fclose(f);
    if (path.empty() || path[0] != '/') return 0;
    int best = 0;
    for (;;) {
        const std::string max = firstLine(root + (path == "/" ? "" : path) + "/cpu.max");
        long long quota = 0, period = 0;
        if (!max.empty() && max.compare(0, 3, "max") != 0 &&
            std::sscanf(max.c_str(), "%lld %lld", &quota, &period) == 2 && quota > 0 && period > 0) {
            const long long cores = (quota + period - 1) / period;
            const int n = cores > 1024 ? 1024 : static_cast<int>(cores);
            if (best == 0 || n < best) best = n;
        }
        if (path == "/") break;
        const size_t cut = path.find_last_of('/');
        path = cut == 0 ? "/" : path.substr(0, cut);
    }
    return best;
}

int Workers::quotaCores() {
#if defined(__linux__)
    return cgroupQuotaCores("/sys/fs/cgroup", "/proc/self/cgroup");
#else
    return 0;
#endif
}

double Workers::processCpuStep() {
    timespec r{};
    if (clock_getres(CLOCK_PROCESS_CPUTIME_ID, &r) != 0) return 0;
    return static_cast<double>(r.tv_sec) + static_cast<double>(r.tv_nsec) * 1e-9;
}

double Workers::processCpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace plx
