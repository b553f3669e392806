#include "app/mdlProsmotr.h"

#include "screen/frmScreen.h"

namespace plx {

void embedPreview(const int32_t& hostHandle, PreviewWindow& window) {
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
