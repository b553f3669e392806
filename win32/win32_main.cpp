// PLX.scr: the screen saver's entry point.
#include <windows.h>

#include "win32/win32_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Ending is immediate: no further handler runs and nothing is saved. The process is ended
    // outright rather than shut down: a tick may be running on its own thread (a double-click
    // ends a long one), and a thread stopped in the middle may hold a lock, such as the heap's,
    // that the libraries' shutdown code would then wait for.
    plx::Win32App app(instance, [] { TerminateProcess(GetCurrentProcess(), 0); });
    app.open(plx::argumentText(GetCommandLineW()));
    return app.run();
}
