#include "platform/ui/list_icons.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <functional>
#include <optional>

namespace platform {

namespace {

const QColor kFolderBack(0xf0, 0x9a, 0x00);
const QColor kFolderFront(0xff, 0xc1, 0x2e);
const QColor kInk(0x26, 0x32, 0x38);
const QColor kMetal(0xb0, 0xbe, 0xc5);
const QColor kLight(0x66, 0xbb, 0x6a);

// Draws in a 16 x 16 design space, at 1x, 2x and 3x.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int scale : {1, 2, 3}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The routines keep to design coordinates whatever the scale: at scale 3 the pixmap is 48
        // pixels wide and x = 14.5 lands at 43.5.
        painter.scale(scale, scale);
        draw(painter);
        // Painting ends before the icon takes the pixmap, which should not be copied while a
        // painter is active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

enum Mark : std::size_t { kDrive, kOpenFolder, kClosedFolder, kMarks };
std::array<std::optional<QIcon>, kMarks> drawnMarks;

void ForgetMarks() {
    for (std::optional<QIcon>& mark : drawnMarks) mark.reset();
}

// Each mark is drawn once per run, not once per drive and again for every
// folder listed; icons are pixmaps, let go with the application, before the
// pixmaps' system goes.
QIcon Once(Mark mark, const std::function<void(QPainter&)>& draw) {
    static const bool forgotten = (qAddPostRoutine(ForgetMarks), true);
    (void)forgotten;
    std::optional<QIcon>& icon = drawnMarks[mark];
    if (!icon) icon = Drawn(draw);
    return *icon;
}

void FolderBack(QPainter& painter) {
    QPainterPath back;
    // Outlines run on half coordinates so that a pen 1 wide, centred on 1.5, covers exactly 1 to 2
    // and stays crisp at 1x.
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    painter.setPen(QPen(kFolderBack.darker(130), 1));
    painter.setBrush(kFolderBack);
    painter.drawPath(back);
}

}  // namespace

QIcon DriveIcon() {
    return Once(kDrive, [](QPainter& painter) {
        painter.setPen(QPen(kInk, 1));
        painter.setBrush(kMetal);
        painter.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kLight);
        painter.drawEllipse(QPointF(12, 8.5), 1.2, 1.2);
        painter.setBrush(kInk);
        painter.drawRect(QRectF(3.5, 8, 5, 1));
    });
}

QIcon ClosedFolderIcon() {
    return Once(kClosedFolder, [](QPainter& painter) {
        FolderBack(painter);
        painter.setPen(QPen(kFolderBack.darker(130), 1));
        painter.setBrush(kFolderFront);
        painter.drawRect(QRectF(1.5, 6.5, 13, 7));
    });
}

QIcon OpenFolderIcon() {
    return Once(kOpenFolder, [](QPainter& painter) {
        FolderBack(painter);
        QPainterPath front;
        front.moveTo(3.5, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(13.5, 13.5);
        front.lineTo(1.5, 13.5);
        front.closeSubpath();
        painter.setPen(QPen(kFolderBack.darker(130), 1));
        painter.setBrush(kFolderFront);
        painter.drawPath(front);
    });
}

}  // namespace platform
