#pragma once

// The portfolio window: a toolbar, the tree of open portfolios with their
// investments, and beside it the summary list above the detail list. It
// reopens the portfolios that were open when it last closed, values their
// holdings with live last prices from the feed client, and prints the
// selected portfolio's report.

#include "common/feedlinkstate.h"
#include "controls/portfolio/engine/columninfo.h"
#include "controls/portfolio/engine/fileaccess.h"
#include "controls/portfolio/engine/ledgerasettings.h"
#include "controls/portfolio/engine/panegeometry.h"
#include "controls/portfolio/engine/portfoliomenus.h"
#include "controls/portfolio/engine/symboltable.h"
#include "platform/windowhandle.h"

#include <QHash>
#include <QWidget>

#include <memory>
#include <string_view>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QTreeWidgetItem;

namespace halv::portfolio {

class CInvestment;
class CPortfolio;
class CPortList;
class CPortTreeCtrl;
class CSplitter;
class CTrans;

class MainPopUp : public QWidget {
    Q_OBJECT
public:
    // client: the control's client size, for the first layout when no
    // window rectangle was stored.
    MainPopUp(QWidget* parent, QSize client);
    ~MainPopUp() override;

    // Saves, ends the feed link when this is the last window, and lets the
    // portfolios go; safe to call more than once.
    void DestroyWindow();
    // Offers every changed open portfolio for saving, once: at the close of
    // the window, asked while it is still on the screen. False when a save
    // the user asked for failed (or was cancelled): the window should stay,
    // and a next close asks again.
    // False when a save the user asked for did not happen; those portfolios
    // are added to unsaved.
    bool AskToSaveChanges(std::vector<CPortfolio*>* unsaved = nullptr);
    // The question of a close the window cannot stop (the bar's Exit, its
    // close-all): asked once, and a save asked for that did not happen keeps
    // the edits in a recovery copy; the window's end asks no more.
    void AskAtAForcedClose();

    Hwnd GetSafeHwnd() const { return m_wnd.hwnd(); }
    CPortTreeCtrl* Tree() const { return m_tree; }
    CPortList* SummaryList() const { return m_summary; }
    CPortList* DetailList() const { return m_detail; }
    QToolBar* ToolBar() const { return m_toolbar; }
    CSplitter* VerticalBar() const { return m_verticalBar; }
    CSplitter* HorizontalBar() const { return m_horizontalBar; }
    const FeedLinkState& LinkState() const { return m_link; }
    // Where the link's owner reports its state.
    FeedLinkState& LinkState() { return m_link; }
    const std::vector<std::unique_ptr<CPortfolio>>& Portfolios() const { return m_portfolios; }
    CPortfolio* CurrentPortfolio() const { return m_current; }
    const PaneGeometry& Panes() const { return m_panes; }
    int ConnectAttempts() const { return m_attempts; }
    bool QuoteReceived() const { return m_quoteReceived; }
    static int WindowCount();

    // Commands.
    void SortSummaryList(int clickedColumn = -1);
    void SortDetailList(int clickedColumn = -1);
    void PrintReport();
    // A context menu; its items carry their command ids as object names.
    QMenu* BuildContextMenu(CPortfolioMenus::Menu menu, QWidget* parent, bool onPortfolioNode = false);
    // Right-click or the menu key in one of the views (pos in its viewport,
    // or (-1, -1) from the keyboard): the menu that fits, opened.
    QMenu* OpenContextMenu(QWidget* view, QPoint pos);
    // The menu or toolbar command with this id.
    void RunCommand(int id);
    void AddNewPortfolio();
    void RecordCashTransaction();
    void OpenPortfolios();
    // True when the portfolio was written.
    bool SavePortfolio();
    bool SavePortfolioAs();
    void ClosePortfolio();
    void DeletePortfolio();
    void EditPortfolioName();
    void RecordNewInvestment();
    void ChangeOpeningBalance();
    void RecordTransactionFor(CPortfolio* portfolio, CInvestment* investment);
    void EditTransaction();
    void EditCashTransaction();
    // shareMode: Delete Transaction; otherwise Delete Cash Transaction.
    void DeleteTransaction(bool shareMode);
    void EditAnnotation();
    void EditInvestmentName();
    void DeleteInvestment();
    void ShowHelp();
    void GetCurrentSelection();
    // index -1: the last row.
    void SelectListRow(CPortList* list, int index);
    int SelectedDetailRow() const { return m_selectedDetailRow; }
    void ShowProperties();
    // Feed requests.
    bool RequestQuotes();
    void ValidateSymbols();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LResult WindowProc(MsgId msg, WParam wParam, LParam lParam);
    void OnConnectResult(bool connected, int error);
    void OnQuoteLine(const char* line);
    void OnInvalidSymbols(const char* line);
    void OnLinkLost();
    void ShowLinkState();
    void StartFeedLink();
    void StartConnect();

    void CreateToolbar();
    void CreateViews();
    void EnablePortfolioButtons(bool on);
    void OpenListedFiles();
    void ShowOpenedPortfolios();
    void ExpandPortfoliosWithInvestments();
    void AddPortfolioToTree(CPortfolio* portfolio);
    void AddInvestmentsToTree(CPortfolio* portfolio, CInvestment* investment = nullptr);
    void OnTreeSelChanged();
    void RefreshLists();
    void OnTreeEndLabelEdit(QTreeWidgetItem* item);
    bool RenamePortfolio(CPortfolio* portfolio, const QString& name);
    void RenameInvestment(CInvestment* investment, QTreeWidgetItem* item, const QString& typed);
    void OnDetailDoubleClick(int row);
    void OnSummaryDoubleClick(int row);
    void OnListKey(CPortList* list, int key);
    void LetPortfolioGo(CPortfolio* portfolio);
    bool Save(CPortfolio* portfolio);
    bool SaveAs(CPortfolio* portfolio);
    bool WriteTo(CPortfolio* portfolio, const QString& path);
    void MarkChanged(CPortfolio* portfolio, bool rewrite);
    void RemoveTreeItem(void*& item);
    std::vector<CPortfolio*> OpenPortfolioList() const;
    // Every portfolio of the window, open or closed: what a file read checks
    // a path against.
    std::vector<CPortfolio*> AllPortfolioList() const;
    CTrans* DetailTransaction(int row) const;
    CInvestment* SummaryInvestment(int row) const;
    CInvestment* TargetInvestment() const;
    void SelectTransactionRow(const CTrans* trans);
    void ApplyPanes();
    void OnBarReleased(CSplitter* bar, QPoint at);
    void SaveSettings();
    // The window closes all the same: each portfolio's edits go to a file no
    // other file has the name of, beside its own or in the base folder.
    void KeepRecoveryCopies(const std::vector<CPortfolio*>& unsaved);
    // The new-portfolio wizard, with the one-step dialog's texts if it came
    // from there; Finish creates, shows and (with a file chosen) saves.
    void RunNewPortfolioWizard(const QString& name, const QString& balanceText);

    enum ListMode { kSummary = 0, kDetail = 1, kBoth = 2 };
    void BuildColumns(bool keepColumns, int mode, CPortfolio* portfolio);
    bool FillLists(CPortfolio* portfolio, bool portfolioNodeSelected, int mode);
    void AddSummaryRow(CInvestment* investment, int index);
    void AddDetailRows(CPortfolio* portfolio, CInvestment* investment);
    void SetTotalsRows(bool show, CPortfolio* portfolio);
    void SetOpeningBalanceRow(bool show, CPortfolio* portfolio);
    void SetCashBalanceColumn(bool show, CPortfolio* portfolio);
    void UpdatePriceColumns(int row, CPortfolio* portfolio, CInvestment* investment);
    void RefillDetailByDate(CPortfolio* portfolio);
    std::vector<CTrans*> TransactionsByPlace(const CPortfolio* portfolio) const;
    bool IsOpen(const CPortfolio* portfolio) const;
    int OpenCount() const;

    WindowHandle m_wnd;
    CFileAccess m_files;
    std::vector<std::unique_ptr<CPortfolio>> m_portfolios;
    int m_closedCount = 0;
    CSymbolTable m_symbols;
    CPortfolio* m_current = nullptr;
    CInvestment* m_currentInvestment = nullptr;
    bool m_portfolioNodeSelected = false;
    enum MenuContext { kNoContext = 0, kTreeContext = 1, kSummaryContext = 2, kDetailContext = 3 };
    int m_menuContext = kNoContext;
    int m_selectedDetailRow = -1;
    bool m_labelEdit = false;
    QTreeWidgetItem* m_shownItem = nullptr;

    QFrame* m_rebar = nullptr;
    QToolBar* m_toolbar = nullptr;
    QLabel* m_linkStatus = nullptr;
    std::vector<QAction*> m_portfolioButtons;
    CPortTreeCtrl* m_tree = nullptr;
    CPortList* m_summary = nullptr;
    CPortList* m_detail = nullptr;
    CSplitter* m_verticalBar = nullptr;
    CSplitter* m_horizontalBar = nullptr;

    CColumnInfo m_defaultSummary{true}, m_defaultDetail{false};
    CLedgeraSettings m_settings;
    PaneGeometry m_panes;
    int m_bandHeight = 0;

    FeedLinkState m_link;
    int m_attempts = 0;
    bool m_closing = false;
    bool m_askedToSave = false; // the close question was asked already
    bool m_destroyed = false;
    bool m_quoteReceived = false;
    bool m_ownsSocket = false;
    bool m_rowMarked = false, m_firstColumnWidened = false, m_dateResort = false;
    // The last price of each symbol the feed has priced; the others show no
    // price and no value.
    QHash<QString, QString> m_lastPrices;
};

} // namespace halv::portfolio
