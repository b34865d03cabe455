#include "nyrolink/clientlog.h"

#include "nyrolink/lineconnection.h"

#include <cstdio>
#include <string>

namespace nyro {

bool ClientLog::open(const QString& path, QString* error)
{
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "a");
    if (!file) {
        if (error)
            *error = QStringLiteral("cannot open the log file %1").arg(path);
        return false;
    }
    LineConnection::setLineLog([file](quint16 port, uint64_t connection, std::string_view line) {
        std::string text = std::to_string(port) + ' ' + std::to_string(connection) + ' ';
        text.append(line);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), file);
        std::fflush(file);
    });
    return true;
}

} // namespace nyro
