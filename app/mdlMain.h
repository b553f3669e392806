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
// the separator, is skipped whatever it is), its leading number, nearest integer, as a window
// handle (windowHandle).
int32_t previewHandle(std::string_view argText);

// A window handle written as a number: handles are 32-bit values that hosts print signed or
// unsigned, so -2147483648 to -1 and 0 to 4294967295 name the handle with those low 32 bits
// (3000000000 and -1294967296 are the same window). Beyond that range the number is clamped
// to the nearest 32-bit signed value, which no window has.
int32_t windowHandle(int64_t n);

// The owner window of "/c:HWND" or "/c HWND" (how the system's Screen Saver Settings opens
// "Settings..."): true with the handle when the text starts with "/c" (either case) followed by
// ':' or a blank and a number, read like the preview's handle. Anything else names no owner.
bool dialogOwner(std::string_view argText, int32_t& handle);

}  // namespace plx
