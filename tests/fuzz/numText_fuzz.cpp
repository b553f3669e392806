// The lenient number conversion against a simple model of its rule: drop every blank, take
// the longest prefix of the form [+-] digits [. digits] [e [+-] digits] with at least one
// mantissa digit, and let the C library read that prefix. Bit for bit, sign of zero included.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "settings/numText.h"

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }

double model(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s += c;
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissaDigits = 0;
    while (i < n && digit(s[i])) ++i, ++mantissaDigits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && digit(s[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return 0.0;
    size_t end = i;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < n && digit(s[j])) {
            while (j < n && digit(s[j])) ++j;
            end = j;
        }
    }
    const std::string prefix = s.substr(0, end);
    return std::strtod(prefix.c_str(), nullptr);
}

// Nearest integer, halves to even, clamped: written apart from the code's own.
int64_t modelNearest(double v, int64_t lo, int64_t hi) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(lo)) return lo;
    if (v >= static_cast<double>(hi)) return hi;
    const double f = std::floor(v), frac = v - f;
    double r = frac > 0.5 ? f + 1 : frac < 0.5 ? f : (std::fmod(f, 2.0) == 0 ? f : f + 1);
    if (r > static_cast<double>(hi)) r = static_cast<double>(hi);
    return static_cast<int64_t>(r);
}

uint64_t bitsOf(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double got = plx::lenientNumber(text);
    const double want = model(text);
    if (bitsOf(got) != bitsOf(want)) {
        std::fprintf(stderr, "lenientNumber gave %a, the model %a, for a text of %zu bytes\n", got, want, size);
        std::abort();
    }
    if (std::isnan(got)) {
        std::fprintf(stderr, "lenientNumber gave NaN\n");
        std::abort();
    }
    const struct { int64_t lo, hi; } ranges[] = {{-32768, 32767}, {0, 255}, {INT32_MIN, INT32_MAX}};
    for (const auto& r : ranges) {
        const int64_t a = plx::nearestInteger(got, r.lo, r.hi), b = modelNearest(got, r.lo, r.hi);
        if (a != b) {
            std::fprintf(stderr, "nearestInteger(%a) gave %lld, the model %lld\n", got,
                         static_cast<long long>(a), static_cast<long long>(b));
            std::abort();
        }
    }
    return 0;
}
