#pragma once
// Embedding the field in the screen saver host's preview window.
#include <cstdint>

#include "screen/previewWindow.h"

namespace plx {

// Starts the field at the window's design size, sizes and shows it, then re-parents it into
// the host's window, in that order. The window keeps its position (0, 0).
void embedPreview(const int32_t& hostHandle, PreviewWindow& window);

}  // namespace plx
