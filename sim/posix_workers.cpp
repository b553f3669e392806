// The POSIX side of the worker pool: a pthread mutex and condition variables, and the cores
// of the process's CPU affinity (Linux).
#include <pthread.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include "sim/workers.h"

namespace plx {

struct Workers::Sync {
    pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t job = PTHREAD_COND_INITIALIZER, done = PTHREAD_COND_INITIALIZER;
};
Workers::Sync* Workers::newSync() { return new Sync; }
void Workers::deleteSync(Sync* s) {
    pthread_cond_destroy(&s->job);
    pthread_cond_destroy(&s->done);
    pthread_mutex_destroy(&s->m);
    delete s;
}
void Workers::lock() { pthread_mutex_lock(&sync_->m); }
void Workers::unlock() { pthread_mutex_unlock(&sync_->m); }
void Workers::waitForJob() { pthread_cond_wait(&sync_->job, &sync_->m); }
void Workers::waitForDone() { pthread_cond_wait(&sync_->done, &sync_->m); }
void Workers::wakeForJob() { pthread_cond_broadcast(&sync_->job); }
void Workers::wakeForDone() { pthread_cond_broadcast(&sync_->done); }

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

}  // namespace plx
