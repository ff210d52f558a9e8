#include "platform/metafile/metafile.h"

#include "platform/core/error.h"
#include "platform/metafile/records.h"

#include <QPainter>

namespace platform {
namespace {

metafile::Bytes BytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

class MetafilePicture final : public Picture {
public:
    MetafilePicture(QByteArray bytes, QSizeF twips) : bytes_(std::move(bytes)), twips_(twips) {}
    QSizeF naturalTwips() const override { return twips_; }
    QImage render(QSize pixels) const override {
        if (pixels.isEmpty()) return {};
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    }

private:
    QByteArray bytes_;
    QSizeF twips_;
};

}  // namespace

bool LooksLikeMetafile(const QByteArray& head) { return metafile::Sniff(BytesOf(head)) != metafile::Format::None; }

PicturePtr LoadMetafile(const QByteArray& bytes) {
    switch (metafile::Sniff(BytesOf(bytes))) {
    case metafile::Format::Wmf: return std::make_shared<MetafilePicture>(bytes, metafile::ParseWmf(BytesOf(bytes)).twips);
    case metafile::Format::Emf: return std::make_shared<MetafilePicture>(bytes, metafile::ParseEmf(BytesOf(bytes)).twips);
    case metafile::Format::None: break;
    }
    throw Error("The file is not a WMF or EMF metafile.");
}

}  // namespace platform
