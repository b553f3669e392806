#pragma once
// What every window of the program shares on Win32: the window class, the procedure that
// hands messages to the object behind the window, twips against pixels, and the message pump
// of the tools and tests that run windows of their own.
#include <windows.h>

#include <functional>
#include <new>

namespace plx {

// Twips per pixel of the screen: 1440 / its dots per inch (15 at 96 dpi, 10 at 144 dpi).
double screenTwipsPerPixel();
int twipsToPixels(int twips, double twipsPerPixel);

// How the program ends when a handler runs out of memory (the program sets its own end, as a
// double-click's; empty: none set).
void setOutOfMemoryEnd(std::function<void()> end);
// Ends the program so; without an end set, terminates.
void endOutOfMemory();

// The window procedure of a class whose windows are created with their object as the
// creation parameter: it stores the object in the window, sets the object's hwnd_ and
// passes every message to its handle(). Messages before WM_NCCREATE and after the object
// let go of the window go to DefWindowProcW. Short memory in a handler (here or thrown again
// from the tick's thread) ends the program: no exception may leave through the system's frames.
template <class T>
LRESULT CALLBACK objectWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* created = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        created->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    try {
        return self->handle(msg, wp, lp);
    } catch (const std::bad_alloc&) {
        endOutOfMemory();
        return 0;
    }
}

// Registers the class once per module; later calls find it registered and do nothing.
void registerWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, UINT style,
                         HBRUSH background);

// Destroys a window whose object is going away: it is detached first, so the messages of
// its destruction no longer reach the object.
void destroyObjectWindow(HWND& hwnd);

// Dispatches this thread's messages, waiting for the next ones, until done() holds (looked at
// before the first message and after each one), ms milliseconds have passed (ms < 0: no limit)
// or WM_QUIT comes (taken off the queue). True when done() held. The time is looked at after
// each message too: ticks longer than their timer's interval keep a WM_TIMER always waiting.
bool pumpMessages(int ms, const std::function<bool()>& done = nullptr);

}  // namespace plx
