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

}  // namespace plx
