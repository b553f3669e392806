#include "x11/x11_screen.h"

#include <X11/Xatom.h>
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

namespace plx {

namespace {
constexpr uint64_t kFrameNs = 10000000, kPulseNs = 50000000;
// A tick longer than this moves the next ones to the tick's thread.
constexpr uint64_t kLongTickNs = 20000000;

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
    background_.reset();  // waits for a running tick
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
    makeImage();
    return true;
}

void X11Screen::createOwnWindow() {
    const int screen = DefaultScreen(display_);
    const Window root = RootWindow(display_, screen);
    // At the screen's size: full screen even where no window manager honours the state.
    XSetWindowAttributes wa;
    wa.background_pixmap = None;  // no clearing to a background before each Expose
    wa.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    window_ = XCreateWindow(display_, root, 0, 0, static_cast<unsigned>(DisplayWidth(display_, screen)),
                            static_cast<unsigned>(DisplayHeight(display_, screen)), 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWBackPixmap | CWEventMask, &wa);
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
    const Atom fullscreen = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&fullscreen), 1);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapRaised(display_, window_);
    // With a window manager the window is mapped (and made full screen) in its own time: the
    // field is laid once it shows.
    XEvent e;
    do {
        XWindowEvent(display_, window_, StructureNotifyMask, &e);
    } while (e.type != MapNotify);
    visible_ = true;
    spanMonitors();
}

void X11Screen::spanMonitors() {
    // _NET_WM_STATE_FULLSCREEN alone covers one monitor; the window spans them all.
    int event, err, n = 0;
    if (!XineramaQueryExtension(display_, &event, &err) || !XineramaIsActive(display_)) return;
    XineramaScreenInfo* s = XineramaQueryScreens(display_, &n);
    if (!s) return;
    if (n > 1) {
        int top = 0, bottom = 0, left = 0, right = 0;
        for (int i = 1; i < n; ++i) {
            if (s[i].y_org < s[top].y_org) top = i;
            if (s[i].y_org + s[i].height > s[bottom].y_org + s[bottom].height) bottom = i;
            if (s[i].x_org < s[left].x_org) left = i;
            if (s[i].x_org + s[i].width > s[right].x_org + s[right].width) right = i;
        }
        XEvent m = {};
        m.xclient.type = ClientMessage;
        m.xclient.window = window_;
        m.xclient.message_type = XInternAtom(display_, "_NET_WM_FULLSCREEN_MONITORS", False);
        m.xclient.format = 32;
        m.xclient.data.l[0] = top;
        m.xclient.data.l[1] = bottom;
        m.xclient.data.l[2] = left;
        m.xclient.data.l[3] = right;
        m.xclient.data.l[4] = 1;
        XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &m);
    }
    XFree(s);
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

void X11Screen::makeImage() {
    dropImage();
    const int w = surface_->width(), h = surface_->height();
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
    for (const PixelRect& d : dirty_) putBox(d);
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

void X11Screen::timedTick() {
    const uint64_t t0 = nowNs();
    form_->frameTick();
    lastTickNs_ = nowNs() - t0;
}

void X11Screen::startTick() {
    const bool large = lastIndex(form_->balls) >= FrmScreen::kThreadedFromBalls || lastTickNs_ > kLongTickNs;
    if (!large || wakeFd_ < 0) {
        timedTick();
        flush();
        return;
    }
    if (!background_)
        background_ = std::make_unique<BackgroundTick>([this] {
            const uint64_t one = 1;
            if (write(wakeFd_, &one, sizeof one) < 0) {}  // a full counter still wakes the loop
        });
    background_->start([this] { timedTick(); });
}

void X11Screen::tickOver() {
    uint64_t n;
    if (read(wakeFd_, &n, sizeof n) < 0) {}
    if (!background_ || !background_->tryFinish()) return;
    flush();
    std::vector<XEvent> events;
    events.swap(waiting_);
    for (XEvent& e : events) {
        handle(e, false);
        if (ended_) return;
    }
}

void X11Screen::handleDuringTick(XEvent& e) {
    switch (e.type) {
    case ButtonPress: {
        const int b = coreButton(e.xbutton.button);
        if (!b || !gestures_) return;
        // Judged now, so that a double-click ends the program in the middle of the tick.
        if (doubleClick_.press(b, static_cast<uint32_t>(e.xbutton.time), e.xbutton.x, e.xbutton.y)) {
            form_->dblClick();
            return;
        }
        break;
    }
    case MotionNotify:
        // Moves in a row keep only the last, as the queue's are merged.
        if (!waiting_.empty() && waiting_.back().type == MotionNotify &&
            waiting_.back().xmotion.window == e.xmotion.window) {
            waiting_.back() = e;
            return;
        }
        break;
    case Expose:
    case ConfigureNotify:
    case ButtonRelease:
        break;
    default:
        handle(e);  // the end of the window, or nothing that touches the field
        return;
    }
    waiting_.push_back(e);
}

void X11Screen::handle(XEvent& e, bool fresh) {
    switch (e.type) {
    case Expose:
        if (e.xexpose.window == window_ && e.xexpose.count == 0) flush(true);
        break;
    case ConfigureNotify:
        if (e.xconfigure.window == window_) resize(e.xconfigure.width, e.xconfigure.height);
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
        if (fresh && doubleClick_.press(b, static_cast<uint32_t>(e.xbutton.time), e.xbutton.x, e.xbutton.y)) {
            form_->dblClick();
        } else {
            form_->mouseDown(b, shiftState(e.xbutton.state), surface_->worldX(e.xbutton.x),
                             surface_->worldY(e.xbutton.y));
        }
        flush();
        break;
    }
    case ButtonRelease: {
        const int b = coreButton(e.xbutton.button);
        if (!b || !gestures_) break;
        held_ &= ~b;
        form_->mouseUp(b, shiftState(e.xbutton.state), surface_->worldX(e.xbutton.x), surface_->worldY(e.xbutton.y));
        flush();
        break;
    }
    case MotionNotify: {
        if (!gestures_) break;
        // Only the latest of the moves queued one after another counts.
        while (fresh && XEventsQueued(display_, QueuedAlready) > 0) {
            XEvent next;
            XPeekEvent(display_, &next);
            if (next.type != MotionNotify || next.xmotion.window != e.xmotion.window) break;
            XNextEvent(display_, &e);
        }
        form_->mouseMove(held_, shiftState(e.xmotion.state), surface_->worldX(e.xmotion.x),
                         surface_->worldY(e.xmotion.y));
        flush();
        break;
    }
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
            if (tickRunning())
                handleDuringTick(e);
            else
                handle(e);
            if (ended_) break;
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
        if (!tickRunning()) {
            if (timer2Started_) {
                timer2Started_ = false;
                pulse.restart(now);
            }
            if (frame.due(now) && (ticks < 0 || done < ticks)) {
                startTick();
                frame.advance(now);
                ++done;
                if (ended_) return 0;
            }
            if (!tickRunning() && timer2_ && pulse.due(now)) {
                form_->pulseTick();
                flush();
                pulse.advance(now);
            }
        }
        XFlush(display_);
        if (XEventsQueued(display_, QueuedAlready) > 0) continue;
        pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const nfds_t np = wakeFd_ >= 0 ? 2 : 1;
        if (tickRunning()) {
            // No deadline while the tick runs: its end or an event wakes the loop.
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
        }
        if (np == 2 && (p[1].revents & POLLIN)) tickOver();
    }
    XSync(display_, False);
    return 0;
}

}  // namespace plx
