#include "settings/numtext.h"

#include <charconv>
#include <cmath>

namespace plx {

double lenientNumber(std::string_view text) {
    // Collect the accepted characters with the blanks squeezed out, then parse that.
    std::string num;
    bool digits = false, point = false;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    };
    skipBlanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') num += '-';
        ++i;
    }
    for (;; ++i) {
        skipBlanks();
        if (i >= text.size()) break;
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            num += c;
            digits = true;
        } else if (c == '.' && !point) {
            num += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return 0.0;
    // Exponent, only when at least one digit follows it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        auto skip = [&] {
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\n')) ++j;
        };
        skip();
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            if (text[j] == '-') exp += '-';
            ++j;
        }
        bool expDigits = false;
        for (;; ++j) {
            skip();
            if (j >= text.size() || text[j] < '0' || text[j] > '9') break;
            // Keep the exponent short enough to parse; anything this large is out of range anyway.
            if (exp.size() < 8) exp += text[j];
            expDigits = true;
        }
        if (expDigits) num += exp;
    }
    double v = 0.0;
    const char* first = num.data();
    if (*first == '-') ++first;  // from_chars takes no sign before a leading '.'
    std::string body(first, static_cast<const char*>(num.data()) + num.size());
    if (!body.empty() && body[0] == '.') body.insert(body.begin(), '0');
    auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large: infinity; too small: zero. from_chars leaves v alone in that case.
        const bool negExp = body.find("e-") != std::string::npos;
        v = negExp ? 0.0 : HUGE_VAL;
    }
    return num[0] == '-' ? -v : v;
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
