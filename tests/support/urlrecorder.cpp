/*
 * Routes https, http and file addresses given to QDesktopServices::openUrl() into open() while a
 * recorder exists, and unregisters the handlers afterwards.
 */
#include "urlrecorder.h"

#include <QDesktopServices>

namespace halvtest {

namespace {
const char* const kSchemes[] = {"https", "http", "file"};
}

UrlRecorder::UrlRecorder()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

UrlRecorder::~UrlRecorder()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

} // namespace halvtest
