#include "settings/registry2.h"

namespace settings {

// Result codes are not tested: a failed open leaves the handle 0, on which the
// queries fail and leave the type unset, so the text stays empty.
QString Registry2::ReadRegString(platform::HKEY root, const QString& subkey, const QString& valueName) const {
    platform::HKEY key = 0;
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    QString result;
    const QByteArray name = valueName.toUtf8();
    registry_.RegOpenKeyA(root, subkey.toUtf8(), &key);
    registry_.RegQueryValueExA(key, name, &type, nullptr, &size);
    if (type == platform::REG_SZ) {
        QByteArray buffer = QString(size, u' ').toUtf8();
        if (registry_.RegQueryValueExA(key, name, &type, &buffer, &size) == platform::ERROR_SUCCESS) {
            const QString text = QString::fromUtf8(buffer);
            const qsizetype nul = text.indexOf(QChar(u'\0'));
            result = nul < 0 ? text : text.left(nul);
        }
    }
    registry_.RegCloseKey(key);
    return result;
}

void Registry2::WriteRegString(platform::HKEY root, const QString& subkey, const QString& valueName,
                               const QString& text) const {
    platform::HKEY key = 0;
    registry_.RegCreateKeyA(root, subkey.toUtf8(), &key);
    registry_.RegSetValueExA(key, valueName.toUtf8(), platform::REG_SZ, text.toUtf8());
    registry_.RegCloseKey(key);
}

}  // namespace settings
