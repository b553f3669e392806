#pragma once
// The options dialog's logic: every control edits one setting, stored the moment it changes.
#include <cstdint>
#include <string>

#include "settings/mdlProperty.h"

namespace plx {

enum class OptionsBox { Count, Size, Speed };  // Text1 "Add:", Text2 "Size:", Text3 "Speed:"

class OptionsView {
public:
    virtual ~OptionsView() = default;
    virtual std::string text(OptionsBox box) const = 0;
    // Sets a box's text without raising its change handling (the logic does that itself).
    virtual void setText(OptionsBox box, const std::string& text) = 0;
    virtual bool checked() const = 0;
    virtual void setChecked(bool checked) = 0;  // likewise without raising the click
    virtual void setButtonColor(int32_t color) = 0;
    // The system colour picker, opened with no start colour and no flags. False after Cancel.
    virtual bool pickColor(int32_t& color) = 0;
    virtual void showHelp(const std::string& text, const std::string& title) = 0;
    virtual bool visible() const = 0;
    virtual void startScreen() = 0;  // shows, maximises and starts the screen window
    virtual void endProgram() = 0;
};

extern const char* const helpText;  // "DblClick - Exit\r\nLMouse - Delete\r\nRMouse - Add"

class FrmOptions {
public:
    FrmOptions(OptionsView& view, SettingsStore& settings) : view_(view), settings_(settings) {}

    void load();                                          // fills every control from the store
    void textChanged(OptionsBox box);                     // any change of a box's text
    void checkClicked();                                  // the check box changed state
    void backColorClicked();
    void helpClicked();
    void startClicked();
    void unload();                                        // the dialog is being closed
    void timerTick();                                     // the 1 s watchdog

private:
    OptionsView& view_;
    SettingsStore& settings_;
};

}  // namespace plx
