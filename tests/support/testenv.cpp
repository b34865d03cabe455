#include "testenv.h"

#include <QTcpServer>
#include <QTemporaryDir>

namespace halvtest {

QString tempRoot()
{
    static QTemporaryDir dir;
    return dir.path();
}

QString binPath(const QString& program)
{
    return QStringLiteral(HALV_BIN_DIR) + QLatin1Char('/') + program;
}

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace halvtest
