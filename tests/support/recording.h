/*
 * Both fakes append one line of text per changing call to the same vector, so the order of calls
 * is kept across the surface and the host. Tests compare those entries with strings built by the
 * same helpers that the recorder uses. The screen fixture owns the log, the settings and both
 * fakes, starts the screen on them and then empties the log, so a test sees only what it causes
 * itself.
 */
#pragma once
// A drawing surface and a window host that draw nothing and record every call made on them,
// in order, with its arguments; and a started screen over them.
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "screen/surface.h"
#include "settings/memoryRegistry.h"

namespace plx::test {

constexpr int32_t kBack = 1234567;  // background colour of the recorded screen

// Nine significant digits tell any two floats apart: 15360 gives "15360", while 0.1f widened to
// double gives "0.100000001".
inline std::string num(double v) {
    std::ostringstream s;
    s << std::setprecision(9) << v;
    return s.str();
}
// Pass the float values the surface would receive: a double 0.1 gives "0.1", which does not match
// the entry recorded for 0.1f.
inline std::string Line(double x1, double y1, double x2, double y2, int32_t c) {
    return "line " + num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2) + " " + std::to_string(c);
}
inline std::string Circle(double x, double y, double r, int32_t c) {
    return "circle " + num(x) + " " + num(y) + " " + num(r) + " " + std::to_string(c);
}
const std::string DottedPen[] = {"style 2", "width 1"};
const std::string RingPen[] = {"style 6", "width 4"};

using Log = std::vector<std::string>;

// A surface that draws nothing and records every call, in order, with its arguments.
class RecordingSurface : public Surface {
public:
    explicit RecordingSurface(Log& log) : log_(log) {}
    float scaleWidth() const override { return 15360; }
    float scaleHeight() const override { return 11520; }
    // Only recorded: scaleWidth and scaleHeight keep their fixed values afterwards.
    void scale(float x1, float y1, float x2, float y2) override {
        log_.push_back("scale " + num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2));
    }
    int32_t backColor() const override { return back_; }
    void setBackColor(int32_t c) override {
        back_ = c;
        log_.push_back("backcolor " + std::to_string(c));
    }
    void cls() override { log_.push_back("cls"); }
    void circle(float x, float y, float r, int32_t c) override { log_.push_back(Circle(x, y, r, c)); }
    void line(float x1, float y1, float x2, float y2, int32_t c) override {
        log_.push_back(Line(x1, y1, x2, y2, c));
    }
    void setDrawStyle(int s) override {
        style = s;
        log_.push_back("style " + std::to_string(s));
    }
    void setDrawWidth(int w) override {
        width = w;
        log_.push_back("width " + std::to_string(w));
    }
    // The current pen is kept apart from the log, so it survives clearing the log.
    int style = kDrawInsideSolid;  // the window loads with the ring pen
    int width = 4;

private:
    Log& log_;
    int32_t back_ = kDesignBackColor;
};

class RecordingHost : public ScreenHost {
public:
    explicit RecordingHost(Log& log) : log_(log) {}
    void setVisible(bool v) override {
        visible_ = v;
        log_.push_back(std::string("visible ") + (v ? "1" : "0"));
    }
    bool visible() const override { return visible_; }
    void setTimer2Enabled(bool e) override {
        timer2 = e;
        log_.push_back(std::string("timer2 ") + (e ? "1" : "0"));
    }
    // Returns to the caller, so code after the call still runs; the count shows a repeated end.
    void endProgram() override {
        ++ends;
        log_.push_back("end");
    }
    bool timer2 = false;
    int ends = 0;

private:
    Log& log_;
    bool visible_ = false;
};

// A started, empty field (size 400) on the recording surface; the log starts empty.
struct RecordedScreen {
    RecordedScreen() {
        reg.values[std::string(settingsRoot) + "MAX_MAL"] = "0";
        reg.values[std::string(settingsRoot) + "COLOR_FON"] = std::to_string(kBack);
        screen.start();
        // Drops only the entries made by start; the pen, colour, visibility and timer state it set
        // remain.
        log.clear();
    }
    bool ringPen() const { return surface.style == kDrawInsideSolid && surface.width == 4; }
    int count(const std::string& entry) const {
        int n = 0;
        for (const std::string& e : log) n += e == entry;
        return n;
    }
    std::vector<double> redRings() const {
        std::vector<double> r;
        for (const std::string& e : log) {
            std::istringstream s(e);
            std::string op;
            double x, y, rad;
            int32_t c;
            s >> op >> x >> y >> rad >> c;
            // The name is tested first because a short entry such as "cls" leaves the numbers
            // unset. "circle 10 20 400 C" adds 400 when C is kRed.
            if (op == "circle" && c == kRed) r.push_back(rad);
        }
        return r;
    }

    // Declared first because the surface and host hold references to it; members are built in this
    // order and destroyed in reverse.
    Log log;
    MemoryRegistry reg;
    SettingsStore store{reg};
    RecordingSurface surface{log};
    RecordingHost host{log};
    FrmScreen screen{surface, host, store, [] { return uint64_t(5); }};
};

}  // namespace plx::test
