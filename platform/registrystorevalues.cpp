// Values and typed access: the value type's readings of its bytes, and the
// helpers that read, write and list values by root, key path and name over
// the raw calls.

#include "platform/registrystore.h"
#include "platform/leadingnumber.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace halv {

// Readings and makers of a value's bytes must agree on their layout. Here indexOf gives -1 when
// there is no NUL, and then all the bytes are the text: "ab" without a NUL reads as "ab", while
// "ab", NUL, "cd" also reads as "ab".
QString RegValue::text() const
{
    if (type != REG_SZ_T && type != REG_EXPAND_SZ_T)
        return {};
    const qsizetype nul = data.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? data : data.left(nul));
}

std::optional<uint32_t> RegValue::dword() const
{
    if (type != REG_DWORD_T || data.size() != 4)
        return std::nullopt;
    uint32_t v = 0;
    // Copied in the machine's own byte order, which is also how fromDword lays the number down.
    // Changing one side alone would break the round trip.
    std::memcpy(&v, data.constData(), 4);
    return v;
}

std::optional<QRect> RegValue::rect() const
{
    if (type != REG_BINARY_T || data.size() != 16)
        return std::nullopt;
    const char* d = data.constData();
    const qint32 left = qFromLittleEndian<qint32>(d), top = qFromLittleEndian<qint32>(d + 4);
    const qint32 right = qFromLittleEndian<qint32>(d + 8), bottom = qFromLittleEndian<qint32>(d + 12);
    // Edges further apart than an int reaches are no rectangle at all.
    const qint64 width = qint64(right) - left, height = qint64(bottom) - top;
    // The differences are taken in 64 bits because they can exceed an int: left -2000000000 and
    // right 2000000000 are 4000000000 apart, over the limit of 2147483647.
    constexpr qint64 kMin = std::numeric_limits<qint32>::min(), kMax = std::numeric_limits<qint32>::max();
    // A right or bottom at the smallest int is refused too, since QRect keeps its last pixel as
    // that edge minus one, which would overflow. A right edge left of the left one passes and
    // gives a negative width.
    if (width < kMin || width > kMax || height < kMin || height > kMax || right == kMin || bottom == kMin)
        return std::nullopt;
    return QRect(left, top, int(width), int(height));
}

// The NUL is part of the stored size: "abc" takes 4 bytes and an empty text takes 1. readText with
// terminated set relies on it.
RegValue RegValue::fromString(const QString& name, const QString& text, uint32_t type)
{
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    return RegValue{name, type, bytes};
}

RegValue RegValue::fromDword(const QString& name, uint32_t number)
{
    return RegValue{name, REG_DWORD_T,
                    QByteArray(reinterpret_cast<const char*>(&number), sizeof number)};
}

RegValue RegValue::fromRect(const QString& name, const QRect& rect)
{
    QByteArray bytes(16, '\0');
    // QRect's own right() is left + width - 1, so the edges are computed from the width and height
    // instead. A rectangle at 10, 20 of 300 by 200 is stored as 10, 20, 310, 220, and rect() gets
    // 300 by 200 back by subtracting.
    const qint32 edges[4] = {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(edges[i], bytes.data() + 4 * i);
    return RegValue{name, REG_BINARY_T, bytes};
}

std::optional<RegValue> RegistryStore::value(RegRoot root, const QString& keyPath,
                                             const QString& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(rootKey(root), keyPath, KeyRead, &key) != kRegSuccess)
        return std::nullopt;
    std::optional<RegValue> result;
    uint32_t type = 0;
    uint32_t size = 0;
    // With no buffer this call only measures. If the value is missing, the loop below is skipped
    // and the result stays empty.
    RegStatus rc = RegQueryValueEx(key, name, &type, nullptr, &size);
    // Another process may grow the value between the two queries.
    QByteArray data;
    // Each kRegMoreData leaves the new size in size, so the next turn allocates enough: measured
    // at 4 bytes and grown to 9, the value is read on the second turn. Any other failure, such as
    // the value being deleted meanwhile, ends the loop without a result.
    while (rc == kRegSuccess) {
        data.resize(qsizetype(size));
        rc = RegQueryValueEx(key, name, &type, data.data(), &size);
        if (rc == kRegSuccess) {
            // The value may also have shrunk since it was measured, so the buffer is cut to the
            // size this read reported.
            data.resize(qsizetype(size));
            // The name is the caller's spelling, whose case can differ from the stored one;
            // values() gives the stored names.
            result = RegValue{name, type, data};
            break;
        }
        if (rc == kRegMoreData)
            rc = kRegSuccess;
    }
    RegCloseKey(key);
    return result;
}

QString RegistryStore::readString(RegRoot root, const QString& keyPath, const QString& name,
                                  const QString& defaultText)
{
    const auto v = value(root, keyPath, name);
    // A stored empty string is a value and comes back empty, not as the default.
    if (!v || (v->type != REG_SZ_T && v->type != REG_EXPAND_SZ_T))
        return defaultText;
    return v->text();
}

uint32_t RegistryStore::readDword(RegRoot root, const QString& keyPath, const QString& name,
                                  uint32_t defaultNumber)
{
    const auto v = value(root, keyPath, name);
    if (!v)
        return defaultNumber;
    // A value of another type or length gives the default just as a missing one does.
    return v->dword().value_or(defaultNumber);
}

std::optional<QString> RegistryStore::readText(RegRoot root, const QString& keyPath, const QString& name,
                                               const TextBuffer& buffer)
{
    const auto v = value(root, keyPath, name);
    if (!v || (!buffer.anyType && v->type != REG_SZ_T && v->type != REG_EXPAND_SZ_T))
        return std::nullopt;
    // The bytes are searched here rather than through text(), which returns nothing for the types
    // that anyType lets in.
    const qsizetype nul = v->data.indexOf('\0');
    if (buffer.terminated && nul < 0)
        return std::nullopt;
    const qsizetype length = nul < 0 ? v->data.size() : nul;
    // The NUL needs room even when none is stored: with bytes at 4, "abc" fits and "abcd", needing
    // 5, counts as missing.
    if (length + 1 > buffer.bytes)
        return std::nullopt;
    return QString::fromUtf8(v->data.constData(), length);
}

// This read can write, and so create the key. An empty string is not replaced: its single NUL
// passes readText, and the number is 0.
int RegistryStore::readNumberTextOrWriteDefault(RegRoot root, const QString& keyPath, const QString& name,
                                                int defaultNumber, qsizetype maxBytes)
{
    // Only a string that ends inside the reader's buffer with its NUL is taken.
    if (const auto text = readText(root, keyPath, name, TextBuffer{maxBytes, true}))
        return Atoi(*text);
    // A refused write is logged by writeValue; the default holds either way.
    writeString(root, keyPath, name, QString::number(defaultNumber));
    return defaultNumber;
}

RegStatus RegistryStore::writeValue(RegRoot root, const QString& keyPath, const RegValue& value)
{
    HKEY key = nullptr;
    RegStatus rc = RegCreateKeyEx(rootKey(root), keyPath, KeyWrite, &key);
    if (rc != kRegSuccess)
        return rc;
    // The status returned is that of this call. A key created just above is not removed again when
    // it fails.
    rc = RegSetValueEx(key, value.name, value.type, value.data.constData(),
                       uint32_t(value.data.size()));
    RegCloseKey(key);
    return rc;
}

RegStatus RegistryStore::writeString(RegRoot root, const QString& keyPath, const QString& name,
                                     const QString& text)
{
    return writeValue(root, keyPath, RegValue::fromString(name, text));
}

RegStatus RegistryStore::writeDword(RegRoot root, const QString& keyPath, const QString& name,
                                    uint32_t number)
{
    return writeValue(root, keyPath, RegValue::fromDword(name, number));
}

RegStatus RegistryStore::deleteValue(RegRoot root, const QString& keyPath, const QString& name)
{
    HKEY key = nullptr;
    // Opened, not created, so deleting from a missing key returns the open's status and leaves no
    // new key behind.
    RegStatus rc = RegOpenKeyEx(rootKey(root), keyPath, KeyAllAccess, &key);
    if (rc != kRegSuccess)
        return rc;
    rc = RegDeleteValue(key, name);
    RegCloseKey(key);
    return rc;
}

bool RegistryStore::keyExists(RegRoot root, const QString& keyPath)
{
    HKEY key = nullptr;
    // Any failed open counts as no key, including a store that cannot be used.
    if (RegOpenKeyEx(rootKey(root), keyPath, KeyRead, &key) != kRegSuccess)
        return false;
    RegCloseKey(key);
    return true;
}

QStringList RegistryStore::subKeys(RegRoot root, const QString& keyPath)
{
    QStringList names;
    HKEY key = nullptr;
    if (RegOpenKeyEx(rootKey(root), keyPath, KeyRead, &key) != kRegSuccess)
        return names;
    QString name;
    // Any status but success ends the list, the normal one being kRegNoMoreItems. An empty list
    // can mean no sub-keys or a key that did not open.
    for (uint32_t i = 0; RegEnumKeyEx(key, i, &name) == kRegSuccess; ++i)
        names.append(name);
    RegCloseKey(key);
    return names;
}

QList<RegValue> RegistryStore::values(RegRoot root, const QString& keyPath)
{
    QList<RegValue> result;
    HKEY key = nullptr;
    if (RegOpenKeyEx(rootKey(root), keyPath, KeyRead, &key) != kRegSuccess)
        return result;
    // Each index is asked twice, first for the size and then for the bytes. The size from the
    // first call goes into the second as the buffer's capacity and comes back as the length read.
    for (uint32_t i = 0;; ++i) {
        RegValue v;
        uint32_t size = 0;
        if (RegEnumValue(key, i, &v.name, &v.type, nullptr, &size) != kRegSuccess)
            break;
        v.data.resize(qsizetype(size));
        if (RegEnumValue(key, i, &v.name, &v.type, v.data.data(), &size) != kRegSuccess)
            break;
        v.data.resize(qsizetype(size));
        result.append(v);
    }
    RegCloseKey(key);
    return result;
}

} // namespace halv
