// The options dialog over a fake set of controls and an in-memory registry.
#include "settings/frmOptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "settings/memoryRegistry.h"

using namespace plx;

namespace {

// The path is spelled out here instead of being built from settingsRoot, so a change of the stored
// location makes these tests fail.
std::string full(const char* name) { return std::string("HKCU\\Software\\VESK\\PLX\\") + name; }
// R and W build the log entries expected for a read and a write, so a test can compare the
// complete order of registry calls with one vector.
std::string R(const char* name) { return "R " + full(name); }
std::string W(const char* name, const std::string& text) { return "W " + full(name) + "=" + text; }

const char* boxName(OptionsBox b) {
    switch (b) {
    case OptionsBox::Count: return "Text1";
    case OptionsBox::Size: return "Text2";
    case OptionsBox::Speed: return "Text3";
    }
    // Reached only by a value outside the three enumerators.
    return "?";
}

// The dialog's controls as created: boxes with their design texts, the check box clear.
class FakeView : public OptionsView {
public:
    // These texts equal the defaults the dialog loads, so a fresh profile changes no box. They go
    // straight into the map, which leaves the call list empty at the start.
    FakeView() {
        texts[OptionsBox::Count] = "20";
        texts[OptionsBox::Size] = "400";
        texts[OptionsBox::Speed] = "15";
    }
    std::string text(OptionsBox box) const override { return texts.at(box); }
    // The fake logs the call but does not call textChanged back. A registry write that follows a
    // fill during load therefore comes from the dialog's own handling.
    void setText(OptionsBox box, const std::string& t) override {
        texts[box] = t;
        calls.push_back(std::string("setText ") + boxName(box) + " " + t);
    }
    bool checked() const override { return check; }
    void setChecked(bool c) override {
        check = c;
        calls.push_back(std::string("setChecked ") + (c ? "1" : "0"));
    }
    void setButtonColor(int32_t c) override {
        buttonColor = c;
        calls.push_back("setButtonColor " + std::to_string(c));
    }
    // The call is logged before the outcome is decided, so a cancelled pick shows up too. On
    // cancel the caller's colour is left untouched.
    bool pickColor(int32_t& c) override {
        calls.push_back("pickColor");
        if (!pickOk) return false;
        c = picked;
        return true;
    }
    void showHelp(const std::string& text, const std::string& title) override {
        calls.push_back("help");
        helpText = text;
        helpTitle = title;
    }
    bool visible() const override { return isVisible; }
    void startScreen() override { calls.push_back("startScreen"); }
    void endProgram() override { calls.push_back("end"); }

    std::map<OptionsBox, std::string> texts;
    bool check = false;
    // No test expects -1, so a matching colour proves that the button was really set.
    int32_t buttonColor = -1;
    bool pickOk = true;
    int32_t picked = 0;
    std::string helpText, helpTitle;
    bool isVisible = true;
    std::vector<std::string> calls;
};

struct Dialog {
    // What the user does to a box: the new text, then its change handling.
    void type(OptionsBox box, const std::string& text) {
        // The text must be in place before textChanged, which is given only the box and has to ask
        // the view for its content. Writing to the map instead of calling setText keeps the call
        // list to what the dialog itself does.
        view.texts[box] = text;
        dialog.textChanged(box);
    }
    // Members are built in this order: the store is made from reg, and the dialog from view and
    // store. Moving dialog up would hand it objects that are not built yet.
    MemoryRegistry reg;
    SettingsStore store{reg};
    FakeView view;
    FrmOptions dialog{view, store};
};

}  // namespace

TEST(OptionsDialog, LoadOnAFreshProfileShowsTheDefaultsAndStoresAllFive) {
    Dialog d;
    d.dialog.load();
    // The boxes already hold the default texts, so only the check box raises its handling.
    const std::vector<std::string> expected = {
        R("MAX_MAL"), W("MAX_MAL", "20"), R("SIZE_MAL"), W("SIZE_MAL", "400"), R("SPEED_MAL"),
        W("SPEED_MAL", "15"), R("COLOR_FON"), W("COLOR_FON", "16711680"), R("SIZE_RANDOM"),
        W("SIZE_RANDOM", "1"), W("SIZE_RANDOM", "1")};
    // SIZE_RANDOM is written twice for two reasons: first the default of a missing value is
    // stored, as for the other four names, then the check box goes from clear to ticked and its
    // handling stores 1 again.
    EXPECT_EQ(d.reg.log, expected);
    EXPECT_EQ(d.view.text(OptionsBox::Count), "20");
    EXPECT_EQ(d.view.text(OptionsBox::Size), "400");
    EXPECT_EQ(d.view.text(OptionsBox::Speed), "15");
    EXPECT_EQ(d.view.buttonColor, 16711680);
    EXPECT_TRUE(d.view.check);
    const std::vector<std::string> calls = {"setButtonColor 16711680", "setChecked 1"};
    EXPECT_EQ(d.view.calls, calls);
    ASSERT_EQ(d.reg.values.size(), 5u);
    EXPECT_EQ(d.reg.values[full("MAX_MAL")], "20");
    EXPECT_EQ(d.reg.values[full("SIZE_MAL")], "400");
    EXPECT_EQ(d.reg.values[full("SPEED_MAL")], "15");
    EXPECT_EQ(d.reg.values[full("COLOR_FON")], "16711680");
    EXPECT_EQ(d.reg.values[full("SIZE_RANDOM")], "1");
}

TEST(OptionsDialog, LoadFillsChangedControlsAndStoresTheirValuesAgain) {
    Dialog d;
    d.reg.values[full("MAX_MAL")] = " 7";
    d.reg.values[full("SIZE_MAL")] = "400";
    d.reg.values[full("SPEED_MAL")] = "-3.5";
    d.reg.values[full("COLOR_FON")] = "255";
    d.reg.values[full("SIZE_RANDOM")] = "0";
    d.dialog.load();
    // A write appears only where a fill changed a control. " 7" reads as 7, differs from the box's
    // "20", and is stored again as "7"; -3.5 rounds to the even -4. The size already shows 400 and
    // the check box is already clear, so neither is written. The colour only paints the button.
    const std::vector<std::string> expected = {
        R("MAX_MAL"), W("MAX_MAL", "7"), R("SIZE_MAL"), R("SPEED_MAL"), W("SPEED_MAL", "-4"),
        R("COLOR_FON"), R("SIZE_RANDOM")};
    EXPECT_EQ(d.reg.log, expected);
    const std::vector<std::string> calls = {"setText Text1 7", "setText Text3 -4", "setButtonColor 255"};
    EXPECT_EQ(d.view.calls, calls);
    EXPECT_FALSE(d.view.check);
    EXPECT_EQ(d.reg.values[full("MAX_MAL")], "7");
}

TEST(OptionsDialog, LoadTicksTheBoxForAnyNonzeroRandomSize) {
    for (const char* text : {"1", "2", "255"}) {
        Dialog d;
        d.reg.values[full("SIZE_RANDOM")] = text;
        d.dialog.load();
        EXPECT_TRUE(d.view.check) << text;
        // Ticking a clear box runs its handling, so 2 and 255 are replaced by 1 in the registry.
        EXPECT_EQ(d.reg.values[full("SIZE_RANDOM")], "1") << text;
    }
    // Already ticked and stored as 1: nothing to raise.
    Dialog d;
    // With the box ticked beforehand, load changes nothing, and the read stays the last log entry.
    d.view.check = true;
    d.reg.values[full("SIZE_RANDOM")] = "1";
    d.dialog.load();
    EXPECT_EQ(d.reg.log.back(), R("SIZE_RANDOM"));
}

TEST(OptionsDialog, LoadShowsTheDefaultOfAnUnreadableValueAndLeavesItAlone) {
    // Each control starts with content other than the default, so that loading changes it.
    const struct { OptionsBox box; const char* name; const char* shown; } boxes[] = {
        {OptionsBox::Count, "MAX_MAL", "20"}, {OptionsBox::Size, "SIZE_MAL", "400"},
        {OptionsBox::Speed, "SPEED_MAL", "15"}};
    for (const auto& b : boxes) {
        Dialog d;
        d.view.texts[b.box] = "9";
        d.reg.values[full(b.name)] = "77";  // there, but of a type that cannot be read
        d.reg.unreadable[full(b.name)] = true;
        // Filling a box normally stores its new text, which here would put the default over the
        // 77. That write has to be held back for the fill alone, because a later change by the
        // user must still be stored.
        d.dialog.load();
        EXPECT_EQ(d.view.text(b.box), b.shown) << b.name;
        // W with an empty text gives the entry up to its equals sign, so looking for it at
        // position 0 catches a write of any value.
        for (const std::string& entry : d.reg.log)
            EXPECT_NE(entry.rfind(W(b.name, ""), 0), 0u) << b.name << ": " << entry;
        EXPECT_EQ(d.reg.values[full(b.name)], "77") << b.name;
        // The user's own change of that box is stored as usual.
        d.type(b.box, "5");
        EXPECT_EQ(d.reg.log.back(), W(b.name, "5")) << b.name;
    }
    Dialog d;
    d.reg.values[full("SIZE_RANDOM")] = "77";
    d.reg.unreadable[full("SIZE_RANDOM")] = true;
    d.dialog.load();
    EXPECT_TRUE(d.view.check);  // the default, random sizes
    // SIZE_RANDOM is the last setting load reads, so a write caused by ticking the box would stand
    // after this read.
    EXPECT_EQ(d.reg.log.back(), R("SIZE_RANDOM"));
    EXPECT_EQ(d.reg.values[full("SIZE_RANDOM")], "77");
    d.view.check = false;
    d.dialog.checkClicked();
    EXPECT_EQ(d.reg.values[full("SIZE_RANDOM")], "0");
    // The other controls were read and filled as usual.
    EXPECT_EQ(d.reg.values[full("MAX_MAL")], "20");
}

TEST(OptionsDialog, BoxTextsStoreTheirNearestNumber) {
    struct Case { const char* text; const char* stored; };
    // Text that is not yet a number, such as a lone minus, stores 0. Halves go to even ("7.5" to
    // 8, "6.5" to 6), and values beyond 16 bits stop at the nearest bound.
    const Case cases[] = {
        {"7.5", "8"},     {"6.5", "6"},   {"12abc", "12"},  {"abc", "0"},       {"-", "0"},
        {"-3", "-3"},     {"", "0"},      {" 3 5", "35"},   {"40000", "32767"}, {"-40000", "-32768"},
        {"32767", "32767"}, {"0012", "12"},
    };
    const struct { OptionsBox box; const char* name; } boxes[] = {
        {OptionsBox::Count, "MAX_MAL"}, {OptionsBox::Size, "SIZE_MAL"}, {OptionsBox::Speed, "SPEED_MAL"}};
    for (const auto& b : boxes)
        for (const Case& c : cases) {
            Dialog d;
            d.type(b.box, c.text);
            // Comparing the whole log also shows that a change makes exactly one write and no
            // read.
            EXPECT_EQ(d.reg.log, std::vector<std::string>{W(b.name, c.stored)}) << b.name << " \"" << c.text << '"';
            // The box keeps what the user typed.
            EXPECT_EQ(d.view.text(b.box), c.text);
        }
}

TEST(OptionsDialog, TypingStoresEveryIntermediateValue) {
    Dialog d;
    // There is no apply step: clearing the box to retype a number stores 0 until the next key.
    d.type(OptionsBox::Count, "");
    d.type(OptionsBox::Count, "3");
    d.type(OptionsBox::Count, "35");
    const std::vector<std::string> expected = {W("MAX_MAL", "0"), W("MAX_MAL", "3"), W("MAX_MAL", "35")};
    EXPECT_EQ(d.reg.log, expected);
    EXPECT_EQ(d.store.getBallCount(), 35);

    Dialog m;
    m.type(OptionsBox::Speed, "-");
    m.type(OptionsBox::Speed, "-3");
    EXPECT_EQ(m.reg.log, (std::vector<std::string>{W("SPEED_MAL", "0"), W("SPEED_MAL", "-3")}));
}

TEST(OptionsDialog, CheckBoxStoresItsStateAtOnce) {
    Dialog d;
    // The box was clear already, yet the click still writes 0: the handling stores the current
    // state without comparing it with the old one.
    d.view.check = false;
    d.dialog.checkClicked();
    d.view.check = true;
    d.dialog.checkClicked();
    EXPECT_EQ(d.reg.log, (std::vector<std::string>{W("SIZE_RANDOM", "0"), W("SIZE_RANDOM", "1")}));
}

TEST(OptionsDialog, PickedColourIsStoredAndReadBackForTheButton) {
    Dialog d;
    d.view.picked = 255;
    d.dialog.backColorClicked();
    // The read after the write matters: the button takes its colour from the registry, not from
    // the picker.
    EXPECT_EQ(d.reg.log, (std::vector<std::string>{W("COLOR_FON", "255"), R("COLOR_FON")}));
    EXPECT_EQ(d.view.calls, (std::vector<std::string>{"pickColor", "setButtonColor 255"}));
    EXPECT_EQ(d.reg.values[full("COLOR_FON")], "255");
}

TEST(OptionsDialog, ButtonShowsWhatIsStoredWhenTheWriteFails) {
    Dialog d;
    // A failing write makes the picked and the stored colour differ; a button painted straight
    // from the picker would show 255.
    d.reg.failWrites = true;
    d.view.picked = 255;
    d.dialog.backColorClicked();
    EXPECT_EQ(d.view.buttonColor, 16711680);  // nothing stored: the default blue

    // With an older colour stored, the button returns to that colour and not to the default.
    Dialog e;
    e.reg.values[full("COLOR_FON")] = "65280";
    e.reg.failWrites = true;
    e.view.picked = 255;
    e.dialog.backColorClicked();
    EXPECT_EQ(e.view.buttonColor, 65280);
}

TEST(OptionsDialog, CancelledPickerKeepsTheStoredColour) {
    Dialog d;
    d.reg.values[full("COLOR_FON")] = "65280";
    d.view.pickOk = false;
    // The view holds 255 although the pick is cancelled, so 255 turning up in the log or on the
    // button would mean the false result was ignored. The button is still painted again from the
    // stored colour.
    d.view.picked = 255;
    d.dialog.backColorClicked();
    EXPECT_EQ(d.reg.log, std::vector<std::string>{R("COLOR_FON")});
    EXPECT_EQ(d.reg.values[full("COLOR_FON")], "65280");
    EXPECT_EQ(d.view.calls, (std::vector<std::string>{"pickColor", "setButtonColor 65280"}));
}

TEST(OptionsDialog, HelpShowsTheGesturesAndStoresNothing) {
    Dialog d;
    d.dialog.helpClicked();
    EXPECT_EQ(d.view.helpText, "DblClick - Exit\r\nLMouse - Delete\r\nRMouse - Add");
    EXPECT_EQ(d.view.helpTitle, "PLX");
    EXPECT_EQ(d.view.calls, std::vector<std::string>{"help"});
    EXPECT_TRUE(d.reg.log.empty());
    // This is the constant itself, not the copy the view received. EXPECT_STREQ compares the
    // characters, where EXPECT_EQ on a char pointer would compare addresses.
    EXPECT_STREQ(helpText, "DblClick - Exit\r\nLMouse - Delete\r\nRMouse - Add");
}

TEST(OptionsDialog, StartStartsTheScreenAndLeavesTheDialog) {
    Dialog d;
    d.dialog.startClicked();
    // The dialog keeps no started flag, so a second click asks the view to start again. Neither
    // click ends the program.
    d.dialog.startClicked();
    EXPECT_EQ(d.view.calls, (std::vector<std::string>{"startScreen", "startScreen"}));
    EXPECT_TRUE(d.reg.log.empty());
}

TEST(OptionsDialog, ClosingEndsTheProgram) {
    Dialog d;
    d.dialog.unload();
    EXPECT_EQ(d.view.calls, std::vector<std::string>{"end"});
    // Closing has nothing left to save, because each change was stored when it was made.
    EXPECT_TRUE(d.reg.log.empty());
}

TEST(OptionsDialog, WatchdogEndsOnlyWhenTheDialogIsNotVisible) {
    Dialog d;
    d.view.isVisible = true;
    d.dialog.timerTick();
    d.dialog.timerTick();
    // Ticks while the dialog is visible leave no trace, however often they come; the first one
    // after it is hidden ends the program.
    EXPECT_TRUE(d.view.calls.empty());
    d.view.isVisible = false;
    d.dialog.timerTick();
    EXPECT_EQ(d.view.calls, std::vector<std::string>{"end"});
}
