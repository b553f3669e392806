#include "win32/win32_app.h"

#include "app/mdlMain.h"
#include "app/mdlProsmotr.h"
#include "win32/win32_text.h"

namespace plx {

Win32App::Win32App(HINSTANCE instance, std::function<void()> endProgram, TimerResolution timerResolution)
    : endProgram_(std::move(endProgram)), settings_(registry_),
      screen_(instance, settings_, [this] { end(); }, std::move(timerResolution)) {
    options_ = std::make_unique<OptionsWindow>(instance, settings_, [this] { openFullScreen(false); },
                                               [this] { end(); });
}

Win32App::~Win32App() { releaseOwner(); }

void Win32App::openFullScreen(bool topmost) {
    screen_.show();
    screen_.maximize(topmost);
    screen_.start();
}

void Win32App::releaseOwner() {
    if (!owner_) return;
    EnableWindow(owner_, TRUE);
    owner_ = nullptr;
}

void Win32App::end() {
    // Every way out ends here: the owner must not stay disabled after the program is gone.
    releaseOwner();
    endProgram_();
}

void Win32App::open(const std::string& argText) {
    switch (selectMode(argText)) {
    case Mode::Screen:
        openFullScreen(true);
        break;
    case Mode::Preview: {
        const int32_t host = previewHandle(argText);
        embedPreview(host, screen_);
        break;
    }
    case Mode::Options: {
        int32_t handle = 0;
        HWND owner = nullptr;
        if (dialogOwner(argText, handle)) owner = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
        if (owner && !IsWindow(owner)) owner = nullptr;
        options_->show(owner);
        if (owner) {
            // Like a modal dialog of the owner's: the owner takes no input while ours is open.
            EnableWindow(owner, FALSE);
            owner_ = owner;
        }
        break;
    }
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
