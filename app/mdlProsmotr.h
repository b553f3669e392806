#pragma once
// Embedding the field in the screen saver host's preview window.
#include <cstdint>

namespace plx {

// What the preview needs of a window.
class PreviewWindow {
public:
    virtual ~PreviewWindow() = default;
    virtual void start() = 0;
    virtual void setHeight(int twips) = 0;
    virtual void setWidth(int twips) = 0;
    virtual void setVisible(bool visible) = 0;
    // Makes the window a child of the host's window; the result is of no interest.
    virtual void setParent(int32_t hostHandle) = 0;
    // When the handle names a window: places this window at (0, 0) with the size of the host's
    // client area, follows the host's later resizes, and returns true. Otherwise false.
    virtual bool fitToHost(int32_t hostHandle) = 0;
};

// Sizes the window to the host's client area when the host is a window, then starts the field
// (which lays the frame in that size), shows the window and re-parents it into the host's
// window, in that order. With no host window the field keeps the window's design size of
// 2295 x 1680 twips. The window keeps its position (0, 0).
void embedPreview(const int32_t& hostHandle, PreviewWindow& window);

}  // namespace plx
