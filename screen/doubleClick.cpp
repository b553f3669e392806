/*
 * Recognises double-clicks by remembering the time and place of the last unpaired left press.
 */
#include "screen/doubleClick.h"

#include <cstdlib>

#include "screen/frmScreen.h"

namespace plx {

bool DoubleClickRule::press(int button, uint32_t ms, int x, int y) {
    if (button != kLeftButton) {
        armed_ = false;
        return false;
    }
    // Unsigned difference: right across the time stamps' wrap-around.
    if (armed_ && static_cast<uint32_t>(ms - ms_) < kTimeMs && std::abs(x - x_) <= kDistancePx &&
        std::abs(y - y_) <= kDistancePx) {
        armed_ = false;
        return true;
    }
    // A left press that comes 500 ms later or more, or too far away, becomes the first of a new
    // pair.
    armed_ = true;
    ms_ = ms;
    x_ = x;
    y_ = y;
    return false;
}

}  // namespace plx
