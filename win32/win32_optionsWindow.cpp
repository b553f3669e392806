/*
 * Shows the settings dialog as a plain window with hand-made controls and links it to its logic
 * object. Input arrives in handle(), which passes edits, clicks, timer ticks and the close request
 * to logic_; logic_ was given this window and its accessors read and change the controls. The
 * quiet_ flag marks changes made by the program, so that they are not reported back as the user's.
 * The controls exist only after the first show(), and destroying the window ends the program.
 */
#include "win32/win32_optionsWindow.h"

#include <commdlg.h>

#include <string>

#include "win32/win32_text.h"

namespace plx {
namespace {
const wchar_t kClassName[] = L"PLXOptions";
constexpr UINT_PTR kTimer1 = 1;
enum : int { idText1 = 101, idText2, idText3, idCheck2, idCommand1, idCommand3, idCommand4 };
}  // namespace

OptionsWindow::OptionsWindow(HINSTANCE instance, SettingsStore& settings, std::function<void()> startScreen,
                             std::function<void()> endProgram)
    : instance_(instance), logic_(*this, settings), startScreen_(std::move(startScreen)),
      endProgram_(std::move(endProgram)) {}

// The font goes after the window, because the controls draw with it without owning it.
OptionsWindow::~OptionsWindow() {
    destroyObjectWindow(hwnd_);
    if (font_) DeleteObject(font_);
}

// Gives null until create() has made the edits.
HWND OptionsWindow::box(OptionsBox b) const {
    switch (b) {
    case OptionsBox::Count: return text1_;
    case OptionsBox::Size: return text2_;
    case OptionsBox::Speed: return text3_;
    }
    return nullptr;
}

// Runs once, from the first show(). Sizes are in twips and scaled to the screen: at 15 twips a
// pixel the 2010 x 2910 client area is 134 x 194 pixels.
void OptionsWindow::create(HWND owner) {
    const double tpp = screenTwipsPerPixel();
    auto px = [tpp](int twips) { return twipsToPixels(twips, tpp); };
    registerWindowClass(instance_, kClassName, objectWindowProc<OptionsWindow>, 0,
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // Fixed single border with the close button only; the client area is 2010 x 2910 twips.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    RECT r = {0, 0, px(2010), px(2910)};
    // Grows the client rectangle by caption and border; left and top turn negative, so the
    // window's size is the difference of the edges.
    AdjustWindowRectEx(&r, style, FALSE, 0);
    // The result is not kept: "this" goes along as the creation parameter, and the code below
    // relies on hwnd_ being set once the call returns.
    CreateWindowExW(0, kClassName, L"PLX", style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                    r.bottom - r.top, owner, nullptr, instance_, this);

    NONCLIENTMETRICSW ncm = {};
    ncm.cbSize = sizeof ncm;
    // On failure font_ stays null, and the stock GUI font is used wherever font_ is tested.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) font_ = CreateFontIndirectW(&ncm.lfMessageFont);

    // Controls in the frame are placed relative to the frame's corner at (120, 120).
    auto control = [&](const wchar_t* cls, const wchar_t* caption, DWORD st, DWORD ex, int left, int top,
                       int width, int height, int id, bool inFrame) {
        // The offset is added because all controls are children of the window, not of the group
        // box: "Add:" at left 120 lands at 240.
        const int ox = inFrame ? 120 : 0, oy = inFrame ? 120 : 0;
        HWND h = CreateWindowExW(ex, cls, caption, WS_CHILD | WS_VISIBLE | st, px(ox + left), px(oy + top),
                                 px(width), px(height), hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 instance_, nullptr);
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return h;
    };
    // Creation order is the tab order: Text1, Text2, Text3, Help, Back Color, Random Size, Start.
    control(L"BUTTON", L"Options", BS_GROUPBOX, 0, 120, 120, 1815, 2295, -1, false);
    control(L"STATIC", L"Add:", 0, 0, 120, 360, 330, 195, -1, true);
    control(L"STATIC", L"Speed:", 0, 0, 120, 720, 510, 195, -1, true);
    control(L"STATIC", L"Size:", 0, 0, 120, 1080, 345, 195, -1, true);
    const DWORD edit = WS_TABSTOP | ES_AUTOHSCROLL;
    quiet_ = true;  // the design texts are not edits
    text1_ = control(L"EDIT", L"20", edit, WS_EX_CLIENTEDGE, 840, 360, 735, 285, idText1, true);
    text2_ = control(L"EDIT", L"400", edit, WS_EX_CLIENTEDGE, 840, 1080, 735, 285, idText2, true);
    text3_ = control(L"EDIT", L"15", edit, WS_EX_CLIENTEDGE, 840, 720, 735, 285, idText3, true);
    quiet_ = false;
    control(L"BUTTON", L"Help", WS_TABSTOP | BS_PUSHBUTTON, 0, 120, 2520, 735, 255, idCommand1, false);
    // Owner-drawn, so its face comes from drawColorButton through WM_DRAWITEM.
    command3_ = control(L"BUTTON", L"Back Color", WS_TABSTOP | BS_OWNERDRAW, 0, 120, 1920, 1455, 255, idCommand3, true);
    check2_ = control(L"BUTTON", L"Random Size", WS_TABSTOP | BS_AUTOCHECKBOX, 0, 120, 1560, 1455, 195, idCheck2, true);
    control(L"BUTTON", L"Start", WS_TABSTOP | BS_PUSHBUTTON, 0, 1080, 2520, 855, 255, idCommand4, false);
    SetTimer(hwnd_, kTimer1, 1000, nullptr);
}

void OptionsWindow::show(HWND owner) {
    // Later calls reuse the window and its contents, and their owner argument has no effect.
    if (!hwnd_) {
        create(owner);
        logic_.load();
    }
    ShowWindow(hwnd_, SW_SHOW);
    SetFocus(text1_);
}

std::string OptionsWindow::text(OptionsBox b) const {
    HWND h = box(b);
    const int n = GetWindowTextLengthW(h);
    // One more character than the text, for the terminator GetWindowTextW writes; the resize below
    // drops it.
    std::wstring w(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(h, w.data(), n + 1);
    w.resize(static_cast<size_t>(n));
    return narrow(w);
}

void OptionsWindow::setText(OptionsBox b, const std::string& text) {
    // The edit sends EN_CHANGE before SetWindowTextW returns, so the flag is still up when
    // handle() sees it.
    quiet_ = true;
    SetWindowTextW(box(b), widen(text).c_str());
    quiet_ = false;
}

bool OptionsWindow::checked() const { return SendMessageW(check2_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void OptionsWindow::setChecked(bool on) {
    quiet_ = true;
    SendMessageW(check2_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    quiet_ = false;
}

void OptionsWindow::setButtonColor(int32_t color) {
    // Kept whole, high byte included; drawColorButton masks it when painting.
    buttonColor_ = color;
    InvalidateRect(command3_, nullptr, TRUE);
}

// Returns false and leaves color alone when the dialog is cancelled or fails. The dialog runs its
// own message loop, so timer ticks can still reach logic_ before this returns.
bool OptionsWindow::pickColor(int32_t& color) {
    CHOOSECOLORW cc = {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = hwnd_;
    // A member array, so custom colours the user mixes are still there at the next opening.
    cc.lpCustColors = customColors_;
    cc.Flags = 0;  // no start colour, no flags
    if (!ChooseColorW(&cc)) return false;
    color = static_cast<int32_t>(cc.rgbResult);
    return true;
}

void OptionsWindow::showHelp(const std::string& text, const std::string& title) {
    MessageBoxW(hwnd_, widen(text).c_str(), widen(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

bool OptionsWindow::visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

void OptionsWindow::drawColorButton(const DRAWITEMSTRUCT& di) {
    // A graphical button: its face is filled with its own colour (system colours use the low 24 bits).
    const bool pressed = di.itemState & ODS_SELECTED;
    RECT r = di.rcItem;
    DrawFrameControl(di.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    RECT face = r;
    InflateRect(&face, -2, -2);
    const COLORREF c = static_cast<COLORREF>(buttonColor_) & 0xFFFFFF;
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(di.hDC, &face, brush);
    DeleteObject(brush);
    // Caption in black or white, whichever reads better on the face.
    const int luma = (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
    // The weights add up to 1000, so luma stays within 0 to 255: pure green gives 149 and black
    // text, pure red 76 and white text.
    SetTextColor(di.hDC, luma < 128 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    SetBkMode(di.hDC, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(di.hDC, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    // Moves only the caption, as the face is already filled; the text seems to sink with the
    // button.
    if (pressed) OffsetRect(&face, 1, 1);
    DrawTextW(di.hDC, L"Back Color", -1, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The DC belongs to the sender of WM_DRAWITEM and must not keep our font selected.
    SelectObject(di.hDC, oldFont);
    if (di.itemState & ODS_FOCUS) {
        RECT f = r;
        InflateRect(&f, -4, -4);
        DrawFocusRect(di.hDC, &f);
    }
}

LRESULT OptionsWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        // Notifications that setText() or create() cause are dropped here. Enter and Escape,
        // turned by IsDialogMessageW into IDOK and IDCANCEL commands, match none of the ids, which
        // start at 101.
        if (code == EN_CHANGE && !quiet_) {
            if (id == idText1) logic_.textChanged(OptionsBox::Count);
            if (id == idText2) logic_.textChanged(OptionsBox::Size);
            if (id == idText3) logic_.textChanged(OptionsBox::Speed);
        } else if (code == BN_CLICKED) {
            if (id == idCheck2 && !quiet_) logic_.checkClicked();
            if (id == idCommand3) logic_.backColorClicked();
            if (id == idCommand1) logic_.helpClicked();
            if (id == idCommand4) logic_.startClicked();
        }
        return 0;
    }
    case WM_DRAWITEM: {
        const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (di->hwndItem == command3_) {
            drawColorButton(*di);
            return TRUE;
        }
        break;
    }
    case WM_TIMER:
        if (wp == kTimer1) logic_.timerTick();
        return 0;
    case WM_CLOSE:
        // Returning 0 keeps DefWindowProcW from destroying the window, so closing is left to
        // unload().
        logic_.unload();
        return 0;
    case WM_DESTROY:
        // Reached however the window is destroyed, including along with its owner.
        endProgram_();
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace plx
