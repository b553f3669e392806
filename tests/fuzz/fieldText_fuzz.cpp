// The field text: any input is read or refused with a message naming its line; a field that
// was read prints, reads back to the same bits and prints the same text again. The input's
// bytes taken as float bits make a second field, which must round-trip the same way.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "fieldText.h"

namespace {
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "field text: %s\n", what);
    std::abort();
}

bool sameBits(const plx::Ball& a, const plx::Ball& b) {
    // Only the fields the text carries.
    const float fa[] = {a.x, a.y, a.vx, a.vy, a.radius, a.mass};
    const float fb[] = {b.x, b.y, b.vx, b.vy, b.radius, b.mass};
    return std::memcmp(fa, fb, sizeof fa) == 0 && a.color == b.color;
}

// Prints the field, reads it back and prints it again: the same bits, the same text.
void roundTrip(const plx::FieldText& field) {
    std::string error;
    std::ostringstream out1;
    plx::writeField(out1, field);
    std::istringstream again(out1.str());
    plx::FieldText field2;
    if (!plx::readField(again, field2, error)) fail(("a printed field is refused: " + error).c_str());
    if (std::memcmp(&field.halfWidth, &field2.halfWidth, sizeof(float)) != 0 ||
        std::memcmp(&field.halfHeight, &field2.halfHeight, sizeof(float)) != 0)
        fail("the half extents change on the way round");
    if (field.balls.size() != field2.balls.size()) fail("the number of balls changes on the way round");
    for (size_t i = 1; i < field.balls.size(); ++i)
        if (!sameBits(field.balls[i], field2.balls[i])) fail("a ball changes on the way round");
    std::ostringstream out2;
    plx::writeField(out2, field2);
    if (out1.str() != out2.str()) fail("the text changes on the second way round");
}

// The same bytes as float bits: every finite value, with radius and mass made non-negative.
plx::FieldText fieldOfBits(const uint8_t* data, size_t size) {
    plx::FieldText field;
    auto take = [&](size_t& at, auto& v) {
        std::memcpy(&v, data + at, sizeof v);
        at += sizeof v;
    };
    size_t at = 0;
    if (size >= 8) {
        float hw, hh;
        take(at, hw);
        take(at, hh);
        if (std::isfinite(hw)) field.halfWidth = hw;
        if (std::isfinite(hh)) field.halfHeight = hh;
    }
    while (size - at >= 28) {
        plx::Ball b;
        float* f[] = {&b.x, &b.y, &b.vx, &b.vy, &b.radius, &b.mass};
        for (float* v : f) {
            take(at, *v);
            if (!std::isfinite(*v)) *v = 0;
        }
        b.radius = std::fabs(b.radius);
        b.mass = std::fabs(b.mass);
        take(at, b.color);
        field.balls.push_back(b);
    }
    return field;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    plx::FieldText field;
    std::string error;
    if (plx::readField(in, field, error))
        roundTrip(field);
    else if (error.rfind("line ", 0) != 0)
        fail("a refusal that names no line");
    roundTrip(fieldOfBits(data, size));
    return 0;
}
