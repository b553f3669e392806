#include "app/win32_app.h"

#include <mmsystem.h>

#include "app/mdlMain.h"
#include "app/mdlProsmotr.h"
#include "win32/win32_text.h"

namespace plx {

Win32App::Win32App(HINSTANCE instance, std::function<void()> endProgram)
    : endProgram_(std::move(endProgram)), settings_(registry_), screen_(instance, settings_, endProgram_) {
    // Windows rounds timers to its clock tick (about 15.6 ms) unless asked for 1 ms:
    // the frame timer needs its 10 ms.
    timeBeginPeriod(1);
    options_ = std::make_unique<OptionsWindow>(instance, settings_, [this] { openFullScreen(); }, endProgram_);
}

Win32App::~Win32App() { timeEndPeriod(1); }

void Win32App::openFullScreen() {
    screen_.show();
    screen_.maximize();
    screen_.start();
}

void Win32App::open(const std::string& argText) {
    switch (selectMode(argText)) {
    case Mode::Screen:
        openFullScreen();
        break;
    case Mode::Preview: {
        const int32_t host = previewHandle(argText);
        embedPreview(host, screen_);
        break;
    }
    case Mode::Options:
        options_->show();
        break;
    }
}

int Win32App::run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (options_ && options_->hwnd() && IsDialogMessageW(options_->hwnd(), &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

std::string argumentText(const wchar_t* commandLine) {
    const wchar_t* p = commandLine ? commandLine : L"";
    // Skip the program's path, quoted or not, and the blanks after it.
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return narrow(std::wstring(p));
}

}  // namespace plx
