/*
 * Converts between numbers, dates and text, and rounds with ties to even. Text output is first
 * built in a fixed form and then adapted to the locale: numbers get its decimal sign, dates its
 * short formats, widened and brought to ASCII digits. Input that cannot be converted gives an
 * empty optional in TextToNumber and an Error in ToInt16.
 */
#include "platform/core/conversions.h"

#include "platform/core/error.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace platform {

namespace {

// Seven significant digits in full: the digits of the exponent form, with the
// decimal sign moved to where the exponent puts it.
QString SevenDigitsInDecimal(double value) {
    const QString exponentForm = QString::number(std::fabs(value), 'e', 6);  // "d.dddddde+XX"
    // For 213.3333 the exponent form is "2.133333e+02", which gives the digits 2133333 and the
    // exponent 2, and so "213.3333".
    const QString digits = exponentForm.left(1) + exponentForm.mid(2, 6);
    const int exponent = exponentForm.mid(exponentForm.indexOf(u'e') + 1).toInt();
    QString text;
    if (exponent >= 6) {
        // The seven digits end at or before the units, so zeros fill the rest: 1073741824 has the
        // digits 1073742 and exponent 9, and becomes 1073742000.
        text = digits + QString(exponent - 6, u'0');
    } else if (exponent >= 0) {
        text = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    } else {
        // Exponent -4 puts three zeros between the point and the first digit, as in 0.0001234568.
        text = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    }
    // Zeros are dropped only behind a point; in 10000000 they are part of the value.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return value < 0 && text != QStringLiteral("0") ? u'-' + text : text;
}

// The locale's own digits (Arabic-Indic ones, say) as ASCII digits.
QString AsciiDigits(QString text, const QLocale& locale) {
    const QString zero = locale.zeroDigit();
    // A zero digit that takes two UTF-16 units cannot be mapped one character at a time, so such
    // text stays as it is.
    if (zero.size() != 1 || zero == QStringLiteral("0")) return text;
    const char16_t first = zero.at(0).unicode();
    for (QChar& c : text) {
        if (c.unicode() >= first && c.unicode() <= first + 9) c = QChar(u'0' + (c.unicode() - first));
    }
    return text;
}

// The locale's short time format, with seconds added where it has none.
QString TimeFormatWithSeconds(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Placed right after the minutes, so that an AM/PM mark stays last: "h:mm AP" becomes "h:mm:ss
    // AP".
    if (!format.contains(u's')) format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return format;
}

QString DateFormatWithFullYear(const QLocale& locale) {
    return locale.dateFormat(QLocale::ShortFormat)
        .replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
}

}  // namespace

QString SingleToText(float value, const QLocale& locale) {
    // Infinity and NaN have no digits or exponent to take apart.
    if (!std::isfinite(value)) return QString::number(static_cast<double>(value));
    return SevenDigitsInDecimal(static_cast<double>(value)).replace(u'.', locale.decimalPoint());
}

QString DateTimeText(const QDateTime& when, const QLocale& locale) {
    return AsciiDigits(locale.toString(when.date(), DateFormatWithFullYear(locale)) + u' ' +
                           locale.toString(when.time(), TimeFormatWithSeconds(locale)),
                       locale);
}

std::int64_t RoundHalfEven(double value) {
    return static_cast<std::int64_t>(std::nearbyint(value));  // default rounding mode is to nearest, ties to even
}

std::int16_t ToInt16(double value) {
    if (!std::isfinite(value)) throw Error("Overflow");
    const double rounded = std::nearbyint(value);
    // Compared after rounding, so 32767.4 passes as 32767 while 32767.5 becomes 32768 and throws.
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
    // Qt also reads "inf" and "nan" as numbers; they are turned away here.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace platform
