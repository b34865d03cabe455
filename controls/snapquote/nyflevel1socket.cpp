#include "controls/snapquote/nyflevel1socket.h"

#include "controls/snapquote/snapquotefieldtable.h"
#include "controls/snapquote/snapquotelog.h"
#include "controls/snapquote/snapquotewatcher.h"
#include "feedwire/feedsymbol.h"
#include "outside/corewell/corewell.h"
#include "platform/socketerrors.h"

#include <QTimer>

#include <algorithm>
#include <cstring>

namespace halv::snapquote {

namespace {

std::string watchCommand(char letter, const QString& symbol)
{
    return letter + symbol.toStdString() + '\n';
}

} // namespace

CNYFLevel1Socket::CNYFLevel1Socket()
{
    // A quiet feed is asked, never dropped; the windows grey while the
    // question goes unanswered and come back at the next line.
    AskWhenQuiet([] { return std::string(kRequestStatsLine); },
                 [this](int seconds) { m_linkState.SetQuiet(seconds); });
}

CNYFLevel1Socket::~CNYFLevel1Socket()
{
    m_bConnected = false;
}

CNYFLevel1Socket& CNYFLevel1Socket::Instance()
{
    static CNYFLevel1Socket socket;
    return socket;
}

void CNYFLevel1Socket::ConnectLevel1()
{
    if (m_bConnected || m_bConnecting)
        return;
    m_bConnecting = true;
    m_bClosing = false;
    StartConnect();
}

void CNYFLevel1Socket::StartConnect()
{
    Create();
    if (Connect("127.0.0.1", Corewell::GetLevel1Port()) || GetLastError() == kWsaEWouldBlock)
        return;
    // Refused before it started: reported as a failed connect, from the
    // event loop, so the window's own path handles it.
    const int error = GetLastError();
    QTimer::singleShot(0, &m_linkState, [this, error] {
        if (m_bConnecting)
            OnConnect(error);
    });
}

void CNYFLevel1Socket::CloseLevel1()
{
    m_bConnected = false;
    m_bConnecting = false;
    m_bClosing = true;
    ShutDown(2);
    Close();
    // No window is left: the next one starts on a new link.
    m_linkState.SetConnecting();
}

std::string CNYFLevel1Socket::SelectionCommand() const
{
    return "S,SELECT UPDATE FIELDS," + std::string(SnapQuoteUpdateFields()) + '\n';
}

void CNYFLevel1Socket::UnwatchIfLast(CSnapQuoteWatcher* window)
{
    const QString old = window->m_strWatchedSymbol;
    auto it = m_symbolMap.find(old);
    if (old.isEmpty() || it == m_symbolMap.end())
        return;
    auto& windows = it->second;
    const auto pos = std::find(windows.begin(), windows.end(), window);
    if (pos == windows.end())
        return;
    windows.erase(pos);
    if (!windows.empty())
        return;
    m_symbolMap.erase(it);
    if (m_bConnected)
        SendCommand(watchCommand('r', old));
}

void CNYFLevel1Socket::ChangeWatchedSymbol(CSnapQuoteWatcher* window, const QString& symbol)
{
    const bool mapWasEmpty = m_symbolMap.empty();
    UnwatchIfLast(window);
    window->m_strWatchedSymbol = symbol;
    if (symbol.isEmpty())
        return;
    if (!IsSafeFeedSymbol(symbol.toStdString())) {
        // Never reaches a command; the window keeps it as its symbol.
        qCWarning(lcSnapQuote) << "symbol not watched, it cannot go into a feed command:" << symbol;
        return;
    }
    auto& windows = m_symbolMap[symbol];
    if (std::find(windows.begin(), windows.end(), window) == windows.end())
        windows.push_back(window);
    // Before the link is up the map only remembers it: OnConnect watches it.
    if (!m_bConnected)
        return;
    std::string text;
    if (mapWasEmpty) {
        text = SelectionCommand();
        window->RemapFieldPositions(QString::fromLatin1(SnapQuoteUpdateFields()));
    }
    text += watchCommand('w', symbol);
    SendCommand(text);
}

void CNYFLevel1Socket::RemoveWindow(CSnapQuoteWatcher* window)
{
    UnwatchIfLast(window);
    window->m_strWatchedSymbol.clear();
}

void CNYFLevel1Socket::OnConnect(int error)
{
    CNYFStreamSocket::OnConnect(error);
    m_bConnecting = false;
    if (error != 0) {
        qCWarning(lcSnapQuote) << "level-1 connect failed, error" << error;
        m_linkState.SetDown();
        Close();
        return;
    }
    m_bConnected = true;
    m_linkState.SetLive();
    SendCommand(kHello);
    if (m_symbolMap.empty())
        return;
    // Symbols set while the link was coming up (or before it came back).
    std::string text = SelectionCommand();
    const QString names = QString::fromLatin1(SnapQuoteUpdateFields());
    for (const auto& [symbol, windows] : m_symbolMap) {
        text += watchCommand('w', symbol);
        for (CSnapQuoteWatcher* window : windows)
            window->RemapFieldPositions(names);
    }
    SendCommand(text);
}

void CNYFLevel1Socket::OnClose(int error)
{
    CNYFStreamSocket::OnClose(error);
    // The feed went away under live windows: they say so and keep their
    // values, greyed. The link is made again only by a window the user
    // opens, so a feed that drops its clients is not called in a loop.
    if (m_bConnected && !m_bClosing) {
        qCWarning(lcSnapQuote) << "level-1 link lost";
        m_linkState.SetLost();
    }
    m_bConnected = false;
    m_bConnecting = false;
}

void CNYFLevel1Socket::OnMessages(const LineBatch& lines)
{
    PassEach(*this, lines);
}

void CNYFLevel1Socket::OnMessage(const char* line)
{
    const auto first = static_cast<unsigned char>(line[0]);
    if (first == 0 || first >= 0x80)
        return;
    if (first == 'S') {
        const char* found = std::strstr(line, kFieldNamesReply);
        if (!found)
            return;
        const size_t length = std::strlen(line);
        constexpr size_t kNamesStart = sizeof(kFieldNamesReply); // the name and its comma
        m_strCurrentFieldNames = length > kNamesStart ? QString::fromLatin1(line + kNamesStart) : QString();
        for (const auto& [symbol, windows] : m_symbolMap)
            for (CSnapQuoteWatcher* window : std::vector<CSnapQuoteWatcher*>(windows))
                window->RemapFieldPositions(m_strCurrentFieldNames);
        return;
    }
    if (first != 'P' && first != 'Q' && first != 'F' && first != 'n')
        return;
    const QString text = QString::fromLatin1(line);
    QString symbol;
    if (text.size() > 2) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), 2);
        symbol = comma < 0 ? text.mid(2) : text.mid(2, comma - 2);
    }
    const auto it = m_symbolMap.find(symbol);
    if (it == m_symbolMap.end())
        return;
    // A copy: a window may change its symbol while it handles the line.
    const std::vector<CSnapQuoteWatcher*> windows = it->second;
    for (CSnapQuoteWatcher* window : windows) {
        if (first == 'n')
            window->MarkInvalid(symbol);
        else
            window->OnFeedLine(text);
    }
}

void CNYFLevel1Socket::SendCommand(const std::string& text)
{
    Send(text.data(), int(text.size()));
}

} // namespace halv::snapquote
