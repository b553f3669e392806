#pragma once
// Texts that come from outside (arguments, paths, environment) as they are quoted in a message
// of one line: control characters and the backslash are escaped ("\n", "\t", "\x1b", "\\").
#include <string>
#include <string_view>

namespace plx {

std::string printableText(std::string_view text);

}  // namespace plx
