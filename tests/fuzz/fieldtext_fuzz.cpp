// The field text: any input is read or refused with a message naming its line; a field that
// was read prints, reads back to the same bits and prints the same text again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "fieldtext.h"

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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    plx::FieldText field;
    std::string error;
    if (!plx::readField(in, field, error)) {
        if (error.rfind("line ", 0) != 0) fail("a refusal that names no line");
        return 0;
    }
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
    return 0;
}
