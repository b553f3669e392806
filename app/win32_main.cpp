// PLX.scr: the screen saver's entry point.
#include <windows.h>

#include "app/win32_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Ending is immediate: no further handler runs and nothing is saved.
    plx::Win32App app(instance, [] { ExitProcess(0); });
    app.open(plx::argumentText(GetCommandLineW()));
    return app.run();
}
