#include "app/mdlProsmotr.h"

#include "screen/frmScreen.h"

namespace plx {

bool specialWindowHandle(int32_t handle) {
    return handle == 1 || handle == -1 || handle == -2 || handle == -3 || handle == 0xFFFF;
}

void embedPreview(const int32_t& hostHandle, PreviewWindow& window) {
    if (hostHandle != 0 && (specialWindowHandle(hostHandle) || !window.namesWindow(hostHandle))) {
        window.endProgram();
        return;
    }
    // A host area of another size (another dpi, another host) would show part of a fixed-size
    // field, or leave part of the area empty.
    const bool fitted = window.fitToHost(hostHandle);
    window.start();
    if (!fitted) {
        window.setHeight(kDesignHeightTwips);
        window.setWidth(kDesignWidthTwips);
    }
    window.setVisible(true);
    window.setParent(hostHandle);
}

}  // namespace plx
