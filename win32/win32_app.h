#pragma once
// The Windows program: picks the mode from the command line, opens it and runs the message loop.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "win32/win32_screenWindow.h"
#include "settings/mdlProperty.h"
#include "win32/win32_optionsWindow.h"
#include "win32/win32_registry.h"

namespace plx {

class Win32App {
public:
    // endProgram ends at once; the real program passes ExitProcess, tests something else.
    Win32App(HINSTANCE instance, std::function<void()> endProgram,
             TimerResolution timerResolution = TimerResolution::system());
    ~Win32App();

    // Opens the mode named by the argument text (the command line without the program's path).
    void open(const std::string& argText);
    // Dispatches messages until WM_QUIT; returns its exit code.
    int run();

    ScreenWindow& screen() { return screen_; }
    OptionsWindow& options() { return *options_; }

private:
    void openFullScreen(bool topmost);
    void end();
    void releaseOwner();

    std::function<void()> endProgram_;
    HWND owner_ = nullptr;  // the window "/c:HWND" disabled while the dialog is open
    Win32Registry registry_;
    SettingsStore settings_;
    ScreenWindow screen_;
    std::unique_ptr<OptionsWindow> options_;
};

// The argument text of this process's command line, without the program's own path.
std::string argumentText(const wchar_t* commandLine);

}  // namespace plx
