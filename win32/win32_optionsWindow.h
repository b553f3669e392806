#pragma once
// The options dialog on Win32: a fixed-size window with the settings controls.
#include <windows.h>

#include <functional>

#include "settings/frmOptions.h"
#include "win32/win32_window.h"

namespace plx {

class OptionsWindow : public OptionsView {
public:
    OptionsWindow(HINSTANCE instance, SettingsStore& settings, std::function<void()> startScreen,
                  std::function<void()> endProgram);
    ~OptionsWindow() override;

    // Creates the window (filling it from the store) and shows it, not modal; an owner window
    // keeps the dialog in front of it.
    void show(HWND owner = nullptr);
    HWND hwnd() const { return hwnd_; }

    std::string text(OptionsBox box) const override;
    void setText(OptionsBox box, const std::string& text) override;
    bool checked() const override;
    void setChecked(bool checked) override;
    void setButtonColor(int32_t color) override;
    bool pickColor(int32_t& color) override;
    void showHelp(const std::string& text, const std::string& title) override;
    bool visible() const override;
    void startScreen() override { startScreen_(); }
    void endProgram() override { endProgram_(); }

private:
    HWND box(OptionsBox b) const;
    void create(HWND owner);
    void drawColorButton(const DRAWITEMSTRUCT& di);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    friend LRESULT CALLBACK objectWindowProc<OptionsWindow>(HWND, UINT, WPARAM, LPARAM);

    HINSTANCE instance_;
    FrmOptions logic_;
    std::function<void()> startScreen_, endProgram_;
    HWND hwnd_ = nullptr;
    HWND text1_ = nullptr, text2_ = nullptr, text3_ = nullptr, check2_ = nullptr, command3_ = nullptr;
    HFONT font_ = nullptr;
    int32_t buttonColor_ = 0;
    bool quiet_ = false;  // set while the logic fills a control itself
    COLORREF customColors_[16] = {};
};

}  // namespace plx
