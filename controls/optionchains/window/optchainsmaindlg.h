#pragma once

// The option chain window: the band bar with the symbol box, three toolbars
// and the historical volatility; the underlying's level-1 grid; the calls
// and puts grids under their labels; a two-part status bar; the timers.
// It places, titles and remembers its host window per symbol, keeps the
// settings and the request criteria, and lays out the grids they choose.

#include "controls/optionchains/engine/alertfieldpositions.h"
#include "controls/optionchains/engine/chaincriteria.h"
#include "controls/optionchains/engine/chainhostposition.h"
#include "controls/optionchains/engine/optionchainsconstants.h"
#include "controls/optionchains/engine/optionchainssettings.h"
#include "controls/optionchains/engine/symbolinfo.h"
#include "controls/optionchains/window/lookupsocket.h"
#include "controls/optionchains/window/nyrolinksocket.h"
#include "controls/pricetext/pricetext.h"

#include "common/feedlinkstate.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QTimer;
class QToolBar;

namespace halv {
class CGridCtrl;
}

namespace halv::optionchains {

class CAlertListDlg;
class CCallsGrid;
class CChainGreeks;
class CGreeksCalcDlg;
class CChainCommands;
class CChainReBar;
class CCriteriaValues;
class CMainChildDlgBar;
class COptionChainsGrid;
class CPutsGrid;
class CSettingDlgBar;

class COptChainsMainDlg : public QWidget {
    Q_OBJECT
public:
    explicit COptChainsMainDlg(QWidget* parent = nullptr);
    ~COptChainsMainDlg() override;

    // Set: the window restores, titles and saves its host window.
    bool m_bResizeParent = false;

    // Capitals in place; into the symbol box and the current symbol; the
    // host restored for it. Nothing goes to the feed.
    void SetSymbol(QString& symbol);
    void RestoreHostWindow();
    void LoadWindowPosition(const QString& caption);
    void SaveWindowPosition(const QString& caption);
    // Closing: the host position and the settings are saved, timers stop.
    void DestroyWindow();

    using RowMap = QHash<QString, QString>;
    using InfoMap = QHash<QString, SymbolInfo>;

    // The chain request (Enter in the host, "Get Data").
    void GetData();
    // One line of the lookup reply.
    void OnLookupReply(const QString& line);
    // A line as the lookup link brings it: a reply line only while a
    // request waits for one, else dropped.
    void OnLookupLine(const QString& line);
    // Unwatches the current symbol and every option of the last reply.
    void UnwatchAll();
    // Makes the lookup link when there is none.
    void ConnectLookup();

    // The level-1 link's lines.
    void OnUnderlyingUpdate(int index, const QString& value);
    void ColorByDirection(const QString& value, int row, int column, double& previous);
    QString FormatTickTrend(const QString& value, const QString& current, int row, int column);
    void FormatLabelCell(int row, int column);
    void OnSymbolNotFound();
    // Values of the feed refused as no number: logged, throttled.
    void NoteRefused(int field, int count);
    void OnLevel1LinkUp();
    void OnLevel1LinkDown();

    // Option rows.
    void OnOptionUpdate(const QString& line);
    // The row of symbol takes the line's fields (m_fields).
    void ApplyOptionUpdate(COptionChainsGrid& grid, QString rowText, const QString& symbol, RowMap& rowMap,
                           bool showZeroVolume, InfoMap& infoMap);
    void ApplyFundamentalLine(COptionChainsGrid& grid, const QString& rowText, const QString& line);
    void SetCellWithTickColor(CGridCtrl& grid, int column, int row, QStringView text);
    int DaysToExpiration(CGridCtrl& grid, const std::array<int, kCatalogueCount>& positions, int row) const;
    // The days as the Days column shows them: the count, or NA.
    const QString& DaysToExpirationText(CGridCtrl& grid, const std::array<int, kCatalogueCount>& positions,
                                        int row) const;
    // Whole days from now to midnight starting the "MM/DD/YY" day, plus one;
    // below 0 for earlier days.
    static int DaysToExpiration(const QString& expiration, const QDateTime& now);
    void SortCallsGrid(const QStringList& columns, const QStringList& orders);
    void SortPutsGrid(const QStringList& columns, const QStringList& orders);
    void AutoSizeGrids();
    // The cell's text colour by the sign of the price text.
    void ColorCellBySign(CGridCtrl& grid, int column, int row, const QString& text);
    // Trims the text's end; true when it is not empty and differs from the cell.
    bool CellTextChanged(CGridCtrl& grid, int column, int row, QString& text);
    bool CellTextChanged(CGridCtrl& grid, int column, int row, QStringView& text);

    void OnRebarHeightChange();
    void OnSize(int cx, int cy);
    void OnTimer(int id);

    void LoadSettings();
    void SaveSettings();
    void LoadColumnWidths();
    void SaveColumnWidths();
    void SetupChainColumns();
    void MapColumnPositions();
    void ApplyGridLook(COptionChainsGrid& grid);

    void DisplayCriteria();
    bool LoadCriteria();
    void ApplyCriteria(const CCriteriaValues& dialog);
    void ApplySecurityType();
    void SetChainDisplayFlags(bool isOptionList);
    void DefaultCriteria();
    void ClearHistoricalVolatility();
    void EnableCommands(bool on);
    void UpdateToggleButtons();

    static QString ToolTipText(int id);

    // Greeks (the work is CChainGreeks's).
    void CalculateRowGreeks(CGridCtrl& grid, std::array<int, kCatalogueCount> positions, int row,
                            const QHash<QString, QString>& rowMap, int optionType, int columnCount);
    void RecalculateGridGreeks(CGridCtrl& grid, const std::array<int, kCatalogueCount>& positions,
                               const QHash<QString, QString>& rowMap, int gridKind);
    void UpdateStatusText(const QString& text);
    // The data rows of a chain grid the user sees: hidden ones (filtered,
    // zero volume, hidden by hand) are not counted.
    static int ShownRowCount(const CGridCtrl& grid);
    // The counts in the status bar again, after rows were hidden or shown;
    // only while the pane shows counts, unless always.
    void RefreshCounts(bool always);
    void OnRecalculateGreeks();
    // "Display Greeks Calculator...": a calculator for the row the chain
    // menu was opened on; null when that is no data row of a chain grid.
    CGreeksCalcDlg* OnDisplayGreeksCalculator();
    CGreeksCalcDlg* ShowGreeksCalculator(CGridCtrl& grid, const std::array<int, kCatalogueCount>& positions, int row,
                                         int put);
    CChainGreeks& Greeks() { return *m_greeks; }
    // A window of its own without an owner (a dialog, the calculator) goes
    // above the chain even when the chain's popup stays on top: under it, a
    // modal dialog would hold the chain out of sight.
    void KeepAbove(QWidget& window) const;
    QTimer* GreeksTimer() const { return m_greeksTimer; }
    void SetBusy(bool busy) { m_busy = busy; }
    // The commands beside the chain: menu 230, filter and sort, export,
    // print, settings, popups, news and help.
    CChainCommands& Commands() const { return *m_commands; }
    static bool CompareCell(const QString& cellText, const QString& columnName, const QString& op,
                            const QString& value);
    static int getDataType(const QString& columnName);

    // Alerts of the current underlying.
    const QStringList& Alerts() const { return m_alerts; }
    const AlertFieldPositions& AlertPositions() const { return m_alertPositions; }
    void SaveAlerts(const QStringList& records);
    // WM_ALERT_RESET: every record equal to the fired one past its flag takes the flag.
    void OnAlertReset(QChar flag, const QString& record);
    // The alert list dialog's OK: count and records stored, then loaded.
    void StoreAlertList(const QStringList& records);
    // "Alerts...": the list of the current underlying's alerts.
    void OnAlerts();
    // Runs the alert list modally; tests answer it instead.
    std::function<int(CAlertListDlg&)> runAlertList;

    CCallsGrid* CallsGrid() const { return m_callsGrid; }
    CPutsGrid* PutsGrid() const { return m_putsGrid; }
    CGridCtrl* Level1Grid() const { return m_level1Grid; }
    QComboBox* SymbolBox() const;
    CChainReBar* ReBar() const { return m_rebar; }
    QLabel* StatusPart(int part) const { return m_statusParts[size_t(part)]; }
    QAction* Command(int id) const;
    const CChainCriteria& Criteria() const { return m_criteria; }
    CChainCriteria& EditCriteria() { return m_criteria; }
    COptionChainsSettings& Settings() { return m_settings; }
    const QStringList& ColumnWidths() const { return m_columnWidths; }
    const std::array<int, kCatalogueCount>& ColumnPositions() const { return m_columnPositions; }
    const QString& CurrentSymbol() const { return m_currentSymbol; }
    const CChainHostPosition& HostPosition() const { return m_hostPosition; }
    FeedLinkState& Level1Link() { return m_level1Link; }
    CNyroLinkSocket& Level1Socket() { return m_level1Socket; }
    CLookupSocket& LookupSocket() { return m_lookupSocket; }
    const RowMap& CallsRows() const { return m_callsRows; }
    const RowMap& PutsRows() const { return m_putsRows; }
    const QStringList& ReplyTokens() const { return m_replyTokens; }
    const CPriceText& UnderlyingPrice() const { return m_underlyingPrice; }
    const QString& TickTrend() const { return m_tickTrend; }
    bool IsSortPending() const { return m_sortPending != 0; }
    bool IsWaitCursor() const { return m_waitCursor; }
    // The flag and the cursor over the window with it.
    void SetWaitCursor(bool on);
    // Rows hidden or shown by their volume change height together, soon
    // after the lines that asked; commands that look at heights or move
    // rows make them first.
    void ApplyRowHeights();
    bool IsSortTimerActive() const;
    bool IsBusy() const { return m_busy; }
    bool IsOptionList() const { return m_optionList; }
    bool CanCycleCallsPuts() const { return m_enableCycleCallsPuts; }
    int Level1GridHeight() const { return m_level1Height; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class CChainCommands;

    void OnInitDialog();
    void CreateBars();
    QToolBar* MakeToolBar(int id, std::initializer_list<int> commands);
    void CreateStatusBar();
    void SetStatusParts(int firstEnd);
    void SetupLevel1Grid();
    void ShowLinkState();
    void ResetLevel1Values();
    void DisplayReplyLine();
    void OnLookupFailure(int error);
    // True while a request waits; else the line is logged (once) and dropped.
    bool TakesLookupLines();
    void FinishRequest();
    void SortGrid(COptionChainsGrid& grid, RowMap& rows, const QStringList& columns, const QStringList& orders);
    // The alerts of the current underlying, checked on every option line.
    void CheckAlerts(const QString& symbol);
    void LoadAlerts(const QString& symbol);
    int EnabledAlertCount() const;
    void FireAlert(int index, int& cascade);
    void ShowAlertStatus();
    bool IsShown(int field) const;
    // A fundamental value changed: the rows are sorted and priced soon.
    void ArmSortTimer();
    void QueueRowHeight(COptionChainsGrid& grid, int row, bool hide);
    void ForgetRowHeights();
    QHash<int, bool>& PendingHeights(const COptionChainsGrid& grid);
    int ColumnOf(int field) const { return m_columnPositions[size_t(field)]; }
    QWidget* Host() const;

    CChainCommands* m_commands = nullptr;
    CCallsGrid* m_callsGrid = nullptr;
    CPutsGrid* m_putsGrid = nullptr;
    CGridCtrl* m_level1Grid = nullptr;
    QLabel* m_callsLabel = nullptr;
    QLabel* m_putsLabel = nullptr;
    QWidget* m_statusBar = nullptr;
    std::array<QLabel*, 2> m_statusParts{};
    CChainReBar* m_rebar = nullptr;
    CMainChildDlgBar* m_symbolBar = nullptr;
    CSettingDlgBar* m_settingBar = nullptr;
    QToolBar* m_toolBarA = nullptr;
    QToolBar* m_toolBarB = nullptr;
    QToolBar* m_toolBarC = nullptr;
    QTimer* m_level1Timer = nullptr;
    QTimer* m_greeksTimer = nullptr;
    QTimer* m_sortTimer = nullptr;
    QTimer* m_rowHeightsTimer = nullptr;
    QHash<int, bool> m_callsPendingHidden; // row -> hide, not yet made
    QHash<int, bool> m_putsPendingHidden;

    std::unique_ptr<CChainGreeks> m_greeks;
    COptionChainsSettings m_settings;
    CChainCriteria m_criteria;
    CChainHostPosition m_hostPosition;
    FeedLinkState m_level1Link;
    bool m_linkTextShown = false; // the status pane says the link is stale
    QStringList m_columnWidths;
    std::array<int, kCatalogueCount> m_columnPositions{};
    QString m_currentSymbol;
    QString m_selectedSymbol;
    QString m_selectedLast;
    QString m_selectedAsk;
    QString m_selectedBid;

    bool m_busy = true;
    bool m_waitCursor = true;
    bool m_destroyed = false;
    bool m_optionList = true;
    bool m_enableToggleLevel1 = true;
    bool m_enableRecalcGreeks = true;
    bool m_enableCycleCallsPuts = true;
    int m_level1Height = 0;
    unsigned char m_sortPending = 0;
    QElapsedTimer m_sortArmed; // since the first change the sort waits for
    bool m_launchNews = false;
    bool m_lookupRequested = false; // a request waits for its reply
    bool m_unaskedLogged = false;   // unasked lines were logged since the last request
    bool m_noSymbolsShown = false;  // its end marker keeps the no-symbols text
    QString m_noSymbolsText;

    CNyroLinkSocket m_level1Socket;
    CLookupSocket m_lookupSocket;
    QStringList m_replyTokens;
    // The fields of the line at hand, as views into it; kept between lines,
    // so its storage is reused.
    std::vector<QStringView> m_fields;
    RowMap m_callsRows;
    RowMap m_putsRows;
    InfoMap m_callsInfo;
    InfoMap m_putsInfo;
    CPriceText m_underlyingPrice;
    QString m_tickTrend;
    double m_prevLast = 0.0;
    double m_prevChange = 0.0;
    double m_prevTradeSize = 0.0;
    QString m_historicalVolatilityText;
    // Converted price texts by text and display code.
    using PriceKey = std::pair<QString, int>;
    QHash<PriceKey, QString> m_priceCache;
    int m_priceCacheMode = -1;
    mutable QDateTime m_now;
    mutable QElapsedTimer m_nowAge;
    struct ExpiryDays {
        int days = -1;
        QString text;
    };
    const ExpiryDays& ExpiryDaysOf(CGridCtrl& grid, const std::array<int, kCatalogueCount>& positions,
                                   int row) const;
    mutable QHash<QString, ExpiryDays> m_daysByExpiry;
    mutable ExpiryDays m_uncachedDays; // once the cache is full

    static constexpr int kRefusedLogMs = 60000;
    int m_refusedValues = 0;
    QElapsedTimer m_refusedLogAge;

    QStringList m_alerts;
    int m_enabledAlerts = 0;
    AlertFieldPositions m_alertPositions;
};

} // namespace halv::optionchains
