#pragma once

// A watch list's alerts: per symbol, price alerts on a numeric quote column
// and news alerts, in a live table that is evaluated and saved and an edit
// table that the alerts dialog changes. A fired alert disables itself and
// posts its text to the main frame. Also the "Alerts=" value.

#include "platform/windowmessages.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace halv {

class CColumnMap;

// Posted to the main frame with the fired alert's text.
inline constexpr MsgId WM_ALERT_FIRED = WM_USER + 9;

enum AlertOperation : int { kEqualTo = 0, kGreaterThan = 1, kGreaterOrEqual = 2, kLessThan = 3, kLessOrEqual = 4 };
QString GetOperationText(int operation);
// False for an address holding "," or ";": the fired alert's text cannot
// carry it whole, so no mail goes to it.
bool IsUsableEmailAddress(const QString& address);
QString GetOperationSymbol(int operation);
int ParseOperation(const QString& text);

class CAlertsMap {
public:
    enum Table : int { kLive = 0, kEdit = 1 };

    struct A_INFO {
        bool sendEmail = false;
        bool enabled = false;
        bool skipZeroValues = false;
        bool repeatSound = false;
        bool omitEmailBody = false;
        double threshold = 0.0;
        int field = 0; // catalogue row of a price alert; the News column id
        int operation = kEqualTo;
        int sound = 0;
        QString emailAddress;
        QString soundFile;
        bool operator==(const A_INFO&) const = default;
    };

    explicit CAlertsMap(const CColumnMap* columns = nullptr);
    virtual ~CAlertsMap();
    void SetColumns(const CColumnMap* columns) { m_columns = columns; }
    // Where fired alerts are posted.
    void SetFrameWindow(Hwnd frame) { m_frame = frame; }

    // Merges into an equal alert (field, operation, threshold, zero skip)
    // by setting its enabled flag; appends otherwise. The sound file loses
    // "," and ";"; the address is kept as given (see IsUsableEmailAddress).
    void AddAlert(const QString& symbol, const A_INFO& alert, int table);
    void RemoveSymbolAlerts(const QString& symbol, int table);
    void RemoveAlert(const QString& symbol, int index, int table);
    // The live table's clear drops the entries kept unread too.
    void ClearAlerts(int table);
    void SetAlertEnabled(const QString& symbol, int index, bool enabled, int table);
    void CopyAlerts(int target);
    int GetAlertCount(const QString& symbol, int table) const;
    // One alert of the edit table.
    std::optional<A_INFO> GetAlert(const QString& symbol, int index) const;
    const A_INFO* Alert(const QString& symbol, int index, int table) const;
    bool HasEnabledAlert(const QString& symbol) const;

    // Fires the enabled live alert when its condition holds: disables it and posts
    // its text. True when it fired.
    bool CheckAlert(const QString& symbol, int index, double value, double last, double bid, double ask);
    // The text a fired alert posts.
    QString FiredAlertText(const QString& symbol, int index, double value, double last, double bid,
                           double ask) const;
    // A headline for the symbols ("IBM,MSFT,"): each enabled news alert of
    // them is disabled, and its notice text returned, for the caller to show
    // once the walk is over.
    QStringList CheckNewsAlerts(const QString& symbols, int newsId);
    // "symbol,index,value" from the notice: a new threshold, enabled again.
    QString ResetAlert(const QString& text);

    // An entry with a field that does not read as its kind is left out of
    // the tables and kept as it stood, to be written back after the others.
    void ReadAlerts(QStringView text);
    QString WriteAlerts() const;
    // The entries not understood, in the order read.
    const QStringList& KeptEntries() const { return m_kept; }

private:
    using Alerts = std::vector<std::unique_ptr<A_INFO>>;
    // One entry of "Alerts=": its symbol, and the alert when every field
    // reads as its kind.
    QString ReadAlert(QStringView entry, std::optional<A_INFO>& alert) const;
    QString FieldName(int field) const;
    A_INFO* Find(const QString& symbol, int index, int table) const;

    const CColumnMap* m_columns;
    Hwnd m_frame = kNoWindow;
    std::map<QString, Alerts> m_tables[2];
    QStringList m_kept;
};

} // namespace halv
