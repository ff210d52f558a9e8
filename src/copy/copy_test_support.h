#pragma once

#include "copy/form7.h"
#include "main_window/form1_test_support.h"
#include "platform/files/test_printing.h"
#include "platform/ui/form_instance.h"

#include <QCoreApplication>
#include <QFile>

#include <memory>
#include <vector>

namespace copy::testing {

// The dialog with its copies watched: each records its host paths and the
// caption the window had while the copy ran, then copies for real.
class WatchedForm7 : public Form7 {
public:
    using Form7::Form7;
    struct Copy {
        QString source;
        QString destination;
        QString captionDuring;
    };
    std::vector<Copy> copies;

protected:
    FileCopyCall FileCopy() const override {
        return [this, copy = Form7::FileCopy()](const QString& source, const QString& destination,
                                                platform::Existing existing, const platform::CopyWatch& watch) {
            // The tests' work runs on their own thread, so the dialog can be read here.
            const_cast<WatchedForm7*>(this)->copies.push_back({source, destination, Caption()});
            copy(source, destination, existing, watch);
        };
    }
};

// The main window browsing C:\Pics (a.bmp, b.bmp) with an empty D:\Backup,
// and the copy dialog opened over it as the toolbar button opens it.
class CopyDialogTest : public main_window::testing::MainWindowTest {
protected:
    void SetUp() override {
        desktop.write("C:\\Pics\\a.bmp", main_window::testing::Bmp(4, 4));
        desktop.write("C:\\Pics\\b.bmp", main_window::testing::Bmp(6, 3));
        desktop.mkdir("D:\\Backup");
        desktop.drives.setCurrentFolder("C:\\Pics");
    }
    void TearDown() override {
        dialogs.Unload();
        QCoreApplication::processEvents();
    }
    void Open() {
        if (!form) Start();
        dialogs.Show();
    }
    WatchedForm7& dialog() { return *dialogs.get(); }

    QString CopyPath() {
        return settings::Registry2(desktop.registry)
            .ReadRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, QStringLiteral("CopyPath"));
    }
    QByteArray Bytes(const QString& windowsPath) const {
        QFile file(desktop.drives.toHost(windowsPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Exists(const QString& windowsPath) const { return QFile::exists(desktop.drives.toHost(windowsPath)); }
    QString Host(const QString& windowsPath) const { return desktop.drives.toHost(windowsPath); }

    platform::FormInstance<WatchedForm7> dialogs{[this] { return std::make_unique<WatchedForm7>(*form); }};
};

}  // namespace copy::testing
