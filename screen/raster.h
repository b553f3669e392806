#pragma once
// A drawing surface that rasterises straight into 32-bit pixels (0x00RRGGBB, top-down rows).
// Figures are aliased and depend only on their arguments, so drawing a figure again in the
// background colour erases exactly its pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/surface.h"

namespace plx {

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool empty() const { return right <= left || bottom <= top; }
    bool intersects(const PixelRect& o) const;
    void unite(const PixelRect& o);
};

class RasterSurface : public Surface {
public:
    // unitPerPixel: the surface unit before any frame is laid (twips per pixel).
    RasterSurface(int width, int height, double unitPerPixel, int32_t backColor);

    // New pixel size; the frame (origin and unit) is kept, the shared part of the picture is
    // kept, and the rest is filled with the background colour.
    void resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const uint32_t* pixels() const { return pixels_.data(); }
    uint32_t pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    // The boxes of pixels changed since the last call (swapped into out): a few boxes rather
    // than their union, so that scattered changes stay small.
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

private:
    int64_t toPx(float x) const;
    int64_t toPy(float y) const;
    void fill(uint32_t value);
    void span(int64_t y, int64_t x0, int64_t x1, uint32_t value);  // inclusive, clipped
    void block(int64_t x, int64_t y, int size, uint32_t value);
    void markDirty(int64_t x0, int64_t y0, int64_t x1, int64_t y1);  // inclusive, clipped

    int width_, height_;
    std::vector<uint32_t> pixels_;
    double left_ = 0, top_ = 0, unitX_, unitY_;
    int32_t backColor_;
    int drawStyle_ = kDrawInsideSolid, drawWidth_ = 4;
    std::vector<PixelRect> dirty_;
    bool clean_ = false;  // nothing drawn since the last fill in backColor_
};

}  // namespace plx
