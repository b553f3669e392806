// The Linux program's command line: arguments split at NUL bytes. Whatever they are, it is
// read without a fault; a usage error is one line of printable text; what it accepts gives
// option texts only under the five value names, which the settings store reads (leniently,
// clamped) into its types.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/commandLine.h"
#include "settings/mdlProperty.h"
#include "settings/memoryRegistry.h"
#include "settings/overrideRegistry.h"

namespace {
void fail(const char* what) {
    std::fprintf(stderr, "command line: %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size && args.size() <= 64; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    plx::CommandLine cl;
    std::string error;
    if (!plx::parseCommandLine(args, cl, error)) {
        if (error.empty()) fail("a usage error without its reason");
        for (unsigned char c : error)
            if (c < 0x20 || c == 0x7f) fail("a usage error with a control character");
        return 0;
    }
    if (!error.empty()) fail("a reason given for an accepted command line");
    if (cl.ticks < -1) fail("a tick count below -1");
    if (cl.target == plx::Target::GivenWindow && cl.windowId == 0 && !cl.help) {
        // A window id of 0 names no window; it must not pass for one.
        fail("window id 0 accepted");
    }
    for (const auto& [name, text] : cl.settings)
        if (name != "MAX_MAL" && name != "SIZE_MAL" && name != "SPEED_MAL" && name != "COLOR_FON" &&
            name != "SIZE_RANDOM")
            fail("an option text under an unknown value name");
    plx::MemoryRegistry base;
    plx::OverrideRegistry registry(base, cl.settings);
    plx::SettingsStore store(registry);
    store.getBallCount();
    store.getBallSize();
    store.getBallSpeed();
    store.getBackColor();
    store.getRandomSize();
    // Options are never stored; the values not given are, with their defaults.
    for (const char* name : {"MAX_MAL", "SIZE_MAL", "SPEED_MAL", "COLOR_FON", "SIZE_RANDOM"})
        if ((base.values.count(std::string(plx::settingsRoot) + name) != 0) == (cl.settings.count(name) != 0))
            fail(cl.settings.count(name) ? "an option stored" : "a default not stored");
    return 0;
}
