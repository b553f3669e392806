// The screen window's manners on a real desktop: the timer resolution held only while a field
// runs, no drawing while the display is off, topmost only for "/s", and a preview that takes
// its host's size.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/mdlProsmotr.h"
#include "win32/win32_app.h"
#include "win32/win32_screenWindow.h"
#include "settings/memoryRegistry.h"
#include "tests/support/win32_pump.h"

using namespace plx;
using plx::test::pump;

namespace {
// The callbacks that hook() returns capture this, so a Counts must stay where it is and outlive
// the app they are given to. The tests declare it before the app for that reason: the app may
// still call released from its destructor.
struct Counts {
    int raised = 0, released = 0;
    TimerResolution hook() {
        return {[this] { ++raised; }, [this] { ++released; }};
    }
};

bool topmost(HWND h) { return (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// What the system sends when the display goes off (0), on (1) or dims (2).
void sendDisplayState(HWND h, DWORD state) {
    // The window tells the display's state from other power settings by this GUID. The test for
    // dimming sends the value 0 under another GUID and expects no effect.
    static const GUID displayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
    // POWERBROADCAST_SETTING ends in a Data array of one byte, so the buffer adds room for the
    // four-byte state behind the header.
    std::vector<unsigned char> buf(sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD));
    auto* ps = reinterpret_cast<POWERBROADCAST_SETTING*>(buf.data());
    ps->PowerSetting = displayState;
    ps->DataLength = sizeof(DWORD);
    std::memcpy(ps->Data, &state, sizeof state);
    // SendMessageW returns only after the window has handled the message, so buf lives long enough
    // and the tests can check displayOff() on the next line.
    SendMessageW(h, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(ps));
}

// Returns a copy, so a snapshot keeps its pixels while the field draws on. Comparing two snapshots
// shows whether anything was drawn in between.
std::vector<uint32_t> pixelsOf(ScreenWindow& w) {
    const uint32_t* p = w.surface().pixels();
    return std::vector<uint32_t>(p, p + static_cast<size_t>(w.surface().width()) * w.surface().height());
}
}  // namespace

TEST(TimerResolution, HeldOnlyWhileAFieldRunsAndNotByTheDialog) {
    Counts c;
    int ends = 0;
    {
        Win32App app(GetModuleHandleW(nullptr), [&] { ++ends; }, c.hook());
        app.open("");
        pump(200);
        EXPECT_EQ(c.raised, 0) << "the options dialog alone";
        app.options().startScreen();  // "Start"
        pump(100);
        EXPECT_EQ(c.raised, 1);
        EXPECT_TRUE(app.screen().timerResolutionHeld());
        EXPECT_FALSE(topmost(app.screen().hwnd())) << "the dialog must be able to come back in front";
        app.options().startScreen();  // a second "Start": still one request
        EXPECT_EQ(c.raised, 1);
        EXPECT_EQ(c.released, 0);
    }
    // Nothing stopped the field inside the block, so this one release comes from the destruction
    // of app. The counter stands outside the block so that it can still be read here.
    EXPECT_EQ(c.released, 1);
}

TEST(TimerResolution, FullScreenIsTopmostAndReleasesWhenItsWindowIsDestroyed) {
    Counts c;
    int ends = 0;
    Win32App app(GetModuleHandleW(nullptr), [&] { ++ends; }, c.hook());
    app.open("/s");
    EXPECT_EQ(c.raised, 1);
    EXPECT_TRUE(topmost(app.screen().hwnd()));
    // DestroyWindow handles WM_DESTROY before it returns, so no messages need pumping before the
    // checks. The app is still alive here, so the release comes from the window's end and not from
    // the app's destructor.
    DestroyWindow(app.screen().hwnd());
    EXPECT_EQ(c.released, 1);
    EXPECT_GE(ends, 1);
}

TEST(VirtualScreen, TheFieldCoversItAndIsCentredOnIt) {
    MemoryRegistry reg;
    SettingsStore store(reg);
    ScreenWindow w(GetModuleHandleW(nullptr), store, [] {});
    w.show();
    w.maximize(false);
    w.start();
    RECT r;
    GetWindowRect(w.hwnd(), &r);
    // The origin is negative when a monitor lies left of or above the primary one, so the corner
    // is compared with the metrics and not with 0.
    EXPECT_EQ(r.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(r.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    // The field measures in twips from its centre: a screen 1920 pixels wide at 15 twips per pixel
    // has a half width of 1920 * 15 / 2 = 14400.
    EXPECT_FLOAT_EQ(w.form().halfWidth, static_cast<float>(GetSystemMetrics(SM_CXVIRTUALSCREEN) * w.twipsPerPixel() / 2));
    EXPECT_FLOAT_EQ(w.form().halfHeight, static_cast<float>(GetSystemMetrics(SM_CYVIRTUALSCREEN) * w.twipsPerPixel() / 2));
}

class DisplayStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        reg.values[std::string(settingsRoot) + "SPEED_MAL"] = "60";
        window.show();
        window.maximize(false);
        window.start();
        pump(100);
    }
    // The order of these members matters: the store refers to the registry and the window to the
    // store, so they are built in this order and destroyed in reverse.
    MemoryRegistry reg;
    SettingsStore store{reg};
    ScreenWindow window{GetModuleHandleW(nullptr), store, [] {}};
};

TEST_F(DisplayStateTest, OffStopsDrawingWhileTheFieldTicksOnAndOnDrawsItWhereItIs) {
    sendDisplayState(window.hwnd(), 0);
    EXPECT_TRUE(window.displayOff());
    pump(30);  // a tick that was already due
    const std::vector<uint32_t> dark = pixelsOf(window);
    // The position is taken together with the snapshot, so the two checks after the pause cover
    // the same stretch of time: the pixels must stay and the ball must move.
    const float x0 = window.form().balls[1].x, y0 = window.form().balls[1].y;
    pump(400);
    EXPECT_EQ(pixelsOf(window), dark) << "nothing is drawn while the display is off";
    const Ball& b = window.form().balls[1];
    EXPECT_TRUE(b.x != x0 || b.y != y0) << "the field ticks on";
    // drawnX and drawnY keep the place of the last drawing, so they fall behind x and y while
    // ticks go on without drawing.
    EXPECT_TRUE(b.drawnX != b.x || b.drawnY != b.y);

    sendDisplayState(window.hwnd(), 1);
    EXPECT_FALSE(window.displayOff());
    pump(100);
    EXPECT_NE(pixelsOf(window), dark);
    for (size_t i = 1; i < window.form().balls.size(); ++i) {
        // Drawn at the last tick, where the ball was then: one tick of motion at most.
        const Ball& d = window.form().balls[i];
        // The speed is the distance of one tick on that axis, and 1e-3 allows for float rounding.
        // A ball still drawn where it was when the display went off would be many ticks behind.
        EXPECT_LE(std::fabs(d.drawnX - d.x), std::fabs(d.vx) + 1e-3f) << i;
        EXPECT_LE(std::fabs(d.drawnY - d.y), std::fabs(d.vy) + 1e-3f) << i;
    }
}

TEST_F(DisplayStateTest, DimmedKeepsDrawingAndOtherSettingsAreIgnored) {
    sendDisplayState(window.hwnd(), 2);
    EXPECT_FALSE(window.displayOff());
    std::vector<uint32_t> before = pixelsOf(window);
    pump(200);
    EXPECT_NE(pixelsOf(window), before);
    // Another power setting with the value 0 is not the display.
    std::vector<unsigned char> buf(sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD));
    // The buffer starts zeroed, so Data already holds 0, the value that means off for the display.
    // Only the GUID differs from a real "off" message.
    auto* ps = reinterpret_cast<POWERBROADCAST_SETTING*>(buf.data());
    ps->PowerSetting = GUID{0x12345678, 0x1, 0x2, {0, 1, 2, 3, 4, 5, 6, 7}};
    ps->DataLength = sizeof(DWORD);
    SendMessageW(window.hwnd(), WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(ps));
    EXPECT_FALSE(window.displayOff());
    // A fresh snapshot is needed: the field has drawn since the earlier one, which would differ
    // even if this message had stopped the drawing.
    before = pixelsOf(window);
    pump(200);
    EXPECT_NE(pixelsOf(window), before);
}

namespace {
LRESULT CALLBACK hostProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); }

// A host window in this process whose client area is w x h pixels.
HWND makeHost(int w, int h, DWORD style = WS_POPUP, DWORD exStyle = 0) {
    // The class stays registered for the life of the process. Later calls fail to register it
    // again, which is ignored, and CreateWindowExW uses the first registration.
    WNDCLASSW wc = {};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PLXTestHost";
    RegisterClassW(&wc);
    // w and h are the size of the whole window. They equal the client area only with the default
    // borderless style; with a border or caption the client area is smaller, so such callers must
    // measure it.
    HWND host = CreateWindowExW(exStyle, L"PLXTestHost", L"host", style | WS_VISIBLE, 50, 50, w, h, nullptr, nullptr,
                                wc.hInstance, nullptr);
    return host;
}

// Pumps messages until done() holds or limitMs have passed; true when it held.
template <class Done>
bool pumpUntil(int limitMs, Done done) {
    const DWORD end = GetTickCount() + limitMs;
    while (!done()) {
        // The signed difference stays right when the tick count wraps at 2^32: starting at
        // 4294967000 with a limit of 5000, end is 4704, and the difference is still 5000.
        if (static_cast<int>(end - GetTickCount()) <= 0) return false;
        pump(20);
    }
    return true;
}

struct Client {
    int w, h;
};
Client clientOf(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height.
    return {r.right, r.bottom};
}
}  // namespace

TEST(PreviewFit, TheFieldIsLaidInTheHostsClientAreaAndFollowsItsResizes) {
    struct Case { int w, h; float halfWidth, halfHeight; };
    // At 96 dpi, 15 twips per pixel.
    const Case cases[] = {{153, 112, 1147.5f, 840}, {152, 112, 1140, 840}, {200, 150, 1500, 1125}};
    for (const Case& c : cases) {
        MemoryRegistry reg;
        SettingsStore store(reg);
        int ends = 0;
        ScreenWindow w(GetModuleHandleW(nullptr), store, [&] { ++ends; });
        HWND host = makeHost(c.w, c.h);
        // Window handles have only 32 significant bits, even in a 64-bit process, so the narrowed
        // value still names the host.
        const int32_t handle = static_cast<int32_t>(reinterpret_cast<intptr_t>(host));
        embedPreview(handle, w);
        // The expected halves hold only at 15 twips per pixel, so at another dpi the test stops
        // here.
        ASSERT_EQ(w.twipsPerPixel(), 15.0);
        EXPECT_EQ(GetParent(w.hwnd()), host);
        EXPECT_EQ(clientOf(w.hwnd()).w, c.w);
        EXPECT_EQ(clientOf(w.hwnd()).h, c.h);
        EXPECT_EQ(w.form().halfWidth, c.halfWidth) << c.w << "x" << c.h;
        EXPECT_EQ(w.form().halfHeight, c.halfHeight) << c.w << "x" << c.h;

        // The host grows: the window follows within about half a second; the frame stays.
        SetWindowPos(host, nullptr, 0, 0, c.w + 60, c.h + 40, SWP_NOMOVE | SWP_NOZORDER);
        // The result is not needed: after a timeout the checks below fail and show the sizes
        // reached.
        pumpUntil(5000, [&] { return clientOf(w.hwnd()).w == c.w + 60 && clientOf(w.hwnd()).h == c.h + 40; });
        EXPECT_EQ(clientOf(w.hwnd()).w, c.w + 60);
        EXPECT_EQ(clientOf(w.hwnd()).h, c.h + 40);
        EXPECT_EQ(w.surface().width(), c.w + 60);
        EXPECT_EQ(w.form().halfWidth, c.halfWidth);
        EXPECT_EQ(w.form().halfHeight, c.halfHeight);
        EXPECT_EQ(ends, 0);
        // Windows destroys a child window with its parent, so the field's window goes too and the
        // program's end is reported before this call returns.
        DestroyWindow(host);
        EXPECT_GE(ends, 1);
    }
}

// Hosts as they come: with a border or a caption (a client rectangle smaller than the window
// rectangle), resized in width only, in height only, and shrunk. The field's window always
// takes the host's client rectangle, at (0, 0) of it.
TEST(PreviewFit, AHostWithABorderResizedInOneDirectionAtATime) {
    struct Style { DWORD style, exStyle; const char* name; };
    const Style styles[] = {{WS_POPUP | WS_BORDER, 0, "border"},
                            {WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE, "caption and client edge"}};
    struct Step { int dw, dh; };
    // The steps add up: a window of 200x150 becomes 240x150, 240x180, 215x180, 215x160 and last
    // 225x170.
    const Step steps[] = {{40, 0}, {0, 30}, {-25, 0}, {0, -20}, {10, 10}};
    for (const Style& st : styles) {
        MemoryRegistry reg;
        SettingsStore store(reg);
        int ends = 0;
        ScreenWindow w(GetModuleHandleW(nullptr), store, [&] { ++ends; });
        HWND host = makeHost(200, 150, st.style, st.exStyle);
        const Client hc = clientOf(host);
        RECT wr;
        GetWindowRect(host, &wr);
        // Without a real difference between the two rectangles, the checks below could not tell
        // which of them the preview follows.
        ASSERT_LT(hc.w, wr.right - wr.left) << st.name;
        ASSERT_LT(hc.h, wr.bottom - wr.top) << st.name;
        embedPreview(static_cast<int32_t>(reinterpret_cast<intptr_t>(host)), w);
        EXPECT_EQ(clientOf(w.hwnd()).w, hc.w) << st.name;
        EXPECT_EQ(clientOf(w.hwnd()).h, hc.h) << st.name;
        EXPECT_EQ(w.form().halfWidth, static_cast<float>(hc.w * 15.0 / 2)) << st.name;
        EXPECT_EQ(w.form().halfHeight, static_cast<float>(hc.h * 15.0 / 2)) << st.name;
        POINT origin = {0, 0};
        MapWindowPoints(w.hwnd(), host, &origin, 1);
        EXPECT_EQ(origin.x, 0) << st.name;
        EXPECT_EQ(origin.y, 0) << st.name;
        for (const Step& step : steps) {
            // SetWindowPos takes the size of the whole window, so each step is added to the
            // current window rectangle, while the preview is compared with the client size read
            // afterwards.
            GetWindowRect(host, &wr);
            SetWindowPos(host, nullptr, 0, 0, wr.right - wr.left + step.dw, wr.bottom - wr.top + step.dh,
                         SWP_NOMOVE | SWP_NOZORDER);
            const Client want = clientOf(host);
            const DWORD t0 = GetTickCount();
            // The wait is longer than the 2000 ms allowed below, so a late follow fails only the
            // time check and a missing one fails both.
            const bool followed = pumpUntil(5000, [&] {
                const Client now = clientOf(w.hwnd());
                return now.w == want.w && now.h == want.h;
            });
            // The preview looks at its host twice a second.
            EXPECT_LE(GetTickCount() - t0, 2000u) << st.name << ": followed within the host watch's period";
            EXPECT_TRUE(followed) << st.name << ": host client " << want.w << "x" << want.h << " after "
                                  << step.dw << "," << step.dh << ", preview " << clientOf(w.hwnd()).w << "x"
                                  << clientOf(w.hwnd()).h;
            EXPECT_EQ(w.surface().width(), want.w) << st.name;
            EXPECT_EQ(w.surface().height(), want.h) << st.name;
        }
        EXPECT_EQ(ends, 0);
        DestroyWindow(host);
        EXPECT_GE(ends, 1);
    }
}
