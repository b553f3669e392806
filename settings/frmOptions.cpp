#include "settings/frmOptions.h"

#include <limits>

#include "settings/numText.h"

namespace plx {

const char* const helpText = "DblClick - Exit\r\nLMouse - Delete\r\nRMouse - Add";

void FrmOptions::load() {
    // Filling a control raises its change handling when its content changes, as a user edit
    // would; that stores the value just read once more. A value that could not be read (another
    // registry type) is shown as its default but left as it is until the user changes it.
    bool readable = true;
    auto fill = [&](OptionsBox box, int16_t value) {
        const std::string text = decimalText(value);
        if (view_.text(box) == text) return;
        view_.setText(box, text);
        if (readable) textChanged(box);
    };
    fill(OptionsBox::Count, settings_.getBallCount(&readable));
    fill(OptionsBox::Size, settings_.getBallSize(&readable));
    fill(OptionsBox::Speed, settings_.getBallSpeed(&readable));
    view_.setButtonColor(settings_.getBackColor());
    // Any nonzero value means random sizes: the box is ticked.
    const bool random = settings_.getRandomSize(&readable) != 0;
    if (view_.checked() != random) {
        view_.setChecked(random);
        if (readable) checkClicked();
    }
}

void FrmOptions::textChanged(OptionsBox box) {
    // Out-of-range numbers are clamped into the setting's 16-bit range.
    const auto v = static_cast<int16_t>(nearestInteger(lenientNumber(view_.text(box)),
                                                       std::numeric_limits<int16_t>::min(),
                                                       std::numeric_limits<int16_t>::max()));
    switch (box) {
    case OptionsBox::Count: settings_.setBallCount(v); break;
    case OptionsBox::Size: settings_.setBallSize(v); break;
    case OptionsBox::Speed: settings_.setBallSpeed(v); break;
    }
}

void FrmOptions::checkClicked() { settings_.setRandomSize(view_.checked() ? 1 : 0); }

void FrmOptions::backColorClicked() {
    int32_t color = 0;
    // Cancel keeps the stored colour.
    if (view_.pickColor(color)) settings_.setBackColor(color);
    view_.setButtonColor(settings_.getBackColor());
}

void FrmOptions::helpClicked() { view_.showHelp(helpText, "PLX"); }

void FrmOptions::startClicked() { view_.startScreen(); }

void FrmOptions::unload() { view_.endProgram(); }

void FrmOptions::timerTick() {
    if (!view_.visible()) view_.endProgram();
}

}  // namespace plx
