#pragma once

// The window inside every snap quote control: the symbol bar and toolbar
// over a 41 x 4 grid of labels and values. It watches its symbol on the
// process's shared level-1 link and, when its control says so, names, sizes
// and places the host window.

#include "controls/snapquote/childdlgbar.h"
#include "controls/snapquote/snapquoteformatter.h"
#include "controls/snapquote/snapquotesettingskey.h"
#include "controls/snapquote/snapquotewatcher.h"
#include "controls/snapquote/spreadsheet.h"
#include "platform/windowhandle.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>

class CListedMarkets;
class QAction;
class QMenu;
class QToolBar;

#include "common/popupdialog.h"

namespace halv::snapquote {

class CSnapQuoteDlg : public QWidget, public CSnapQuoteWatcher {
    Q_OBJECT
public:
    explicit CSnapQuoteDlg(QWidget* parent);
    ~CSnapQuoteDlg() override;

    Hwnd hwnd() const { return m_window.hwnd(); }

    void SetSymbol(const QString& text);
    void OnApplyTypedSymbol();
    void ApplySymbol();
    void ToggleFundamentals();
    void LoadWindowSettings();
    void PlaceHostWindow();
    bool CaptureHostRect();
    // Saves what the window keeps before it goes.
    void DestroyWindow();

    void OnFeedLine(const QString& line) override;
    void MarkInvalid(const QString& symbol) override;
    void RemapFieldPositions(const QString& names) override;

    void OnCommand(unsigned id);
    // The context menu, built for the window; the caller runs or inspects it.
    std::unique_ptr<QMenu> BuildContextMenu();

    bool m_bResize = false;
    QString m_strSymbol;

    CSpreadSheet* Grid() const { return m_grid; }
    CChildDlgBar* SymbolBar() const { return m_bar; }
    QAction* ToolbarAction(unsigned id) const;
    const SnapQuoteDisplaySettings& Settings() const { return m_settings; }
    const CSnapQuoteFormatter& Formatter() const { return m_formatter; }
    bool ShowFundamentals() const { return m_bShowFundamentals; }
    QRect WindowRect() const { return m_rect; }
    CPopupDialog* ChartPopup() const;
    CPopupDialog* TimeSalesPopup() const;

private:
    LResult WindowProc(MsgId msg, WParam wParam, LParam lParam);
    void OnInitDialog();
    void CreateBars();
    void InitGrid();
    void Apply(const std::vector<SnapQuoteCellWrite>& writes);
    void ShowContextMenu(const QPoint& globalPos);
    void OpenPopup(bool chart);
    void SaveSettings();
    void SetStatus(const QString& text);
    void ShowLinkState();
    QStringList RecentList() const;
    QWidget* Host() const;

    WindowHandle m_window;
    CChildDlgBar* m_bar = nullptr;
    QToolBar* m_toolbar = nullptr;
    CSpreadSheet* m_grid = nullptr;
    SnapQuoteDisplaySettings m_settings;
    bool m_bShowFundamentals = true;
    bool m_bFirstToggle = true;
    QRect m_rect{0, 0, kHostWidth, kHostHeightWithFundamentals};
    bool m_rectStored = false; // m_rect came from the window's saved values
    std::unique_ptr<CListedMarkets> m_markets;
    CSnapQuoteFormatter m_formatter;
    QPointer<CPopupDialog> m_chartPopup;
    QPointer<CPopupDialog> m_timeSalesPopup;
    QString m_linkText; // the stale link's text last shown
    QString m_textBeforeStale; // the status the link's text replaced
    bool m_destroyed = false;
};

} // namespace halv::snapquote
