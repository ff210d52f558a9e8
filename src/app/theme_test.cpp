// Under a dark theme the controls the design colours must still read: a back
// colour of the design brings its own text colour, a text colour its own face.
#include "about/form3.h"
#include "copy/form7.h"
#include "main_window/form1_test_support.h"
#include "platform/ui/testing/fake_desktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <map>

namespace app {
namespace {

const QColor kHighlight(21, 83, 158);

QPalette DarkPalette() {
    QPalette dark;
    const QColor ink(238, 238, 236);
    for (auto [role, color] : {std::pair{QPalette::Window, QColor(53, 53, 53)},
                               {QPalette::Base, QColor(45, 45, 45)},
                               {QPalette::AlternateBase, QColor(60, 60, 60)},
                               {QPalette::Button, QColor(53, 53, 53)},
                               {QPalette::Highlight, kHighlight},
                               {QPalette::HighlightedText, Qt::white},
                               {QPalette::WindowText, ink},
                               {QPalette::Text, ink},
                               {QPalette::ButtonText, ink}}) {
        dark.setColor(role, color);
    }
    return dark;
}

double Luminance(QRgb rgb) {
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a) + 0.05;
    const double lb = Luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

// How well the text of an area reads: the contrast of its strongest ink
// against the colour that fills most of it, its background. A selected row
// (the theme's own colours) is left out.
double TextContrast(const QImage& shot, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool selected = false;
        for (int x = area.left(); x <= area.right(); ++x) selected = selected || shot.pixel(x, y) == kHighlight.rgb();
        if (selected) continue;
        for (int x = area.left(); x <= area.right(); ++x) ++counts[shot.pixel(x, y)];
    }
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    double strongest = 1;
    for (const auto& [rgb, count] : counts) strongest = std::max(strongest, Contrast(rgb, background));
    return strongest;
}

class DarkTheme : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        QApplication::setPalette(DarkPalette());
        desktop.write("C:\\Pics\\a picture with a long name.bmp", main_window::testing::Bmp(4, 4));
        desktop.write("C:\\Pics\\another picture with a long name.bmp", main_window::testing::Bmp(4, 4));
        desktop.mkdir("C:\\Pics\\Holidays in the mountains");
        desktop.mkdir("C:\\Pics\\Holidays by the sea side");
        desktop.drives.setCurrentFolder("C:\\Pics");
    }
    void TearDown() override { QApplication::setPalette(saved_); }

    platform::testing::FakeDesktop desktop;

private:
    QPalette saved_;
};

// WCAG's least contrast for body text.
constexpr double kReadable = 4.5;

TEST_F(DarkTheme, EveryColouredControlReads) {
    main_window::Form1 form1(desktop.services);
    form1.finishDesign();
    form1.Form_Load();
    form1.Show();
    copy::Form7 form7(form1);
    form7.finishDesign();
    form7.Form_Load();
    form7.Show();
    about::Form3 form3(desktop.services);
    form3.finishDesign();
    form3.Show();
    // Lists and drive boxes carry icons at their left; only their text is measured.
    constexpr int kPastIcons = 48;
    const struct {
        const char* what;
        platform::Control& control;
        int left;
    } controls[] = {
        {"the main window's folder list", form1.Dir1, kPastIcons},
        {"the main window's file list", form1.File1, kPastIcons},
        {"the copy dialog's drive box", form7.Drive1, 22},
        {"the copy dialog's folder list", form7.Dir1, kPastIcons},
        {"the copy dialog's folder label", form7.Label1, 0},
        {"the About dialog's title", form3.Label1, 0},
        {"the About dialog's credit line", form3.Label2, 0},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.what);
        const QImage shot = c.control.widget()->grab().toImage();
        const QRect text(c.left, 2, shot.width() - c.left - 20, shot.height() - 4);  // within the frame and scroll bar
        ASSERT_TRUE(text.isValid());
        EXPECT_GE(TextContrast(shot, text), kReadable);
    }
    // What the design leaves alone follows the theme.
    const QImage shot = form1.Label3.widget()->grab().toImage();
    EXPECT_GE(TextContrast(shot, shot.rect()), kReadable);
    EXPECT_EQ(form1.Label3.widget()->palette().color(QPalette::WindowText), QColor(238, 238, 236));
}

}  // namespace
}  // namespace app
