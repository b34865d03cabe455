/*
 * Answers each read by loading the file at path into a fresh ProfileFile and querying that, so
 * nothing is cached between calls. Reads into a caller's buffer end in copyString or copyList,
 * which alone apply the size limits. writeString is the one call that takes the lock, and it holds
 * it from load to save so that two threads cannot lose each other's change.
 */
#include "platform/privateprofile.h"

#include "platform/profilefile.h"

#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace halv {

namespace {

// Writes are read-modify-write of the whole file; one at a time per process.
std::mutex& fileLock()
{
    static std::mutex lock;
    return lock;
}

ProfileFile read(const QString& path)
{
    ProfileFile file;
    file.load(path); // a missing file reads as an empty one
    return file;
}

QString withoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text;
}

QString lookup(const QString& section, const QString& key, const QString& defaultValue, const QString& path)
{
    // Only the default loses its trailing blanks; a value found in the file is returned as
    // ProfileFile gives it.
    return read(path).value(section, key).value_or(withoutTrailingBlanks(defaultValue));
}

} // namespace

int PrivateProfile::copyString(const QString& text, QChar* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // One place is kept for the NUL: with size 4, "abcdef" is stored as "abc" and 3 is returned.
    const int n = int(std::min<qsizetype>(text.size(), size - 1));
    std::copy_n(text.constData(), n, buffer);
    buffer[n] = QChar(u'\0');
    return n;
}

int PrivateProfile::copyList(const QStringList& items, QChar* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // One character cannot hold the two closing NULs, and the cut below would index buffer[-1].
    if (size == 1) {
        buffer[0] = QChar(u'\0');
        return 0;
    }
    int at = 0;
    for (const QString& item : items) {
        // Room is needed for the item, its NUL and the list's final NUL.
        if (at + item.size() + 2 > size) {
            // With size 6, "ab" and "cd" leave at = 3 after the first item, so n = 1: the buffer
            // holds "ab", NUL, "c", NUL, NUL and 4 is returned. An earlier item may have filled up
            // to size - 1, which makes the difference -1; max keeps the count at 0.
            const int n = std::max(0, size - 2 - at);
            std::copy_n(item.constData(), n, buffer + at);
            buffer[size - 2] = QChar(u'\0');
            buffer[size - 1] = QChar(u'\0');
            return size - 2;
        }
        std::copy_n(item.constData(), item.size(), buffer + at);
        at += int(item.size());
        buffer[at++] = QChar(u'\0');
    }
    buffer[at] = QChar(u'\0');
    // Only a list without items leaves at 0, since even an empty item adds its NUL; it still gets
    // both closing NULs.
    if (at == 0 && size >= 2)
        buffer[1] = QChar(u'\0');
    return at;
}

int PrivateProfile::getString(const QString& section, const QString& key, const QString& defaultValue,
                              QChar* buffer, int size, const QString& path)
{
    return copyString(lookup(section, key, defaultValue, path), buffer, size);
}

QString PrivateProfile::getString(const QString& section, const QString& key, const QString& defaultValue,
                                  int size, const QString& path)
{
    if (size <= 0)
        return {};
    return lookup(section, key, defaultValue, path).left(size - 1);
}

int PrivateProfile::getInt(const QString& section, const QString& key, int defaultValue, const QString& path)
{
    return read(path).intValue(section, key, defaultValue);
}

bool PrivateProfile::writeString(const QString& section, const QString& key, const QString& value,
                                 const QString& path)
{
    std::lock_guard guard(fileLock());
    ProfileFile file;
    // A file that is there but cannot be read must not be replaced by one
    // holding only this value.
    if (!file.load(path) && QFileInfo::exists(path))
        return false;
    // When setValue refuses the names, save is not reached and the file stays unchanged.
    return file.setValue(section, key, value) && file.save(path);
}

int PrivateProfile::getSectionNames(QChar* buffer, int size, const QString& path)
{
    return copyList(read(path).sectionNames(), buffer, size);
}

int PrivateProfile::getKeyNames(const QString& section, QChar* buffer, int size, const QString& path)
{
    return copyList(read(path).keys(section), buffer, size);
}

int PrivateProfile::getSection(const QString& section, QChar* buffer, int size, const QString& path)
{
    QStringList lines;
    for (const auto& [key, value] : read(path).entries(section))
        lines << key + QLatin1Char('=') + value;
    return copyList(lines, buffer, size);
}

} // namespace halv
