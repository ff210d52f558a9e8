#include "fuzz_support.h"

#include "platform/core/error.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fuzz {
namespace {

constexpr double kTwipsPerPixel = 15;
constexpr double kBoxPixels = 153;     // the preview box's inner side
constexpr double kFittedPixels = 149;  // the side a larger picture is fitted to

// The preview's fit: each side larger than the box scales the picture down,
// keeping its proportions, until its longer side is the fitted one.
QSize Fitted(QSizeF twips) {
    double w = twips.width() / kTwipsPerPixel;
    double h = twips.height() / kTwipsPerPixel;
    if (w > kBoxPixels) {
        h = kFittedPixels / w * h;
        w = kFittedPixels;
    }
    if (h > kBoxPixels) {
        w = kFittedPixels / h * w;
        h = kFittedPixels;
    }
    return {std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h)))};
}

void RenderAt(const platform::Picture& picture, QSize size) {
    try {
        Require(picture.render(size, {}).size() == size, "a render has another size than asked for");
    } catch (const platform::Error&) {}
}

}  // namespace

QByteArray Bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void Require(bool promise, const char* what) {
    if (promise) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

void RenderAsShown(const platform::Picture& picture) {
    const QSizeF twips = picture.naturalTwips();
    Require(std::isfinite(twips.width()) && std::isfinite(twips.height()) && twips.width() > 0 && twips.height() > 0,
            "a loaded picture has no usable natural size");
    RenderAt(picture, Fitted(twips));
    RenderAt(picture, QSize(7, 5));
}

}  // namespace fuzz

// Fonts, image plugins and painting need a GUI application; no screen is
// needed. It gets none of the fuzzer's own arguments.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}
