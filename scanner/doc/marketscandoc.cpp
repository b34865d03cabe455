/*
 * Leads the scanner's session and holds its results. Once the feed client acknowledges the key,
 * the login server's address is taken from the server list, its reply is decoded into the scan
 * server's address, and the login goes out there. Result lines then change the ranked list, and
 * SendWatchChanges brings the feed's watched symbols in line with it. m_scanLock guards the
 * results and the watch lists, m_bSuspended holds feed lines off while rows are replaced, and
 * m_bExiting lets the end be requested once.
 */
#include "scanner/doc/marketscandoc.h"

#include "scanner/doc/level1socket.h"
#include "scanner/doc/scanlog.h"
#include "scanner/doc/scanloginsocket.h"
#include "scanner/doc/scanserversocket.h"
#include "scanner/engine/scancells.h"
#include "scanner/engine/scanconstants.h"
#include "scanner/engine/scanlines.h"
#include "scanner/engine/scanloginreply.h"
#include "scanner/engine/scanregistry.h"
#include "scanner/engine/scanvocabulary.h"
#include "scanner/engine/splitfields.h"

#include "feedwire/feedports.h"
#include "feedwire/feedsymbol.h"
#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/leadingnumber.h"

#include <QSet>

namespace halv::scan {

namespace {

void Tell(const QString& text) { Dialogs::afxMessageBox(text); }

} // namespace

CMarketScanDoc::CMarketScanDoc(QObject* parent)
    : QObject(parent), m_criteria(QString::fromLatin1(kNoCriteria)), m_exchangeMask(kDefaultExchangeMask),
      m_scanFieldCode(kDefaultFieldCode), m_rowCount(kDefaultRowCount), m_scanBufferSize(kSocketBufferBytes),
      m_level1Address(QString::fromLatin1(kLevel1Address)), m_level1Port(FeedPorts::read(FeedPort::Level1)),
      m_level1BufferSize(kSocketBufferBytes)
{
    // Keeps the table's size equal to m_rowCount, the number that SendScanRequest asks the server
    // for.
    m_results.SetRowCount(m_rowCount, *this);
}

// The symbols are unwatched while the feed link still exists. Suspending comes next, so feed lines
// that arrive during the closes no longer reach the rows.
CMarketScanDoc::~CMarketScanDoc()
{
    UnwatchAll();
    m_bSuspended = true;
    CloseScanLogin();
    LogoffScanServer();
    CloseLevel1();
    ClearRows();
}

// Opens the feed link only. The login and scan server links follow from OnLevel1ConnectStatus,
// after the feed has acknowledged the key.
bool CMarketScanDoc::OnNewDocument()
{
    if (ConnectLevel1())
        return true;
    Tell(QStringLiteral("Communications Error - Since we failed to connect to our Level 1 server we are exiting the "
                        "application!\n"));
    return false;
}

bool CMarketScanDoc::ConnectLevel1()
{
    if (m_bLevel1Ready)
        return false;
    // A socket left from a failed attempt is used again, as a failed ConnectTo does not mark it
    // closed.
    if (!m_pLevel1Socket)
        m_pLevel1Socket = new CLevel1Socket(this, this);
    m_level1State.SetConnecting();
    if (ConnectLink(m_pLevel1Socket, m_level1Address, m_level1Port, m_level1BufferSize, m_bLevel1NoLinger,
                    QStringLiteral("Error - Level 1 IP address is empty!"),
                    QStringLiteral("Error - Level 1 IP address is zero!")))
        return true;
    m_level1State.SetAbsent();
    return false;
}

// Trims the caller's address in place, so the stored member changes too. An empty or zero address
// is only told here; the result is still ConnectTo's.
bool CMarketScanDoc::ConnectLink(CHalvSocket* socket, QString& address, int port, int bufferSize, bool noLinger,
                                 const QString& emptyText, const QString& zeroText)
{
    address = address.trimmed();
    if (address.isEmpty())
        Tell(emptyText);
    else if (address == QLatin1String("0"))
        Tell(zeroText);
    return socket->ConnectTo(address, port, bufferSize, noLinger);
}

void CMarketScanDoc::CloseLevel1()
{
    if (!m_pLevel1Socket)
        return;
    m_pLevel1Socket->Close();
    // Deleted later and not at once, because a handler of this socket may still be on the call
    // stack. Clearing the pointer makes the other methods skip the link meanwhile.
    m_pLevel1Socket->deleteLater();
    m_pLevel1Socket = nullptr;
    m_bLevel1Ready = false;
}

// Has to run before OnLevel1ConnectStatus, which reads the login server's entry from this list and
// ends the program when it is empty.
void CMarketScanDoc::ParseScanServerList(const QString& payload)
{
    SplitFields(m_serverList, kServerListSize, payload, QLatin1Char(','));
    if (m_serverList.value(kScanLoginServerEntry).isEmpty())
        Tell(QStringLiteral("Level 1 didn't give us a ip address for scans!"));
}

bool CMarketScanDoc::GetScanLoginAddress()
{
    const QString entry = m_serverList.value(kScanLoginServerEntry);
    if (entry.isEmpty()) {
        Tell(QStringLiteral("Communications Error - We do not have a valid scan server address!"));
        return false;
    }
    // The entry holds address and port with a space between: "host 7000" gives the address host
    // and port 7000. value() returns an empty string for a part that is not there.
    QStringList parts;
    SplitFields(parts, 2, entry, QLatin1Char(' '));
    m_scanLoginAddress = parts.value(0);
    m_scanLoginPort = Atoi(QStringView(parts.value(1)));
    return true;
}

bool CMarketScanDoc::ConnectScanLogin()
{
    if (m_bLoggedIn) {
        Tell(QStringLiteral("We were already connect to the Scan Server!"));
        return false;
    }
    if (m_pScanLoginSocket)
        return false; // one login exchange at a time
    m_pScanLoginSocket = new CScanLoginSocket(this, this);
    // The reply may arrive while the connect still waits: the socket is ours already.
    return ConnectLink(m_pScanLoginSocket, m_scanLoginAddress, m_scanLoginPort, m_scanBufferSize, m_bScanNoLinger,
                       QStringLiteral("Error - Scan Login Server IP address is empty!"),
                       QStringLiteral("Error - Scan Server Login IP address is zero!"));
}

// Fills the address and port that ConnectScanServer uses, so it must come before
// OnScansLoginConnectStatus.
void CMarketScanDoc::DecodeScanServerAddress(std::string_view reply)
{
    if (reply.empty())
        Tell(QStringLiteral("Error scrambledIP is empty!"));
    ScanLoginReply::Decode(reply, m_scanServerAddress, m_scanServerPort);
}

void CMarketScanDoc::CloseScanLogin()
{
    if (!m_pScanLoginSocket)
        return;
    m_pScanLoginSocket->Close();
    m_pScanLoginSocket->deleteLater();
    m_pScanLoginSocket = nullptr;
}

bool CMarketScanDoc::ConnectScanServer()
{
    // The pointer stays set after a failed connect too, so a new attempt has to go through
    // LogoffScanServer first, as RestartScanServer does.
    if (m_bLoggedIn || m_pScanServerSocket)
        return false;
    m_pScanServerSocket = new CScanServerSocket(this, this);
    return ConnectLink(m_pScanServerSocket, m_scanServerAddress, m_scanServerPort, m_scanBufferSize, m_bScanNoLinger,
                       QStringLiteral("Error - Scan Server IP address is empty!"),
                       QStringLiteral("Error - Scan Server IP address is zero!"));
}

bool CMarketScanDoc::LoginToScanServer()
{
    if (m_bLoggedIn || !m_pScanServerSocket || !m_pLevel1Socket)
        return false;
    // Both values come from the feed's CUST line and are empty if that line has not arrived yet.
    m_serviceType = m_pLevel1Socket->GetServiceType();
    m_accountField = m_pLevel1Socket->GetAccountField();
    m_loginId = ReadLoginId();
    // A login id that could end the line or shift its fields is not sent.
    if (!ScanLines::IsSafeValue(m_loginId)) {
        qCWarning(lcScanner, "the stored login id holds a line end, a comma or a control character");
        // A refused id is treated like a missing one: the box below appears and the login goes on
        // with an empty id.
        m_loginId.clear();
    }
    if (m_loginId.isEmpty())
        Tell(QStringLiteral("Error couldn't find Login ID"));
    m_clientVersion = QString::fromLatin1(kClientVersion);
    if (!m_pScanServerSocket->SendLogin(m_loginId, m_serviceType, m_accountField, m_clientVersion,
                                        m_fifthLoginValue))
        return false;
    // Says that SendLogin succeeded, not that the server has accepted the login.
    m_bLoggedIn = true;
    return true;
}

void CMarketScanDoc::SendScanRequest()
{
    if (!m_bLoggedIn || !m_pScanServerSocket)
        return;
    // Suspended first, so a late quote for an old symbol cannot touch the rows while they are
    // cleared. Updates are let in again before the request goes out.
    m_bSuspended = true;
    UnwatchAll();
    ClearRows();
    m_bSuspended = false;
    // With a mask of 5, the filter on sends 5 and the filter off sends 5 plus kPreferredsBit. The
    // bit is added, not or-ed, so m_exchangeMask must not contain it already.
    m_pScanServerSocket->SendScanRequest(m_loginId, m_rowCount,
                                         m_exchangeMask + (m_bFilterPreferreds ? 0 : kPreferredsBit), m_direction,
                                         m_scanFieldCode, m_criteria);
}

void CMarketScanDoc::LogoffScanServer()
{
    if (!m_pScanServerSocket)
        return;
    // Sent before Close, which flushes the socket and then aborts it. On a link that never
    // connected SendLine just returns false, so this also clears away a failed attempt.
    m_pScanServerSocket->SendLine(ScanLines::Logoff());
    m_pScanServerSocket->Close();
    m_pScanServerSocket->deleteLater();
    m_pScanServerSocket = nullptr;
    m_bLoggedIn = false;
}

void CMarketScanDoc::RestartScanServer()
{
    // Stays set through the connect, whose nested event loop goes on delivering feed lines. The
    // logoff must come before the connect, which refuses while the old socket or login exists. No
    // scan request is sent here.
    m_bSuspended = true;
    UnwatchAll();
    ClearRows();
    LogoffScanServer();
    if (ConnectScanServer())
        LoginToScanServer();
    m_bSuspended = false;
}

bool CMarketScanDoc::OnLevel1ConnectStatus()
{
    if (m_bLevel1Ready || m_bExiting)
        return true;
    // Set before the connect below, because a second acknowledgement may be handled in its nested
    // event loop and would start another login.
    m_bLevel1Ready = true;
    if (GetScanLoginAddress() && ConnectScanLogin())
        return true;
    return EndWith(QStringLiteral("Communications Error - Since we failed to connect to Login Scan server we are "
                                  "exiting the application!"));
}

bool CMarketScanDoc::OnScansLoginConnectStatus()
{
    if (m_bExiting)
        return false;
    CloseScanLogin();
    if (!ConnectScanServer())
        return true; // the link has said why
    if (LoginToScanServer()) {
        emit loggedIn();
        return true;
    }
    return EndWith(QStringLiteral("Communications Error - Since we failed to login to the Scan server we are exiting "
                                  "the application!"));
}

// Returns false in each case, so a caller can end and report failure in one statement.
bool CMarketScanDoc::EndWith(const QString& text)
{
    // A link that failed on the way has ended the program with its own message.
    if (!m_bExiting) {
        Tell(text);
        ExitProgram(0);
    }
    return false;
}

void CMarketScanDoc::PostLevel1ConnectStatus()
{
    // Queued, so the work starts from the event loop and not inside the socket's line handler,
    // which the nested loop of the next connect would otherwise hold up.
    QMetaObject::invokeMethod(this, &CMarketScanDoc::level1ConnectStatus, Qt::QueuedConnection);
}

void CMarketScanDoc::PostScansLoginConnectStatus()
{
    // Queued for a further reason: OnScansLoginConnectStatus closes the login socket, which should
    // not happen in the middle of that socket's own line.
    QMetaObject::invokeMethod(this, &CMarketScanDoc::scansLoginConnectStatus, Qt::QueuedConnection);
}

// Takes a single line and updates the watches at once. For a batch, TakeScanResult can be called
// for each line and SendWatchChanges once at the end.
bool CMarketScanDoc::OnScanResult(std::string_view line)
{
    const bool taken = TakeScanResult(line);
    SendWatchChanges();
    return taken;
}

bool CMarketScanDoc::TakeScanResult(std::string_view line)
{
    if (line.empty())
        return false;
    ++m_scanMessageCount;
    std::lock_guard lock(m_scanLock);
    if (!m_results.OnScanResult(line, *this))
        return false;
    // Emitted with the lock held: a directly connected slot that reads the results takes
    // m_scanLock again on the same thread.
    emit resultsChanged();
    return true;
}

// The symbol argument is not used, since the line itself begins with the symbol.
bool CMarketScanDoc::OnLevel1Update(std::string_view, std::string_view line)
{
    if (m_bSuspended)
        return false;
    std::lock_guard lock(m_scanLock);
    return m_results.OnLevel1Update(line, *this);
}

bool CMarketScanDoc::OnFundamentalUpdate(std::string_view symbol, std::string_view line)
{
    if (m_bSuspended)
        return false;
    std::lock_guard lock(m_scanLock);
    return m_results.OnFundamentalUpdate(QString::fromLatin1(symbol), line, *this);
}

// Compares what is watched with what the list shows. With A, B, C watched and a list of C, D, A, B
// is unwatched, A and C are kept, D is watched, and m_watched ends as A, C, D.
void CMarketScanDoc::SendWatchChanges()
{
    std::lock_guard lock(m_scanLock);
    const QStringList& list = m_results.CurrentList();
    // Leaves out the list's empty entries and makes the lookup for each watched symbol quick.
    QSet<QString> shown;
    for (const QString& s : list)
        if (!s.isEmpty())
            shown.insert(s);
    QStringList kept;
    for (const QString& s : std::as_const(m_watched)) {
        if (!shown.contains(s)) {
            if (m_pLevel1Socket)
                m_pLevel1Socket->Unwatch(s);
            continue;
        }
        // Gone and back within the batch: its row went, so the feed is asked
        // afresh for what fills it, as a list at a time would have.
        if (m_leftInBatch.contains(s) && m_pLevel1Socket) {
            m_pLevel1Socket->Unwatch(s);
            m_pLevel1Socket->Watch(s);
        }
        kept.push_back(s);
    }
    // Below, only symbols whose Watch returned true are added, so a refused one is tried again at
    // the next call.
    m_watched = std::move(kept);
    m_leftInBatch.clear();
    // In rank order, so the top of the list fills first.
    for (const QString& s : list)
        if (!s.isEmpty() && !m_watched.contains(s) && m_pLevel1Socket && m_pLevel1Socket->Watch(s))
            m_watched.push_back(s);
}

void CMarketScanDoc::UnwatchAll()
{
    std::lock_guard lock(m_scanLock);
    if (m_pLevel1Socket)
        for (const QString& s : std::as_const(m_watched))
            m_pLevel1Socket->Unwatch(s);
    m_watched.clear();
    // Old marks would otherwise make the next SendWatchChanges ask again for symbols that were
    // only just watched.
    m_leftInBatch.clear();
}

void CMarketScanDoc::RewatchAll()
{
    std::lock_guard lock(m_scanLock);
    // The feed has lost what it was asked for: all of the list again.
    m_watched.clear();
    // Takes m_scanLock a second time on this thread, so the mutex has to be a recursive one.
    SendWatchChanges();
}

// Sends nothing to the feed, so the callers here run UnwatchAll first.
void CMarketScanDoc::ClearRows()
{
    std::lock_guard lock(m_scanLock);
    m_results.Clear();
}

QStringList CMarketScanDoc::CurrentList() const
{
    std::lock_guard lock(m_scanLock);
    return m_results.CurrentList();
}

// Neither emits resultsChanged nor tells the feed; the watches follow at the next
// SendWatchChanges.
void CMarketScanDoc::SetCurrentList(const QStringList& symbols)
{
    std::lock_guard lock(m_scanLock);
    m_results.SetCurrentList(symbols);
}

bool CMarketScanDoc::SetRowCount(int rowCount)
{
    std::lock_guard lock(m_scanLock);
    // When the table refuses the count, m_rowCount keeps its old value and the two stay equal.
    if (!m_results.SetRowCount(rowCount, *this))
        return false;
    m_rowCount = rowCount;
    return true;
}

int CMarketScanDoc::RowCount() const
{
    std::lock_guard lock(m_scanLock);
    return m_results.RowCount();
}

int CMarketScanDoc::RowMapSize() const
{
    std::lock_guard lock(m_scanLock);
    return m_results.RowMapSize();
}

int CMarketScanDoc::ResultCount() const
{
    std::lock_guard lock(m_scanLock);
    return int(m_results.CurrentList().size());
}

QString CMarketScanDoc::GetResultSymbol(int index) const
{
    std::lock_guard lock(m_scanLock);
    return m_results.GetResultSymbol(index);
}

int CMarketScanDoc::FindResultIndex(const QString& symbol) const
{
    std::lock_guard lock(m_scanLock);
    return m_results.FindResultIndex(symbol);
}

QString CMarketScanDoc::GetRowField(const QString& symbol, int column) const
{
    std::lock_guard lock(m_scanLock);
    return m_results.GetRowField(symbol, column);
}

FieldTone CMarketScanDoc::GetFieldTone(const QString& symbol, int column) const
{
    std::lock_guard lock(m_scanLock);
    return m_results.GetFieldTone(symbol, column);
}

QByteArray CMarketScanDoc::ExportText(QChar delimiter, bool includeNames) const
{
    // Held for the whole export, so the text shows one state of the results and not a mix of two.
    std::lock_guard lock(m_scanLock);
    return ScanExportText(m_results, delimiter, includeNames);
}

// Does not end the program itself but asks for it by signal. The first code wins: after
// ExitProgram(5), a later ExitProgram(0) does nothing.
void CMarketScanDoc::ExitProgram(int code)
{
    if (m_bExiting)
        return;
    m_bExiting = true;
    m_bSuspended = true;
    qCInfo(lcScanner, "the program ends (%d)", code);
    emit exitRequested(code);
}

QString CMarketScanDoc::GetLevel1ServerText() const
{
    return m_level1Address.isEmpty() ? QString() : QStringLiteral("%1 : %2").arg(m_level1Address).arg(m_level1Port);
}

QString CMarketScanDoc::GetScanServerText() const
{
    // Empty until a login reply has been decoded into an address.
    return m_scanServerAddress.isEmpty() ? QString()
                                         : QStringLiteral("%1 : %2").arg(m_scanServerAddress).arg(m_scanServerPort);
}

// Only stores the choice; the server hears of it with the next SendScanRequest.
void CMarketScanDoc::SetScan(int fieldCode, int direction, int exchangeMask, int rowCount, bool filterPreferreds,
                             const QString& criteria)
{
    m_scanFieldCode = fieldCode;
    m_direction = direction;
    m_exchangeMask = exchangeMask;
    // Clamped first: -5 becomes 0, and anything above kMaxRowCount becomes kMaxRowCount.
    SetRowCount(qBound(0, rowCount, kMaxRowCount));
    m_bFilterPreferreds = filterPreferreds;
    m_criteria = criteria;
}

} // namespace halv::scan
