#pragma once

// The symbol bar: the recent symbols' drop-down and the symbol search
// button. The recent symbols are kept in "Symbols", newest first.

#include "controls/depth/window/generictoolbar.h"

namespace halv::depth {

class CL2ComboBox;

class CL2Toolbar : public CGenericToolbar {
    Q_OBJECT
public:
    explicit CL2Toolbar(QWidget* parent = nullptr);
    ~CL2Toolbar() override;

    bool CreateSymbolBar(QAction* symbolSearch);
    QString GetSymbolText() const;
    // Selects the listed entry (case-insensitive) or puts the symbol on top.
    void SelectSymbol(const QString& symbol);
    void LoadSymbols();
    void SaveSymbols() const;
    CL2ComboBox* ComboBox() const { return m_combo; }
    QStringList Symbols() const;

private:
    CL2ComboBox* m_combo = nullptr;
};

} // namespace halv::depth
