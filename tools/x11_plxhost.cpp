// x11_plxhost: a stand-in for xscreensaver's windows, for tests and for trying plx as a hack.
//   x11_plxhost [W H [32]]   two windows: the hack's (W x H at (0, 0), white, taking button presses
//                       as the daemon's own window does) and a second one (300 x 200 at
//                       (W + 20, 0), grey) for $XSCREENSAVER_WINDOW. Prints "HACK=0x.. OTHER=0x..".
//                       With 32, the hack's window has a 32-bit (alpha) TrueColor visual.
// Then reads commands on stdin: "resize W H" (the hack's window), "destroy" (the hack's window),
// "vroot" (marks the second window as a window manager's virtual root, __SWM_VROOT), "pixel X Y"
// (prints "pixel: 0x..", the hack's window's pixel value as its visual holds it), "quit".
// It ends at "quit" or the end of stdin.
//   x11_plxhost --close WID   asks window WID to close, as a window manager's close button does
//                       (WM_DELETE_WINDOW), and exits.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
int askToClose(Display* d, Window w) {
    XEvent m = {};
    m.xclient.type = ClientMessage;
    m.xclient.window = w;
    m.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    m.xclient.format = 32;
    m.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    m.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &m);
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--close") == 0) {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return 1;
        return askToClose(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    }
    const unsigned w = argc >= 3 ? static_cast<unsigned>(std::atoi(argv[1])) : 400;
    const unsigned h = argc >= 3 ? static_cast<unsigned>(std::atoi(argv[2])) : 300;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x11_plxhost: cannot open display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    const int s = DefaultScreen(d);
    XSetWindowAttributes wa;
    wa.override_redirect = True;  // placed where asked, with or without a window manager
    wa.background_pixel = WhitePixel(d, s);
    Window hack;
    XVisualInfo argb;
    if (argc >= 4 && std::atoi(argv[3]) == 32 && XMatchVisualInfo(d, s, 32, TrueColor, &argb)) {
        // A window of another depth than its parent's needs its own colormap and border.
        wa.colormap = XCreateColormap(d, root, argb.visual, AllocNone);
        wa.border_pixel = 0;
        wa.background_pixel = 0xffffffff;
        hack = XCreateWindow(d, root, 0, 0, w, h, 0, 32, InputOutput, argb.visual,
                             CWOverrideRedirect | CWBackPixel | CWColormap | CWBorderPixel, &wa);
        wa.background_pixel = WhitePixel(d, s);
    } else {
        hack = XCreateWindow(d, root, 0, 0, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel, &wa);
    }
    wa.background_pixel = 0x808080;
    const Window other = XCreateWindow(d, root, static_cast<int>(w) + 20, 0, 300, 200, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &wa);
    XStoreName(d, hack, "plxhost hack");
    XStoreName(d, other, "plxhost other");
    // What the daemon's window selects: its clicks unblank the screen.
    XSelectInput(d, hack, ButtonPressMask | ButtonReleaseMask | KeyPressMask | ExposureMask | StructureNotifyMask);
    XMapRaised(d, hack);
    XMapRaised(d, other);
    XSync(d, False);
    std::printf("HACK=0x%lx OTHER=0x%lx\n", hack, other);
    std::fflush(stdout);
    std::string line;
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        pollfd p[2] = {{0, POLLIN, 0}, {ConnectionNumber(d), POLLIN, 0}};
        if (poll(p, 2, -1) < 0) continue;
        if (!(p[0].revents & (POLLIN | POLLHUP))) continue;
        char buf[256];
        const ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = line.find('\n')) != std::string::npos) {
            const std::string cmd = line.substr(0, nl);
            line.erase(0, nl + 1);
            unsigned nw, nh;
            int px, py;
            if (std::sscanf(cmd.c_str(), "resize %u %u", &nw, &nh) == 2 && hack) {
                XResizeWindow(d, hack, nw, nh);
            } else if (cmd == "destroy" && hack) {
                XDestroyWindow(d, hack);
                hack = 0;
            } else if (std::sscanf(cmd.c_str(), "pixel %d %d", &px, &py) == 2 && hack) {
                if (XImage* im = XGetImage(d, hack, px, py, 1, 1, AllPlanes, ZPixmap)) {
                    std::printf("pixel: 0x%08lx\n", XGetPixel(im, 0, 0));
                    XDestroyImage(im);
                }
            } else if (cmd == "vroot") {
                Window self = other;
                XChangeProperty(d, other, XInternAtom(d, "__SWM_VROOT", False), XA_WINDOW, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(&self), 1);
            } else if (cmd == "quit") {
                XCloseDisplay(d);
                return 0;
            }
            XSync(d, False);
            std::printf("done: %s\n", cmd.c_str());
            std::fflush(stdout);
        }
    }
    XCloseDisplay(d);
    return 0;
}
