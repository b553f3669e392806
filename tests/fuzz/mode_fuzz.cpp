// Command-line mode, preview handle and dialog owner against a model: the first two
// characters, without regard to case, pick the mode; the handle is the leading number of the
// text from the fourth character on, to the nearest integer (halves to even), read as a 32-bit
// handle (-2^31 to 2^32 - 1 keep their low 32 bits, numbers beyond clamp to 32-bit signed); "/c:N" or "/c N" (blanks and a sign allowed before the digits) names the owner N.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/mdlMain.h"
#include "settings/numText.h"

namespace {
plx::Mode modelMode(std::string_view s) {
    if (s.size() >= 2 && s[0] == '/') {
        if (s[1] == 'p' || s[1] == 'P') return plx::Mode::Preview;
        if (s[1] == 's' || s[1] == 'S') return plx::Mode::Screen;
    }
    return plx::Mode::Options;
}

int32_t nearest32(double v) {
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 4294967296.0) return INT32_MAX;
    const double f = std::floor(v), frac = v - f;
    const double r = frac > 0.5 ? f + 1 : frac < 0.5 ? f : (std::fmod(f, 2.0) == 0 ? f : f + 1);
    if (r >= 4294967296.0) return INT32_MAX;
    if (r >= 2147483648.0) return static_cast<int32_t>(r - 4294967296.0);
    return static_cast<int32_t>(r);
}

int32_t modelHandle(std::string_view s) {
    return nearest32(plx::lenientNumber(s.size() > 3 ? s.substr(3) : std::string_view{}));
}

bool modelOwner(std::string_view s, int32_t& owner) {
    if (s.size() < 4 || s[0] != '/' || (s[1] != 'c' && s[1] != 'C') || (s[2] != ':' && s[2] != ' '))
        return false;
    size_t i = 3;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    owner = nearest32(plx::lenientNumber(s.substr(3)));
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view arg(reinterpret_cast<const char*>(data), size);
    const plx::Mode mode = plx::selectMode(arg);
    if (mode != modelMode(arg)) {
        std::fprintf(stderr, "selectMode gave %d, the model %d\n", static_cast<int>(mode),
                     static_cast<int>(modelMode(arg)));
        std::abort();
    }
    const int32_t handle = plx::previewHandle(arg), want = modelHandle(arg);
    if (handle != want) {
        std::fprintf(stderr, "previewHandle gave %d, the model %d\n", handle, want);
        std::abort();
    }
    int32_t owner = 0, wantOwner = 0;
    const bool named = plx::dialogOwner(arg, owner), wantNamed = modelOwner(arg, wantOwner);
    if (named != wantNamed || (named && owner != wantOwner) || (named && mode != plx::Mode::Options)) {
        std::fprintf(stderr, "dialogOwner gave %d %d, the model %d %d\n", named, owner, wantNamed, wantOwner);
        std::abort();
    }
    return 0;
}
