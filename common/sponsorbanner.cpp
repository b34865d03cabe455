/*
 * Gets a PNG banner out of an optional shared library and turns it into a pixmap. Load checks the
 * path, loads the library, asks its entry function for the bytes and passes them to Decode; a
 * failure at one of these steps gives the caller's fallback instead.
 */
#include "common/sponsorbanner.h"

#include "common/commonlog.h"
#include "outside/sponsors/sponsors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace halv {

QString CSponsorBanner::DefaultLibraryPath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../lib/halv/" HALV_SPONSOR_LIBRARY));
}

QPixmap CSponsorBanner::Decode(const QByteArray& bytes, const QPixmap& fallback)
{
    QPixmap pixmap;
    if (bytes.isEmpty() || !pixmap.loadFromData(bytes, "PNG")) {
        qCWarning(lcCommon, "sponsor banner does not decode; the built-in banner stays");
        return fallback;
    }
    return pixmap;
}

QPixmap CSponsorBanner::Load(const QString& libraryPath, const QPixmap& fallback)
{
    // Never a bare name: the search path must not pick the library.
    const QFileInfo file(libraryPath);
    if (!file.isAbsolute() || !file.isFile())
        return fallback;
    QLibrary library(file.absoluteFilePath());
    if (!library.load()) {
        qCWarning(lcCommon, "sponsor library %s: %s", qUtf8Printable(libraryPath),
                  qUtf8Printable(library.errorString()));
        return fallback;
    }
    QPixmap banner = fallback;
    const auto entry = reinterpret_cast<halv_sponsor_bitmap_fn>(library.resolve(HALV_SPONSOR_ENTRY));
    const unsigned char* bytes = nullptr;
    unsigned long size = 0;
    // A size of 2^26 (67108864) bytes or more is refused before the bytes are copied. Copy and
    // decoding both end before the unload below, because the bytes may lie in the library's own
    // memory.
    if (entry && entry(HALV_SPONSOR_BANNER, &bytes, &size) && bytes && size > 0 && size < (1ul << 26))
        banner = Decode(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)), fallback);
    library.unload();
    return banner;
}

} // namespace halv
