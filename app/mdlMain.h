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

// The owner window of "/c:HWND" or "/c HWND" (how the system's Screen Saver Settings opens
// "Settings..."): true with the handle when the text starts with "/c" (either case) followed by
// ':' or a blank and a number, read like the preview's handle. Anything else names no owner.
bool dialogOwner(std::string_view argText, int32_t& handle);

}  // namespace plx
