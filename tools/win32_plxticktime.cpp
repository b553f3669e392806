// plxticktime: times the frame tick with its copy to the window, full screen with the default
// settings, against copying the whole window; also the longest tick, the start of the field and
// the pool's threads, and where the collision pass's ticks ran (the threads of each tick's
// rung, the rung its choice settled on at the end) with the pass's share of the tick.
//   plxticktime [TICKS] [--balls N] [--random-size 0|1] [--size S] [--registry]
//       TICKS ticks (1000) of N balls, random sizes on or off, size S; --registry: the settings
//       from (and N and the sizes into) the registry, as the saver reads them
// Prints "key=value" lines; exit status 2 for a bad argument.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "settings/memoryRegistry.h"
#include "sim/workers.h"
#include "win32/win32_registry.h"
#include "win32/win32_screenWindow.h"
#include "win32/win32_window.h"

namespace {
int ticktime(int ticks, int balls, int randomSize, int size, bool registry) {
    plx::MemoryRegistry memory;
    plx::Win32Registry system;
    plx::RegistryBackend& reg = registry ? static_cast<plx::RegistryBackend&>(system) : memory;
    if (size >= 0) reg.write(std::string(plx::settingsRoot) + "SIZE_MAL", std::to_string(size));
    if (balls >= 0) reg.write(std::string(plx::settingsRoot) + "MAX_MAL", std::to_string(balls));
    if (randomSize >= 0) reg.write(std::string(plx::settingsRoot) + "SIZE_RANDOM", std::to_string(randomSize));
    plx::SettingsStore store(reg);
    plx::ScreenWindow w(GetModuleHandleW(nullptr), store, [] {});
    w.show();
    w.maximize();
    LARGE_INTEGER f, t0, t1, t2, s0, s1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&s0);
    w.start();
    w.flush(true);
    GdiFlush();
    QueryPerformanceCounter(&s1);
    plx::pumpMessages(200);
    QueryPerformanceCounter(&t0);
    LONGLONG longest = 0, before = t0.QuadPart;
    const plx::CollisionPass& pass = w.form().collisionPass();
    std::map<int, int> onThreads;  // ticks of the first stretch by the threads they ran on
    double passSeconds = 0;
    for (int i = 0; i < ticks; ++i) {
        w.tick();
        ++onThreads[pass.stats().threads];
        passSeconds += pass.stats().seconds;
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        longest = std::max(longest, now.QuadPart - before);
        before = now.QuadPart;
    }
    GdiFlush();
    QueryPerformanceCounter(&t1);
    for (int i = 0; i < ticks; ++i) {
        w.form().frameTick();
        w.flush(true);
    }
    GdiFlush();
    QueryPerformanceCounter(&t2);
    // The tick alone: what the copy to the window adds is the difference.
    for (int i = 0; i < ticks; ++i) w.form().frameTick();
    LARGE_INTEGER t3;
    QueryPerformanceCounter(&t3);
    w.flush(true);
    const double us = 1e6 / static_cast<double>(f.QuadPart) / ticks;
    std::printf("balls=%d random_size=%d screen=%dx%d ticks=%d\n", plx::lastIndex(w.form().balls),
                store.getRandomSize() != 0 ? 1 : 0, w.surface().width(), w.surface().height(), ticks);
    std::printf("cpu_clock_step_ms=%.2f\n", plx::Workers::processCpuStep() * 1e3);
    std::printf("threads=%d\nstart_ms=%.1f\n", plx::Workers::cores(),
                static_cast<double>(s1.QuadPart - s0.QuadPart) * 1e3 / static_cast<double>(f.QuadPart));
    std::printf("tick_with_changed_copy_us=%.1f\ntick_with_whole_copy_us=%.1f\ntick_without_copy_us=%.1f\n"
                "longest_tick_us=%.1f\n",
                static_cast<double>(t1.QuadPart - t0.QuadPart) * us, static_cast<double>(t2.QuadPart - t1.QuadPart) * us,
                static_cast<double>(t3.QuadPart - t2.QuadPart) * us,
                static_cast<double>(longest) * 1e6 / static_cast<double>(f.QuadPart));
    std::string where;
    for (const auto& [threads, n] : onThreads) where += (where.empty() ? "" : ",") + std::to_string(threads) + ":" + std::to_string(n);
    const plx::ThreadChoice& c = pass.threadChoice();
    std::printf("pass_ticks_by_threads=%s\nsettled_threads=%d\npass_us=%.1f\n", where.c_str(),
                c.rungs()[c.settled()].threads, passSeconds * 1e6 / ticks);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    int ticks = 1000, balls = -1, randomSize = -1, size = -1;
    bool registry = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        if (a == L"--registry") registry = true;
        else if (a == L"--balls" && i + 1 < argc) balls = _wtoi(argv[++i]);
        else if (a == L"--random-size" && i + 1 < argc) randomSize = _wtoi(argv[++i]) != 0;
        else if (a == L"--size" && i + 1 < argc) size = _wtoi(argv[++i]);
        else ticks = _wtoi(argv[i]);
    }
    int rc = 2;
    if (ticks > 0)
        rc = ticktime(ticks, balls, randomSize, size, registry);
    else
        std::printf("usage: plxticktime [TICKS] [--balls N] [--random-size 0|1] [--size S] [--registry]\n");
    std::fflush(stdout);
    return rc;
}
