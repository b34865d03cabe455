#pragma once

// The per-user registry: typed values under case-insensitive key paths, in one
// SQLite file shared by every process of the user. Status codes and value
// types keep the platform's numbers because callers branch on them.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace halv {

using RegStatus = long;
inline constexpr RegStatus kRegSuccess = 0;         // ERROR_SUCCESS
inline constexpr RegStatus kRegNotFound = 2;        // ERROR_FILE_NOT_FOUND
inline constexpr RegStatus kRegAccessDenied = 5;    // ERROR_ACCESS_DENIED
inline constexpr RegStatus kRegInvalidHandle = 6;   // ERROR_INVALID_HANDLE
inline constexpr RegStatus kRegInvalidParameter = 87; // ERROR_INVALID_PARAMETER
inline constexpr RegStatus kRegMoreData = 234;      // ERROR_MORE_DATA
inline constexpr RegStatus kRegNoMoreItems = 259;   // ERROR_NO_MORE_ITEMS
inline constexpr RegStatus kRegKeyHasSubkeys = 1020; // ERROR_KEY_HAS_CHILDREN
inline constexpr RegStatus kRegStoreFailed = 1009;  // ERROR_BADDB

enum class RegRoot : uint8_t { CurrentUser = 1, ClassesRoot = 2 };

enum RegType : uint32_t {
    REG_NONE_T = 0,
    REG_SZ_T = 1,
    REG_EXPAND_SZ_T = 2,
    REG_BINARY_T = 3,
    REG_DWORD_T = 4,
};

enum class RegDisposition : uint8_t { CreatedNew = 1, OpenedExisting = 2 };

// Access rights asked for when a key is opened; a key opened for reading
// refuses writes with kRegAccessDenied.
enum RegAccess : uint32_t {
    KeyRead = 0x1,
    KeyWrite = 0x2,
    KeyAllAccess = KeyRead | KeyWrite,
};

struct RegValue {
    QString name;
    uint32_t type = REG_NONE_T;
    QByteArray data; // the exact bytes stored; strings are UTF-8 with their NUL
};

} // namespace halv
