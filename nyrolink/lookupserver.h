#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class QTcpServer;

namespace nyro {

class FeedService;
class LineConnection;

// The lookup port: request lines answered with replies that end in
// "!ENDMSG!". The list tables and the symbol search are built in; history, option chains and story
// counts register their own commands with addCommand.
class LookupServer : public QObject {
    Q_OBJECT
public:
    // Gets the whole request line; returns the whole reply.
    using Handler = std::function<std::string(std::string_view line)>;

    LookupServer(FeedService& service, QObject* parent = nullptr);

    bool listen(quint16 port, QString* error);
    quint16 port() const;
    void addCommand(const std::string& command, Handler handler);

    // The reply to one request line (without its line end).
    std::string answer(std::string_view line) const;

    static constexpr std::string_view kSyntaxError = "E,!SYNTAX_ERROR!,\n!ENDMSG!,\n";

private:
    void onNewConnection();

    FeedService& service_;
    QTcpServer* server_;
    std::map<std::string, Handler, std::less<>> commands_;
};

} // namespace nyro
