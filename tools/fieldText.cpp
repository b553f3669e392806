/*
 * Converts a ball field between its text form and a FieldText. The reader splits each line into
 * words and picks the case by the first one; the first bad line ends the read, and whatever
 * earlier lines stored stays in the field. Balls are appended, so the list passed in must already
 * hold its reserved slot 0. The writer emits the words in the order the reader expects.
 */
#include "fieldText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

namespace plx {
namespace {
// The whole word must be consumed, so "1.5x" fails. from_chars accepts "inf" and "nan", hence the
// isfinite test; v may already be overwritten when this returns false.
bool parseFloat(const std::string& s, float& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}
bool parseInt(const std::string& s, int32_t& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// Nine significant digits are enough to tell any two floats apart; the longest results, such as
// "-1.17549435e-38", fit easily in the buffer.
std::string g9(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}
}  // namespace

bool readField(std::istream& in, FieldText& field, std::string& error) {
    std::string line;
    int lineNo = 0;
    bool seenField = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // Extraction never yields an empty word, so w[0][0] exists. A '#' after other words is no
        // comment: it adds to the word count.
        if (w.empty() || w[0][0] == '#') continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (w[0] == "field") {
            if (seenField || lastIndex(field.balls) > 0)
                return fail("the field line must come once, before the balls");
            if (w.size() != 3) return fail("expected: field HALFWIDTH HALFHEIGHT");
            if (!parseFloat(w[1], field.halfWidth) || !parseFloat(w[2], field.halfHeight))
                return fail("not a finite number");
            seenField = true;
        } else if (w[0] == "ball") {
            if (w.size() != 8) return fail("expected: ball X Y VX VY RADIUS MASS COLOR");
            if (lastIndex(field.balls) >= kMaxLastIndex)
                return fail("more than " + std::to_string(kMaxLastIndex) + " balls");
            Ball b;
            // Same order as the columns: i = 4 reads w[5] into the radius.
            float* f[] = {&b.x, &b.y, &b.vx, &b.vy, &b.radius, &b.mass};
            for (int i = 0; i < 6; ++i)
                if (!parseFloat(w[1 + i], *f[i])) return fail("'" + w[1 + i] + "' is not a finite number");
            if (!parseInt(w[7], b.color)) return fail("'" + w[7] + "' is not a 32-bit integer colour");
            // A negative radius or mass has no meaning, and a negative mass can bring NaN.
            if (b.radius < 0) return fail("negative radius '" + w[5] + "'");
            if (b.mass < 0) return fail("negative mass '" + w[6] + "'");
            field.balls.push_back(b);
        } else {
            return fail("unknown line '" + w[0] + "'");
        }
    }
    return true;
}

void writeField(std::ostream& out, const FieldText& field) {
    out << "field " << g9(field.halfWidth) << ' ' << g9(field.halfHeight) << '\n';
    // Slot 0 is skipped, so reading back into a fresh FieldText gives each ball its old index.
    for (int i = 1; i <= lastIndex(field.balls); ++i) {
        const Ball& b = field.balls[i];
        out << "ball " << g9(b.x) << ' ' << g9(b.y) << ' ' << g9(b.vx) << ' ' << g9(b.vy) << ' '
            << g9(b.radius) << ' ' << g9(b.mass) << ' ' << b.color << '\n';
    }
}

}  // namespace plx
