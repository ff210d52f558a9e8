#pragma once

#include <QByteArray>

#include <cstdint>

namespace platform {

// The registry as the settings store sees it: Windows' own function names and
// contracts, with text as bytes in the "ANSI code page" (UTF-8 here).
using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;

inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_INVALID_PARAMETER = 87;
inline constexpr long ERROR_MORE_DATA = 234;

class RegistryApi {
public:
    virtual ~RegistryApi() = default;
    // Opens an existing key; on failure *result is left 0.
    virtual long RegOpenKeyA(HKEY root, const QByteArray& subKey, HKEY* result) = 0;
    // With data == nullptr: reports the type and the data size in bytes.
    // With a buffer: *size is its capacity in bytes; fills it and returns 0,
    // or ERROR_MORE_DATA when it is too small. On a 0 handle or a missing
    // value it fails and leaves *type untouched.
    virtual long RegQueryValueExA(HKEY key, const QByteArray& valueName, std::uint32_t* type, QByteArray* data,
                                  std::uint32_t* size) = 0;
    // Opens the key, creating it (and its parents) when absent.
    virtual long RegCreateKeyA(HKEY root, const QByteArray& subKey, HKEY* result) = 0;
    // Stores exactly these bytes as the value's data.
    virtual long RegSetValueExA(HKEY key, const QByteArray& valueName, std::uint32_t type, const QByteArray& data) = 0;
    virtual long RegCloseKey(HKEY key) = 0;
};

}  // namespace platform
