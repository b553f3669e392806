#include "x11/x11_screen.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "sim/workers.h"
#include "x11/x11_display.h"
#include "x11/x11_shmImage.h"

namespace plx {

namespace {
constexpr uint64_t kFrameNs = 10000000, kPulseNs = 50000000;

uint64_t nowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// X buttons 1/3/2/8/9 as the core's left/right/middle/X1/X2; the wheel (4-7) is none.
int coreButton(unsigned int b) {
    switch (b) {
    case 1: return kLeftButton;
    case 2: return kMiddleButton;
    case 3: return kRightButton;
    case 8: return kXButton1;
    case 9: return kXButton2;
    }
    return 0;
}

int shiftState(unsigned int state) {
    int s = 0;
    if (state & ShiftMask) s |= 1;
    if (state & ControlMask) s |= 2;
    return s;
}

int lowBit(unsigned long m) { return m ? __builtin_ctzl(m) : 0; }
int bits(unsigned long m) { return __builtin_popcountl(m); }

bool hostIsLsbFirst() {
    const uint32_t one = 1;
    unsigned char c;
    std::memcpy(&c, &one, 1);
    return c == 1;
}
}  // namespace

X11Screen::X11Screen(Display* display, Window target, SettingsStore& settings, double twipsPerPixel)
    : display_(display), target_(target), settings_(settings), twipsPerPixel_(twipsPerPixel) {}

X11Screen::~X11Screen() {
    queue_.reset();  // waits for a running tick
    if (wakeFd_ >= 0) close(wakeFd_);
    dropImage();
    if (gc_) XFreeGC(display_, gc_);
    if (own_ && window_) XDestroyWindow(display_, window_);
}

bool X11Screen::open(std::string& error) {
    own_ = target_ == 0;
    if (own_)
        createOwnWindow();
    else
        window_ = target_;
    // Drawing into a window that is gone ends the program quietly (see x11InstallErrorHandler).
    x11WatchWindow(window_);
    XWindowAttributes a;
    x11TrapErrors(display_);
    const Status got = XGetWindowAttributes(display_, window_, &a);
    if (x11UntrapErrors(display_) != Success || !got) {
        error = "no such window: 0x" + [&] {
            char b[32];
            std::snprintf(b, sizeof b, "%lx", window_);
            return std::string(b);
        }();
        return false;
    }
    visual_ = a.visual;
    depth_ = a.depth;
    colormap_ = a.colormap ? a.colormap : DefaultColormapOfScreen(a.screen);
    width_ = std::max(a.width, 1);
    height_ = std::max(a.height, 1);
    if (!own_) {
        // Button presses go to one client only: where the host takes them (the daemon's window
        // does), asking for them again is BadAccess. The field then runs without gestures.
        long mask = ExposureMask | StructureNotifyMask;
        gestures_ = !(a.all_event_masks & (ButtonPressMask | ButtonReleaseMask));
        x11TrapErrors(display_);
        XSelectInput(display_, window_, mask | (gestures_ ? ButtonPressMask | ButtonReleaseMask | PointerMotionMask : 0));
        if (x11UntrapErrors(display_) != Success) {
            gestures_ = false;
            XSelectInput(display_, window_, mask);
        }
    }
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    trueColor_ = visual_->c_class == TrueColor || visual_->c_class == DirectColor;
    masks_[0] = visual_->red_mask;
    masks_[1] = visual_->green_mask;
    masks_[2] = visual_->blue_mask;
    int formats = 0;
    int bpp = 0;
    if (XPixmapFormatValues* f = XListPixmapFormats(display_, &formats)) {
        for (int i = 0; i < formats; ++i)
            if (f[i].depth == depth_) bpp = f[i].bits_per_pixel;
        XFree(f);
    }
    // The surface's 0x00RRGGBB pixels are a 24-bit TrueColor visual's own layout. A 32-bit
    // (alpha) visual needs its alpha bits set, so it takes the converting path.
    direct_ = trueColor_ && depth_ == 24 && bpp == 32 && masks_[0] == 0xff0000 && masks_[1] == 0xff00 &&
              masks_[2] == 0xff;
    surface_ = std::make_unique<RasterSurface>(width_, height_, twipsPerPixel_, kDesignBackColor);
    form_ = std::make_unique<FrmScreen>(*surface_, *this, settings_, nowNs);
    form_->useThreads(Workers::cores());
    queue_ = std::make_unique<TickQueue>(*form_, *surface_, static_cast<QueueShell&>(*this), [this] {
        const uint64_t one = 1;
        if (write(wakeFd_, &one, sizeof one) < 0) {}  // a full counter still wakes the loop
    });
    makeImage();
    if (showFps_) startFrameRate();
    return true;
}

void X11Screen::startFrameRate() {
    // In the own window, in the corner of the first monitor (the primary), which shows it
    // whatever the others' sizes; in a hack's window, in its own corner.
    X11Rect area{0, 0, width_, height_};
    if (own_) {
        const X11Rect at = x11WindowRect(display_, window_);
        area = x11Monitors(display_).front();
        area.x -= at.x;
        area.y -= at.y;
    }
    fps_ = std::make_unique<X11FrameRate>(display_, window_, convert(0xffffff), convert(0), area);
}

void X11Screen::createOwnWindow() {
    const int screen = DefaultScreen(display_);
    const Window root = RootWindow(display_, screen);
    const std::vector<X11Rect> monitors = x11Monitors(display_);
    const X11Rect all = x11Union(monitors);
    const X11WindowManager wm = x11WindowManager(display_);
    // _NET_WM_STATE_FULLSCREEN alone covers one monitor. Where the window manager cannot make
    // it span several (openbox), or no window manager that speaks EWMH runs, the window places
    // itself over the union of the monitors, where no window manager moves or frames it.
    managed_ = wm.fullscreen && (monitors.size() == 1 || wm.fullscreenMonitors);
    XSetWindowAttributes wa;
    wa.background_pixmap = None;  // no clearing to a background before each Expose
    wa.override_redirect = managed_ ? False : True;
    wa.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                    KeyPressMask | VisibilityChangeMask;
    window_ = XCreateWindow(display_, root, all.x, all.y, static_cast<unsigned>(std::max(all.width, 1)),
                            static_cast<unsigned>(std::max(all.height, 1)), 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWBackPixmap | CWEventMask | CWOverrideRedirect, &wa);
    gestures_ = true;
    XStoreName(display_, window_, "PLX");
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("PLX"), 3);
    XClassHint hint;
    char name[] = "plx", cls[] = "PLX";
    hint.res_name = name;
    hint.res_class = cls;
    XSetClassHint(display_, window_, &hint);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    if (managed_) setFullscreenHints(monitors);
    XMapRaised(display_, window_);
    // The request follows the map at once: the window manager takes it as it manages the window.
    if (managed_) sendFullscreenMonitors(monitors);
    awaitPlace(all);
    visible_ = true;
}

void X11Screen::setFullscreenHints(const std::vector<X11Rect>& monitors) {
    const Atom fullscreen = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&fullscreen), 1);
    if (monitors.size() < 2) return;
    // The monitors at the top, bottom, left and right edges of the union. Set before mapping for
    // the window managers that read it then; the others take the request after the map.
    long edges[4] = {0, 0, 0, 0};
    for (size_t i = 1; i < monitors.size(); ++i) {
        const X11Rect& m = monitors[i];
        const X11Rect* e[4] = {&monitors[static_cast<size_t>(edges[0])], &monitors[static_cast<size_t>(edges[1])],
                               &monitors[static_cast<size_t>(edges[2])], &monitors[static_cast<size_t>(edges[3])]};
        if (m.y < e[0]->y) edges[0] = static_cast<long>(i);
        if (m.y + m.height > e[1]->y + e[1]->height) edges[1] = static_cast<long>(i);
        if (m.x < e[2]->x) edges[2] = static_cast<long>(i);
        if (m.x + m.width > e[3]->x + e[3]->width) edges[3] = static_cast<long>(i);
    }
    std::copy(edges, edges + 4, edges_);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_FULLSCREEN_MONITORS", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(edges), 4);
}

void X11Screen::sendFullscreenMonitors(const std::vector<X11Rect>& monitors) {
    if (monitors.size() < 2) return;
    XEvent m = {};
    m.xclient.type = ClientMessage;
    m.xclient.window = window_;
    m.xclient.message_type = XInternAtom(display_, "_NET_WM_FULLSCREEN_MONITORS", False);
    m.xclient.format = 32;
    for (int k = 0; k < 4; ++k) m.xclient.data.l[k] = edges_[k];
    m.xclient.data.l[4] = 1;  // a normal application's request
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &m);
}

void X11Screen::awaitPlace(const X11Rect& want) {
    // The limit for the window manager's last word on the size, from the map on: icewm grows a
    // full-screen window over the other monitors some milliseconds after mapping it.
    constexpr uint64_t kPlaceLimitNs = 1500000000;
    const int fd = ConnectionNumber(display_);
    uint64_t limit = 0;
    bool resent = false;
    for (;;) {
        XEvent e;
        while (XCheckWindowEvent(display_, window_, StructureNotifyMask, &e)) {
            if (e.type == MapNotify) mapped_ = true;
            if (e.type == UnmapNotify) mapped_ = false;
        }
        const uint64_t now = nowNs();
        if (mapped_) {
            if (!limit) limit = now + kPlaceLimitNs;
            if (!managed_) {
                grabInput();
                return;
            }
            if (!resent) {
                // Again now that the window is surely managed: some take it only then.
                sendFullscreenMonitors(x11Monitors(display_));
                resent = true;
            }
            if (x11WindowRect(display_, window_) == want || now >= limit) return;
        }
        XFlush(display_);
        pollfd p = {fd, POLLIN, 0};
        // Before the map there is no limit, as before any window shows; after it, a short one.
        const int wait = limit ? static_cast<int>(std::min<uint64_t>((limit - now) / 1000000 + 1, 100)) : 100;
        poll(&p, 1, wait);
    }
}

void X11Screen::grabInput() {
    // Past the window manager nothing gives the window the keyboard: it takes the keyboard and
    // the pointer (its own events still come to it as before), so that the keys that end it and
    // every click reach it whatever else is mapped. A key or button held at the start keeps
    // another client's grab for a moment: retry for up to a second.
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    bool keyboard = false, pointer = false;
    for (int i = 0; i < 100 && !(keyboard && pointer); ++i) {
        if (i) {
            const timespec pause = {0, 10000000};
            nanosleep(&pause, nullptr);
        }
        if (!keyboard)
            keyboard = XGrabKeyboard(display_, window_, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (!pointer)
            pointer = XGrabPointer(display_, window_, True, mask, GrabModeAsync, GrabModeAsync, None, None,
                                   CurrentTime) == GrabSuccess;
    }
}

std::vector<FieldRect> X11Screen::monitorRects() const {
    std::vector<FieldRect> rects;
    int event, err, n = 0;
    if (!XineramaQueryExtension(display_, &event, &err) || !XineramaIsActive(display_)) return rects;
    XineramaScreenInfo* s = XineramaQueryScreens(display_, &n);
    if (!s) return rects;
    // Where the window manager put the window: the monitors are in root coordinates.
    int ox = 0, oy = 0;
    Window child;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &ox, &oy, &child);
    auto tw = [&](int px, int from) { return static_cast<float>((px - from) * twipsPerPixel_); };
    for (int i = 0; i < n; ++i)
        rects.push_back({tw(s[i].x_org, ox), tw(s[i].y_org, oy), tw(s[i].x_org + s[i].width, ox),
                         tw(s[i].y_org + s[i].height, oy)});
    XFree(s);
    return rects;
}

void X11Screen::onKey(XKeyEvent& k) {
    // Escape and q end the own window, as they end other full-screen programs. A hack takes no
    // keys: they are the daemon's.
    if (!own_) return;
    char c = 0;
    KeySym sym = NoSymbol;
    XLookupString(&k, &c, 1, &sym, nullptr);
    if (sym == XK_Escape || c == 'q' || c == 'Q') ended_ = true;
}

void X11Screen::onShowing(const XEvent& e) {
    if (!own_ || e.xany.window != window_) return;
    const bool was = shown();
    if (e.type == MapNotify) mapped_ = true;
    if (e.type == UnmapNotify) mapped_ = false;  // also minimised
    if (e.type == VisibilityNotify) obscured_ = e.xvisibility.state == VisibilityFullyObscured;
    if (!was && shown()) resumed_ = true;
}

void X11Screen::makeImage() {
    dropImage();
    const int w = surface_->width(), h = surface_->height();
    if (direct_ && makeShmImage()) return;
    if (direct_) {
        image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                              reinterpret_cast<char*>(const_cast<uint32_t*>(surface_->pixels())),
                              static_cast<unsigned>(w), static_cast<unsigned>(h), 32, surface_->stride() * 4);
        // The pixels are in this machine's order; Xlib swaps them if the server's differs.
        if (image_) image_->byte_order = hostIsLsbFirst() ? LSBFirst : MSBFirst;
    } else {
        image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                              static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        if (image_) {
            image_->data = static_cast<char*>(std::calloc(static_cast<size_t>(image_->bytes_per_line), static_cast<size_t>(h)));
            if (!image_->data) {
                XDestroyImage(image_);
                image_ = nullptr;
            }
        }
    }
}

void X11Screen::dropImage() {
    if (shm_) {
        surface_->detachPixels();
        shm_.reset();
    }
    if (!image_) return;
    if (direct_) image_->data = nullptr;  // the surface's pixels, not Xlib's to free
    XDestroyImage(image_);
    image_ = nullptr;
}

unsigned long X11Screen::convert(uint32_t rgb) {
    const unsigned c[3] = {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
    if (trueColor_) {
        unsigned long v = 0;
        for (int k = 0; k < 3; ++k) {
            const unsigned long top = (1ul << bits(masks_[k])) - 1;
            v |= ((c[k] * top + 127) / 255) << lowBit(masks_[k]);
        }
        // Bits outside the colour masks (a 32-bit visual's alpha): opaque.
        if (depth_ == 32) v |= 0xfffffffful & ~(masks_[0] | masks_[1] | masks_[2]);
        return v;
    }
    // A colour-mapped visual: one colour cell per colour drawn (the field uses a handful).
    auto it = allocated_.find(rgb);
    if (it != allocated_.end()) return it->second;
    XColor xc = {};
    xc.red = static_cast<unsigned short>(c[0] * 257);
    xc.green = static_cast<unsigned short>(c[1] * 257);
    xc.blue = static_cast<unsigned short>(c[2] * 257);
    xc.flags = DoRed | DoGreen | DoBlue;
    const unsigned long p = XAllocColor(display_, colormap_, &xc) ? xc.pixel : BlackPixel(display_, DefaultScreen(display_));
    allocated_[rgb] = p;
    return p;
}

void X11Screen::putBox(const PixelRect& box) {
    const int l = std::max(box.left, 0), t = std::max(box.top, 0);
    const int r = std::min(box.right, surface_->width()), b = std::min(box.bottom, surface_->height());
    if (r <= l || b <= t || !image_) return;
    if (!direct_) {
        uint32_t last = 0xffffffffu;
        unsigned long value = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) {
                const uint32_t p = surface_->pixel(x, y);
                if (p != last) {
                    last = p;
                    value = convert(p);
                }
                XPutPixel(image_, x, y, value);
            }
    }
    XPutImage(display_, window_, gc_, image_, l, t, l, t, static_cast<unsigned>(r - l), static_cast<unsigned>(b - t));
}

void X11Screen::flush(bool whole) {
    surface_->takeDirtyRects(dirty_);
    if (whole) dirty_.assign(1, PixelRect{0, 0, surface_->width(), surface_->height()});
    copyBoxes(dirty_);
    if (fps_) fps_->drawOver(dirty_);
}

void X11Screen::resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == surface_->width() && height == surface_->height()) return;
    // The frame stays as it was laid: more or less of it shows.
    surface_->resize(width, height);
    makeImage();
    flush(true);
}

void X11Screen::setVisible(bool visible) {
    visible_ = visible;
    if (!own_) return;
    if (visible)
        XMapRaised(display_, window_);
    else
        XUnmapWindow(display_, window_);
}

void X11Screen::setTimer2Enabled(bool enabled) {
    if (enabled && !timer2_) timer2Started_ = true;  // the interval runs from now
    timer2_ = enabled;
}

void X11Screen::tickOver() {
    uint64_t n;
    if (read(wakeFd_, &n, sizeof n) < 0) {}
    queue_->tickDone();
}

void X11Screen::handle(XEvent& e) {
    switch (e.type) {
    case Expose:
        if (e.xexpose.window == window_ && e.xexpose.count == 0) queue_->keep({InputEvent::Kind::Copy});
        break;
    case ConfigureNotify:
        if (e.xconfigure.window == window_)
            queue_->keep({InputEvent::Kind::Resize, 0, 0, e.xconfigure.width, e.xconfigure.height});
        break;
    case KeyPress:
        onKey(e.xkey);
        break;
    case MapNotify:
    case UnmapNotify:
    case VisibilityNotify:
        onShowing(e);
        break;
    case DestroyNotify:
        if (e.xdestroywindow.window == window_) {
            window_ = 0;
            own_ = false;
            ended_ = true;
        }
        break;
    case ClientMessage:
        if (own_ && static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow_) ended_ = true;
        break;
    case ButtonPress: {
        const int b = coreButton(e.xbutton.button);
        if (!b || !gestures_) break;
        held_ |= b;
        // X's implicit grab keeps the pointer from press to release: the release comes here.
        // Judged now, so that a double-click ends the program also in the middle of a tick.
        queue_->press({InputEvent::Kind::Press, b, shiftState(e.xbutton.state), e.xbutton.x, e.xbutton.y},
                      static_cast<uint32_t>(e.xbutton.time));
        break;
    }
    case ButtonRelease: {
        const int b = coreButton(e.xbutton.button);
        if (!b || !gestures_) break;
        held_ &= ~b;
        queue_->keep({InputEvent::Kind::Release, b, shiftState(e.xbutton.state), e.xbutton.x, e.xbutton.y});
        break;
    }
    case MotionNotify:
        if (!gestures_) break;
        queue_->keep({InputEvent::Kind::Move, held_, shiftState(e.xmotion.state), e.xmotion.x, e.xmotion.y});
        break;
    }
}

int X11Screen::run(long long ticks) {
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The own window spans every monitor; its balls stay where a monitor shows them. A hack's
    // window is the daemon's (one per screen) or a preview: the plain frame.
    form_->start(own_ ? monitorRects() : std::vector<FieldRect>{});
    flush(true);
    Deadline frame(kFrameNs), pulse(kPulseNs);
    frame.restart(nowNs());
    long long done = 0;
    const int fd = ConnectionNumber(display_);
    for (;;) {
        if (ticks >= 0 && done >= ticks && !tickRunning()) break;
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            handle(e);
            if (ended_) break;
            // What was read runs once Xlib holds no more (so that moves in a row are merged),
            // or after the running tick.
            if (XEventsQueued(display_, QueuedAlready) == 0) queue_->run();
        }
        if (ended_) {
            // A tick still running on its thread is not waited for: the end is at once.
            if (tickRunning()) {
                XFlush(display_);
                _exit(0);
            }
            return 0;
        }
        uint64_t now = nowNs();
        if (resumed_) {
            // Shown again: the field goes on from where it stopped, its ticks from now.
            resumed_ = false;
            frame.restart(now);
            pulse.restart(now);
        }
        if (!tickRunning() && shown()) {
            if (timer2Started_) {
                timer2Started_ = false;
                pulse.restart(now);
            }
            if (frame.due(now) && (ticks < 0 || done < ticks)) {
                if (fps_) fps_->frame(now);
                queue_->frameTimer(true, wakeFd_ >= 0);
                frame.advance(now);
                ++done;
                if (ended_) return 0;
            }
            if (!tickRunning() && timer2_ && pulse.due(now)) {
                queue_->post({InputEvent::Kind::Pulse});
                pulse.advance(now);
            }
        }
        XFlush(display_);
        if (XEventsQueued(display_, QueuedAlready) > 0) continue;
        pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const nfds_t np = wakeFd_ >= 0 ? 2 : 1;
        if (tickRunning() || !shown()) {
            // No deadline while the tick runs (its end or an event wakes the loop), nor while
            // nothing shows the field (an event shows it again).
            ppoll(p, np, nullptr, nullptr);
        } else {
            now = nowNs();
            uint64_t next = frame.next();
            if (timer2_) next = std::min(next, pulse.next());
            const uint64_t wait = next > now ? next - now : 0;
            timespec ts;
            ts.tv_sec = static_cast<time_t>(wait / 1000000000u);
            ts.tv_nsec = static_cast<long>(wait % 1000000000u);
            ppoll(p, np, &ts, nullptr);
            if (fps_) fps_->slept(nowNs() - now);
        }
        if (np == 2 && (p[1].revents & POLLIN)) tickOver();
    }
    XSync(display_, False);
    return 0;
}

}  // namespace plx
