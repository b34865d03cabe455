#pragma once

// The chain window's level-1 link. It announces itself, selects the chain's
// update fields, and is read by the window's timer rather than on arrival:
// each tick takes what has come, within a budget, so a busy feed never keeps
// the window from its event loop; the rest waits for the next tick. Lines end
// at LF, a CR before it stays in the line. The underlying's lines update the
// level-1 grid; every line of the chain goes on to the option rows.

#include "common/nyfstreamsocket.h"
#include "feedwire/linecutter.h"

#include <QByteArray>
#include <QString>

namespace halv::optionchains {

class COptChainsMainDlg;

class CNyroLinkSocket : public CNYFStreamSocket {
public:
    static constexpr int kReceiveBufferSize = 8096; // one receive takes one byte less
    // Per tick: at most this many bytes, and no more receives once this much
    // time has gone.
    static constexpr int kTickByteBudget = 1 << 20;
    static constexpr int kTickTimeBudgetMs = 40;

    CNyroLinkSocket();

    // Starts connecting to 127.0.0.1 at the port; the hello goes out once
    // connected. False when the connect could not even start.
    bool Open(unsigned int port);
    bool IsLinked() const { return m_connected != 0; }
    // True while connecting or connected.
    bool IsOpening() const;

    void SetTickBudget(int bytes, int ms)
    {
        m_tickBytes = bytes;
        m_tickMs = ms;
    }
    // Reads and routes what has arrived, within the tick's budget; the
    // argument is not used. False when the budget ran out with data left.
    virtual bool ReadPending(int unused = 0);
    // Routes one line that is not a system or time line.
    void HandleLine(const QString& line);
    // A line as it arrived, its line end cut off: system and time lines are
    // sorted out here, the rest go to HandleLine.
    void RouteLine(const char* line, std::size_t length);

    // Sends text whole; while connecting it waits for the hello. False when
    // it could not.
    bool SendText(const QByteArray& text);
    bool WatchSymbol(const QString& symbol);
    bool UnwatchSymbol(const QString& symbol);

    QString m_underlying;
    COptChainsMainDlg* m_owner = nullptr;

    void OnConnect(int error) override;
    void OnClose(int error) override;
    // Read by the timer, never on arrival.
    void OnReceive(int error) override;

private:
    unsigned char m_connected = 0;
    bool m_connecting = false;
    int m_tickBytes = kTickByteBudget;
    int m_tickMs = kTickTimeBudgetMs;
    QByteArray m_queued; // what was sent while connecting
    LineCutter m_pending;
};

} // namespace halv::optionchains
