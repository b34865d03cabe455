#pragma once

#include <QString>

namespace nyro {

// nyrolink --log FILE: every line a client sends, as "<port> <connection>
// <line>", appended and flushed line by line so a test can read along; a
// connection's opening and closing show as the lines "+" and "-".
class ClientLog {
public:
    static bool open(const QString& path, QString* error);
};

} // namespace nyro
