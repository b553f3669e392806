#pragma once
// What embedding the field in a preview host needs of the screen window.
#include <cstdint>

namespace plx {

class PreviewWindow {
public:
    virtual ~PreviewWindow() = default;
    virtual void start() = 0;
    virtual void setHeight(int twips) = 0;  // window size in twips, whatever frame the surface carries
    virtual void setWidth(int twips) = 0;
    virtual void setVisible(bool visible) = 0;
    // Makes the window a child of the host's window; the result is of no interest.
    virtual void setParent(int32_t hostHandle) = 0;
    // When the handle names a window: places this window at (0, 0) with the size of the host's
    // client area, follows the host's later resizes, and returns true. Otherwise false.
    virtual bool fitToHost(int32_t hostHandle) = 0;
    // True when the handle names a window that exists now. Looks only: loads nothing.
    virtual bool namesWindow(int32_t hostHandle) const = 0;
    virtual void endProgram() = 0;  // ends at once; does not return in the real program
};

}  // namespace plx
