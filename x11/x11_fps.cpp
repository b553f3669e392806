/*
 * Measures frame rate and load and paints them straight onto the window. frame() counts ticks and
 * slept() adds idle time until at least a second has passed; then the text is renewed. drawOver()
 * belongs after each copy of the surface to the window, and repaints only if a copied box overlaps
 * the text's box or the text changed.
 */
#include "x11/x11_fps.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace plx {

namespace {
// xscreensaver's hacks draw theirs in an 18-point bold monospace face; core fonts of that
// kind, then the one every server has.
const char* const kFonts[] = {"-*-courier-bold-r-normal-*-18-*-*-*-m-*-iso8859-1",
                              "-misc-fixed-bold-r-normal--18-*-*-*-*-*-iso8859-1", "9x15bold", "fixed"};
constexpr int kMargin = 10;
constexpr const char* kWidest = "Load: 100.0% ";
}  // namespace

X11FrameRate::X11FrameRate(Display* display, Window window, unsigned long white, unsigned long black, X11Rect area)
    : display_(display), window_(window), white_(white), black_(black), area_(area) {
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    for (const char* name : kFonts)
        if ((font_ = XLoadQueryFont(display_, name))) break;
    // Tells the destructor how to release the font: a loaded one is unloaded, while the graphics
    // context's default has only its description freed.
    ownFont_ = font_ != nullptr;
    if (font_)
        XSetFont(display_, gc_, font_->fid);
    else
        font_ = XQueryFont(display_, XGContextFromGC(gc_));  // the server's default
}

X11FrameRate::~X11FrameRate() {
    if (font_) {
        if (ownFont_)
            XFreeFont(display_, font_);
        else
            XFreeFontInfo(nullptr, font_, 1);
    }
    XFreeGC(display_, gc_);
}

void X11FrameRate::frame(uint64_t nowNs) {
    // 0 means no interval has begun. The first frame only sets the start, and idle time gathered
    // before it is dropped.
    if (since_ == 0) {
        since_ = nowNs;
        slept_ = 0;
        return;
    }
    ++frames_;
    const uint64_t elapsed = nowNs - since_;
    if (elapsed < 1000000000u) return;
    const double seconds = static_cast<double>(elapsed) / 1e9;
    // With 0.968 s slept out of 1 s the load is 3.2%. The floor of 0 covers sleep that adds up to
    // more than the interval.
    const double load = std::max(0.0, 100.0 * (1.0 - static_cast<double>(slept_) / static_cast<double>(elapsed)));
    char t[64];
    std::snprintf(t, sizeof t, "FPS: %.1f\nLoad: %.1f%%", static_cast<double>(frames_) / seconds, load);
    changed_ = changed_ || text_ != t;
    text_ = t;
    since_ = nowNs;
    frames_ = 0;
    slept_ = 0;
}

PixelRect X11FrameRate::box() const {
    const int ascent = font_ ? font_->ascent : 10, descent = font_ ? font_->descent : 3;
    const int lh = ascent + descent;
    // Measured from a fixed text, so the box keeps its width whatever the figures are.
    const int w = font_ ? XTextWidth(font_, kWidest, static_cast<int>(std::char_traits<char>::length(kWidest))) : 100;
    const int left = area_.x + kMargin - descent;
    const int bottom = area_.y + area_.height - kMargin + descent;
    // With ascent 14, descent 4 and an area 600 high at y 0, bottom is 594 and top 550. The
    // baselines in draw() are then 568 and 586, and the text ends at 590, kMargin above the edge.
    return {left, bottom - 2 * lh - 2 * descent, left + w + 2 * descent, bottom};
}

void X11FrameRate::drawOver(const std::vector<PixelRect>& boxes) {
    const PixelRect b = box();
    bool touched = changed_;
    for (const PixelRect& d : boxes)
        if (d.left < b.right && b.left < d.right && d.top < b.bottom && b.top < d.bottom) touched = true;
    if (touched) draw();
}

void X11FrameRate::draw() {
    changed_ = false;
    const PixelRect b = box();
    XSetForeground(display_, gc_, black_);
    XFillRectangle(display_, window_, gc_, b.left, b.top, static_cast<unsigned>(b.right - b.left),
                   static_cast<unsigned>(b.bottom - b.top));
    const int ascent = font_ ? font_->ascent : 10, descent = font_ ? font_->descent : 3;
    int y = b.top + descent + ascent;
    size_t from = 0;
    XSetForeground(display_, gc_, white_);
    while (from <= text_.size()) {
        size_t to = text_.find('\n', from);
        if (to == std::string::npos) to = text_.size();
        XDrawString(display_, window_, gc_, b.left + descent, y, text_.data() + from, static_cast<int>(to - from));
        y += ascent + descent;
        from = to + 1;
    }
}

}  // namespace plx
