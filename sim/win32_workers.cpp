// The Windows side of the worker pool: the cores of the process's affinity mask.
#include <windows.h>

#include "sim/workers.h"

namespace plx {

int Workers::affinityCores() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
    int n = 0;
    for (; process; process &= process - 1) ++n;
    return n;
}

}  // namespace plx
