#pragma once
// The text form of a field: an optional "field HALFWIDTH HALFHEIGHT" line, then one
// "ball X Y VX VY RADIUS MASS COLOR" line per ball in slot order; '#' lines and blank lines
// are ignored.
#include <iosfwd>
#include <string>

#include "sim/ball.h"

namespace plx {

struct FieldText {
    float halfWidth = 14400;  // 1920 x 1080 pixels at 15 twips per pixel
    float halfHeight = 8100;
    BallList balls = BallList(1);  // slot 0 reserved
};

// False with a message naming the line on bad input: a malformed line, a number that is not
// finite, a negative radius or mass.
bool readField(std::istream& in, FieldText& field, std::string& error);
// Every float with %.9g, so that it reads back to the same bits.
void writeField(std::ostream& out, const FieldText& field);

}  // namespace plx
