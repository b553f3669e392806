/*
 * Turns a list of arguments into a CommandLine, or into a one-line reason when an argument can't
 * be used. parseCommandLine walks the arguments once, splits each into name and value, and hands
 * colours to readColorText and window ids and tick counts to wholeNumber. The texts of --count,
 * --size and --speed are stored unchecked. Results gather in a local struct, so the caller's
 * changes only on success.
 */
#include "app/commandLine.h"

#include <cerrno>
#include <cstdlib>

#include "settings/numText.h"

namespace plx {

namespace {

bool hexDigit(char c, int& v) {
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return false;
    return true;
}

// A whole unsigned number: decimal, or hex with 0x (window ids are shown that way).
bool wholeNumber(const std::string& s, unsigned long long max, unsigned long long& v) {
    // strtoull itself would skip a leading blank and accept a sign, turning "-1" into a huge
    // value, so these are refused first.
    if (s.empty() || s[0] == '-' || s[0] == '+' || s[0] == ' ') return false;
    // strtoull sets errno on overflow but never clears it; an old error would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long x = std::strtoull(s.c_str(), &end, 0);
    // *end catches trailing text: "12x" stops at the x and fails.
    if (errno || !end || *end || x > max) return false;
    v = x;
    return true;
}

}  // namespace

int32_t colorValue(int red, int green, int blue) {
    // Each part is cut to its low 8 bits, so it can't spill into the next one. Blue 255 alone
    // gives 255 << 16 = 16711680.
    return static_cast<int32_t>((red & 0xff) | (green & 0xff) << 8 | (blue & 0xff) << 16);
}

ColorText readColorText(const std::string& text, std::string& decimal) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '#') {
        const std::string hex = text.substr(i + 1);
        int d[6];
        // Must come before the loop, which writes one entry of d per character and has room for
        // six. "#" alone fails here, as does "#fff " with its trailing blank.
        if (hex.size() != 3 && hex.size() != 6) return ColorText::Bad;
        for (size_t k = 0; k < hex.size(); ++k)
            if (!hexDigit(hex[k], d[k])) return ColorText::Bad;
        int r, g, b;
        if (hex.size() == 3) {
            // A single digit counts as itself doubled, 16 * d + d: "#f80" gives 255, 136, 0, the
            // same as "#ff8800".
            r = d[0] * 17;
            g = d[1] * 17;
            b = d[2] * 17;
        } else {
            r = d[0] * 16 + d[1];
            g = d[2] * 16 + d[3];
            b = d[4] * 16 + d[5];
        }
        decimal = decimalText(colorValue(r, g, b));
        return ColorText::Value;
    }
    const char c = i < text.size() ? text[i] : '\0';
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
        decimal = text;
        return ColorText::Value;
    }
    return text.empty() ? ColorText::Bad : ColorText::Name;
}

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    CommandLine cl;
    bool windowId = false, root = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            error = "unexpected argument '" + arg + "'";
            return false;
        }
        std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
        std::string value;
        bool hasValue = false;
        // Only the first '=' splits, so a value may hold more of them. "--display=" has a value,
        // an empty one, and doesn't take the next argument.
        const size_t eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.erase(eq);
            hasValue = true;
        }
        // An option with a value takes "--opt=value" or the next argument.
        auto takeValue = [&]() {
            if (hasValue) return true;
            if (i + 1 >= args.size()) {
                error = "--" + name + " needs a value";
                return false;
            }
            // Advancing i keeps the loop from reading the value as an option. A leading '-'
            // doesn't matter here: "--speed -5" stores "-5".
            value = args[++i];
            return true;
        };
        auto isSwitch = [&]() {
            if (!hasValue) return true;
            error = "--" + name + " takes no value";
            return false;
        };
        if (name == "count" || name == "size" || name == "speed") {
            if (!takeValue()) return false;
            const char* setting = name == "count" ? "MAX_MAL" : name == "size" ? "SIZE_MAL" : "SPEED_MAL";
            cl.settings[setting] = value;
        } else if (name == "background") {
            if (!takeValue()) return false;
            std::string decimal;
            switch (readColorText(value, decimal)) {
            case ColorText::Value:
                // A number and a name exclude each other: each case clears what an earlier
                // --background left, so the last one given wins.
                cl.settings["COLOR_FON"] = decimal;
                cl.backgroundName.clear();
                break;
            case ColorText::Name:
                cl.settings.erase("COLOR_FON");
                cl.backgroundName = value;
                break;
            case ColorText::Bad:
                error = "bad colour '" + value + "' (#RRGGBB, #RGB, a colour name or a number)";
                return false;
            }
        } else if (name == "random-size" || name == "no-random-size") {
            if (!isSwitch()) return false;
            cl.settings["SIZE_RANDOM"] = name == "random-size" ? "1" : "0";
        } else if (name == "window-id") {
            unsigned long long id;
            if (!takeValue()) return false;
            if (!wholeNumber(value, 0xffffffffULL, id) || id == 0) {
                error = "bad window id '" + value + "'";
                return false;
            }
            cl.windowId = static_cast<unsigned long>(id);
            windowId = true;
        } else if (name == "root") {
            if (!isSwitch()) return false;
            root = true;
        } else if (name == "ticks") {
            unsigned long long n;
            if (!takeValue()) return false;
            // The limit, 1099511627776, fits a long long, so the cast below keeps the value. Signs
            // are refused, so -1 comes only from the default.
            if (!wholeNumber(value, 1ULL << 40, n)) {
                error = "bad tick count '" + value + "'";
                return false;
            }
            cl.ticks = static_cast<long long>(n);
        } else if (name == "display") {
            if (!takeValue()) return false;
            cl.display = value;
        } else if (name == "help" || name == "h") {
            if (!isSwitch()) return false;
            cl.help = true;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    // Decided after the loop, so the order of --root and --window-id doesn't matter.
    cl.target = windowId ? Target::GivenWindow : root ? Target::Root : Target::OwnWindow;
    out = cl;
    return true;
}

const char* usageText() {
    return "usage: plx [--window-id ID | --root] [--count N] [--size TWIPS] [--speed N]\n"
           "           [--background #RRGGBB|#RGB|NAME|VALUE] [--random-size | --no-random-size]\n"
           "           [--ticks N] [--display NAME]\n";
}

}  // namespace plx
