#pragma once
// Embedding the field in the screen saver host's preview window.
#include <cstdint>

#include "screen/previewWindow.h"

namespace plx {

// Sizes the window to the host's client area when the host is a window, then starts the field
// (which lays the frame in that size), shows the window and re-parents it into the host's
// window, in that order. With no host window the field keeps the window's design size of
// 2295 x 1680 twips. The window keeps its position (0, 0).
void embedPreview(const int32_t& hostHandle, PreviewWindow& window);

}  // namespace plx
