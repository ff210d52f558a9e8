#include "platform/metafile/metafile.h"

#include "platform/core/error.h"
#include "platform/metafile/players.h"

#include <QPainter>

#include <mutex>
#include <variant>

namespace platform {
namespace {

// Fonts are sized in points on a 72-dpi image so that a point is a pixel.
constexpr int kPointPerPixelDotsPerMetre = 2835;

using File = std::variant<metafile::WmfFile, metafile::EmfFile>;

metafile::PlayOutcome Play(const File& file, QPainter& painter, QSize pixels, const std::stop_token& stop) {
    if (const auto* wmf = std::get_if<metafile::WmfFile>(&file)) return metafile::PlayWmf(*wmf, painter, pixels, stop);
    return metafile::PlayEmf(std::get<metafile::EmfFile>(file), painter, pixels, stop);
}

// A file whose records end before its picture does shows what they draw;
// one whose records draw nothing at all is refused as broken.
void CheckDrawsSomething(const File& file) {
    if (!std::visit([](const auto& f) { return f.cutShort; }, file)) return;
    constexpr int kSide = 64;
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    if (Play(file, painter, image.size(), {}).draws == 0) throw Error("The metafile ends before its picture does.");
}

// A metafile keeps its bytes and its record list, made once at load; a
// render plays the records afresh onto a white image of the size asked for,
// unless the last one was of that size: the preview draws at load and again
// to paint, and a hostile file's play costs up to its whole work budget.
class MetafilePicture final : public Picture {
public:
    MetafilePicture(QByteArray bytes, const File& file) : bytes_(std::move(bytes)), file_(file) {}

    QSizeF naturalTwips() const override {
        return std::visit([](const auto& f) { return f.twips; }, file_);
    }

    QImage render(QSize pixels, std::stop_token stop) const override {
        if (pixels.isEmpty() || std::int64_t{pixels.width()} * pixels.height() * 4 > kMaxDecodedBytes) return {};
        {
            const std::lock_guard lock(mutex_);
            if (last_.size() == pixels) return last_;
        }
        QImage image = play(pixels, stop);
        const std::lock_guard lock(mutex_);
        if (!image.isNull()) last_ = image;
        return image;
    }

private:
    QImage play(QSize pixels, const std::stop_token& stop) const {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return {};
        image.fill(Qt::white);
        const int dpmX = image.dotsPerMeterX(), dpmY = image.dotsPerMeterY();
        image.setDotsPerMeterX(kPointPerPixelDotsPerMetre);
        image.setDotsPerMeterY(kPointPerPixelDotsPerMetre);
        {
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
            Play(file_, painter, pixels, stop);
        }
        if (stop.stop_requested()) return {};
        image.setDotsPerMeterX(dpmX);
        image.setDotsPerMeterY(dpmY);
        return image;
    }

    QByteArray bytes_;  // the records point into these bytes
    File file_;
    mutable std::mutex mutex_;
    mutable QImage last_;
};

}  // namespace

bool LooksLikeMetafile(const QByteArray& head) { return metafile::Sniff(BytesOf(head)) != metafile::Format::None; }

PicturePtr LoadMetafile(const QByteArray& bytes) {
    const metafile::Bytes view = BytesOf(bytes);
    const File file = [&]() -> File {
        switch (metafile::Sniff(view)) {
        case metafile::Format::Wmf: return metafile::ParseWmf(view);
        case metafile::Format::Emf: return metafile::ParseEmf(view);
        case metafile::Format::None: break;
        }
        throw Error("The file is not a WMF or EMF metafile.");
    }();
    CheckDrawsSomething(file);
    return std::make_shared<MetafilePicture>(bytes, file);
}

}  // namespace platform
