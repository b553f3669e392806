#pragma once
// Conversions between settings text and numbers.
#include <cstdint>
#include <string>
#include <string_view>

namespace plx {

// The leading number of a text: blanks, tabs and line feeds are skipped wherever they stand;
// an optional sign, digits with at most one '.', and an optional exponent (e or E, optional
// sign, digits, read whole) are read as far as they go; the rest is ignored. No digit gives 0.
// A value too small for a double gives 0 and one too large infinity, each with its sign.
// The decimal point is '.' whatever the locale.
double lenientNumber(std::string_view text);

// Nearest integer, halves to the even neighbour, clamped to [lo, hi] (NaN gives 0).
int64_t nearestInteger(double v, int64_t lo, int64_t hi);

// Plain decimal text: "-15", "0", "16711680".
std::string decimalText(int64_t v);

}  // namespace plx
