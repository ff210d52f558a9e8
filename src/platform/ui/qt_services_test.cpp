#include "platform/ui/qt_services.h"

#include "platform/loader/picture_loader.h"
#include "platform/ui/testing/fake_desktop.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace platform {
namespace {

QByteArray Bmp(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// What a file manager and a picture editor find when they paste.
TEST(DesktopShellClipboard, HoldsTheFilesAddressAndThePictureAtItsOwnSize) {
    testing::FakeDesktop desktop;
    const QString host = desktop.write("C:\\Pics\\a b.bmp", Bmp(30, 20));
    DesktopShell shell(desktop.drives);
    shell.PutOnClipboard("C:\\Pics\\a b.bmp", LoadPicture(host));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(host)});
    EXPECT_EQ(data->data("x-special/gnome-copied-files"), "copy\n" + QUrl::fromLocalFile(host).toEncoded());
    ASSERT_TRUE(data->hasImage());
    const QImage pasted = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(pasted.size(), QSize(30, 20));
    EXPECT_EQ(pasted.pixelColor(15, 10), QColor(10, 200, 30));

    shell.PutOnClipboard("C:\\Pics\\a b.bmp", nullptr);  // a slide that failed: only the file
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasUrls());
}

}  // namespace
}  // namespace platform
