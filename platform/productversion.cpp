#include "platform/productversion.h"

#include <QCoreApplication>
#include <QFile>

namespace halv {

namespace {
constexpr int kMaxVersionLength = 64;

bool versionChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.'
        || c == ',' || c == ' ';
}

// Built at run time: a literal of the whole prefix would itself sit in the
// file, followed by a NUL instead of a version.
QByteArray markerPrefix()
{
    QByteArray prefix("HALV_PRODUCT");
    prefix += "_VERSION=";
    return prefix;
}
} // namespace

std::optional<QString> ProductVersion::ofBytes(const QByteArray& bytes)
{
    const QByteArray prefix = markerPrefix();
    for (qsizetype at = bytes.indexOf(prefix); at >= 0; at = bytes.indexOf(prefix, at + 1)) {
        const qsizetype start = at + prefix.size();
        qsizetype end = start;
        while (end < bytes.size() && end - start <= kMaxVersionLength && versionChar(bytes[end]))
            ++end;
        // A marker ends with its NUL; anything else is some other text.
        if (end > start && end - start <= kMaxVersionLength && end < bytes.size() && bytes[end] == '\0')
            return QString::fromLatin1(bytes.constData() + start, end - start);
    }
    return std::nullopt;
}

std::optional<QString> ProductVersion::ofFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const uchar* mapped = file.map(0, file.size());
    if (mapped) {
        const auto bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size());
        auto version = ofBytes(bytes);
        file.unmap(const_cast<uchar*>(mapped));
        return version;
    }
    return ofBytes(file.readAll());
}

std::optional<QString> ProductVersion::ofRunningProgram()
{
    QString path = QStringLiteral("/proc/self/exe");
    if (!QFile::exists(path) && QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    return ofFile(path);
}

} // namespace halv
