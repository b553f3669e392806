#pragma once
// The copy of a frame's changed boxes from the bitmap's DC to the window's: one blit a box, or
// one blit of the boxes' bounds through a clip region made of them.
#include <windows.h>

#include <vector>

#include "screen/raster.h"

namespace plx {

enum class CopyWay { Boxes, Region };

// Region falls back to Boxes when the region cannot be made (short memory).
void win32CopyBoxes(HDC to, HDC from, const std::vector<PixelRect>& boxes, CopyWay way);

// The cheaper way for a frame of this many boxes (tools/wine-copy-measure.sh, under Wine): a
// frame of the surface's few boxes copies faster a blit a box, one of its tile map's boxes
// (more than 64) through a region.
CopyWay win32CopyWayFor(size_t boxes);

}  // namespace plx
