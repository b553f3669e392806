// plx: PLX on X11. An xscreensaver hack with --window-id ID or --root; with neither, a full-screen
// window of its own to play in, whose settings live in ~/.config/plx/settings.
#include <X11/Xlib.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/commandLine.h"
#include "x11/x11_screen.h"
#include "settings/fileRegistry.h"
#include "settings/memoryRegistry.h"
#include "settings/numText.h"
#include "settings/overrideRegistry.h"
#include "x11/x11_display.h"

using namespace plx;

namespace {
void say(const std::string& what) { std::fprintf(stderr, "plx: %s\n", what.c_str()); }

std::string homeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}
}  // namespace

int main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    // Usage errors, here and for the colour below, exit with 2; a display or window that cannot be
    // used exits with 1.
    if (!parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), cl, error)) {
        say(error + " (plx --help lists the options)");
        return 2;
    }
    if (cl.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    Display* display = XOpenDisplay(cl.display.empty() ? nullptr : cl.display.c_str());
    if (!display) {
        // Given null, XOpenDisplay reads DISPLAY itself, so the message names the same source.
        const char* name = cl.display.empty() ? std::getenv("DISPLAY") : cl.display.c_str();
        say(std::string("cannot open display '") + (name ? name : "") + "'");
        return 1;
    }
    // Must come before x11HackWindow and X11Screen::open, whose traps rely on this handler.
    x11InstallErrorHandler();
    if (!cl.backgroundName.empty()) {
        XColor c;
        if (!XParseColor(display, DefaultColormap(display, DefaultScreen(display)), cl.backgroundName.c_str(), &c)) {
            say("unknown colour '" + cl.backgroundName + "' (plx --help lists the options)");
            XCloseDisplay(display);
            return 2;
        }
        // XParseColor gives 16 bits a channel and the shift keeps the upper 8, so 0xffff becomes
        // 255. This has to be stored before the override registry is built from cl.settings.
        cl.settings["COLOR_FON"] = decimalText(colorValue(c.red >> 8, c.green >> 8, c.blue >> 8));
    }
    // Stays 0 for the program's own window, which X11Screen::open takes as the order to create
    // one.
    Window target = 0;
    if (cl.target == Target::GivenWindow) target = cl.windowId;
    if (cl.target == Target::Root) {
        target = x11HackWindow(display, error);
        if (!target) {
            say(error);
            XCloseDisplay(display);
            return 1;
        }
    }

    // A hack keeps no file: the daemon runs one per screen and keeps its options itself.
    std::unique_ptr<RegistryBackend> base;
    if (cl.target == Target::OwnWindow) {
        // The temporary from homeFolder() lives until this statement ends, so its pointer holds
        // during the call.
        const std::string path = settingsFilePath(std::getenv("XDG_CONFIG_HOME"), homeFolder().c_str());
        if (path.empty()) {
            say("no home folder for the settings file; using the defaults");
            base = std::make_unique<MemoryRegistry>();
        } else {
            base = std::make_unique<FileRegistry>(path, say);
        }
    } else {
        base = std::make_unique<MemoryRegistry>();
    }
    // Each object here is built on the one before it. Destruction runs in reverse, so the base
    // registry outlives its users.
    OverrideRegistry registry(*base, cl.settings);
    SettingsStore settings(registry);

    int status;
    {
        X11Screen screen(display, target, settings, x11TwipsPerPixel(display));
        if (!screen.open(error)) {
            say(error);
            XCloseDisplay(display);
            return 1;
        }
        // A negative count sets no limit, and run() then goes on until the window ends.
        status = screen.run(cl.ticks);
    }
    // The screen is already destroyed here; its destructor needs the connection to free its
    // graphics context and its own window.
    XCloseDisplay(display);
    return status;
}
