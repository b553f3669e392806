#pragma once
// Mode selection from the screen saver's command line.
#include <cstdint>
#include <string_view>

namespace plx {

enum class Mode { Screen, Preview, Options };

// Only the first two characters count, compared without regard to case:
// "/p" preview, "/s" full screen, anything else (empty included) the options dialog.
Mode selectMode(std::string_view argText);

// The host's window handle of "/p HWND": the text from the fourth character on (the third,
// the separator, is skipped whatever it is), its leading number, nearest integer. A number
// outside the 32-bit range is clamped into it.
int32_t previewHandle(std::string_view argText);

}  // namespace plx
