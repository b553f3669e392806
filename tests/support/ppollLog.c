/* LD_PRELOAD shim for the tests: each ppoll with a timeout writes the monotonic time it waits
   until, in nanoseconds, one a line, to the file named by $PLX_PPOLL_LOG, so that a test can
   read a program's schedule of deadlines rather than time it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int ppoll(struct pollfd* fds, nfds_t n, const struct timespec* timeout, const sigset_t* mask) {
    static int (*real)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*);
    static int log = -2;
    if (!real) real = (int (*)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*))dlsym(RTLD_NEXT, "ppoll");
    if (log == -2) {
        const char* path = getenv("PLX_PPOLL_LOG");
        log = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (timeout && log >= 0) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long until = (long long)now.tv_sec * 1000000000LL + now.tv_nsec +
                                (long long)timeout->tv_sec * 1000000000LL + timeout->tv_nsec;
        char line[32];
        const int len = snprintf(line, sizeof line, "%lld %d\n", until,
                                 timeout->tv_sec == 0 && timeout->tv_nsec == 0 ? 0 : 1);
        if (write(log, line, (size_t)len) < 0) {
        }
    }
    return real(fds, n, timeout, mask);
}
