/* LD_PRELOAD shim for the tests: the deadlines a program waits for, exactly as it computed
   them. Each ppoll with a timeout writes a line "DEADLINE RETURNED" (monotonic nanoseconds) to
   the file named by $PLX_PPOLL_LOG: DEADLINE is the thread's last CLOCK_MONOTONIC reading plus
   the timeout (0 for a timeout of 0: a deadline already passed), RETURNED the time ppoll
   returned. A test reads the program's schedule from it rather than timing the program. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static __thread long long lastNs;

static long long ns(const struct timespec* t) { return (long long)t->tv_sec * 1000000000LL + t->tv_nsec; }

int clock_gettime(clockid_t id, struct timespec* t) {
    static int (*real)(clockid_t, struct timespec*);
    if (!real) real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
    const int r = real(id, t);
    if (r == 0 && id == CLOCK_MONOTONIC) lastNs = ns(t);
    return r;
}

int ppoll(struct pollfd* fds, nfds_t n, const struct timespec* timeout, const sigset_t* mask) {
    static int (*real)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*);
    static int (*realClock)(clockid_t, struct timespec*);
    static int log = -2;
    if (!real) real = (int (*)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*))dlsym(RTLD_NEXT, "ppoll");
    if (!realClock) realClock = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
    if (log == -2) {
        const char* path = getenv("PLX_PPOLL_LOG");
        log = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    const long long until = timeout ? (ns(timeout) == 0 ? 0 : lastNs + ns(timeout)) : -1;
    const int r = real(fds, n, timeout, mask);
    if (timeout && log >= 0) {
        struct timespec now;
        realClock(CLOCK_MONOTONIC, &now);
        char line[48];
        const int len = snprintf(line, sizeof line, "%lld %lld\n", until, ns(&now));
        if (write(log, line, (size_t)len) < 0) {
        }
    }
    return r;
}
