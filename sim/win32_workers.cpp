// The Windows side of the worker pool: the slim reader/writer lock and condition variables of
// Win32 (user-mode until a thread must sleep), and the cores of the process's affinity mask.
#include <windows.h>

#include "sim/workers.h"

namespace plx {

struct Workers::Sync {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE job = CONDITION_VARIABLE_INIT, done = CONDITION_VARIABLE_INIT;
};
Workers::Sync* Workers::newSync() { return new Sync; }
void Workers::deleteSync(Sync* s) { delete s; }
void Workers::lock() { AcquireSRWLockExclusive(&sync_->lock); }
void Workers::unlock() { ReleaseSRWLockExclusive(&sync_->lock); }
void Workers::waitForJob() { SleepConditionVariableSRW(&sync_->job, &sync_->lock, INFINITE, 0); }
void Workers::waitForDone() { SleepConditionVariableSRW(&sync_->done, &sync_->lock, INFINITE, 0); }
void Workers::wakeForJob() { WakeAllConditionVariable(&sync_->job); }
void Workers::wakeForDone() { WakeAllConditionVariable(&sync_->done); }

int Workers::affinityCores() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
    int n = 0;
    for (; process; process &= process - 1) ++n;
    return n;
}

}  // namespace plx
