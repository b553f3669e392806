/*
 * Reads the screen saver's argument text: which mode to open, and which window a number in it
 * names. previewHandle and dialogOwner find their number differently, but both convert it through
 * handleFromText and windowHandle.
 */
#include "app/mdlMain.h"

#include <limits>

#include "settings/numText.h"

namespace plx {
namespace {
bool startsWithSwitch(std::string_view arg, char letter) {
    // letter must be lower case; its capital is worked out from it. "/screen" matches 's' too.
    if (arg.size() < 2 || arg[0] != '/') return false;
    const char c = arg[1];
    return c == letter || c == letter - 'a' + 'A';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

Mode selectMode(std::string_view argText) {
    if (startsWithSwitch(argText, 'p')) return Mode::Preview;
    if (startsWithSwitch(argText, 's')) return Mode::Screen;
    return Mode::Options;
}

int32_t windowHandle(int64_t n) {
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    constexpr int64_t highestUnsigned = std::numeric_limits<uint32_t>::max();
    if (n < lowest) return static_cast<int32_t>(lowest);
    if (n > highestUnsigned) return static_cast<int32_t>(highest);
    // Takes off 2^32, in 64 bits, after the clamps have bounded n: 4294967295 becomes -1.
    if (n > highest) return static_cast<int32_t>(n - highestUnsigned - 1);
    return static_cast<int32_t>(n);
}

namespace {
// A number as text to a handle; the wide clamp keeps the conversion from overflowing.
int32_t handleFromText(std::string_view text) {
    return windowHandle(nearestInteger(lenientNumber(text), std::numeric_limits<int64_t>::min() / 2,
                                       std::numeric_limits<int64_t>::max() / 2));
}
}  // namespace

int32_t previewHandle(std::string_view argText) {
    // substr throws when its start lies past the end, so a short text such as "/p" gives an empty
    // view instead.
    return handleFromText(argText.size() > 3 ? argText.substr(3) : std::string_view{});
}

bool dialogOwner(std::string_view argText, int32_t& handle) {
    if (!startsWithSwitch(argText, 'c') || argText.size() < 4) return false;
    if (argText[2] != ':' && argText[2] != ' ') return false;
    // The number may be signed and may follow more blanks; without a digit there is no owner.
    std::string_view rest = argText.substr(3);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const size_t digit = !rest.empty() && (rest.front() == '-' || rest.front() == '+') ? 1 : 0;
    // A lone sign or nothing but blanks ends here, with handle left as it was.
    if (rest.size() <= digit || !isDigit(rest[digit])) return false;
    handle = handleFromText(rest);
    return true;
}

}  // namespace plx
