#pragma once

// The chart's symbol bar: an editable box in upper case holding at most 30
// characters, with the recent symbols in its list. Edits are reported to the
// chart window; Enter goes to the chart control that owns the window.

#include "platform/windowmessages.h"

#include <QWidget>

class QComboBox;

namespace halv::chart {

class CMainChildDlgBar : public QWidget {
    Q_OBJECT
public:
    // chartWindow: receives WM_CHART_SYMBOL_EDITED; control: WM_POPUP_RETURN_KEY.
    CMainChildDlgBar(QWidget* parent, Hwnd chartWindow, Hwnd control);

    QComboBox* SymbolBox() const { return m_box; }
    QString Text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEditUpdate(const QString& text);

    QComboBox* m_box = nullptr;
    Hwnd m_chartWindow;
    Hwnd m_control;
};

} // namespace halv::chart
