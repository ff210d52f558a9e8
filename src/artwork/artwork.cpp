#include "artwork/artwork.h"

#include "artwork/catalog.h"
#include "platform/core/error.h"
#include "platform/picture/image_picture.h"

#include <QImageReader>

#include <string>

// Resources of a static library are registered only when something calls their
// init function; it must be named from the global namespace.
static void RegisterArtworkResources() { Q_INIT_RESOURCE(artwork); }

namespace artwork {
namespace {

QString ResourcePath(const QString& fileName) {
    static const bool registered = (RegisterArtworkResources(), true);
    (void)registered;
    return QStringLiteral(":/artwork/images/") + fileName;
}

const Entry& Checked(Id id) {
    const auto index = static_cast<std::size_t>(id);
    if (index >= kCatalog.size()) throw platform::Error("Unknown artwork id " + std::to_string(index));
    return kCatalog[index];
}

QImage Load(const QString& fileName) {
    const QString path = ResourcePath(fileName);
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        throw platform::Error("Missing artwork " + path.toStdString() + ": " + reader.errorString().toStdString());
    }
    return image;
}

}  // namespace

QImage Image(Id id) {
    QImage image = Load(FileName(Checked(id), 2));
    image.setDevicePixelRatio(2);
    return image;
}

QIcon Icon(Id id) {
    const Entry& entry = Checked(id);
    QIcon icon;
    for (int scale : {1, 2}) icon.addPixmap(QPixmap::fromImage(Load(FileName(entry, scale))));
    if (id == Id::AppIcon) {
        for (int size : kAppIconSizes) icon.addPixmap(QPixmap::fromImage(Load(AppIconFileName(size))));
    }
    return icon;
}

QSize DesignSize(Id id) {
    const Entry& entry = Checked(id);
    return {entry.width, entry.height};
}

platform::PicturePtr Picture(Id id) { return platform::PictureFromImage(Image(id)); }

}  // namespace artwork
