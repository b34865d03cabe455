#pragma once

// The per-user registry: typed values under case-insensitive key paths, in one
// SQLite file shared by every process of the user. Status codes and value
// types keep the platform's numbers because callers branch on them.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QList>
#include <QRect>
#include <cstdint>
#include <functional>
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
inline constexpr RegStatus kRegKeyDeleted = 1018;    // ERROR_KEY_DELETED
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

    // The text of a REG_SZ/REG_EXPAND_SZ value up to its first NUL (never past
    // the stored bytes); empty for other types.
    QString text() const;
    // A REG_DWORD of exactly four bytes.
    std::optional<uint32_t> dword() const;
    // A REG_BINARY of exactly 16 bytes: a rectangle's left, top, right and
    // bottom, 32-bit little-endian, right and bottom one past its last pixel.
    std::optional<QRect> rect() const;

    static RegValue fromString(const QString& name, const QString& text, uint32_t type = REG_SZ_T);
    static RegValue fromDword(const QString& name, uint32_t number);
    static RegValue fromRect(const QString& name, const QRect& rect);
};

// Opaque key handle. The two roots are predefined and never closed; every
// other handle comes from RegOpenKeyEx/RegCreateKeyEx and is released with
// RegCloseKey.
struct RegKeyHandle;
using HKEY = RegKeyHandle*;
extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_CLASSES_ROOT;
HKEY rootKey(RegRoot root);

// The raw calls. Sub-key paths use '\' separators; empty components (leading,
// trailing or doubled separators) are ignored, and an empty path names the key
// itself. Key and value names compare case-insensitively and keep the case
// they were first written with. Value names are opaque: '\' and '/' in them
// are plain characters.
RegStatus RegOpenKeyEx(HKEY key, const QString& subKey, uint32_t access, HKEY* result);
RegStatus RegCreateKeyEx(HKEY key, const QString& subKey, uint32_t access, HKEY* result,
                         RegDisposition* disposition = nullptr);
RegStatus RegCloseKey(HKEY key);

// With data null, *size receives the size. With a buffer smaller than the
// value, *size receives the size and kRegMoreData is returned.
RegStatus RegQueryValueEx(HKEY key, const QString& valueName, uint32_t* type, void* data,
                          uint32_t* size);
RegStatus RegSetValueEx(HKEY key, const QString& valueName, uint32_t type, const void* data,
                        uint32_t size);
RegStatus RegDeleteValue(HKEY key, const QString& valueName);

// Enumeration by index: sub-keys in name order, values in the order they were
// first written; kRegNoMoreItems past the end.
RegStatus RegEnumKeyEx(HKEY key, uint32_t index, QString* name);
RegStatus RegEnumValue(HKEY key, uint32_t index, QString* name, uint32_t* type, void* data,
                       uint32_t* size);
RegStatus RegQueryInfoKey(HKEY key, uint32_t* subKeys, uint32_t* values,
                          uint32_t* maxValueSize = nullptr);

// Deletes a key with its values; kRegAccessDenied while it has sub-keys.
RegStatus RegDeleteKey(HKEY key, const QString& subKey);
// Deletes a key with everything below it.
RegStatus RegDeleteTree(HKEY key, const QString& subKey);

// The store behind the calls. Another process's write lock is waited for at
// most about a second on a window's thread (the main thread of a GUI
// program), 30 seconds elsewhere; then the call fails with kRegStoreFailed.
// The store behind the calls, and typed helpers for Qt code that address a
// value by root, key path and value name.
class RegistryStore {
public:
    // HALV_REGISTRY, else $XDG_CONFIG_HOME/halv/registry.db
    // (~/.config/halv/registry.db); a relative name made absolute against
    // the working folder of its first use, and kept so (HALV_REGISTRY is
    // set to it, for the programs this one starts). The store knows the
    // file and its log by the names SQLite resolved, and before every
    // write checks that the path (through its links) still names them.
    static QString filePath();
    // Closes this process's connection; the next call opens filePath() anew.
    static void close();
    // Opens the file now, as a program does at start before it shows a
    // window (so it waits for another process's lock as a background thread
    // does). False when it cannot be used (damaged, unreadable, locked by
    // another program), with a message that names the file and the cause. A
    // damaged file is left exactly as it is. While another program holds the
    // file locked it says at once that it waits, to onWait (a tool's line on
    // stderr) or else in the log.
    static bool check(QString* message = nullptr, std::function<void(const QString&)> onWait = {});
    // Why the calling thread's last call failed, as check() words it; empty
    // after a call that succeeded. Every new cause is logged once, and a
    // cause seen again after a call went through is new again.
    static QString lastError();
    // What a user can do about a file check() refused, for the message.
    static QString problemAdvice();
    // The user gave up on a file another program holds locked (Cancel at
    // the bar's Exit): until a write goes through again, a call that meets
    // the lock fails at once instead of waiting for it, and one log line
    // says so for all of them.
    static void stopWaitingForLock();

    static std::optional<RegValue> value(RegRoot root, const QString& keyPath,
                                         const QString& name);
    static QString readString(RegRoot root, const QString& keyPath, const QString& name,
                              const QString& defaultText = {});
    static uint32_t readDword(RegRoot root, const QString& keyPath, const QString& name,
                              uint32_t defaultNumber = 0);
    // The one rule for a text setting that a reader takes into a fixed
    // buffer of `bytes` bytes: the value must exist and be a string
    // (REG_SZ or REG_EXPAND_SZ; any type when anyType is set); its text is
    // its bytes up to the first NUL, as UTF-8; it counts as missing when
    // terminated is set and the stored bytes hold no NUL, or when the text
    // with its NUL needs more than `bytes`. Readers differ only in these
    // arguments.
    struct TextBuffer {
        qsizetype bytes;
        bool terminated = false;
        bool anyType = false;
    };
    static std::optional<QString> readText(RegRoot root, const QString& keyPath, const QString& name,
                                           const TextBuffer& buffer);
    // A setting kept as decimal text, read as atoi reads it (so text that is
    // not a number gives 0, and is left as it is). A value that is missing,
    // not a string, or whose text with its NUL needs more than maxBytes is
    // written back as defaultNumber's text, and defaultNumber is returned.
    static int readNumberTextOrWriteDefault(RegRoot root, const QString& keyPath, const QString& name,
                                            int defaultNumber, qsizetype maxBytes = 255);
    // Writers create the key (and its parents) when missing.
    static RegStatus writeValue(RegRoot root, const QString& keyPath, const RegValue& value);
    static RegStatus writeString(RegRoot root, const QString& keyPath, const QString& name,
                                 const QString& text);
    static RegStatus writeDword(RegRoot root, const QString& keyPath, const QString& name,
                                uint32_t number);
    // Writes values together in one transaction: all of them or, on a
    // failure, none; one wait for another program's lock, not one each.
    static RegStatus writeValues(RegRoot root, const QString& keyPath, const QList<RegValue>& values);
    // Writes values as writeValues does, then reads them back through a
    // connection of its own on the file at filePath(). What that file lacks
    // (this process's connection wrote into a file replaced or removed
    // meanwhile) is written once more through a connection opened anew; a
    // file that still lacks some gives kRegStoreFailed, with lastError().
    // A value found otherwise while the connection that wrote it still
    // writes the file at the path was changed there by another program
    // since: that is no failure, and it is not written over.
    static RegStatus writeValuesConfirmed(RegRoot root, const QString& keyPath, const QList<RegValue>& values);
    // The values that a connection of its own, opened now on the file at
    // filePath(), does not find under keyPath with the same type and data;
    // all of them when it cannot read the file.
    static QList<RegValue> notInFile(RegRoot root, const QString& keyPath, const QList<RegValue>& values);
    static RegStatus deleteValue(RegRoot root, const QString& keyPath, const QString& name);

    static bool keyExists(RegRoot root, const QString& keyPath);
    static QStringList subKeys(RegRoot root, const QString& keyPath);
    static QList<RegValue> values(RegRoot root, const QString& keyPath);
    // The names alone, in the order values() gives: no value's data is held.
    static QStringList valueNames(RegRoot root, const QString& keyPath);
};

} // namespace halv
