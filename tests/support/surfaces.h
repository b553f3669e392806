#pragma once
// Comparing two raster surfaces: their pixels, and the boxes they report as changed.
#include <cstdint>
#include <cstring>
#include <vector>

#include "screen/raster.h"

namespace plx::test {

inline bool samePixels(const RasterSurface& a, const RasterSurface& b) {
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.pixels() + static_cast<size_t>(y) * a.stride(), b.pixels() + static_cast<size_t>(y) * b.stride(),
                        static_cast<size_t>(a.width()) * sizeof(uint32_t)) != 0)
            return false;
    return true;
}

// Takes the changed boxes of both (so it empties them) and compares them in order.
inline bool sameBoxes(RasterSurface& a, RasterSurface& b) {
    std::vector<PixelRect> ra, rb;
    a.takeDirtyRects(ra);
    b.takeDirtyRects(rb);
    if (ra.size() != rb.size()) return false;
    for (size_t i = 0; i < ra.size(); ++i)
        if (ra[i].left != rb[i].left || ra[i].top != rb[i].top || ra[i].right != rb[i].right ||
            ra[i].bottom != rb[i].bottom)
            return false;
    return true;
}

}  // namespace plx::test
