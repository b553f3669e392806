/*
 * Picks the window to draw into, reads the display's scale and decides what an X error does to the
 * process. The trap and watch calls only set fields in one static ErrorState, which onError reads
 * when an error arrives, so they have no effect until x11InstallErrorHandler has run.
 * x11HackWindow sets the trap itself while it searches the root's children.
 */
#include "x11/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace plx {

namespace {
// Xlib's error handler is one per process; so is what it needs to know.
struct ErrorState {
    Window watched = 0;
    bool trapping = false;
    int trapped = Success;
};
ErrorState& errorState() {
    static ErrorState s;
    return s;
}

int onError(Display* display, XErrorEvent* e) {
    ErrorState& s = errorState();
    if (s.trapping) {
        if (s.trapped == Success) s.trapped = e->error_code;
        return 0;
    }
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && s.watched && e->resourceid == s.watched) {
        // The window we draw into was destroyed: that is how a host ends a hack.
        std::fflush(stdout);
        // _exit does not flush stdio, hence the fflush before it.
        _exit(0);
    }
    char text[256];
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::fprintf(stderr, "plx: X error: %s (request %d.%d, resource 0x%lx)\n", text, e->request_code,
                 e->minor_code, e->resourceid);
    std::fflush(stderr);
    _exit(1);
}
}  // namespace

void x11InstallErrorHandler() { XSetErrorHandler(onError); }
void x11WatchWindow(Window window) { errorState().watched = window; }

void x11TrapErrors(Display* display) {
    // Errors arrive asynchronously: syncing first lets those of earlier requests reach onError
    // before the trap is set.
    XSync(display, False);
    errorState().trapping = true;
    errorState().trapped = Success;
}

int x11UntrapErrors(Display* display) {
    // Waits until the server has handled everything sent inside the trap, so its errors are
    // recorded rather than fatal.
    XSync(display, False);
    errorState().trapping = false;
    return errorState().trapped;
}

double x11TwipsPerPixel(Display* display) {
    double dpi = 96;
    XrmInitialize();
    if (const char* rm = XResourceManagerString(display)) {
        XrmDatabase db = XrmGetStringDatabase(rm);
        char* type = nullptr;
        XrmValue v;
        if (db && XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &v) && v.addr) {
            const double d = std::strtod(v.addr, nullptr);
            // Text that is no number parses as 0 and keeps 96; "144" passes and gives 1440 / 144 =
            // 10 twips.
            if (d >= 24 && d <= 1440) dpi = d;
        }
        if (db) XrmDestroyDatabase(db);
    }
    return 1440.0 / dpi;
}

Window x11HackWindow(Display* display, std::string& error) {
    const Window root = DefaultRootWindow(display);
    if (const char* env = std::getenv("XSCREENSAVER_WINDOW"); env && *env) {
        char* end = nullptr;
        errno = 0;
        const unsigned long id = std::strtoul(env, &end, 0);
        // The whole text must be a nonzero number, decimal or with 0x: "0x1a" gives 26, "12z"
        // fails because parsing stops at the z.
        if (errno || !end || *end || id == 0) {
            error = std::string("XSCREENSAVER_WINDOW names no window: '") + env + "'";
            return 0;
        }
        return id;
    }
    // A window manager's virtual root, as the children of the root window announce it.
    const Atom vroot = XInternAtom(display, "__SWM_VROOT", False);
    Window r, parent, *kids = nullptr;
    unsigned int n = 0;
    Window found = 0;
    // A child may be destroyed before its property is read; the trap turns that BadWindow into a
    // failed read.
    x11TrapErrors(display);
    if (XQueryTree(display, root, &r, &parent, &kids, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i) {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            // Xlib hands back format 32 items as longs, so the single item can be read as a
            // Window.
            if (XGetWindowProperty(display, kids[i], vroot, 0, 1, False, XA_WINDOW, &type, &format, &items, &after,
                                   &data) == Success &&
                type == XA_WINDOW && format == 32 && items == 1 && data)
                found = *reinterpret_cast<Window*>(data);
            if (data) XFree(data);
        }
        if (kids) XFree(kids);
    }
    x11UntrapErrors(display);
    return found ? found : root;
}

}  // namespace plx
