#pragma once

// The one window of a time-and-sales control: symbol and request bars, two
// toolbars, the virtual list over the window's trade store and a two-part
// status bar. Get Data turns the bars into one history request; a 250 ms
// timer follows the store the request thread fills.

#include "platform/windowhandle.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace halv {

class CHalvGridCtrl;
class CPopupDialog;
class CTNSDataStore;
class CTNSRequestManagerThread;
struct GridNotifyRecord;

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

    // Every initialised window of the process, oldest first.
    static const std::vector<CListDlg*>& Windows();

signals:
    void historyLoaded(int rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LResult WindowProc(MsgId msg, WParam wParam, LParam lParam);
    void BuildBars();
    QToolBar* MakeToolBar(const char* name, std::initializer_list<int> ids);
    void EnableControls(bool on);
    void OnRequestChange();
    void ApplyColumnLayout();
    void OnLoaded();
    void OnRemoveSymbol(const QString& symbol);
    void DeleteSelectedSymbol();
    void OpenPopup(bool chart);
    void OnNews();
    QWidget* HostWindow() const;
    QString RequestTitle(int requestType) const;
    void SetStatus(int part, const QString& text);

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
    int m_recentTypes[5] = {0, 3, 6, 8, 9};
    bool m_busy = false;
    bool m_newsOpened = false;
    bool m_resizeParent = false;
    int m_shownRows = 0;        // the rows the grid was last given
};

} // namespace halv
