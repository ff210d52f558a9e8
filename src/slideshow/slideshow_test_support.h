#pragma once

#include "main_window/form1_test_support.h"
#include "platform/ui/testing/user_input.h"
#include "slideshow/slide_show.h"

#include <gtest/gtest.h>

#include <memory>

namespace slideshow::testing {

// The main window with the show attached, over a fake desktop whose current
// folder is C:\Pics, the toolbar shown.
class ShowTest : public main_window::testing::MainWindowTest {
protected:
    void SetUp() override {
        desktop.mkdir("C:\\Pics");
        desktop.drives.setCurrentFolder("C:\\Pics");
        SetSetting("Toolbar", "1");
    }
    void StartShow() {
        Start();
        show = std::make_unique<SlideShow>(*form);
    }
    // Past the start-up tick: no show, timer off.
    void StartIdle() {
        StartShow();
        desktop.clock.Advance(600);
    }
    void Picture(const QString& name, int width = 40, int height = 30) {
        desktop.write("C:\\Pics\\" + name, main_window::testing::Bmp(width, height));
    }
    void Click(platform::Control& control) { platform::testing::Click(control); }
    void Advance(long long ms) { desktop.clock.Advance(ms); }

    std::unique_ptr<SlideShow> show;
};

}  // namespace slideshow::testing
