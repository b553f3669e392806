// The copy of a frame's boxes between device contexts, both ways: exactly the boxes' pixels
// arrive (their union where they overlap), and nothing outside them.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "win32/win32_copy.h"

using namespace plx;

namespace {
// A 32-bit bitmap selected into a memory context of its own: GDI draws through dc, while the test
// reads and writes the same memory through pixels.
struct Bitmap {
    Bitmap(int w, int h, uint32_t fill) : width(w), height(h) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        // A negative height stores the rows top-down, so pixels[y * width + x] is the pixel GDI
        // calls (x, y). A positive one would turn the rows upside down.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bmp);
        for (int i = 0; i < w * h; ++i) pixels[i] = fill;
    }
    ~Bitmap() {
        // GDI does not delete a bitmap while it is selected into a context, so the old one goes
        // back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    int width, height;
    HBITMAP bmp;
    HDC dc;
    HGDIOBJ old;
    uint32_t* pixels = nullptr;
};

// Right and bottom are exclusive: {60, 100, 61, 101} holds the single pixel (60, 100).
bool inside(const std::vector<PixelRect>& boxes, int x, int y) {
    for (const PixelRect& b : boxes)
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return true;
    return false;
}
}  // namespace

TEST(Win32Copy, BothWaysCopyExactlyTheBoxes) {
    struct Case {
        const char* what;
        std::vector<PixelRect> boxes;
    } const cases[] = {
        {"one box", {{10, 10, 50, 40}}},
        {"apart", {{0, 0, 8, 8}, {100, 20, 140, 90}, {60, 100, 61, 101}, {150, 0, 200, 150}}},
        {"overlapping", {{10, 10, 60, 60}, {40, 40, 90, 90}, {50, 0, 55, 150}, {10, 10, 60, 60}}},
        {"a tile map's", [] {
             // A checkerboard of 16-pixel tiles, odd rows starting at 16. The last row starts at
             // 144 and is cut to 150; x is not cut, so even rows end with a tile from 192 to 208,
             // past the 200-pixel bitmap.
             std::vector<PixelRect> t;
             for (int y = 0; y < 150; y += 16)
                 for (int x = (y / 16) % 2 * 16; x < 200; x += 32) t.push_back({x, y, x + 16, std::min(y + 16, 150)});
             return t;
         }()},
    };
    for (const Case& c : cases)
        for (CopyWay way : {CopyWay::Boxes, CopyWay::Region}) {
            SCOPED_TRACE(testing::Message() << c.what << (way == CopyWay::Region ? " region" : " boxes"));
            Bitmap from(200, 150, 0), to(200, 150, 0x111111);
            // The column goes into bits 16 to 23 and the row into the low byte, so each source
            // pixel is unique and a shifted copy shows. The middle byte stays 0, so none equals
            // the fill 0x111111.
            for (int i = 0; i < 200 * 150; ++i) from.pixels[i] = 0x010000u * (i % 200) + static_cast<uint32_t>(i / 200);
            win32CopyBoxes(to.dc, from.dc, c.boxes, way);
            // GDI may batch its calls; the bitmap's memory is read directly only after a flush.
            GdiFlush();
            int wrong = 0;
            for (int y = 0; y < 150; ++y)
                for (int x = 0; x < 200; ++x) {
                    const uint32_t want = inside(c.boxes, x, y) ? from.pixels[y * 200 + x] : 0x111111u;
                    wrong += to.pixels[y * 200 + x] != want;
                }
            EXPECT_EQ(0, wrong);
            // The clip is gone again: a later plain blit reaches the whole target.
            BitBlt(to.dc, 0, 0, 200, 150, from.dc, 0, 0, SRCCOPY);
            GdiFlush();
            // With "one box" both corners lie outside the box, so a clip left behind would keep
            // them at 0x111111.
            EXPECT_EQ(from.pixels[149 * 200 + 199], to.pixels[149 * 200 + 199]);
            EXPECT_EQ(from.pixels[0], to.pixels[0]);
        }
}
