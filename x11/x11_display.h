#pragma once
// What the X11 files share: the display's dots per inch, the window a hack draws into, and the
// error handler that ends the program quietly when that window goes away.
#include <X11/Xlib.h>

#include <string>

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

}  // namespace plx
