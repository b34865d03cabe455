#pragma once

// The symbol bar of the chain window: the drop-down box (210) where the
// user types the underlying symbol, in capitals, with the recent symbols.

#include <QWidget>

class QComboBox;

namespace halv::optionchains {

class CMainChildDlgBar : public QWidget {
    Q_OBJECT
public:
    explicit CMainChildDlgBar(QWidget* parent = nullptr);

    QComboBox* SymbolBox() const { return m_symbolBox; }

private:
    QComboBox* m_symbolBox;
};

} // namespace halv::optionchains
