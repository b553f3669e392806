#pragma once
// Embedding the field in the screen saver host's preview window.
#include <cstdint>

#include "screen/previewWindow.h"

namespace plx {

// Sizes the window to the host's client area when the host is a window, then starts the field
// (which lays the frame in that size), shows the window and re-parents it into the host's
// window, in that order. With no host window the field keeps the window's design size of
// 2295 x 1680 twips (handle 0, or no handle). The window keeps its position (0, 0).
// A nonzero handle that names no window (a host that died before the preview started, a stale
// handle, one of the window system's special values) ends the program at once, before the
// window is made: there is nothing to show the field in, and a stray popup would run on alone.
void embedPreview(const int32_t& hostHandle, PreviewWindow& window);

// The values that window functions take as pseudo-handles, never a host's window:
// HWND_BOTTOM (1), HWND_TOPMOST (-1), HWND_NOTOPMOST (-2), HWND_MESSAGE (-3) and
// HWND_BROADCAST (0xFFFF). 0 is not among them: it asks for the stand-alone window.
bool specialWindowHandle(int32_t handle);

}  // namespace plx
