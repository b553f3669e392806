#include "app/mdlProsmotr.h"

namespace plx {

void embedPreview(const int32_t& hostHandle, PreviewWindow& window) {
    window.start();
    window.setHeight(1680);
    window.setWidth(2295);
    window.setVisible(true);
    window.setParent(hostHandle);
}

}  // namespace plx
