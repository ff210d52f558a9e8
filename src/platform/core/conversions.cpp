#include "platform/core/conversions.h"

#include "platform/core/error.h"

#include <QLocale>

#include <cmath>

namespace platform {

QString SingleToText(float value) {
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(value), 'g', 7);
}

std::int64_t RoundHalfEven(double value) {
    return static_cast<std::int64_t>(std::nearbyint(value));  // default rounding mode is to nearest, ties to even
}

std::int16_t ToInt16(double value) {
    if (!std::isfinite(value)) throw Error("Overflow");
    const double rounded = std::nearbyint(value);
    if (rounded < -32768.0 || rounded > 32767.0) throw Error("Overflow");
    return static_cast<std::int16_t>(rounded);
}

std::optional<double> TextToNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    QLocale locale = QLocale::system();
    double value = locale.toDouble(trimmed, &ok);
    if (!ok) value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace platform
