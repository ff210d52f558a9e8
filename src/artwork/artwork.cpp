#include "artwork/artwork.h"

#include "artwork/catalog.h"
#include "platform/core/error.h"
#include "platform/picture/scaled_picture.h"

#include <QCoreApplication>
#include <QImageReader>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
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

// The format is named and not guessed: guessing asks every image plugin
// installed, loading each with its libraries, which costs start-up time and
// memory for files that are all PNG or JPEG.
QImage Load(const QString& fileName) {
    const QString path = ResourcePath(fileName);
    QImageReader reader(path, fileName.endsWith(QStringLiteral(".jpg")) ? "jpeg" : "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) {
        throw platform::Error("Missing artwork " + path.toStdString() + ": " + reader.errorString().toStdString());
    }
    return image;
}

std::array<std::optional<QIcon>, kCatalog.size()> loadedIcons;

void ForgetIcons() {
    for (std::optional<QIcon>& icon : loadedIcons) icon.reset();
}

QIcon LoadIcon(const Entry& entry) {
    QIcon icon;
    for (int scale : {1, 2}) icon.addPixmap(QPixmap::fromImage(Load(FileName(entry, scale))));
    if (entry.id == Id::AppIcon) {
        for (int size : kAppIconSizes) icon.addPixmap(QPixmap::fromImage(Load(AppIconFileName(size))));
    }
    return icon;
}

// Decodes its files when first drawn, so that artwork set on controls that
// are not shown costs nothing; its size comes from the catalog. A drawing at
// the design size or below starts from the 1x file, anything larger from the
// 2x one, so both densities are drawn from their own pixels.
class ArtworkPicture final : public platform::ScaledPicture {
public:
    explicit ArtworkPicture(const Entry& entry) : ScaledPicture({entry.width, entry.height}), entry_(entry) {}

protected:
    QImage decodeFor(QSize target, const std::stop_token&) const override {
        const bool small = target.width() <= entry_.width && target.height() <= entry_.height;
        Decoded& decoded = small ? one_ : two_;
        std::call_once(decoded.once, [&] { decoded.image = Load(FileName(entry_, small ? 1 : 2)); });
        return decoded.image;
    }

private:
    struct Decoded {
        std::once_flag once;
        QImage image;
    };
    const Entry& entry_;
    mutable Decoded one_;
    mutable Decoded two_;
};

}  // namespace

QImage Image(Id id) {
    QImage image = Load(FileName(Checked(id), 2));
    image.setDevicePixelRatio(2);
    return image;
}

// Decoded once per run: the program's window and its main window share the
// application icon. Icons are pixmaps, made on the GUI thread only, and let go
// with the application, before the pixmaps' system goes.
QIcon Icon(Id id) {
    const Entry& entry = Checked(id);
    static const bool forgotten = (qAddPostRoutine(ForgetIcons), true);
    (void)forgotten;
    std::optional<QIcon>& icon = loadedIcons[static_cast<std::size_t>(id)];
    if (!icon) icon = LoadIcon(entry);
    return *icon;
}

QSize DesignSize(Id id) {
    const Entry& entry = Checked(id);
    return {entry.width, entry.height};
}

platform::PicturePtr Picture(Id id) { return std::make_shared<ArtworkPicture>(Checked(id)); }

}  // namespace artwork
