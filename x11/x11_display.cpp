/*
 * Sets how the process reacts to X errors and asks the server about scaling, monitors, the window
 * to draw into and the window manager. onError reads one shared state, so a trap or a watched
 * window applies to the whole process. x11HackWindow and x11WindowManager query windows that may
 * vanish, so they do it inside a trap, which works only once x11InstallErrorHandler has run.
 * Missing scaling or monitor data falls back to 96 dpi and the plain screen.
 */
#include "x11/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xinerama.h>
#include <unistd.h>

#include <algorithm>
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
        // Only the first code is kept; returning lets the failed call report to its caller.
        if (s.trapped == Success) s.trapped = e->error_code;
        return 0;
    }
    // Tested after the trap, so X11Screen::open can probe a window it already watches and report
    // it missing instead of ending here.
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && s.watched && e->resourceid == s.watched) {
        // The window we draw into was destroyed: that is how a host ends a hack.
        std::fflush(stdout);
        // _exit flushes no stdio buffers, hence the fflush before it, and runs no destructors or
        // exit handlers.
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
    // Errors arrive late: this sync brings in those of earlier requests while they are still
    // fatal. Traps do not nest, since a second begin clears the recorded code and the first end
    // stops trapping.
    XSync(display, False);
    errorState().trapping = true;
    errorState().trapped = Success;
}

int x11UntrapErrors(Display* display) {
    // Trapping must still be on here, because the sync is what delivers the errors of the last
    // requests.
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
            // v.addr points into the database, so it is read before XrmDestroyDatabase. Text that
            // is no number gives 0, fails the range test and leaves 96; 144 passes and gives 1440
            // / 144 = 10.
            const double d = std::strtod(v.addr, nullptr);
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
        // Base 0 takes decimal and 0x hexadecimal, and *end rejects trailing characters: 0x1e00007
        // passes, 12abc fails. Whether the window exists is not tested here.
        const unsigned long id = std::strtoul(env, &end, 0);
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
    // A child can be destroyed between the tree query and the read of its property; untrapped,
    // that BadWindow would end the program.
    x11TrapErrors(display);
    if (XQueryTree(display, root, &r, &parent, &kids, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i) {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            // Xlib hands out format 32 items as C longs, so the cast to Window also holds where a
            // long has 64 bits.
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

std::vector<X11Rect> x11Monitors(Display* display) {
    std::vector<X11Rect> monitors;
    int event, err, n = 0;
    if (XineramaQueryExtension(display, &event, &err) && XineramaIsActive(display)) {
        if (XineramaScreenInfo* s = XineramaQueryScreens(display, &n)) {
            for (int i = 0; i < n; ++i) monitors.push_back({s[i].x_org, s[i].y_org, s[i].width, s[i].height});
            XFree(s);
        }
    }
    if (monitors.empty()) {
        const int screen = DefaultScreen(display);
        monitors.push_back({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
    }
    return monitors;
}

X11Rect x11Union(const std::vector<X11Rect>& monitors) {
    if (monitors.empty()) return {};
    // Works on edges, not sizes: 1920x1080 at 0,0 and 1280x1024 at 1920,56 reach right 3200 and
    // bottom 1080, giving {0, 0, 3200, 1080}.
    int l = monitors[0].x, t = monitors[0].y, r = l + monitors[0].width, b = t + monitors[0].height;
    for (const X11Rect& m : monitors) {
        l = std::min(l, m.x);
        t = std::min(t, m.y);
        r = std::max(r, m.x + m.width);
        b = std::max(b, m.y + m.height);
    }
    return {l, t, r - l, b - t};
}

X11Rect x11WindowRect(Display* display, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return {};
    int x = 0, y = 0;
    Window child;
    // a.x and a.y are relative to the parent, which may be a window manager's frame, so the
    // window's own corner is translated instead.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

namespace {
// One window id from a 32-bit property, 0 when there is none.
Window windowProperty(Display* display, Window w, Atom name) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display, w, name, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && items == 1 && data)
        found = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return found;
}
}  // namespace

X11WindowManager x11WindowManager(Display* display) {
    X11WindowManager wm;
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // A running manager names a child window that names itself; a stale id (the manager gone)
    // names nothing, or is an error.
    x11TrapErrors(display);
    const Window child = windowProperty(display, root, check);
    // If the root names 0x400001, that window's own property must hold 0x400001 too; an id since
    // reused by an unrelated window fails this.
    wm.running = child && windowProperty(display, child, check) == child;
    x11UntrapErrors(display);
    if (!wm.running) return wm;
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    const Atom monitors = XInternAtom(display, "_NET_WM_FULLSCREEN_MONITORS", False);
    Atom type;
    int format;
    unsigned long items = 0, after;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so up to 65536 atoms are read. A missing property comes back
    // with another type and leaves both flags false.
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 65536, False, XA_ATOM,
                           &type, &format, &items, &after, &data) == Success &&
        type == XA_ATOM && format == 32 && data) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < items; ++i) {
            if (atoms[i] == fullscreen) wm.fullscreen = true;
            if (atoms[i] == monitors) wm.fullscreenMonitors = true;
        }
    }
    if (data) XFree(data);
    return wm;
}

}  // namespace plx
