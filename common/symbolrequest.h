#pragma once

// One search's results, collected from the symbol lookup server's events.
// Result lines go to the front of the arrays, error rows to the back; the end
// of the results posts WM_SYMBOL_REQUEST_DONE to the owner window with the
// number of rows.

#include "common/symbolinterface3.h"
#include "platform/windowmessages.h"

#include <QStringList>

inline constexpr halv::MsgId WM_SYMBOL_REQUEST_DONE = halv::WM_USER + 1;

class CSymbolRequest : public CSymbolInterface3 {
public:
    explicit CSymbolRequest(halv::Hwnd owner);

    // Column 0 symbol, 1 market code, 2 description, others "Invalid Column".
    // Throws std::invalid_argument for a row outside the results.
    QString GetColumnText(int row, int column) const;
    int GetCount() const { return int(m_symbols.size()); }
    void Clear();

protected:
    void OnResultLine(const QString& line) override;
    void OnErrorLine(const QString& line) override;

private:
    bool IsEnd(const QString& line);

    halv::Hwnd m_owner;
    QStringList m_symbols;
    QStringList m_marketCodes;
    QStringList m_descriptions;
};
