#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <stop_token>

namespace platform {

// No picture holds or renders more decoded pixels than this (32-bit pixels).
inline constexpr std::int64_t kMaxDecodedBytes = std::int64_t{256} * 1024 * 1024;

// A loaded picture. It knows its natural size from the file's header and draws
// itself at any size asked for, decoding no more pixels than it shows where
// the format allows. Immutable once loaded: render() is const and may be
// called from any thread. A render whose stop is requested gives up within
// moments and returns a null image; its caller has moved on and discards it.
class Picture {
public:
    virtual ~Picture() = default;
    // Natural size in twips: pixels x 15 for bitmaps, from the header for metafiles.
    virtual QSizeF naturalTwips() const = 0;
    // The picture drawn to exactly this many device pixels (an empty size gives a null image).
    virtual QImage render(QSize pixels, std::stop_token stop) const = 0;
    // The part `region` of the picture drawn at `whole` device pixels, for a
    // zoomed view that shows only some of it. Here the whole is drawn and
    // cut; kinds that can draw a part alone do so.
    virtual QImage renderRegion(QSize whole, QRect region, std::stop_token stop) const {
        QImage drawn = render(whole, std::move(stop));
        return drawn.isNull() || region == QRect(QPoint(), whole) ? drawn : drawn.copy(region);
    }
};

using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace platform
