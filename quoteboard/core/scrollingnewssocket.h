#pragma once

// The main frame's own link to the feed client's level-1 port for the news
// stream: it takes news on and posts every headline line ("N,...") with
// HALVMDS_SCROLL_NEWS_MESSAGE to the windows it was given. Connected once;
// not reopened after the feed client drops it.

#include "feedwire/linecutter.h"
#include "platform/windowmessages.h"

#include <QObject>

#include <vector>

class QTcpSocket;

namespace halv {

class CScrollingNewsSocket : public QObject {
    Q_OBJECT
public:
    // 1 MB of line and its NUL.
    static constexpr int kBufferBytes = 1048577;

    explicit CScrollingNewsSocket(QObject* parent = nullptr);
    ~CScrollingNewsSocket() override;

    void AddWindow(Hwnd window);
    // True when connected (already, or now). Waits for the connection with
    // a short limit, as the frame's creation did.
    bool ConnectNews();
    bool IsConnected() const { return m_connected; }
    void Close();

    // Cuts received bytes into lines and posts the headlines.
    void Receive(const char* data, qsizetype size);

private:
    void OnReceive();
    void OnClose();

    MsgId m_message;
    bool m_connected = false;
    std::vector<Hwnd> m_windows;
    LineCutter m_cutter;
    QTcpSocket* m_socket = nullptr;
};

} // namespace halv
