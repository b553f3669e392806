/*
 * Copies a frame's changed boxes between two device contexts at unchanged coordinates. The caller
 * may ask win32CopyWayFor for a way by box count and pass it to win32CopyBoxes, which blits box by
 * box or builds a clip region and blits once through it.
 */
#include "win32/win32_copy.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace plx {

namespace {
void eachBox(HDC to, HDC from, const std::vector<PixelRect>& boxes) {
    for (const PixelRect& d : boxes)
        BitBlt(to, d.left, d.top, d.right - d.left, d.bottom - d.top, from, d.left, d.top, SRCCOPY);
}
}  // namespace

CopyWay win32CopyWayFor(size_t boxes) { return boxes > 64 ? CopyWay::Region : CopyWay::Boxes; }

void win32CopyBoxes(HDC to, HDC from, const std::vector<PixelRect>& boxes, CopyWay way) {
    // An empty list must leave here, since boxes[0] is read below; a single box gains nothing from
    // a region.
    if (way == CopyWay::Boxes || boxes.size() < 2) {
        eachBox(to, from, boxes);
        return;
    }
    // The region's rectangles in one block after its header, as ExtCreateRegion takes them.
    std::vector<char> data(sizeof(RGNDATAHEADER) + boxes.size() * sizeof(RECT));
    auto* head = reinterpret_cast<RGNDATAHEADER*>(data.data());
    head->dwSize = sizeof(RGNDATAHEADER);
    head->iType = RDH_RECTANGLES;
    head->nCount = static_cast<DWORD>(boxes.size());
    head->nRgnSize = static_cast<DWORD>(boxes.size() * sizeof(RECT));
    // Grows to enclose every box: (10,10)-(20,20) and (50,5)-(60,15) give (10,5)-(60,20), one blit
    // of 50 x 15.
    RECT bounds = {boxes[0].left, boxes[0].top, boxes[0].right, boxes[0].bottom};
    char* at = data.data() + sizeof(RGNDATAHEADER);
    for (const PixelRect& d : boxes) {
        const RECT r = {d.left, d.top, d.right, d.bottom};
        std::memcpy(at, &r, sizeof r);
        at += sizeof r;
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    head->rcBound = bounds;
    HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
    // Selecting copies the region, so the handle stays ours to delete on both paths.
    if (!region || ExtSelectClipRgn(to, region, RGN_COPY) == ERROR) {
        if (region) DeleteObject(region);
        eachBox(to, from, boxes);
        return;
    }
    BitBlt(to, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, from, bounds.left,
           bounds.top, SRCCOPY);
    // A null region with RGN_COPY removes the clip; left in place, it would cut off later drawing
    // on this DC.
    ExtSelectClipRgn(to, nullptr, RGN_COPY);
    DeleteObject(region);
}

}  // namespace plx
