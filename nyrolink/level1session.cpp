/*
 * Answers the command lines of one level-1 client and keeps what that client has asked for. A line
 * enters at handleLine, which picks the action by its first character; the "S," commands go on to
 * handleSystem. Each watch is recorded both here and in the server, which is handed this object's
 * pointer, so the two sides must change together. Replies go straight to the connection, while
 * symbols that could not be watched are collected until endOfBatch lists them.
 */
#include "nyrolink/level1session.h"

#include "feedwire/feedsymbol.h"
#include "feedwire/suiteconstants.h"
#include "nyrolink/commandtext.h"
#include "nyrolink/feedservice.h"
#include "nyrolink/level1server.h"
#include "nyrolink/lineconnection.h"
#include "nyrolink/lineformatter.h"
#include "nyrolink/storyservice.h"

#include <algorithm>
#include <utility>

namespace nyro {

Level1Session::Level1Session(Level1Server& server, LineConnection* conn, int id)
    : server_(server), conn_(conn), id_(id)
{
}

void Level1Session::start()
{
    std::string prompt(kKeyPrompt);
    prompt += '\n';
    conn_->send(prompt);
}

bool Level1Session::regionalsOn(int base) const
{
    return std::find(regionalBases_.begin(), regionalBases_.end(), base) != regionalBases_.end();
}

bool Level1Session::validSymbol(std::string_view s)
{
    return halv::IsFeedSymbol(s);
}

void Level1Session::accept()
{
    if (accepted_)
        return;
    accepted_ = true;
    // Account, server list and then the key acknowledgement, in one burst, so
    // a client that acts on "S,KEYOK" already holds the list.
    std::string burst = server_.custLine();
    burst += server_.serverListLine();
    burst += "S,KEYOK\n";
    if (server_.service().serviceConnected())
        burst += "S,SERVER CONNECTED\n";
    conn_->send(burst);
}

void Level1Session::error(std::string_view what)
{
    std::string line = "E,";
    line += what;
    line += ",\n";
    conn_->send(line);
}

void Level1Session::handleLine(std::string_view line)
{
    // A client that skips the prompt is let in by its first ordinary command and gets the burst
    // before that command's reply. A wrong key only earns an error: the next command still lets it
    // in.
    const bool keyAnswer = startsWith(line, "S,KEY,");
    if (!keyAnswer)
        accept();

    // front() needs at least one character, so an empty line must not reach this point. A case
    // that breaks out instead of returning ends in the syntax error below.
    switch (line.front()) {
    case 'S':
        if (line.size() > 1 && line[1] == ',') {
            handleSystem(line);
            return;
        }
        break;
    case 'w':
        watch(line.substr(1));
        return;
    case 'r':
        unwatch(line.substr(1));
        return;
    case 'A': // acknowledgement of 99 lines
    case 'x':
        if (trimmed(line).size() == 1)
            return;
        break;
    case 't': // the client stops listening: forget its watches
        if (trimmed(line).size() == 1) {
            dropAllWatches();
            return;
        }
        break;
    case 'e': // the client ends: forget its watches and close when sent
        if (trimmed(line).size() == 1) {
            dropAllWatches();
            conn_->closeAfterFlush();
            return;
        }
        break;
    case 'X':
        if (startsWith(line, "X,STEP,") && server_.service().manualClock()) {
            std::string reply;
            if (server_.service().runSteps(line.substr(7), &reply)) {
                conn_->send(reply);
                return;
            }
        }
        if (startsWith(line, "X,NEWS,") && server_.service().manualClock()) {
            std::string reply;
            if (server_.service().publishNews(line.substr(7), &reply)) {
                conn_->send(reply);
                return;
            }
        }
        break;
    default:
        break;
    }
    error("!SYNTAX_ERROR!");
}

void Level1Session::handleSystem(std::string_view line)
{
    if (startsWith(line, "S,KEY,")) {
        const std::string_view key = trimmed(line.substr(6));
        if (key.size() == 1 && key[0] == kKeyAnswer)
            accept();
        else
            error("!INVALID_KEY!");
    } else if (startsWith(line, "S,SET CLIENT NAME,")) {
        name_ = std::string(trimmed(line.substr(18)).substr(0, 64));
    } else if (startsWith(line, "S,SET PROTOCOL,")) {
        conn_->send("S,CURRENT PROTOCOL,5.2\n");
    } else if (startsWith(line, "S,SELECT UPDATE FIELDS,")) {
        size_t asked = 0;
        const FieldLayout layout = FieldLayout::fromSelection(line.substr(23), &asked);
        // The new layout is obtained before the old one is released, so the session holds one at
        // every moment, even when it selects the same fields again. The first selection releases
        // 0, the id a session starts with.
        const int id = server_.layoutFor(layout);
        server_.releaseLayout(std::exchange(layoutId_, id));
        std::string reply = server_.layout(layoutId_).currentFieldNamesLine();
        reply += '\n';
        if (layout.fields().size() < asked) {
            reply += FieldLayout::cutLine(layout.fields().size(), asked);
            reply += '\n';
        }
        conn_->send(reply);
    } else if (startsWith(line, "S,REGON,") || startsWith(line, "S,REGOFF,")) {
        // Position 6 is the 'N' of "S,REGON," or the first 'F' of "S,REGOFF,"; the prefixes are 8
        // and 9 characters long.
        const bool on = line[6] == 'N';
        const std::string_view sym = trimmed(line.substr(on ? 8 : 9));
        const int base = validSymbol(sym) ? server_.engine().universe().find(sym) : -1;
        if (base < 0 || server_.engine().universe().at(base).regionals.empty())
            return; // nothing regional to switch
        // Unlike a repeated watch, a repeated REGON sends nothing; the first one sends a line for
        // each regional at once.
        if (on && !regionalsOn(base)) {
            regionalBases_.push_back(base);
            server_.addRegionalWatcher(base, this);
            std::string out;
            for (int r : server_.engine().universe().at(base).regionals)
                LineFormatter::appendRegional(out, server_.engine(), r);
            conn_->send(out);
        } else if (!on && regionalsOn(base)) {
            regionalBases_.erase(std::find(regionalBases_.begin(), regionalBases_.end(), base));
            server_.removeRegionalWatcher(base, this);
        }
    } else if (trimmed(line) == "S,REQUEST STATS") {
        conn_->send(server_.statsLine(this));
    } else if (trimmed(line) == "S,NEWSON") {
        // A new subscriber sees the latest headline now, not at the next one.
        const auto& headlines = server_.engine().headlines();
        if (!newsOn_ && !headlines.empty()) {
            std::string latest = StoryService::headlineLine(server_.engine(), headlines.back());
            latest += '\n';
            conn_->send(latest);
        }
        newsOn_ = true;
    } else if (trimmed(line) == "S,NEWSOFF") {
        newsOn_ = false;
    } else {
        error("!SYNTAX_ERROR!");
    }
}

void Level1Session::watch(std::string_view symbol)
{
    symbol = trimmed(symbol);
    if (!validSymbol(symbol)) {
        error("!SYNTAX_ERROR!");
        return;
    }
    const int index = server_.engine().universe().find(symbol);
    if (index < 0) {
        // Two forms: "n,SYM" for the clients that take the rest of the line as
        // the symbol, and a line with "Not Found" after the symbol's comma.
        std::string out = "n,";
        out += symbol;
        out += "\nE,";
        out += symbol;
        out += ",Not Found,\n";
        conn_->send(out);
        notFound_.emplace_back(symbol);
        return;
    }
    if (server_.engine().universe().at(index).noRights) {
        // No answer yet: the client hears of this symbol in the "r98," line at the end of the
        // batch.
        noRights_.emplace_back(symbol);
        return;
    }
    // The burst that accept() sends can pass the queue's hard limit and close the connection while
    // this same line is handled; a closed client must not be registered.
    if (!conn_->isOpen())
        return;
    // The place stored is the size before the push, which is where push_back puts the index: with
    // [7, 3] watched, 9 gets place 2. try_emplace fails for an index already there, so it is
    // neither listed nor registered twice.
    if (watchedPlace_.try_emplace(index, watched_.size()).second) {
        watched_.push_back(index);
        server_.addWatcher(index, this);
    }
    // A repeated watch is a new window on the symbol: it needs the snapshot too.
    server_.sendSnapshot(this, index);
}

void Level1Session::unwatch(std::string_view symbol)
{
    symbol = trimmed(symbol);
    if (!validSymbol(symbol))
        return; // an unwatch of nothing needs no answer
    const int index = server_.engine().universe().find(symbol);
    const auto it = watchedPlace_.find(index);
    if (index < 0 || it == watchedPlace_.end())
        return;
    // The last takes its place.
    watched_[it->second] = watched_.back();
    // With [7, 3, 9] and 7 removed, 9 moves to place 0 and the list becomes [9, 3]. When the
    // removed index is itself the last, it is written over itself.
    watchedPlace_[watched_.back()] = it->second;
    watched_.pop_back();
    // Erased only now, because the steps above still read the place through the iterator and, for
    // the last index, write this very entry.
    watchedPlace_.erase(index);
    server_.removeWatcher(index, this);
}

// Takes the registrations back from the server before clearing the lists that name them. A second
// call finds the lists empty and does nothing.
void Level1Session::dropAllWatches()
{
    for (int index : watched_)
        server_.removeWatcher(index, this);
    watched_.clear();
    watchedPlace_.clear();
    for (int base : regionalBases_)
        server_.removeRegionalWatcher(base, this);
    regionalBases_.clear();
}

void Level1Session::endOfBatch()
{
    // As many lines as the symbols need: no line passes what the clients keep.
    auto list = [this](std::string_view head, std::vector<std::string>& syms) {
        if (syms.empty())
            return;
        std::string out;
        size_t lineStart = 0;
        for (const std::string& sym : syms) {
            // True for the first symbol only, since a later line begins with its head already
            // written. In the next test the 1 is the separator: "r99,AB" is 6 bytes, so adding
            // "XYZ" needs 6 + 1 + 3 = 10 within the limit. The closing newline is not counted.
            if (out.size() == lineStart) {
                out += head;
            } else if (out.size() - lineStart + 1 + sym.size() <= size_t(halv::kMaxFeedLineBytes)) {
                out += '\x05';
            } else {
                out += '\n';
                lineStart = out.size();
                out += head;
            }
            out += sym;
        }
        out += '\n';
        conn_->send(out);
        syms.clear();
    };
    list("r99,", notFound_);
    list("r98,", noRights_);
}

} // namespace nyro
