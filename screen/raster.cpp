#include "screen/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "sim/workers.h"

namespace plx {
namespace {
// Pixel coordinates are kept within this range so that integer arithmetic cannot overflow;
// anything this far off the surface is invisible anyway.
constexpr int64_t kFar = int64_t(1) << 28;

int64_t roundClamp(double v) {
    if (!(v > -double(kFar))) return -kFar;  // also NaN
    if (v > double(kFar)) return kFar;
    return static_cast<int64_t>(std::floor(v + 0.5));
}

// Largest x >= 0 with x*x <= n, for n >= 0.
int64_t isqrt(int64_t n) {
    int64_t x = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (x * x > n) --x;
    while ((x + 1) * (x + 1) <= n) ++x;
    return x;
}

// More boxes than this are folded into one: copying many tiny boxes costs more than it saves.
constexpr size_t kMaxDirtyRects = 64;
// The side of a tile of the changed-pixel map, in pixels.
constexpr int kTile = 32;
// Boxes given back from the tile map at most: each is one copy call, but fewer would have to
// be coarser (a 300-ball field at 1920 x 1080 needs about 200 for under half the window).
constexpr size_t kMaxTileBoxes = 256;

// Rings wider than this are drawn row by row with square roots rather than from a table.
constexpr int64_t kMaxTableRadius = 4096;
// More tables than this (many radii in a long run) start a fresh cache.
constexpr size_t kMaxTables = 512;
// Below this many rows a band is not worth a thread.
constexpr int kMinBandRows = 32;

// Four pixels of one value, stored as one 16-byte move: a ring's short spans fill with two or
// three of them (overlapping where the span is not a multiple of four) instead of a loop a pixel.
struct Four {
    uint32_t v[4];
};
inline void fillSpan(uint32_t* p, uint32_t* end, const Four& f) {  // end > p
    if (end - p < 4) {
        for (; p < end; ++p) *p = f.v[0];
        return;
    }
    for (; end - p > 4; p += 4) std::memcpy(p, &f, sizeof f);
    std::memcpy(end - 4, &f, sizeof f);
}

// floor(a / b) for b > 0.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

bool PixelRect::intersects(const PixelRect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
}

void PixelRect::unite(const PixelRect& o) {
    if (o.empty()) return;
    if (empty()) {
        *this = o;
        return;
    }
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
}

RasterSurface::RasterSurface(int width, int height, double unitPerPixel, int32_t backColor)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      own_(static_cast<size_t>(width_) * height_, toPixel(backColor)), pix_(own_.data()), stride_(width_),
      unitX_(unitPerPixel), unitY_(unitPerPixel), backColor_(backColor) {
    dirty_.reserve(kMaxDirtyRects);
    markDirty(0, 0, width_ - 1, height_ - 1);
    clean_ = true;
}

RasterSurface::~RasterSurface() = default;

void RasterSurface::attachPixels(uint32_t* pixels, int stride) {
    if (!pixels || stride < width_) return;
    for (int y = 0; y < height_; ++y)
        std::copy_n(pix_ + static_cast<size_t>(y) * stride_, width_, pixels + static_cast<size_t>(y) * stride);
    pix_ = pixels;
    stride_ = stride;
}

void RasterSurface::detachPixels() {
    if (pix_ == own_.data()) return;
    // The surface's own pixels stay allocated while it draws elsewhere (a resize goes back to
    // them first), so going back needs no memory: a window's end never fails for want of it.
    for (int y = 0; y < height_; ++y)
        std::copy_n(pix_ + static_cast<size_t>(y) * stride_, width_, own_.data() + static_cast<size_t>(y) * width_);
    pix_ = own_.data();
    stride_ = width_;
}

void RasterSurface::setWorkers(std::shared_ptr<Workers> workers, int fromBalls) {
    bands_ = workers && workers->threads() > 1 ? std::move(workers) : nullptr;
    bandFrom_ = fromBalls;
}

void RasterSurface::markDirty(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, width_ - 1);
    y1 = std::min<int64_t>(y1, height_ - 1);
    if (x0 > x1 || y0 > y1 || everything_) return;
    const PixelRect r = {int(x0), int(y0), int(x1 + 1), int(y1 + 1)};
    if (tiled_) {
        markTiles(r);
        return;
    }
    // A ring erased and drawn a few pixels on overlaps its last box: one box for both.
    if (!dirty_.empty() && dirty_.back().intersects(r)) {
        dirty_.back().unite(r);
        return;
    }
    if (dirty_.size() < kMaxDirtyRects) {
        // The room is reserved; where it could not be had, a box that does not fit marks all.
        try {
            dirty_.push_back(r);
        } catch (const std::bad_alloc&) {
            everything_ = true;
        }
        return;
    }
    // Too many boxes: from here on, tiles; with no room for the tile map, one box for the lot.
    tilesX_ = (width_ + kTile - 1) / kTile;
    tilesY_ = (height_ + kTile - 1) / kTile;
    try {
        tiles_.assign(static_cast<size_t>(tilesX_) * tilesY_, 0);
    } catch (const std::bad_alloc&) {
        everything_ = true;
        return;
    }
    tiled_ = true;
    for (const PixelRect& d : dirty_) markTiles(d);
    dirty_.clear();
    markTiles(r);
}

void RasterSurface::markTiles(const PixelRect& r) {
    const int tx0 = r.left / kTile, tx1 = (r.right - 1) / kTile;
    for (int ty = r.top / kTile; ty <= (r.bottom - 1) / kTile; ++ty)
        std::fill_n(tiles_.begin() + static_cast<ptrdiff_t>(ty) * tilesX_ + tx0, tx1 - tx0 + 1, uint8_t{1});
}

void RasterSurface::clearDirty() {
    dirty_.clear();
    tiled_ = false;
    everything_ = false;
}

uint32_t RasterSurface::toPixel(int32_t color) {
    const uint32_t c = static_cast<uint32_t>(color);
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

void RasterSurface::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    std::vector<uint32_t> next(static_cast<size_t>(width) * height, toPixel(backColor_));
    const int w = std::min(width, width_), h = std::min(height, height_);
    for (int y = 0; y < h; ++y)
        std::copy_n(pix_ + static_cast<ptrdiff_t>(y) * stride_, w, next.begin() + static_cast<ptrdiff_t>(y) * width);
    own_.swap(next);
    pix_ = own_.data();
    stride_ = width;
    width_ = width;
    height_ = height;
    clearDirty();
    markDirty(0, 0, width_ - 1, height_ - 1);
}

void RasterSurface::takeDirtyRects(std::vector<PixelRect>& out) {
    out.clear();
    if (tiled_ && !everything_) {
        try {
            tileBoxes(out);
        } catch (const std::bad_alloc&) {
            out.clear();
            everything_ = true;
        }
    }
    if (everything_) {
        // Room for the boxes could not be had: the whole surface is one.
        out.push_back(PixelRect{0, 0, width_, height_});
        clearDirty();
        return;
    }
    if (tiled_) {
        clearDirty();
        return;
    }
    out.swap(dirty_);
    dirty_.clear();
    // Without room for the boxes' list, the next change folds everything into one box.
    try {
        dirty_.reserve(kMaxDirtyRects);
    } catch (const std::bad_alloc&) {
    }
}

void RasterSurface::tileBoxes(std::vector<PixelRect>& out) {
    {
        // Runs of marked tiles along each tile row, a run continuing the box above it when it
        // spans the same columns. Tiles twice as large (each the union of four) when that gives
        // too many boxes.
        int side = kTile, tx = tilesX_, ty = tilesY_;
        coarse_ = tiles_;
        for (;;) {
            out.clear();
            active_.clear();  // boxes that end at the current row's top, by index
            for (int y = 0; y < ty; ++y) {
                next_.clear();
                const uint8_t* row = coarse_.data() + static_cast<ptrdiff_t>(y) * tx;
                for (int x = 0; x < tx;) {
                    if (!row[x]) {
                        ++x;
                        continue;
                    }
                    int e = x;
                    while (e < tx && row[e]) ++e;
                    const PixelRect r = {x * side, y * side, std::min(e * side, width_), std::min((y + 1) * side, height_)};
                    size_t k = 0;
                    while (k < active_.size() && !(out[active_[k]].left == r.left && out[active_[k]].right == r.right)) ++k;
                    if (k < active_.size()) {
                        out[active_[k]].bottom = r.bottom;
                        next_.push_back(active_[k]);
                    } else {
                        next_.push_back(out.size());
                        out.push_back(r);
                    }
                    x = e;
                }
                active_.swap(next_);
            }
            if (out.size() <= kMaxTileBoxes || (tx == 1 && ty == 1)) break;
            const int nx = (tx + 1) / 2, ny = (ty + 1) / 2;
            std::vector<uint8_t> next(static_cast<size_t>(nx) * ny, 0);
            for (int y = 0; y < ty; ++y)
                for (int x = 0; x < tx; ++x)
                    if (coarse_[static_cast<size_t>(y) * tx + x]) next[static_cast<size_t>(y / 2) * nx + x / 2] = 1;
            coarse_.swap(next);
            tx = nx;
            ty = ny;
            side *= 2;
        }
    }
}

float RasterSurface::worldX(double px) const { return static_cast<float>(left_ + px * unitX_); }
float RasterSurface::worldY(double py) const { return static_cast<float>(top_ + py * unitY_); }

float RasterSurface::scaleWidth() const { return static_cast<float>(width_ * unitX_); }
float RasterSurface::scaleHeight() const { return static_cast<float>(height_ * unitY_); }

void RasterSurface::scale(float x1, float y1, float x2, float y2) {
    left_ = x1;
    top_ = y1;
    // A degenerate frame would divide by zero; keep the old unit then.
    if (width_ > 0 && x2 != x1) unitX_ = (static_cast<double>(x2) - x1) / width_;
    if (height_ > 0 && y2 != y1) unitY_ = (static_cast<double>(y2) - y1) / height_;
}

int64_t RasterSurface::toPx(float x) const { return roundClamp((x - left_) / unitX_); }
int64_t RasterSurface::toPy(float y) const { return roundClamp((y - top_) / unitY_); }

void RasterSurface::fill(uint32_t value) {
    // Clearing a surface that is already clean (several removals in one release) is free.
    if (clean_ && width_ > 0 && height_ > 0 && pix_[0] == value) return;
    for (int y = 0; y < height_; ++y) std::fill_n(pix_ + static_cast<size_t>(y) * stride_, width_, value);
    clearDirty();
    markDirty(0, 0, width_ - 1, height_ - 1);
    clean_ = true;
}

void RasterSurface::setBackColor(int32_t color) {
    backColor_ = color;
    clean_ = false;
    fill(toPixel(color));
}

void RasterSurface::cls() { fill(toPixel(backColor_)); }

void RasterSurface::span(int64_t y, int64_t x0, int64_t x1, uint32_t value) {
    if (y < 0 || y >= height_) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, width_ - 1);
    if (x0 > x1) return;
    uint32_t* row = pix_ + static_cast<size_t>(y) * stride_;
    std::fill(row + x0, row + x1 + 1, value);
}

void RasterSurface::block(int64_t x, int64_t y, int size, uint32_t value) {
    const int64_t x0 = x - size / 2, y0 = y - size / 2;
    for (int64_t yy = y0; yy < y0 + size; ++yy) span(yy, x0, x0 + size - 1, value);
}

const RasterSurface::RowSpan* RasterSurface::spanTable(int64_t outer, int width) {
    if (outer > kMaxTableRadius) return nullptr;
    if (width != byOuterWidth_) {
        try {
            byOuter_.assign(static_cast<size_t>(kMaxTableRadius) + 1, nullptr);
        } catch (const std::bad_alloc&) {
            return hashedTable(outer, width);
        }
        byOuterWidth_ = width;
    }
    const RowSpan*& quick = byOuter_[static_cast<size_t>(outer)];
    if (!quick) quick = hashedTable(outer, width);
    return quick;
}

const RasterSurface::RowSpan* RasterSurface::hashedTable(int64_t outer, int width) {
    const uint64_t key = (static_cast<uint64_t>(outer + 1) << 32) | static_cast<uint32_t>(width);
    auto it = tables_.find(key);
    if (it != tables_.end()) return it->second.data();
    // Without room for a table the ring's rows are worked out as it is drawn (a null table).
    std::vector<RowSpan> t;
    try {
        t.resize(static_cast<size_t>(std::max<int64_t>(outer, 0)) + 1);
        it = tables_.emplace(key, std::vector<RowSpan>()).first;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The rows of the scan converter below, once per radius and pen width.
    const int64_t inner = outer - width;
    const int64_t outer2 = outer * outer + outer;
    const int64_t inner2 = inner >= 0 ? inner * inner + inner : -1;
    for (int64_t dy = 0; dy <= outer; ++dy) {
        const int64_t d = dy * dy;
        t[dy].xo = static_cast<int32_t>(isqrt(outer2 - d));
        t[dy].xi = inner2 < d ? -1 : static_cast<int32_t>(isqrt(inner2 - d));
    }
    it->second.swap(t);
    return it->second.data();
}

void RasterSurface::clearTables() {
    tables_.clear();
    byOuterWidth_ = 0;  // refilled at the next ring
}

bool RasterSurface::ringOf(float x, float y, float radius, int32_t color, Ring& ring) {
    if (!(radius >= 0)) return false;  // negative or NaN: nothing to draw
    const int64_t cx = toPx(x), cy = toPy(y);
    const int64_t r = roundClamp(radius / unitX_);
    const int w = drawWidth_;
    // Inside solid keeps the pen within the radius; other styles centre it on the radius.
    const int64_t outer = drawStyle_ == kDrawInsideSolid ? r : r + w / 2;
    if (cx + outer < 0 || cx - outer >= width_ || cy + outer < 0 || cy - outer >= height_) return false;
    markDirty(cx - outer, cy - outer, cx + outer, cy + outer);
    clean_ = false;
    ring = Ring{cx, cy, outer, outer - w, outer >= 0 ? spanTable(outer, w) : nullptr, toPixel(color)};
    return true;
}

void RasterSurface::drawRing(const Ring& g, int64_t rowLo, int64_t rowHi) {
    // rowLo..rowHi lie within the surface: only the columns may need clipping.
    const int64_t dy0 = std::max(-g.outer, rowLo - g.cy), dy1 = std::min(g.outer, rowHi - g.cy);
    if (dy0 > dy1) return;
    if (g.rows && g.cx - g.outer >= 0 && g.cx + g.outer < width_) {
        // Wholly inside the columns (most rings): the spans as they stand.
        const Four f = {{g.value, g.value, g.value, g.value}};
        uint32_t* row = pix_ + static_cast<ptrdiff_t>(g.cy + dy0) * stride_ + g.cx;
        for (int64_t dy = dy0; dy <= dy1; ++dy, row += stride_) {
            const RowSpan& s = g.rows[dy < 0 ? -dy : dy];
            if (s.xi < 0) {
                fillSpan(row - s.xo, row + s.xo + 1, f);
            } else if (s.xo > s.xi) {
                fillSpan(row - s.xo, row - s.xi, f);
                fillSpan(row + s.xi + 1, row + s.xo + 1, f);
            }
        }
        return;
    }
    if (g.rows) {
        for (int64_t dy = dy0; dy <= dy1; ++dy) {
            const RowSpan& s = g.rows[dy < 0 ? -dy : dy];
            if (s.xi < 0) {
                span(g.cy + dy, g.cx - s.xo, g.cx + s.xo, g.value);
            } else {
                span(g.cy + dy, g.cx - s.xo, g.cx - s.xi - 1, g.value);
                span(g.cy + dy, g.cx + s.xi + 1, g.cx + s.xo, g.value);
            }
        }
        return;
    }
    const int64_t outer2 = g.outer * g.outer + g.outer;
    const int64_t inner2 = g.inner >= 0 ? g.inner * g.inner + g.inner : -1;
    for (int64_t dy = dy0; dy <= dy1; ++dy) {
        const int64_t d = dy * dy;
        const int64_t xo = isqrt(outer2 - d);
        if (inner2 < d) {
            span(g.cy + dy, g.cx - xo, g.cx + xo, g.value);
        } else {
            const int64_t xi = isqrt(inner2 - d);
            span(g.cy + dy, g.cx - xo, g.cx - xi - 1, g.value);
            span(g.cy + dy, g.cx + xi + 1, g.cx + xo, g.value);
        }
    }
}

void RasterSurface::circle(float x, float y, float radius, int32_t color) {
    if (tables_.size() > kMaxTables) clearTables();
    Ring g;
    if (ringOf(x, y, radius, color, g)) drawRing(g, 0, height_ - 1);
}

void RasterSurface::drawRings(const BallList& balls) {
    const int last = lastIndex(balls);
    // Twice as many bands as the threads that pay (see Workers::payingThreads), so that a
    // thread held back by the system delays less. On one or two the rings are drawn at once,
    // as without a pool: each band looks through every ring, and at 5000 balls gathering and
    // banding them cost about 40 % more than drawing them on one thread, and gain nothing on
    // two (1.8-2.1 ms either way, 1920 x 1080), where a busy machine makes each band's thread
    // late.
    const int paying = bands_ ? std::min(bands_->threads(), bands_->payingThreads()) : 1;
    const int bands = paying <= 2 ? 1 : std::min(2 * paying, height_ / kMinBandRows);
    bool here = bands <= 1 || last < bandFrom_;
    // The rings and their boxes in drawing order: drawn at once on one thread, else gathered
    // for the bands. Tables are looked up before any band runs, so no band changes the cache.
    if (tables_.size() > kMaxTables) clearTables();
    rings_.clear();
    if (!here) {
        try {
            rings_.reserve(2 * static_cast<size_t>(last));
        } catch (const std::bad_alloc&) {
            // No room for the list of rings: drawn here on this thread, to the same pixels.
            here = true;
        }
    }
    Ring erase, draw;
    for (int i = 1; i <= last; ++i) {
        const Ball& b = balls[i];
        const bool erased = ringOf(b.drawnX, b.drawnY, b.radius, backColor_, erase);
        const bool drawn = ringOf(b.x, b.y, b.radius, b.color, draw);
        // A ring erased where it is drawn again at once (a ball that moved less than a pixel)
        // ends as the drawing alone leaves it: the erasing is skipped.
        const bool again = erased && drawn && erase.cx == draw.cx && erase.cy == draw.cy &&
                           erase.outer == draw.outer && erase.inner == draw.inner;
        if (here) {
            if (erased && !again) drawRing(erase, 0, height_ - 1);
            if (drawn) drawRing(draw, 0, height_ - 1);
            if (tables_.size() > kMaxTables) clearTables();  // no ring holds a table past here
        } else {
            if (erased && !again) rings_.push_back(erase);
            if (drawn) rings_.push_back(draw);
        }
    }
    if (here) return;
    // Two pointers of capture: the job needs no allocation of its own.
    const struct {
        int64_t rows, bands;
    } job = {height_, bands};
    bands_->run(bands, [this, &job](int band) {
        const int64_t lo = job.rows * band / job.bands;
        const int64_t hi = job.rows * (band + 1) / job.bands - 1;
        for (const Ring& r : rings_)
            if (r.cy + r.outer >= lo && r.cy - r.outer <= hi) drawRing(r, lo, hi);
    });
}

void RasterSurface::circleByScan(float x, float y, float radius, int32_t color) {
    if (!(radius >= 0)) return;  // negative or NaN: nothing to draw
    const uint32_t value = toPixel(color);
    const int64_t cx = toPx(x), cy = toPy(y);
    const int64_t r = roundClamp(radius / unitX_);
    const int w = drawWidth_;
    // Inside solid keeps the pen within the radius; other styles centre it on the radius.
    const int64_t outer = drawStyle_ == kDrawInsideSolid ? r : r + w / 2;
    const int64_t inner = outer - w;  // pixels at distance <= inner (plus half) stay untouched
    if (cx + outer < 0 || cx - outer >= width_ || cy + outer < 0 || cy - outer >= height_) return;
    markDirty(cx - outer, cy - outer, cx + outer, cy + outer);
    clean_ = false;
    // d^2 <= R^2 + R is the disc of radius R + 1/2 on the pixel grid.
    const int64_t outer2 = outer * outer + outer;
    const int64_t inner2 = inner >= 0 ? inner * inner + inner : -1;
    const int64_t dy0 = std::max<int64_t>(-outer, -cy), dy1 = std::min<int64_t>(outer, height_ - 1 - cy);
    for (int64_t dy = dy0; dy <= dy1; ++dy) {
        const int64_t d = dy * dy;
        const int64_t xo = isqrt(outer2 - d);
        if (inner2 < d) {
            span(cy + dy, cx - xo, cx + xo, value);
        } else {
            const int64_t xi = isqrt(inner2 - d);
            span(cy + dy, cx - xo, cx - xi - 1, value);
            span(cy + dy, cx + xi + 1, cx + xo, value);
        }
    }
}

void RasterSurface::line(float x1, float y1, float x2, float y2, int32_t color) {
    const uint32_t value = toPixel(color);
    const int64_t px0 = toPx(x1), py0 = toPy(y1), px1 = toPx(x2), py1 = toPy(y2);
    const int64_t dx = px1 - px0, dy = py1 - py0;
    const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    const bool dotted = drawStyle_ == kDrawDot;
    const int w = dotted ? 1 : drawWidth_;
    // Point k of n lies at p0 + round(k * d / n); only the k whose point can touch the
    // surface are walked, so a long line far off the surface costs nothing.
    int64_t k0 = 0, k1 = n;
    if (n > 0) {
        auto clip = [&](int64_t p0, int64_t d, int64_t limit) {
            const double lo = -w - 1.0, hi = double(limit) + w + 1.0;
            if (d == 0) {
                if (p0 < lo || p0 > hi) k1 = -1;
                return;
            }
            double a = (lo - p0) * double(n) / double(d), b = (hi - p0) * double(n) / double(d);
            if (a > b) std::swap(a, b);
            k0 = std::max<int64_t>(k0, static_cast<int64_t>(std::floor(a)) - 1);
            k1 = std::min<int64_t>(k1, static_cast<int64_t>(std::ceil(b)) + 1);
        };
        clip(px0, dx, width_);
        clip(py0, dy, height_);
    }
    markDirty(std::min(px0, px1) - w, std::min(py0, py1) - w, std::max(px0, px1) + w, std::max(py0, py1) + w);
    clean_ = false;
    for (int64_t k = k0; k <= k1; ++k) {
        if (dotted && (k % 6) >= 3) continue;  // 3 on, 3 off, from the first end point
        const int64_t x = n ? px0 + floorDiv(2 * k * dx + n, 2 * n) : px0;
        const int64_t y = n ? py0 + floorDiv(2 * k * dy + n, 2 * n) : py0;
        if (w == 1)
            span(y, x, x, value);
        else
            block(x, y, w, value);
    }
}

}  // namespace plx
