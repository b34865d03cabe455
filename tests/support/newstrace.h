#pragma once

// The news stand-in's trace: while this is alive the news programs started
// write what they are asked ("start SYMBOL|name", "symbol SYMBOL") into a
// file of the test's own.

#include "support/testenv.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace halvtest {

class NewsTrace {
public:
    NewsTrace() : m_path(tempRoot() + QStringLiteral("/news-trace.txt"))
    {
        qputenv("HALV_NEWS_TRACE", m_path.toLocal8Bit());
    }
    ~NewsTrace() { qunsetenv("HALV_NEWS_TRACE"); }
    NewsTrace(const NewsTrace&) = delete;
    NewsTrace& operator=(const NewsTrace&) = delete;

    QStringList lines() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                              : QStringList();
    }

private:
    QString m_path;
};

} // namespace halvtest
