/*
 * Copies a window's client area into a 32-bit bitmap and returns its pixels in a vector, passing
 * the size back through w and h.
 */
#pragma once
// What a window shows, read back from its device context as 0xRRGGBB pixels, row by row.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace plx::test {

inline std::vector<uint32_t> windowPixels(HWND hwnd, int& w, int& h) {
    RECT r;
    GetClientRect(hwnd, &r);
    w = r.right;
    h = r.bottom;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height stores the top row first, so px[y * w + x] counts from the top left.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    HDC dc = GetDC(hwnd);
    BitBlt(mem, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, dc);
    // GDI may batch the blit, so it must finish before bits is read directly.
    GdiFlush();
    std::vector<uint32_t> px(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + w * h);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    for (auto& p : px) p &= 0xFFFFFF;
    return px;
}

}  // namespace plx::test
