/*
 * Sets up a System V shared memory segment that this process and the X server both map, so a copy
 * sends only a request and no pixels. Creation goes from cheap checks to image, segment and server
 * attachment, and a failure at any step returns null while the destructor releases what exists so
 * far. Afterwards a count of awaited completion events links sending, event handling and waiting.
 */
#include "x11/x11_shmImage.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include "x11/x11_display.h"

namespace plx {

bool X11ShmImage::localConnection(Display* display) {
    sockaddr_storage a = {};
    socklen_t n = sizeof a;
    return getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&a), &n) == 0 && a.ss_family == AF_UNIX;
}

std::unique_ptr<X11ShmImage> X11ShmImage::create(Display* display, Visual* visual, int depth, int width, int height) {
    if (width <= 0 || height <= 0 || !XShmQueryExtension(display) || !localConnection(display)) return nullptr;
    std::unique_ptr<X11ShmImage> s(new X11ShmImage(display));
    s->image_ = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &s->info_,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Callers address the pixels as uint32_t with a stride of bytes_per_line / 4, which holds only
    // for 32-bit pixels.
    if (!s->image_ || s->image_->bits_per_pixel != 32) return nullptr;
    s->info_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(s->image_->bytes_per_line) * static_cast<size_t>(height),
                            IPC_CREAT | 0600);
    if (s->info_.shmid < 0) return nullptr;
    void* at = shmat(s->info_.shmid, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        shmctl(s->info_.shmid, IPC_RMID, nullptr);
        s->info_.shmid = -1;
        return nullptr;
    }
    s->info_.shmaddr = s->image_->data = static_cast<char*>(at);
    s->info_.readOnly = True;
    // A server that cannot reach the segment (another user's, a container's) says BadAccess.
    x11TrapErrors(display);
    // A refusal comes back as an asynchronous X error, so the return value alone does not prove
    // that the server attached.
    const Status ok = XShmAttach(display, &s->info_);
    const int error = x11UntrapErrors(display);
    // The segment goes when both sides have let it go, also if this process dies.
    shmctl(s->info_.shmid, IPC_RMID, nullptr);
    if (!ok || error != Success) return nullptr;
    s->attached_ = true;
    // The server assigns extension event numbers at run time, so the type is computed per
    // connection.
    s->completionType_ = XShmGetEventBase(display) + ShmCompletion;
    return s;
}

// Also runs on a half-built object, hence the test before each step.
X11ShmImage::~X11ShmImage() {
    if (attached_) {
        settle();
        XShmDetach(display_, &info_);
        XSync(display_, False);
    }
    if (info_.shmaddr) shmdt(info_.shmaddr);
    if (image_) {
        image_->data = nullptr;  // the segment, not Xlib's to free
        XDestroyImage(image_);
    }
}

void X11ShmImage::put(Drawable to, GC gc, const PixelRect& box, bool last) {
    // Source and destination share coordinates, and right and bottom are exclusive: left 10, right
    // 30 copies 20 columns.
    XShmPutImage(display_, to, gc, image_, box.left, box.top, box.left, box.top, static_cast<unsigned>(box.right - box.left),
                 static_cast<unsigned>(box.bottom - box.top), last ? True : False);
    if (last) ++pending_;
}

bool X11ShmImage::takeCompletion(const XEvent& e) {
    if (e.type != completionType_ || reinterpret_cast<const XShmCompletionEvent&>(e).shmseg != info_.shmseg)
        return false;
    // The test keeps the count from going below zero.
    if (pending_ > 0) --pending_;
    return true;
}

void X11ShmImage::settle() {
    while (pending_ > 0) {
        XEvent e;
        // Blocks until a match and leaves other events queued in order. A completion dequeued
        // elsewhere must go through takeCompletion(), or this waits for an event already gone.
        XIfEvent(
            display_, &e,
            [](Display*, XEvent* ev, XPointer self) -> Bool {
                const auto* s = reinterpret_cast<X11ShmImage*>(self);
                return ev->type == s->completionType_ &&
                       reinterpret_cast<const XShmCompletionEvent*>(ev)->shmseg == s->info_.shmseg;
            },
            reinterpret_cast<XPointer>(this));
        --pending_;
    }
}

}  // namespace plx
