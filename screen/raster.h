#pragma once
// A drawing surface that rasterises straight into 32-bit pixels (0x00RRGGBB, top-down rows).
// Figures are aliased and depend only on their arguments, so drawing a figure again in the
// background colour erases exactly its pixels.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "screen/surface.h"

namespace plx {

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool empty() const { return right <= left || bottom <= top; }
    bool intersects(const PixelRect& o) const;
    void unite(const PixelRect& o);
};

class Workers;

class RasterSurface : public Surface {
public:
    // unitPerPixel: the surface unit before any frame is laid (twips per pixel).
    RasterSurface(int width, int height, double unitPerPixel, int32_t backColor);
    ~RasterSurface() override;
    RasterSurface(const RasterSurface&) = delete;
    RasterSurface& operator=(const RasterSurface&) = delete;

    // Draws into pixels owned by someone else from now on (a bitmap the window shows): height()
    // rows of `stride` pixels, stride >= width(). The picture so far is copied in. The buffer
    // must live until detachPixels, the next resize or the surface's end; resize goes back to
    // pixels of the surface's own. Going back allocates nothing (the own pixels are kept).
    void attachPixels(uint32_t* pixels, int stride);
    void detachPixels();

    // New pixel size; the frame (origin and unit) is kept, the shared part of the picture is
    // kept, and the rest is filled with the background colour.
    void resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Rows of stride() pixels each.
    const uint32_t* pixels() const { return pix_; }
    int stride() const { return stride_; }
    uint32_t pixel(int x, int y) const { return pix_[static_cast<size_t>(y) * stride_ + x]; }
    // The boxes of pixels changed since the last call (swapped into out): a few boxes rather
    // than their union, so that scattered changes stay small. Past 64 boxes the changes are
    // kept as a map of 32-pixel tiles, given back as at most 256 boxes of whole tiles, which do
    // not overlap (coarser tiles when finer ones would need more boxes).
    void takeDirtyRects(std::vector<PixelRect>& out);
    // World position of a pixel's top-left corner (for mouse positions).
    float worldX(double px) const;
    float worldY(double py) const;

    static uint32_t toPixel(int32_t color);

    float scaleWidth() const override;
    float scaleHeight() const override;
    void scale(float x1, float y1, float x2, float y2) override;
    int32_t backColor() const override { return backColor_; }
    void setBackColor(int32_t color) override;
    void cls() override;
    void circle(float x, float y, float radius, int32_t color) override;
    void line(float x1, float y1, float x2, float y2, int32_t color) override;
    void setDrawStyle(int style) override { drawStyle_ = style; }
    void setDrawWidth(int width) override { drawWidth_ = width < 1 ? 1 : width; }
    float pixelSize() const override { return static_cast<float>(unitX_ > unitY_ ? unitX_ : unitY_); }

    // Large fields draw in horizontal bands on the pool's threads: every band replays the whole
    // sequence of circles clipped to its rows, so each pixel sees the same operations in the
    // same order as on one thread. Fields with fewer than `fromBalls` balls, and a null pool or
    // one of one thread, stay on the calling thread.
    void setWorkers(std::shared_ptr<Workers> workers, int fromBalls) override;
    void drawRings(const BallList& balls) override;

    // The circle as the plain scan converter draws it (an integer square root per row): the
    // reference that the cached span tables must match.
    void circleByScan(float x, float y, float radius, int32_t color);

private:
    // One row of a ring: pixels cx-xo..cx+xo, less cx-xi..cx+xi when xi >= 0.
    struct RowSpan {
        int32_t xo, xi;
    };
    struct Ring {
        int64_t cx, cy, outer, inner;
        const RowSpan* rows;  // rows[|dy|], or null: compute each row
        uint32_t value;
    };
    // The ring of a circle call, its box marked dirty; false when nothing is drawn.
    bool ringOf(float x, float y, float radius, int32_t color, Ring& ring);
    const RowSpan* spanTable(int64_t outer, int width);
    const RowSpan* hashedTable(int64_t outer, int width);
    void clearTables();
    void drawRing(const Ring& ring, int64_t rowLo, int64_t rowHi);  // rows inclusive

    int64_t toPx(float x) const;
    int64_t toPy(float y) const;
    void fill(uint32_t value);
    void span(int64_t y, int64_t x0, int64_t x1, uint32_t value);  // inclusive, clipped
    void block(int64_t x, int64_t y, int size, uint32_t value);
    void markDirty(int64_t x0, int64_t y0, int64_t x1, int64_t y1);  // inclusive, clipped
    void markTiles(const PixelRect& r);
    void clearDirty();
    void tileBoxes(std::vector<PixelRect>& out);  // the tile map as boxes

    int width_, height_;
    std::vector<uint32_t> own_;
    uint32_t* pix_;
    int stride_;
    double left_ = 0, top_ = 0, unitX_, unitY_;
    int32_t backColor_;
    int drawStyle_ = kDrawInsideSolid, drawWidth_ = 4;
    std::vector<PixelRect> dirty_;
    // The tile map (tilesX_ x tilesY_ tiles of kTile pixels) once the boxes are too many.
    bool tiled_ = false;
    int tilesX_ = 0, tilesY_ = 0;
    std::vector<uint8_t> tiles_, coarse_;
    std::vector<size_t> active_, next_;
    bool everything_ = false;  // the whole surface changed (no room to keep boxes or tiles)
    bool clean_ = false;  // nothing drawn since the last fill in backColor_
    std::unordered_map<uint64_t, std::vector<RowSpan>> tables_;
    // The tables of the current pen width by radius, found without hashing.
    std::vector<const RowSpan*> byOuter_;
    int byOuterWidth_ = 0;
    std::vector<Ring> rings_;
    std::shared_ptr<Workers> bands_;
    int bandFrom_ = 0;
};

}  // namespace plx
