#pragma once

// The wizards' banner: bitmap 105 of the optional sponsor library, loaded by
// its full path in the installation's lib/halv folder only, or the caller's
// own bitmap when the library, the bitmap or its bytes are missing or bad.

#include <QPixmap>
#include <QString>

namespace halv {

class CSponsorBanner {
public:
    // lib/halv/ beside the program's bin/ folder.
    static QString DefaultLibraryPath();
    // The library is unloaded again; the pixmap stays.
    static QPixmap Load(const QString& libraryPath, const QPixmap& fallback);
    // The pixmap of PNG bytes, or the fallback when they do not decode.
    static QPixmap Decode(const QByteArray& bytes, const QPixmap& fallback);
};

} // namespace halv
