// The Windows side of the worker pool: sleeping on a word (WaitOnAddress, found at run time;
// a slim lock and one condition variable where the system lacks it), the cores of the
// process's affinity mask, and the process's CPU time.
#include <windows.h>

#include "sim/workers.h"

namespace plx {

namespace {
using WaitOnAddressFn = BOOL(WINAPI*)(volatile VOID*, PVOID, SIZE_T, DWORD);
using WakeByAddressFn = VOID(WINAPI*)(PVOID);
struct AddressWaits {
    WaitOnAddressFn wait = nullptr;
    WakeByAddressFn wakeOne = nullptr, wakeAll = nullptr;
    AddressWaits() {
        HMODULE m = GetModuleHandleW(L"kernelbase.dll");
        if (!m) m = LoadLibraryW(L"api-ms-win-core-synch-l1-2-0.dll");
        if (!m) return;
        wait = reinterpret_cast<WaitOnAddressFn>(reinterpret_cast<void*>(GetProcAddress(m, "WaitOnAddress")));
        wakeOne = reinterpret_cast<WakeByAddressFn>(reinterpret_cast<void*>(GetProcAddress(m, "WakeByAddressSingle")));
        wakeAll = reinterpret_cast<WakeByAddressFn>(reinterpret_cast<void*>(GetProcAddress(m, "WakeByAddressAll")));
        if (!wait || !wakeOne || !wakeAll) wait = nullptr;
    }
};
const AddressWaits& waits() {
    static const AddressWaits w;
    return w;
}
SRWLOCK sleepLock = SRWLOCK_INIT;
CONDITION_VARIABLE sleepCond = CONDITION_VARIABLE_INIT;
}  // namespace

void sleepWhileEqual(const std::atomic<uint32_t>& word, uint32_t expected) {
    const AddressWaits& w = waits();
    if (w.wait) {
        w.wait(const_cast<std::atomic<uint32_t>*>(&word), &expected, sizeof expected, INFINITE);
        return;
    }
    AcquireSRWLockExclusive(&sleepLock);
    if (word.load() == expected) SleepConditionVariableSRW(&sleepCond, &sleepLock, INFINITE, 0);
    ReleaseSRWLockExclusive(&sleepLock);
}

void wakeSleepers(std::atomic<uint32_t>& word, int count) {
    const AddressWaits& w = waits();
    if (w.wait) {
        if (count == 1)
            w.wakeOne(&word);
        else if (count > 1 && count < 64)
            for (int i = 0; i < count; ++i) w.wakeOne(&word);
        else
            w.wakeAll(&word);
        return;
    }
    // The word changed before this: a sleeper either saw that under the lock or sleeps now.
    AcquireSRWLockExclusive(&sleepLock);
    ReleaseSRWLockExclusive(&sleepLock);
    WakeAllConditionVariable(&sleepCond);
}

int Workers::affinityCores() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
    int n = 0;
    for (; process; process &= process - 1) ++n;
    return n;
}

int Workers::quotaCores() { return 0; }

double Workers::processCpuStep() {
    // The clock interrupt's period, in which process times advance; Wine reports 15.6 ms
    // and moves them by 10, so this errs on the side of doubt.
    DWORD adjustment = 0, increment = 0;
    BOOL disabled = FALSE;
    if (GetSystemTimeAdjustment(&adjustment, &increment, &disabled) && increment > 0)
        return static_cast<double>(increment) * 1e-7;
    return 0.0156;
}

double Workers::processCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}

}  // namespace plx
