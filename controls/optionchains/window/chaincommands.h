#pragma once

// The chain window's commands beside the chain itself: the chain menu (230)
// and the grids' notifications, filter, hide, undo and sort, export, print,
// the settings sheet, the popups of the selected option, news and help.
// The window owns one and hands it its commands and grid notifications.

#include "controls/optionchains/engine/chaincommandconstants.h"
#include "controls/optionchains/engine/chainfilter.h"
#include "controls/optionchains/engine/chainmenu.h"

#include "common/popupdialog.h"

#include <QObject>
#include <QPointer>

class QMenu;

namespace halv {
class PropertyPage;
struct GridNotifyRecord;
} // namespace halv

namespace halv::optionchains {

class COptChainsMainDlg;
class COptionChainsGrid;

class CChainCommands : public QObject {
    Q_OBJECT
public:
    explicit CChainCommands(COptChainsMainDlg& window);
    ~CChainCommands() override;

    // A command of the menu or the toolbars; false when it is not one of these.
    bool OnCommand(int id);

    void OnCompanySearch();
    void OnFilterLists();
    void ApplyFilter(COptionChainsGrid& grid, const CChainFilter::Conditions& conditions);
    void OnUndoFiltering();
    void OnHideSelectedRows();
    void OnSortLists();
    void ExportToFile();
    void OnPrint();
    // greeksPage: the greeks page, placed between the general and column pages.
    void OnSettings(PropertyPage* greeksPage = nullptr);
    void OnPopup(const ChainPopup& kind);
    void OnNews();
    void OnHelpRequest();
    // Closing: the chart and snap quote popups go; the news window is closed.
    void OnDestroy();

    // The right click of a chain grid (globalPos: where the menu opens).
    void OnContextMenu(const QPoint& globalPos);
    CChainMenu::State MenuState() const;
    // Menu 230 with its greying; the caller owns it.
    QMenu* BuildChainMenu(QWidget* parent);
    void OnGridNotify(COptionChainsGrid& grid, const GridNotifyRecord& record);
    void OnGridDoubleClick();

    // The display toggles, each written at once.
    void OnToggleLevelOne();
    void OnToggleZeroVolume(bool calls);
    void OnToggleCallsPutsHeader();
    void OnCycleCallsPuts();

    // The first grid column whose header is the name, else -1.
    static int FindGridColumn(COptionChainsGrid& grid, const QString& name);

    // The news window's name ("OptionChain"; tests give their own).
    void SetNewsName(const QString& name) { m_newsName = name; }

    int MenuRow() const { return m_menuRow; }
    bool MenuOnCalls() const { return m_menuOnCalls; }
    bool MenuOnPuts() const { return m_menuOnPuts; }
    const QString& SelectedStrike() const { return m_selectedStrike; }
    const QString& SelectedSymbol() const;
    CPopupDialog* Popup(const ChainPopup& kind) const;
    bool NewsLaunched() const { return m_launchNews; }
    QString PrintTitle() const;

signals:
    // The menu is about to open (tests look at it there).
    void menuShown(QMenu* menu);

private:
    void SelectRowTexts(COptionChainsGrid& grid, int row, bool strike);
    QPointer<CPopupDialog>& PopupSlot(const ChainPopup& kind);
    QStringList Header(COptionChainsGrid& grid) const;

    COptChainsMainDlg& m_window;
    int m_menuRow = 0;
    bool m_menuOnCalls = false;
    bool m_menuOnPuts = false;
    QString m_selectedStrike;
    bool m_launchNews = false;
    QString m_newsName;
    QPointer<CPopupDialog> m_snapQuote;
    QPointer<CPopupDialog> m_chart;
    QPointer<CPopupDialog> m_timeSales;
};

} // namespace halv::optionchains
