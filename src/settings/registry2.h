#pragma once

#include "platform/registry/registry_api.h"

#include <QString>

namespace settings {

// The program's settings key below HKEY_CURRENT_USER.
inline const QString kSettingsKey = QStringLiteral("Software\\Quorvane Preview");
// The three settings under it: the toolbar shown ("1") or not, the slide
// show's interval in milliseconds, and the copy dialog's last folder.
inline const QString kToolbarValue = QStringLiteral("Toolbar");
inline const QString kSpeedValue = QStringLiteral("Speed");
inline const QString kCopyPathValue = QStringLiteral("CopyPath");

// Reads and writes string settings. Failures never reach the caller: a value
// that cannot be read is the empty text, and a failed write changes nothing.
// No state is kept between calls; each opens and closes its own key.
class Registry2 {
public:
    explicit Registry2(platform::RegistryApi& registry) : registry_(registry) {}

    // The REG_SZ value's text up to its first NUL, or "" when the key or the
    // value is missing, is of another type or cannot be read.
    QString ReadRegString(platform::HKEY root, const QString& subkey, const QString& valueName) const;
    // Stores the text's UTF-8 bytes, without a terminating NUL, as a REG_SZ
    // value, creating the key when needed.
    void WriteRegString(platform::HKEY root, const QString& subkey, const QString& valueName,
                        const QString& text) const;

private:
    platform::RegistryApi& registry_;
};

}  // namespace settings
