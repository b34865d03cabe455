#include "nyrolink/clientlog.h"

#include "nyrolink/lineconnection.h"
#include "platform/regularfile.h"

#include <QFile>

#include <cstdio>
#include <memory>
#include <string>

namespace nyro {

bool ClientLog::open(const QString& path, QString* error)
{
    // Only a regular file (or a new one) is opened, and never waited on: a
    // pipe without a reader would hold the start before any port listens.
    auto file = std::make_shared<QFile>();
    QString why;
    if (!halv::OpenRegularFileToAppend(path, *file, &why)) {
        if (error)
            *error = QStringLiteral("cannot open the log file %1: %2").arg(path, why);
        return false;
    }
    auto told = std::make_shared<bool>(false);
    LineConnection::setLineLog([file, told, path](quint16 port, uint64_t connection, std::string_view line) {
        std::string text = std::to_string(port) + ' ' + std::to_string(connection) + ' ';
        text.append(line);
        text += '\n';
        // Unbuffered: every line is in the file when this returns, for a test
        // that reads along. A failed write (a full disk) is told once on
        // stderr, whatever the logging rules; serving goes on. A write the
        // disk took in part sets no cause: the rest is written again, and
        // that write fails with it.
        const qint64 size = qint64(text.size());
        qint64 done = 0;
        while (done < size) {
            const qint64 n = file->write(text.data() + done, size - done);
            if (n <= 0)
                break;
            done += n;
        }
        if (done != size && !*told) {
            *told = true;
            std::fprintf(stderr, "nyrolink: the log file %s stopped taking lines (%s); serving goes on\n",
                         qUtf8Printable(path), qUtf8Printable(file->errorString()));
            std::fflush(stderr);
        }
    });
    return true;
}

} // namespace nyro
