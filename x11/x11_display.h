#pragma once
// What the X11 files share: the display's dots per inch, the window a hack draws into, and the
// error handler that ends the program quietly when that window goes away.
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace plx {

// Twips per pixel from the Xft.dpi resource (what desktops set for scaling), else 96 dpi:
// 15 twips per pixel, as on Windows. Xvfb's millimetre size says 100 dpi whatever it shows.
double x11TwipsPerPixel(Display* display);

// The window of "--root": $XSCREENSAVER_WINDOW when it is set (0 when that names no window),
// else a virtual root (__SWM_VROOT), else the screen's root window.
Window x11HackWindow(Display* display, std::string& error);

// Installs the error handler. A BadWindow or BadDrawable error on the watched window (the one
// drawn into: requests already sent when it was destroyed) ends the program with status 0 and
// nothing on stderr; a BadAccess while trapping is recorded; any other error is reported and
// ends the program with status 1, as Xlib's own handler does.
void x11InstallErrorHandler();
void x11WatchWindow(Window window);

// Runs requests with errors trapped instead of fatal: begin, then end, which syncs and returns
// the first error code seen (Success when none).
void x11TrapErrors(Display* display);
int x11UntrapErrors(Display* display);

// A monitor, or the rectangle over several, in root-window pixels.
struct X11Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const X11Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// The Xinerama monitors in their order (the window manager's monitor indices); without
// Xinerama, the screen as one.
std::vector<X11Rect> x11Monitors(Display* display);
// The rectangle over all of them.
X11Rect x11Union(const std::vector<X11Rect>& monitors);
// The window's rectangle in root coordinates (the window manager's frame not counted).
X11Rect x11WindowRect(Display* display, Window window);

// What the running window manager offers of full screen, from its _NET_SUPPORTED; all false
// when no EWMH window manager runs (none, or one that does not announce itself).
struct X11WindowManager {
    bool running = false;
    bool fullscreen = false;          // _NET_WM_STATE_FULLSCREEN: one monitor
    bool fullscreenMonitors = false;  // _NET_WM_FULLSCREEN_MONITORS: spanning several
};
X11WindowManager x11WindowManager(Display* display);

}  // namespace plx
