#pragma once

#include "main_window/form1.h"
#include "platform/ui/testing/fake_desktop.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <memory>

namespace main_window::testing {

// A BMP of the given size in pixels, optionally padded with zero bytes to a length.
inline QByteArray Bmp(int width, int height, qint64 paddedTo = 0) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    if (paddedTo > bytes.size()) bytes.append(QByteArray(paddedTo - bytes.size(), '\0'));
    return bytes;
}

// The main window loaded and shown over a fake desktop.
class MainWindowTest : public ::testing::Test {
protected:
    // Settings and files are prepared before the window is loaded.
    void Start() {
        form = std::make_unique<Form1>(desktop.services);
        form->finishDesign();
        form->Form_Load();
        form->Show();
    }
    void SetSetting(const QString& name, const QString& value) {
        settings::Registry2(desktop.registry)
            .WriteRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, name, value);
    }

    platform::testing::FakeDesktop desktop;
    std::unique_ptr<Form1> form;
};

}  // namespace main_window::testing
