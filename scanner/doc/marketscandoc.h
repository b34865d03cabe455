#pragma once

#include "common/feedlinkstate.h"
#include "scanner/engine/scanresults.h"
#include "scanner/engine/scanresultslistener.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <mutex>
#include <string_view>

namespace halv::scan {

class CHalvSocket;
class CLevel1Socket;
class CScanLoginSocket;
class CScanServerSocket;

// The scanner's one document: its three links (the feed client, the scan
// login server, the scan server), the login values, the current scan and
// its ranked result list.
//
// The connection sequence runs as steps that the links start: the key
// acknowledgement posts level1ConnectStatus, the scan login reply posts
// scansLoginConnectStatus; both are queued inside this process, so they run
// after the receive that caused them, and only this copy of the program
// sees them. Whoever drives the document (the frame, a test) connects them
// to OnLevel1ConnectStatus and OnScansLoginConnectStatus. A failure ends
// the program through exitRequested.
class CMarketScanDoc : public QObject, private ScanResultsListener {
    Q_OBJECT
public:
    explicit CMarketScanDoc(QObject* parent = nullptr);
    ~CMarketScanDoc() override;

    bool OnNewDocument();
    bool ConnectLevel1();
    void CloseLevel1();

    // The scan login and scan server exchange.
    void ParseScanServerList(const QString& payload);
    bool GetScanLoginAddress();
    bool ConnectScanLogin();
    void DecodeScanServerAddress(std::string_view reply);
    void CloseScanLogin();
    bool ConnectScanServer();
    bool LoginToScanServer();
    void SendScanRequest();
    void LogoffScanServer();
    void RestartScanServer();

    // The steps after the posted messages; false when the program ends.
    bool OnLevel1ConnectStatus();
    bool OnScansLoginConnectStatus();
    void PostLevel1ConnectStatus();
    void PostScansLoginConnectStatus();

    // Lines of the links. A result line read from the scan server changes
    // the list at once; what the feed watches follows with
    // SendWatchChanges, once for a batch of lines. OnScanResult does both.
    bool OnScanResult(std::string_view line);
    bool TakeScanResult(std::string_view line);
    // Asks the feed for the symbols that entered the list since the last
    // call and stops those that left it: only the net change.
    void SendWatchChanges();
    bool OnLevel1Update(std::string_view symbol, std::string_view line);
    bool OnFundamentalUpdate(std::string_view symbol, std::string_view line);
    void UnwatchAll();
    void RewatchAll();
    void ClearRows();

    // The rows, for the grid and the export; each call takes the scan lock.
    bool SetRowCount(int rowCount);
    int RowCount() const;
    int RowMapSize() const;
    QString GetResultSymbol(int index) const;
    int FindResultIndex(const QString& symbol) const;
    QString GetRowField(const QString& symbol, int column) const;
    FieldTone GetFieldTone(const QString& symbol, int column) const;
    int ResultCount() const;
    QByteArray ExportText(QChar delimiter, bool includeNames) const;

    // Ends the program: the message has been shown; code 0, or the
    // socket error number it ends on.
    void ExitProgram(int code);
    bool IsExiting() const { return m_bExiting; }

    QString GetLevel1ServerText() const;
    QString GetScanServerText() const;

    // The current scan, as the settings pages set it.
    void SetScan(int fieldCode, int direction, int exchangeMask, int rowCount, bool filterPreferreds,
                 const QString& criteria);
    int ScanFieldCode() const { return m_scanFieldCode; }
    void SetScanFieldCode(int code) { m_scanFieldCode = code; }
    int Direction() const { return m_direction; }
    void SetDirection(int direction) { m_direction = direction; }
    int ExchangeMask() const { return m_exchangeMask; }
    void SetExchangeMask(int mask) { m_exchangeMask = mask; }
    QString Criteria() const { return m_criteria; }
    void SetCriteria(const QString& criteria) { m_criteria = criteria; }
    bool FilterPreferreds() const { return m_bFilterPreferreds; }
    void SetFilterPreferreds(bool filter) { m_bFilterPreferreds = filter; }

    bool IsSuspended() const { return m_bSuspended; }
    bool IsLoggedIn() const { return m_bLoggedIn; }
    // The scan login has named the scan server: the link can be made again.
    bool KnowsScanServer() const { return m_bLoggedIn || !m_scanServerAddress.isEmpty(); }
    bool IsLevel1Ready() const { return m_bLevel1Ready; }
    QStringList CurrentList() const;
    void SetCurrentList(const QStringList& symbols);
    const QStringList& ServerList() const { return m_serverList; }
    QString ScanLoginAddress() const { return m_scanLoginAddress; }
    int ScanLoginPort() const { return m_scanLoginPort; }
    QString ScanServerAddress() const { return m_scanServerAddress; }
    int ScanServerPort() const { return m_scanServerPort; }
    int ScanMessageCount() const { return m_scanMessageCount; }
    CLevel1Socket* Level1Socket() const { return m_pLevel1Socket; }
    CScanServerSocket* ScanServerSocket() const { return m_pScanServerSocket; }
    FeedLinkState& Level1LinkState() { return m_level1State; }

signals:
    void level1ConnectStatus();
    void scansLoginConnectStatus();
    void loggedIn();
    void resultsChanged();
    void rowChanged(const QString& symbol); // hint 100
    void allChanged();                      // hint 101
    void fitColumns();                      // hint 102
    void exitRequested(int code);

private:
    // Trims the address, says when it is empty or "0" (and goes on), connects.
    bool ConnectLink(CHalvSocket* socket, QString& address, int port, int bufferSize, bool noLinger,
                     const QString& emptyText, const QString& zeroText);
    // Says why and ends the program; false.
    bool EndWith(const QString& text);

    // What the result list asks of the level-1 link (sent as a net change)
    // and of the views. A symbol that leaves has its row dropped at once.
    void Watch(const QString&) override {}
    void Unwatch(const QString& symbol) override { m_leftInBatch.insert(symbol); }
    void RowChanged(const QString& symbol) override { emit rowChanged(symbol); }
    void AllChanged() override { emit allChanged(); }
    void FitColumns() override { emit fitColumns(); }

    ScanResults m_results;
    CLevel1Socket* m_pLevel1Socket = nullptr;
    CScanLoginSocket* m_pScanLoginSocket = nullptr;
    CScanServerSocket* m_pScanServerSocket = nullptr;
    bool m_bSuspended = false;
    QString m_serviceType;
    QString m_accountField;
    QString m_loginId;
    QString m_clientVersion;
    QString m_fifthLoginValue; // nothing sets it
    QString m_criteria;
    int m_exchangeMask;
    int m_scanFieldCode;
    int m_direction = 0;
    int m_rowCount;
    bool m_bFilterPreferreds = false;
    bool m_bLoggedIn = false;
    bool m_bLevel1Ready = false;
    QString m_scanLoginAddress;
    int m_scanLoginPort = 0;
    QString m_scanServerAddress;
    int m_scanServerPort = 0;
    int m_scanBufferSize;
    bool m_bScanNoLinger = false;
    QString m_level1Address;
    int m_level1Port;
    int m_level1BufferSize;
    bool m_bLevel1NoLinger = false;
    QStringList m_serverList;
    QStringList m_watched; // what the feed was asked for on the level-1 link, in that order
    QSet<QString> m_leftInBatch; // left the list (and lost their rows) since the last net change
    int m_scanMessageCount = 0;
    bool m_bExiting = false;
    FeedLinkState m_level1State;
    // The result lists, taken by the socket handlers, the grid and the export.
    mutable std::recursive_mutex m_scanLock;
};

} // namespace halv::scan
