#include "platform/picture/colour_tags.h"

#include <QStringList>

#include <array>
#include <cstddef>
#include <vector>

namespace platform {
namespace {

// The description rides in the image's text, which Qt keeps through scaling
// and format changes, until InSrgb converts the image.
constexpr char kCicpKey[] = "quorvane-colour-cicp";
constexpr char kIccKey[] = "quorvane-colour-icc";
constexpr char kGammaKey[] = "quorvane-colour-gamma";

QString CicpText(const Cicp& cicp) { return QStringLiteral("%1 %2").arg(cicp.primaries).arg(cicp.transfer); }

QString GammaText(const GammaAndChromaticities& gamma) {
    QStringList numbers{QString::number(gamma.fileGamma, 'g', 17)};
    if (gamma.chromaticities)
        for (const QPointF& point : *gamma.chromaticities)
            numbers << QString::number(point.x(), 'g', 17) << QString::number(point.y(), 'g', 17);
    return numbers.join(u' ');
}

std::vector<double> Numbers(const QString& text) {
    std::vector<double> numbers;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) numbers.push_back(word.toDouble());
    return numbers;
}

}  // namespace

ColourDescription DescriptionOf(const QImage& image) {
    ColourDescription colour;
    if (const std::vector<double> cicp = Numbers(image.text(kCicpKey)); cicp.size() == 2)
        colour.cicp = Cicp{static_cast<int>(cicp[0]), static_cast<int>(cicp[1])};
    colour.iccProfile = QByteArray::fromBase64(image.text(kIccKey).toLatin1());
    if (const std::vector<double> gamma = Numbers(image.text(kGammaKey)); !gamma.empty()) {
        colour.gamma.fileGamma = gamma[0];
        if (gamma.size() == 9) {
            std::array<QPointF, 4> points;
            for (std::size_t i = 0; i < points.size(); ++i) points[i] = QPointF(gamma[1 + 2 * i], gamma[2 + 2 * i]);
            colour.gamma.chromaticities = points;
        }
    }
    return colour;
}

bool IsDescribed(const QImage& image) {
    return !image.text(kCicpKey).isEmpty() || !image.text(kIccKey).isEmpty() || !image.text(kGammaKey).isEmpty();
}

QImage WithoutDescription(QImage image) {
    for (const char* key : {kCicpKey, kIccKey, kGammaKey}) image.setText(key, {});
    return image;
}

void Describe(QImage& image, const ColourDescription& colour) {
    if (colour.cicp) image.setText(kCicpKey, CicpText(*colour.cicp));
    if (!colour.iccProfile.isEmpty()) image.setText(kIccKey, QString::fromLatin1(colour.iccProfile.toBase64()));
    if (colour.gamma.fileGamma > 0) image.setText(kGammaKey, GammaText(colour.gamma));
}

void TagWithIccProfile(QImage& image, const QByteArray& profile) {
    ColourDescription colour;
    colour.iccProfile = profile;
    Describe(image, colour);
}

}  // namespace platform
