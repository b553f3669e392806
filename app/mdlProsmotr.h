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
};

// Starts the field at the window's design size, sizes and shows it, then re-parents it into
// the host's window, in that order. The window keeps its position (0, 0).
void embedPreview(const int32_t& hostHandle, PreviewWindow& window);

}  // namespace plx
