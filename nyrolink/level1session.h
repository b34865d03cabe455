#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nyro {

class Level1Server;
class LineConnection;

// One client of the level-1 port: its name, field layout, watched symbols and
// switches. It is served whether or not it answers the key prompt.
class Level1Session {
public:
    Level1Session(Level1Server& server, LineConnection* conn, int id);

    void start();                          // sends the key prompt
    void handleLine(std::string_view line);
    void endOfBatch();                     // sends the r99/r98 lists of the batch
    void dropAllWatches();

    int id() const { return id_; }
    LineConnection* connection() const { return conn_; }
    int layoutId() const { return layoutId_; }
    bool accepted() const { return accepted_; }
    bool newsOn() const { return newsOn_; }
    const std::string& clientName() const { return name_; }
    const std::vector<int>& watched() const { return watched_; }
    bool regionalsOn(int base) const;

    static constexpr char kKeyAnswer = 'H';  // the one character every client answers "S,KEY," with
    static constexpr std::string_view kKeyPrompt = "S,KEY,NYRO";

private:
    void accept();
    void handleSystem(std::string_view line);
    void watch(std::string_view symbol);
    void unwatch(std::string_view symbol);
    void error(std::string_view what);
    static bool validSymbol(std::string_view s);

    Level1Server& server_;
    LineConnection* conn_;
    int id_;
    int layoutId_ = 0;
    bool accepted_ = false;
    bool newsOn_ = false;
    std::string name_;
    std::vector<int> watched_;
    std::unordered_map<int, size_t> watchedPlace_; // of each in watched_: a watch of thousands walks none
    std::vector<int> regionalBases_;
    std::vector<std::string> notFound_, noRights_;
};

} // namespace nyro
