#include "settings/numText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace plx {
namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Far beyond the double range either way (the smallest subnormal is about 4.9e-324), and far
// from the int64 limits, so that sums of such exponents cannot wrap.
constexpr int64_t kExponentCap = 1000000000000LL;
}  // namespace

double lenientNumber(std::string_view text) {
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i])) ++i;
    };
    skipBlanks();
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The value is digits x 10^scale: leading zeros are dropped, each digit after the point
    // lowers the scale by one.
    std::string digits;
    int64_t scale = 0;
    bool anyDigit = false, point = false;
    for (;; ++i) {
        skipBlanks();
        if (i >= text.size()) break;
        const char c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            if (!(digits.empty() && c == '0')) digits += c;
            if (point) --scale;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return 0.0;
    // An exponent counts only when at least one digit follows it; it is read whole, with
    // its leading zeros, and saturates far outside the double range.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        skipBlanks();
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        int64_t exponent = 0;
        bool expDigits = false;
        for (;; ++i) {
            skipBlanks();
            if (i >= text.size() || !isDigit(text[i])) break;
            expDigits = true;
            exponent = exponent * 10 + (text[i] - '0');
            if (exponent > kExponentCap) exponent = kExponentCap;
        }
        if (expDigits) scale += expNegative ? -exponent : exponent;
    }
    const double zero = negative ? -0.0 : 0.0;
    if (digits.empty()) return zero;
    // Decimal exponent of the first significant digit.
    const int64_t lead = scale + static_cast<int64_t>(digits.size()) - 1;
    const double huge = negative ? -HUGE_VAL : HUGE_VAL;
    if (lead > 400) return huge;
    if (lead < -400) return zero;
    std::string body;
    body.reserve(digits.size() + 24);
    body += digits[0];
    body += '.';
    body.append(digits, 1, std::string::npos);
    body += 'e';
    body += std::to_string(lead);
    double v = 0.0;
    const auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::scientific);
    // Out of range here means beyond the largest double (lead > 0) or below the smallest.
    if (res.ec == std::errc::result_out_of_range) return lead > 0 ? huge : zero;
    return negative ? -v : v;
}

int64_t nearestInteger(double v, int64_t lo, int64_t hi) {
    if (std::isnan(v)) return 0 < lo ? lo : (0 > hi ? hi : 0);
    const double r = std::nearbyint(v);  // default rounding: halves to even
    if (r <= static_cast<double>(lo)) return lo;
    if (r >= static_cast<double>(hi)) return hi;
    return static_cast<int64_t>(r);
}

std::string decimalText(int64_t v) { return std::to_string(v); }

}  // namespace plx
