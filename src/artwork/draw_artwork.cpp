// Draws every picture of the program and writes the files that artwork.qrc
// compiles in. Run it after changing a drawing and commit its output:
//   qp_draw_artwork                 writes images/ and artwork.qrc in the source folder
//   qp_draw_artwork --sheet F.png   writes only a contact sheet of all pictures, to judge them
#include "artwork/catalog.h"
#include "artwork/drawing.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace artwork {
namespace {

// The drawing functions work in design units; Render sets the scale beforehand. There is no
// default label, so a compiler can warn about an id that has no drawing.
void Draw(Id id, QPainter& p) {
    switch (id) {
    case Id::AppIcon: return DrawAppIcon(p);
    case Id::Logo: return DrawLogo(p);
    case Id::About: return DrawAbout(p);
    case Id::Cancel: return DrawCancel(p);
    case Id::Speed: return DrawSpeed(p);
    case Id::Run: return DrawRun(p);
    case Id::Pause: return DrawPause(p);
    case Id::Play: return DrawPlay(p);
    case Id::Copy: return DrawCopy(p);
    case Id::OpenFolder: return DrawOpenFolder(p);
    case Id::FullScreen: return DrawFullScreen(p);
    case Id::Edit: return DrawEdit(p);
    case Id::ErrorPicture: return DrawErrorPicture(p);
    case Id::HandMarker: return DrawHandMarker(p);
    case Id::SpeedDialogIcon: return DrawSpeedDialogIcon(p);
    case Id::CopyDialogIcon: return DrawCopyDialogIcon(p);
    case Id::CopyFolderPicture: return DrawCopyFolderPicture(p);
    case Id::AboutDialogIcon: return DrawAboutDialogIcon(p);
    case Id::HomePageButton: return DrawHomePageButton(p);
    case Id::ProductPicture: return DrawProductPicture(p);
    }
}

QImage Render(const Entry& entry, QSize pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and what the drawing leaves untouched has to be clear.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Maps design units to pixels: for Run at 2x it is 28 / 14 = 2, for the application icon at
    // 256 pixels 256 / 32 = 8. One drawing thus serves each size and is drawn afresh, not
    // enlarged.
    p.scale(qreal(pixels.width()) / entry.width, qreal(pixels.height()) / entry.height);
    Draw(entry.id, p);
    p.end();
    // RGB32 has no alpha, so an opaque picture must be painted over its whole area: a pixel left
    // clear turns black here.
    return entry.opaque ? image.convertToFormat(QImage::Format_RGB32) : image;
}

struct Output {
    QString fileName;
    QImage image;
};

// SheetRows relies on this order: the 1x and 2x files of each catalog entry side by side, 40 in
// all, then the seven extra sizes of the application icon.
std::vector<Output> RenderAll() {
    std::vector<Output> outputs;
    for (const Entry& entry : kCatalog) {
        for (int scale : {1, 2}) {
            outputs.push_back({FileName(entry, scale), Render(entry, QSize(entry.width, entry.height) * scale)});
        }
    }
    // Indexing by id works because the catalog is asserted to be in id order.
    const Entry& icon = kCatalog[static_cast<std::size_t>(Id::AppIcon)];
    for (int size : kAppIconSizes) outputs.push_back({AppIconFileName(size), Render(icon, QSize(size, size))});
    return outputs;
}

bool WriteFiles(const std::vector<Output>& outputs, const QString& folder) {
    QDir().mkpath(folder + "/images");
    QFile qrc(folder + "/artwork.qrc");
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
    QTextStream list(&qrc);
    // The prefix and the images/ in each entry together form the path :/artwork/images/NAME under
    // which the loader looks for a file.
    list << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/artwork\">\n";
    for (const Output& out : outputs) {
        const bool jpeg = out.fileName.endsWith(".jpg");
        // The last argument is the quality: 92 for JPEG, while -1 leaves PNG at Qt's default.
        if (!out.image.save(folder + "/images/" + out.fileName, jpeg ? "JPEG" : "PNG", jpeg ? 92 : -1)) return false;
        list << "  <file>images/" << out.fileName << "</file>\n";
    }
    list << "</qresource>\n</RCC>\n";
    return true;
}

// Each row: a picture's files on a light ground, its first file enlarged
// without smoothing so that single pixels can be judged, then the files again
// on a dark ground.
QImage ContactSheet(const std::vector<std::vector<QImage>>& rows) {
    const int zoom = 4;
    const int gap = 8;
    // The first loop measures and the second draws, so a change of spacing has to be made in both.
    // Each row needs at least one picture, since front() is read.
    int light = 0;
    int dark = 0;
    int height = gap;
    for (const auto& row : rows) {
        int across = gap;
        int tallest = 0;
        for (const QImage& picture : row) {
            across += picture.width() + gap;
            tallest = std::max(tallest, picture.height());
        }
        // For Run, 14 and 28 pixels wide, across is 8 + 22 + 36 = 66. The light side adds the
        // enlarged picture, 66 + 56 + 8 = 130; the dark side needs just 66.
        light = std::max(light, across + row.front().width() * zoom + gap);
        dark = std::max(dark, across);
        height += std::max(tallest, row.front().height() * zoom) + gap;
    }
    QImage sheet(light + dark, height, QImage::Format_RGB32);
    sheet.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter p(&sheet);
    p.fillRect(QRect(light, 0, dark, height), QColor(0x30, 0x30, 0x30));
    int y = gap;
    for (const auto& row : rows) {
        int x = gap;
        int tallest = row.front().height() * zoom;
        for (const QImage& picture : row) {
            p.drawImage(x, y, picture);
            // The same x moved by the width of the light side, so both copies stand at equal
            // places on their grounds.
            p.drawImage(light + x, y, picture);
            x += picture.width() + gap;
            tallest = std::max(tallest, picture.height());
        }
        // x is now past the last file, where the first loop reserved room. The painter has no
        // smoothing hint, so the pixels stay hard squares.
        p.drawImage(QRect(QPoint(x, y), row.front().size() * zoom), row.front());
        y += tallest + gap;
    }
    return sheet;
}

std::vector<std::vector<QImage>> SheetRows(const std::vector<Output>& outputs) {
    std::vector<std::vector<QImage>> rows;
    const std::size_t pairs = kCatalog.size() * 2;
    // Outputs 0 and 1 make the first row, 38 and 39 the last of the pairs.
    for (std::size_t i = 0; i < pairs; i += 2) rows.push_back({outputs[i].image, outputs[i + 1].image});
    // One more row takes outputs 40 to 46, the extra icon sizes, with the 16 pixel one first and
    // so enlarged.
    rows.emplace_back();
    for (std::size_t i = pairs; i < outputs.size(); ++i) rows.back().push_back(outputs[i].image);
    return rows;
}

}  // namespace
}  // namespace artwork

int main(int argc, char** argv) {
    // Must precede the application object, which chooses its platform when constructed. Offscreen
    // lets the tool run without a display; a platform already set is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto outputs = artwork::RenderAll();
    if (args.size() == 3 && args[1] == "--sheet") {
        return artwork::ContactSheet(artwork::SheetRows(outputs)).save(args[2]) ? 0 : 1;
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: qp_draw_artwork [--sheet FILE.png]\n");
        return 2;
    }
    // The folder is fixed when the tool is built, so the output goes to the same place wherever it
    // is started. The exit code is 1 for a failed write and 2 for wrong arguments.
    if (!artwork::WriteFiles(outputs, QStringLiteral(QP_ARTWORK_DIR))) {
        std::fprintf(stderr, "qp_draw_artwork: cannot write into %s\n", QP_ARTWORK_DIR);
        return 1;
    }
    return 0;
}
