#pragma once
// A screen host with no window behind it: it remembers what it is told and ends nothing.
// The tools run the screen headless on it; tests look at what it was told.
#include "screen/frmScreen.h"

namespace plx {

class NullScreenHost : public ScreenHost {
public:
    void setVisible(bool v) override {
        visible_ = v;
        ++visibleSets;
    }
    bool visible() const override { return visible_; }
    void setTimer2Enabled(bool e) override { timer2 = e; }
    void endProgram() override { ++ends; }

    bool timer2 = false;
    int ends = 0;
    int visibleSets = 0;

private:
    bool visible_ = false;
};

}  // namespace plx
