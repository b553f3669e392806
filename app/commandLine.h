#pragma once
// The Linux program's command line, as xscreensaver hacks take theirs: "-opt", "--opt" and
// "--opt=value" alike. The five options become settings texts under their value names; the
// settings store reads them with its own lenient reading and clamps, like stored texts.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plx {

enum class Target {
    OwnWindow,    // neither --window-id nor --root: a full-screen window of the program's own
    GivenWindow,  // --window-id ID (it wins over --root, as the settings tool passes both)
    Root,         // --root: $XSCREENSAVER_WINDOW, else the virtual root, else the root window
};

struct CommandLine {
    Target target = Target::OwnWindow;
    unsigned long windowId = 0;
    long long ticks = -1;  // --ticks N: N frame ticks, then exit; -1 runs until ended
    std::string display;   // --display NAME; empty: $DISPLAY
    // Value name ("MAX_MAL") to its text, for the options given.
    std::map<std::string, std::string> settings;
    // --background with a colour name: the shell looks it up and stores its value.
    std::string backgroundName;
    bool fps = false;  // --fps: the frame rate in a corner, as every hack draws it
    bool help = false;
    bool version = false;  // --version: print the name and version, and exit
};

// Reads the arguments (without the program's name). False with a one-line reason on a usage
// error: an unknown option, a missing or malformed value, a value given to a switch.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);

// Colour texts of --background. "#RRGGBB" and "#RGB" give the stored colour value
// (red in the low byte: "#ff0000" is 255) as decimal text; a text that starts like a number
// (digits, sign, '.', after blanks) is taken as the stored decimal value itself and left to
// the store's lenient reading. Anything else is a colour name (name set, true), or, for a '#'
// text that is not 3 or 6 hex digits, an error (false).
enum class ColorText { Value, Name, Bad };
ColorText readColorText(const std::string& text, std::string& decimal);

// The stored colour value of 8-bit red, green and blue.
int32_t colorValue(int red, int green, int blue);

// The usage text, one option a line.
const char* usageText();

}  // namespace plx
