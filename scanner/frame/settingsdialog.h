#pragma once

#include "scanner/engine/marketscanreg.h"

#include <QString>
#include <QWidget>

class QComboBox;

namespace halv::scan {

class CMarketScanDoc;
class CGridView;

// The base of the two settings pages: the page's copy of the scan settings,
// pushed into the document, which sends the scan request when asked to.
class CSettingsDialog : public QWidget {
    Q_OBJECT
public:
    explicit CSettingsDialog(QWidget* parent = nullptr);

    void SetDocument(CMarketScanDoc* doc) { m_pDoc = doc; }
    CMarketScanDoc* Document() const { return m_pDoc; }
    // The grid whose columns the page shows and hides.
    void SetGridView(CGridView* view) { m_pGridView = view; }

    virtual void LoadSettings() = 0;
    virtual void SaveSettings() = 0;

    void SetExchange(int mask, bool send);
    void SetScanField(int code, bool send);
    void SetDirection(int direction, bool send);
    // Refused (false) above 50 rows or without a document.
    bool SetRowCount(int rows, bool send);
    // Refused (false) for an empty text or without a document.
    bool SetCriteria(const QString& text, bool send);
    // Pushes the page's settings into the document and sends the scan.
    void ApplySettings();

    bool IsColumnDisplayed(int column) const;
    void AddColumn(int column);
    void RemoveColumn(int column);

    int RowCount() const { return m_rowCount; }
    int ScanFieldCode() const { return m_scanFieldCode; }
    int Direction() const { return m_direction; }
    int ExchangeMask() const { return m_exchangeMask; }
    QString Criteria() const { return m_criteria; }
    bool FilterPreferreds() const { return m_bFilterPreferreds; }

    static bool IsComboSelection(const QComboBox* list, const QString& label);
    static bool ComboHasString(const QComboBox* list, const QString& label);
    static QString GetComboSelText(const QComboBox* list);

protected:
    // The pages save their settings when they go, but only for a program
    // that reached the feed: one that never did keeps what was stored.
    void SaveOnClose();

    CMarketScanDoc* m_pDoc = nullptr;
    CGridView* m_pGridView = nullptr;
    CMarketScanReg m_reg;
    int m_rowCount;
    int m_scanFieldCode = -1;
    int m_direction = 0;
    int m_exchangeMask;
    QString m_criteria;
    bool m_bFilterPreferreds = false;
};

} // namespace halv::scan
