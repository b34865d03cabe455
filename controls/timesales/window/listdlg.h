#pragma once

// The one window of a time-and-sales control: symbol and request bars, two
// toolbars, the virtual list over the window's trade store and a two-part
// status bar. Get Data turns the bars into one history request; a 250 ms
// timer follows the store the request thread fills.

#include "controls/timesales/window/tnssettings.h"
#include "platform/windowhandle.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QComboBox;
class QLabel;
class QToolBar;

namespace halv {
class CHalvGridCtrl;
class CPopupDialog;
struct GridNotifyRecord;
} // namespace halv

namespace halv::timesales {

class CSettingsPropSheet;
class CTNSDataStore;
class CTNSRequestManagerThread;

class CListDlg : public QWidget {
    Q_OBJECT
public:
    // thread: the process's request thread, null when there is none.
    CListDlg(QWidget* parent, CTNSRequestManagerThread* thread);
    ~CListDlg() override;

    // The login test and the window's parts; false (and an empty window)
    // when no user is logged in.
    bool OnInitDialog();
    bool IsInitialised() const { return m_store != nullptr; }

    Hwnd hwnd() const { return m_window.hwnd(); }
    void OnGetData();
    // The host's symbol (StockSymbol), put into the box: loaded as a typed
    // one is, also while a load runs (which is dropped).
    void OnHostSymbol();
    // Print (206): the list through the print dialog; Save to File (205):
    // the shown rows as a delimited file.
    void OnPrint();
    void OnSaveToFile();
    // Puts a symbol into the symbol box; false for one no feed command may carry.
    bool SetSymbolText(const QString& symbol);
    QString SymbolText() const;
    QString Symbol() const { return m_symbol; }
    bool IsBusy() const { return m_busy; }
    // The program's selections in the settings bar: they start no request.
    void SetDataType(int dataType);
    int DataType() const { return m_dataType; }
    void SetIntervalText(const QString& text);
    // Unsubscribes the store and hands it to the thread while its history is
    // still arriving; the window is then empty.
    void ReleaseStore();

    bool GetResizeParentWindow() const { return m_resizeParent; }
    void SetResizeParentWindow(bool on) { m_resizeParent = on; }
    void ApplyWindowPlacement();
    void SaveWindowPlacement();

    void LoadSettings();
    void SaveSettings();
    CTNSSettings& Settings() { return m_settings; }
    // Font, bars and columns from the settings fields, as after the sheet's OK.
    void ApplySettings();
    void ApplyFont();
    void ApplyColumnLayout();

    // What the tests and the benchmark look at.
    CHalvGridCtrl* Grid() const { return m_grid; }
    CTNSDataStore* Store() const { return m_store; }
    QString StatusText(int part) const;
    QComboBox* SymbolBox() const { return m_symbolBox; }
    QComboBox* DataTypeBox() const { return m_dataTypeBox; }
    QComboBox* IntervalBox() const { return m_intervalBox; }
    QAction* Command(int id) const;
    // The display text, colours and font of one grid cell, as the grid asks.
    bool OnGetDispInfo(GridNotifyRecord& record) const;
    // Follows the store as the timer does.
    void OnTimer();
    // Column widths to fit the header and the rows in view.
    void AutosizeVisibleArea();
    // Only widens: a column whose values in view grew past it fits them.
    void WidenToVisibleValues();

    // Filter (221): the conditions dialog, then only matching rows; while a
    // filter is active it reloads instead. Undo Filtering (222) reloads.
    void OnFilter();
    // The conditions a filter dialog's OK gave; none reloads every row.
    void ApplyFilterConditions(const QStringList& columns, const std::vector<int>& operators,
                               const QStringList& values, bool matchAll);
    void OnUndoFiltering();
    bool IsFiltering() const { return m_filtering; }
    // The "Options" menu as the context menu shows it.
    QMenu* BuildOptionsMenu(QWidget* parent);
    // The grid is about to show rows from firstRow: away from the top the
    // store counts arriving rows so that the shown ones stay in place.
    void OnCacheHint(int firstRow);
    // The settings sheet: "General", "Colors" and the column pages; true
    // after OK. run: called with the sheet instead of running it, for tests
    // that drive it.
    bool OnSettings(const std::function<int(CSettingsPropSheet&)>& run = {});

    // Every initialised window of the process, oldest first.
    static const std::vector<CListDlg*>& Windows();

signals:
    void historyLoaded(int rows);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LResult WindowProc(MsgId msg, WParam wParam, LParam lParam);
    void BuildBars();
    QToolBar* MakeToolBar(const char* name, std::initializer_list<int> ids);
    void EnableControls(bool on);
    void OnRequestChange();
    // Get Data's request, also while a load runs: that load is dropped and
    // asked anew, as the settings ask now.
    void StartRequest();
    // load: the request the end is of (m_load for the running one).
    void OnLoaded(uint64_t load);
    int ColumnsWidth() const;
    std::vector<int> ShownWidths() const;
    void OnRemoveSymbol(const QString& symbol);
    void DeleteSelectedSymbol();
    void OpenPopup(bool chart);
    void OnNews();
    QWidget* HostWindow() const;
    std::vector<std::string> FilterColumnsStd() const;
    std::vector<std::string> FilterValuesStd() const;
    QString RequestTitle(int requestType) const;
    void SetStatus(int part, const QString& text);
    void ShowLinkState();

    WindowHandle m_window;
    CTNSRequestManagerThread* m_thread = nullptr;
    CTNSDataStore* m_store = nullptr;
    CHalvGridCtrl* m_grid = nullptr;
    QComboBox* m_symbolBox = nullptr;
    QLabel* m_picture = nullptr;
    QComboBox* m_dataTypeBox = nullptr;
    QComboBox* m_intervalBox = nullptr;
    QToolBar* m_toolBar1 = nullptr;
    QToolBar* m_toolBar2 = nullptr;
    QLabel* m_status[2] = {nullptr, nullptr};
    QPointer<CPopupDialog> m_snapQuote;
    QPointer<CPopupDialog> m_chart;

    QString m_symbol;
    int m_dataType = 0;
    int m_requestType = 0;
    int m_interval = 1;
    CTNSSettings m_settings;
    bool m_busy = false;
    uint64_t m_load = 0;        // the requests started, the running one's number
    QString m_linkText;          // the stale link's text last shown
    bool m_linkTextShown = false;
    bool m_filtering = false;
    QStringList m_filterColumns, m_filterValues; // the last conditions, offered again
    std::vector<int> m_filterOperators;
    bool m_filterAll = false;
    bool m_newsOpened = false;
    bool m_resizeParent = false;
    bool m_placedNew = false;   // placed without a stored rectangle
    QString m_plainCaption; // the host's caption when it was placed without a symbol
    int m_shownRows = 0;        // the rows the grid was last given
    uint64_t m_shownAppends = 0; // the store's append count the grid last showed
    // What the last widening saw: while nothing but arrivals changed, the
    // rows in view are those it measured moved down, and only the new ones
    // (and the newest bar, updated in place) need measuring.
    struct Widened {
        const CTNSDataStore* store = nullptr;
        int rows = -1, first = -1, last = -1, dataType = -1;
        bool filtering = false;
        QFont font;
        std::vector<int> widths;
    } m_widened;
};

} // namespace halv::timesales
