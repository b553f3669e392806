#include "app/mdlProsmotr.h"

#include "screen/frmScreen.h"

namespace plx {

void embedPreview(const int32_t& hostHandle, PreviewWindow& window) {
    window.start();
    window.setHeight(kDesignHeightTwips);
    window.setWidth(kDesignWidthTwips);
    window.setVisible(true);
    window.setParent(hostHandle);
}

}  // namespace plx
