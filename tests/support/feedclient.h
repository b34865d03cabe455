/*
 * Text received on the socket gathers in pending, and pump moves each finished line into lines,
 * which keeps them all in order of arrival. The waiting methods pump while Qt's event loop runs
 * and search from scanned, whereas has searches everything collected without waiting.
 */
#pragma once

#include "support/testenv.h"

#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

// A test client of one feed port: sends raw text, collects LF-cut lines
// (a CR stays in the line, as the line-socket clients see it).
class FeedClient {
public:
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(halvtest::kWaitLimitMs);
    }
    void send(const std::string& text)
    {
        socket.write(text.data(), qint64(text.size()));
        socket.flush();
    }
    void pump()
    {
        const QByteArray b = socket.readAll();
        pending.append(b.constData(), size_t(b.size()));
        size_t pos;
        // A line cut between reads waits here: "A,1\nB," gives the line "A,1" and leaves "B," for
        // the next call.
        while ((pos = pending.find('\n')) != std::string::npos) {
            lines.push_back(pending.substr(0, pos));
            pending.erase(0, pos + 1);
        }
    }
    // Waits (with a limit) for a line that matches; returns its index or -1.
    int waitFor(const std::function<bool(const std::string&)>& pred, int ms = halvtest::kWaitLimitMs)
    {
        int found = -1;
        const bool done = QTest::qWaitFor([&] {
            pump();
            // Nothing in the class moves scanned, so a repeated wait finds the same line again
            // unless the test sets it past the returned index.
            for (size_t i = scanned; i < lines.size(); ++i)
                if (pred(lines[i])) {
                    found = int(i);
                    return true;
                }
            return false;
        }, ms);
        return done ? found : -1;
    }
    int waitForLine(const std::string& exact, int ms = halvtest::kWaitLimitMs)
    {
        // The match includes a CR, so a line ended by CR LF needs "\r" at the end of exact.
        return waitFor([&](const std::string& l) { return l == exact; }, ms);
    }
    int waitForPrefix(const std::string& prefix, int ms = halvtest::kWaitLimitMs)
    {
        return waitFor([&](const std::string& l) { return l.rfind(prefix, 0) == 0; }, ms);
    }
    bool has(const std::function<bool(const std::string&)>& pred)
    {
        pump();
        for (const auto& l : lines)
            if (pred(l))
                return true;
        return false;
    }

    QTcpSocket socket;
    std::string pending;
    std::vector<std::string> lines;
    size_t scanned = 0;
};

inline std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t c = line.find(',', start);
        // Empty fields are kept: "a,,b," gives "a", "", "b", "", and an empty line gives one empty
        // field.
        out.push_back(line.substr(start, c == std::string::npos ? std::string::npos : c - start));
        if (c == std::string::npos)
            break;
        start = c + 1;
    }
    return out;
}
