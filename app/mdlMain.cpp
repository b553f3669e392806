#include "app/mdlMain.h"

#include <limits>

#include "settings/numtext.h"

namespace plx {
namespace {
bool startsWithSwitch(std::string_view arg, char letter) {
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

int32_t previewHandle(std::string_view argText) {
    const std::string_view rest = argText.size() > 3 ? argText.substr(3) : std::string_view{};
    return static_cast<int32_t>(nearestInteger(lenientNumber(rest), std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()));
}

bool dialogOwner(std::string_view argText, int32_t& handle) {
    if (!startsWithSwitch(argText, 'c') || argText.size() < 4) return false;
    if (argText[2] != ':' && argText[2] != ' ') return false;
    // The number may be signed and may follow more blanks; without a digit there is no owner.
    std::string_view rest = argText.substr(3);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const size_t digit = !rest.empty() && (rest.front() == '-' || rest.front() == '+') ? 1 : 0;
    if (rest.size() <= digit || !isDigit(rest[digit])) return false;
    handle = static_cast<int32_t>(nearestInteger(lenientNumber(rest), std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
    return true;
}

}  // namespace plx
