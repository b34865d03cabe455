#include "controls/timesales/window/listdlg.h"

#include "common/feedlinkstate.h"

#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnslog.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/engine/tnsstoreregistry.h"
#include "controls/timesales/window/tnswindowconstants.h"
#include "controls/listdialogs/delimitedsave.h"
#include "controls/listdialogs/exporttexts.h"
#include "controls/listdialogs/filtersearchdlg.h"
#include "controls/timesales/pages/colorspage.h"
#include "controls/timesales/pages/generalpage.h"
#include "controls/timesales/window/settingspropsheet.h"
#include "controls/timesales/window/tnssettingspages.h"

#include "common/feedlinkstate.h"
#include "common/hostplacement.h"
#include "common/keeprectonscreen.h"
#include "common/newslauncher.h"
#include "common/popupdialog.h"
#include "common/symbolsearch.h"
#include "feedwire/feedsymbol.h"
#include "outside/corewell/corewell.h"
#include "outside/latticor/halvgridctrl.h"
#include "feedwire/suitecontrols.h"
#include "platform/dialogs.h"
#include "platform/hostedcontrol.h"
#include "platform/windowbus.h"
#include "platform/leadingnumber.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPrinter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace halv::timesales {

using namespace timesales;

namespace {

std::vector<CListDlg*>& WindowList()
{
    static std::vector<CListDlg*> windows;
    return windows;
}

QColor ToColour(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

struct CommandLook {
    int id;
    const char* tip;
    QStyle::StandardPixmap icon;
};
constexpr CommandLook kCommands[] = {
    {ID_SYMBOL_SEARCH, "Symbol Search", QStyle::SP_FileDialogContentsView},
    {ID_GET_DATA, "Get Data", QStyle::SP_BrowserReload},
    {ID_SETTINGS, "Settings", QStyle::SP_FileDialogDetailedView},
    {ID_AUTOSIZE, "Autosize Columns", QStyle::SP_ToolBarHorizontalExtensionButton},
    {ID_PRINT, "Print", QStyle::SP_DialogSaveButton},
    {ID_SAVE_FILE, "File", QStyle::SP_DriveFDIcon},
    {ID_FILTER, "Filter", QStyle::SP_FileDialogListView},
    {ID_SNAPQUOTE, "SnapQuote", QStyle::SP_FileDialogInfoView},
    {ID_CHART, "Chart", QStyle::SP_ArrowUp},
    {ID_NEWS, "News", QStyle::SP_MessageBoxInformation},
};

constexpr int kDefaultColumnWidth = 72;
constexpr int kStatusHeight = 20;
constexpr int kCellPadding = 6;
constexpr int kMaxColumnWidth = 2000;

QString PlacementName(const QString& caption)
{
    return QStringLiteral("RectPosition.") + caption;
}

} // namespace

const std::vector<CListDlg*>& CListDlg::Windows()
{
    return WindowList();
}

CListDlg::CListDlg(QWidget* parent, CTNSRequestManagerThread* thread) : QWidget(parent), m_thread(thread)
{
    m_window.setProcedure([this](MsgId msg, WParam w, LParam l) { return WindowProc(msg, w, l); });
    m_window.setReceivesBroadcasts(false);
}

CListDlg::~CListDlg()
{
    m_window.destroyWindow();
    auto& list = WindowList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    delete m_snapQuote.data();
    delete m_chart.data();
    ReleaseStore();
}

bool CListDlg::OnInitDialog()
{
    if (!Corewell::IsSuiteRunning(1)) {
        Dialogs::messageBox(this, QString::fromLatin1(kLoginText), QString::fromLatin1(kLoginCaption), MB_ICONSTOP);
        return false;
    }
    m_store = new CTNSDataStore;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildBars();

    m_grid = new CHalvGridCtrl(this);
    m_grid->setObjectName(QStringLiteral("list"));
    m_grid->SetVirtualMode(true);
    m_grid->SetEditable(false);
    m_grid->SetListMode(true);
    m_grid->SetGridLines(GVL_BOTH);
    m_grid->SetGridBkColor(Qt::white);
    m_grid->SetDefaultColumnWidth(kDefaultColumnWidth);
    m_grid->SetCallbackFunc([this](GridNotifyRecord& r, qintptr) { return OnGetDispInfo(r); });
    connect(m_grid, &CGridCtrl::notify, this, [this](GridNotifyRecord& r) {
        if (r.code == GVN_ODCACHEHINT)
            OnCacheHint(r.row);
    });
    m_grid->SetRowCount(1);
    m_grid->SetFixedRowCount(1);
    layout->addSpacing(5);
    layout->addWidget(m_grid, 1);

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("statusBar"));
    status->setFixedHeight(kStatusHeight);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(2, 0, 2, 0);
    for (int i = 0; i < 2; ++i) {
        m_status[i] = new QLabel(status);
        m_status[i]->setFrameShape(QFrame::Panel);
        m_status[i]->setFrameShadow(QFrame::Sunken);
        statusLayout->addWidget(m_status[i], 1);
    }
    layout->addWidget(status);
    SetStatus(0, QString::fromLatin1(kReady));
    if (m_thread) {
        connect(&m_thread->LinkState(), &FeedLinkState::changed, this, [this] { ShowLinkState(); });
        ShowLinkState();
    }

    LoadSettings();
    ApplyFont();
    for (const QString& s : m_settings.symbols)
        if (m_symbolBox->count() < kRecentSymbolsShown && !s.isEmpty() &&
            m_symbolBox->findText(s, Qt::MatchFixedString) < 0)
            m_symbolBox->addItem(s);
    m_symbolBox->setEditText(QString());
    m_dataType = m_dataTypeBox->currentIndex();
    ApplyColumnLayout();
    EnableControls(true);
    WindowList().push_back(this);
    // A new window takes typing in its symbol box at once.
    setFocusProxy(m_symbolBox);
    m_symbolBox->setFocus();
    return true;
}

QToolBar* CListDlg::MakeToolBar(const char* name, std::initializer_list<int> ids)
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setIconSize(QSize(16, 16));
    for (int id : ids) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        const auto* look = std::find_if(std::begin(kCommands), std::end(kCommands),
                                        [id](const CommandLook& c) { return c.id == id; });
        QAction* action = bar->addAction(style()->standardIcon(look->icon), QString::fromLatin1(look->tip));
        action->setObjectName(QString::number(id));
        action->setToolTip(QString::fromLatin1(look->tip));
        if (id == ID_FILTER)
            action->setCheckable(true); // shown pressed while a filter is active
        connect(action, &QAction::triggered, this, [this, id] {
            switch (id) {
            case ID_GET_DATA:
                OnGetData();
                break;
            case ID_SNAPQUOTE:
                OpenPopup(false);
                break;
            case ID_CHART:
                OpenPopup(true);
                break;
            case ID_NEWS:
                OnNews();
                break;
            case ID_AUTOSIZE:
                AutosizeVisibleArea();
                break;
            case ID_FILTER:
                OnFilter();
                break;
            case ID_SYMBOL_SEARCH: {
                // The chosen symbol goes into the box; no request is made.
                CSymbolSearch search;
                if (search.DoModal() == IDOK)
                    SetSymbolText(search.ChosenSymbol());
                break;
            }
            case ID_SETTINGS:
                OnSettings();
                break;
            case ID_PRINT:
                OnPrint();
                break;
            case ID_SAVE_FILE:
                OnSaveToFile();
                break;
            default:
                break;
            }
        });
    }
    return bar;
}

void CListDlg::BuildBars()
{
    auto* rebar = new QWidget(this);
    rebar->setObjectName(QStringLiteral("101"));
    auto* row = new QHBoxLayout(rebar);
    row->setContentsMargins(2, 2, 2, 2);

    // The symbol bar: picture and the symbol box with the recent symbols.
    m_picture = new QLabel(rebar);
    m_picture->setPixmap(style()->standardIcon(QStyle::SP_MediaPlay).pixmap(16, 16));
    m_picture->hide();
    m_symbolBox = new QComboBox(rebar);
    m_symbolBox->setObjectName(QStringLiteral("symbolBox"));
    m_symbolBox->setEditable(true);
    m_symbolBox->setInsertPolicy(QComboBox::NoInsert);
    m_symbolBox->lineEdit()->setMaxLength(kSymbolBoxChars);
    m_symbolBox->setMinimumWidth(110);
    m_symbolBox->lineEdit()->installEventFilter(this);
    connect(m_symbolBox->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const int pos = m_symbolBox->lineEdit()->cursorPosition();
        m_symbolBox->lineEdit()->setText(text.toUpper());
        m_symbolBox->lineEdit()->setCursorPosition(pos);
    });
    row->addWidget(m_picture);
    row->addWidget(m_symbolBox);

    m_toolBar1 = MakeToolBar("213", {ID_SYMBOL_SEARCH, 0, ID_GET_DATA, ID_SETTINGS, ID_AUTOSIZE, 0, ID_PRINT,
                                     ID_SAVE_FILE, ID_FILTER});
    m_toolBar2 = MakeToolBar("232", {ID_SNAPQUOTE, ID_CHART, ID_NEWS});
    row->addWidget(m_toolBar1);
    row->addWidget(m_toolBar2);

    // The settings bar: data type and interval.
    m_dataTypeBox = new QComboBox(rebar);
    m_dataTypeBox->setObjectName(QStringLiteral("dataType"));
    for (const char* name : kDataTypes)
        m_dataTypeBox->addItem(QString::fromLatin1(name));
    m_intervalBox = new QComboBox(rebar);
    m_intervalBox->setObjectName(QStringLiteral("interval"));
    for (const IntervalChoice& c : kIntervals)
        m_intervalBox->addItem(QString::fromLatin1(c.text));
    row->addWidget(m_dataTypeBox);
    row->addWidget(m_intervalBox);
    row->addStretch(1);
    // Only the user's choice starts a request; the program's selections start none.
    connect(m_dataTypeBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_intervalBox->setEnabled(!m_busy && index == 1); });
    connect(m_dataTypeBox, &QComboBox::activated, this, [this](int) { OnRequestChange(); });
    connect(m_intervalBox, &QComboBox::activated, this, [this](int) { OnRequestChange(); });
    static_cast<QVBoxLayout*>(layout())->addWidget(rebar);
}

void CListDlg::OnRequestChange()
{
    m_grid->setFocus();
    OnGetData();
}

QAction* CListDlg::Command(int id) const
{
    return findChild<QAction*>(QString::number(id));
}

void CListDlg::EnableControls(bool on)
{
    for (QToolBar* bar : {m_toolBar1, m_toolBar2})
        if (bar)
            bar->setEnabled(on);
    m_symbolBox->setEnabled(on);
    m_dataTypeBox->setEnabled(on);
    m_intervalBox->setEnabled(on && m_dataTypeBox->currentIndex() == 1);
}

QString CListDlg::SymbolText() const
{
    return m_symbolBox ? m_symbolBox->currentText().trimmed().toUpper() : QString();
}

bool CListDlg::SetSymbolText(const QString& symbol)
{
    if (!m_symbolBox)
        return false;
    const QString text = symbol.trimmed().toUpper();
    if (!IsSafeFeedSymbol(text.toStdString())) {
        qCWarning(lcTimeSales) << "symbol refused";
        return false;
    }
    m_symbolBox->setEditText(text);
    return true;
}

void CListDlg::SetDataType(int dataType)
{
    if (!m_dataTypeBox || dataType < 0 || dataType >= kDataTypeCount)
        return;
    m_dataTypeBox->setCurrentIndex(dataType);
}

void CListDlg::SetIntervalText(const QString& text)
{
    if (m_intervalBox)
        m_intervalBox->setCurrentText(text);
}

QWidget* CListDlg::HostWindow() const
{
    return window();
}

void CListDlg::SetStatus(int part, const QString& text)
{
    if (m_status[part])
        m_status[part]->setText(text);
}

void CListDlg::ShowLinkState()
{
    const FeedLinkState& link = m_thread->LinkState();
    // The list paints its own cells: they take the stale colour while the link is down.
    m_grid->Invalidate();
    if (link.IsDown()) {
        // A request waiting on the lost link never ends: the window is free again.
        SetStatus(0, link.StatusText());
        if (m_busy)
            OnLoaded();
    } else if (StatusText(0) == FeedLinkState::LostText() || StatusText(0) == FeedLinkState::AbsentText()) {
        SetStatus(0, QString::fromLatin1(kReady));
    }
}

QString CListDlg::StatusText(int part) const
{
    return m_status[part] ? m_status[part]->text() : QString();
}

QString CListDlg::RequestTitle(int type) const
{
    const QString s = m_symbol;
    const int points = m_store->GetMaxDatapoints(), days = m_store->GetDays();
    switch (type) {
    case 0: return QStringLiteral("Symbol: (%1)  Type(Tick)  Range(Last %2 Ticks)").arg(s).arg(points);
    case 1: return QStringLiteral("Symbol: (%1)  Type(Tick)  Range(%2 Day(s))").arg(s).arg(days);
    case 2:
        return QStringLiteral("Symbol: (%1)  Type(Tick)  Range(%2 - %3)")
            .arg(s, QString::fromStdString(m_store->GetBeginDate()), QString::fromStdString(m_store->GetEndDate()));
    case 3:
        return QStringLiteral("Symbol: (%1)  Type(Minute)  Interval(%2-Minute)  Range(Last %3 Datapoints)")
            .arg(s).arg(m_interval).arg(points);
    case 4:
        return QStringLiteral("Symbol: (%1)  Type(Minute)  Interval(%2-Minute)  Range(Last %3 Days)")
            .arg(s).arg(m_interval).arg(days);
    case 5:
        return QStringLiteral("Symbol: (%1)  Type(Minute)  Interval(%2-Minute)  Range(%3 - %4)")
            .arg(s).arg(m_interval)
            .arg(QString::fromStdString(m_store->GetBeginDate()), QString::fromStdString(m_store->GetEndDate()));
    case 6:
    case 7: return QStringLiteral("Symbol: (%1)  Type(Daily)").arg(s);
    case 8: return QStringLiteral("Symbol: (%1)  Type(Weekly)").arg(s);
    default: return QStringLiteral("Symbol: (%1)  Type(Monthly)").arg(s);
    }
}

void CListDlg::OnGetData()
{
    if (!m_store || m_busy)
        return;
    m_window.killTimer(kTimerId);
    m_store->ResetData();
    m_store->SetViewOffset(-1);
    m_shownRows = 0;
    m_filtering = false;
    m_store->SetFilter(FilterColumnsStd(), m_filterOperators, FilterValuesStd(), m_filterAll, false);
    Command(ID_FILTER)->setChecked(false);
    m_grid->SetRowCount(1);
    const QString symbol = SymbolText();
    if (symbol.isEmpty())
        return;
    if (m_newsOpened) {
        CNewsLauncher launcher;
        if (!launcher.ChangeNewsSymbol(QString::fromLatin1(kNewsName), symbol)) {
            Dialogs::messageBox(this, QStringLiteral("Failed to Start News Application"), QString(), MB_ICONSTOP);
            return;
        }
    }
    m_busy = true;
    const QString previous = m_symbol;
    if (!m_symbol.isEmpty() && m_thread)
        m_thread->RemoveRequest(m_store);
    m_symbol = symbol;
    if (symbol.contains(QLatin1Char(','))) {
        SetStatus(0, QString::fromLatin1(kNoCommas));
        m_busy = false;
        m_symbol.clear();
        return;
    }
    if (!IsSafeFeedSymbol(symbol.toStdString())) {
        SetStatus(0, QString::fromLatin1(kUnsafeFeedSymbolText));
        m_busy = false;
        m_symbol.clear();
        return;
    }
    if (!IsFeedSymbol(symbol.toStdString())) {
        SetStatus(0, QString::fromLatin1(kInvalidFeedSymbolText).arg(symbol));
        m_busy = false;
        m_symbol.clear();
        return;
    }
    m_store->SetSymbol(symbol.toStdString());
    if (m_thread)
        m_thread->AddRequest(m_store);

    m_dataType = std::clamp(m_dataTypeBox->currentIndex(), 0, kDataTypeCount - 1);
    m_requestType = std::clamp(m_settings.recentTypes[size_t(m_dataType)], 0, 9);
    for (const IntervalChoice& c : kIntervals)
        if (m_intervalBox->currentText() == QLatin1String(c.text))
            m_interval = c.minutes;
    EnableControls(false);
    m_picture->show();

    SetStatus(0, QString::fromLatin1(kRequesting));
    ApplyColumnLayout();
    SaveSettings();

    const size_t t = size_t(m_dataType);
    const CTNSSettings& s = m_settings;
    auto text = [](const QString& q) { return q.toStdString(); };
    m_store->SetRequestType(m_requestType);
    m_store->SetDataDirection("1");
    m_store->SetBeginFilterTime(std::string());
    m_store->SetEndFilterTime(std::string());
    if (s.filterChecked[t] && m_requestType <= 5) {
        m_store->SetBeginFilterTime(text(s.beginFilterTime[t]));
        m_store->SetEndFilterTime(text(s.endFilterTime[t]));
    }
    m_store->SetMaxDatapoints(s.datapoints[t]);
    m_store->SetDays(s.days[t]);
    m_store->SetInterval(m_interval * 60);
    m_store->SetBeginDate(text(s.beginDate[t]));
    m_store->SetEndDate(text(s.endDate[t]));
    m_store->SetBeginTime(text(s.beginTime[t]));
    m_store->SetEndTime(text(s.endTime[t]));
    m_store->SetRequestType(m_requestType); // empties what this form does not send
    m_store->SetQuoteUpdates(s.quoteUpdates == 1);
    m_store->SetExtendedTrades(s.extended[t]);
    m_store->SetExchangeFormat(s.exchangeFormat);
    std::array<COLORREF, CTNSDataStore::ColourCount> colours{};
    std::copy(s.colours.begin(), s.colours.end(), colours.begin());
    m_store->SetColours(colours);

    m_window.setTimer(kTimerId, kTimerMs);
    if (m_thread)
        m_thread->SendHistoryRequest(m_store);
    SetStatus(1, RequestTitle(m_requestType));
    if (symbol != previous) {
        if (QWidget* host = HostWindow(); host && host != this)
            host->setWindowTitle(QString::fromLatin1(kCaptionFormat).arg(symbol));
    }
    if (m_symbolBox->findText(symbol, Qt::MatchFixedString) < 0)
        m_symbolBox->insertItem(0, symbol);
    m_symbolBox->setEditText(symbol);
}

void CListDlg::ApplyColumnLayout()
{
    if (!m_grid || !m_store)
        return;
    m_store->SetTickColumnOrder(m_settings.views[CTNSSettings::TickView].ids);
    m_store->SetIntervalColumnOrder(m_settings.views[CTNSSettings::IntervalView].ids);
    m_store->SetDayColumnOrder(m_settings.views[CTNSSettings::HistoryView].ids);
    // The view follows the data type even before its first request.
    m_store->SetRequestType(std::clamp(m_settings.recentTypes[size_t(m_dataType)], 0, 9));
    const CTNSSettings::Columns& view = m_settings.views[size_t(CTNSSettings::ViewOfDataType(m_dataType))];
    const int columns = m_store->GetDisplayedColumnCount();
    m_grid->SetColumnCount(columns);
    for (int c = 0; c < columns; ++c) {
        const int width = c < view.widths.size() ? Atoi(view.widths[c]) : 0;
        m_grid->SetColumnWidth(c, width > 0 && width < kMaxColumnWidth ? width : kDefaultColumnWidth);
    }
    m_grid->Invalidate();
}

std::vector<int> CListDlg::ShownWidths() const
{
    std::vector<int> widths;
    if (m_grid)
        for (int c = 0; c < m_grid->GetColumnCount(); ++c)
            widths.push_back(m_grid->GetColumnWidth(c));
    return widths;
}

void CListDlg::LoadSettings()
{
    m_settings.Load(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    SetDataType(m_settings.dataType);
    m_dataType = m_settings.dataType;
    if (!m_settings.minuteInterval.isEmpty()) {
        for (int i = 0; i < m_intervalBox->count(); ++i)
            if (m_intervalBox->itemText(i).startsWith(m_settings.minuteInterval, Qt::CaseInsensitive)) {
                m_intervalBox->setCurrentIndex(i);
                break;
            }
        for (const IntervalChoice& c : kIntervals)
            if (m_intervalBox->currentText() == QLatin1String(c.text))
                m_interval = c.minutes;
    }
    m_intervalBox->setEnabled(m_dataType == 1);
}

void CListDlg::SaveSettings()
{
    // A window that never initialised has nothing of the user's to keep.
    if (!m_store)
        return;
    m_settings.symbols.clear();
    for (int i = 0; i < m_symbolBox->count(); ++i)
        m_settings.symbols << m_symbolBox->itemText(i);
    m_settings.minuteInterval = m_intervalBox->currentText();
    m_settings.Save(CTNSSettings::ViewOfDataType(m_dataType), ShownWidths(), true);
}

void CListDlg::ApplyFont()
{
    if (!m_grid)
        return;
    QFont font(m_settings.fontFace);
    font.setPointSizeF(m_settings.pointSize > 0 ? m_settings.pointSize : 8);
    font.setBold(m_settings.bold);
    font.setItalic(m_settings.italic);
    font.setUnderline(m_settings.underline);
    font.setStrikeOut(m_settings.strikeOut);
    m_grid->setFont(font);
}

void CListDlg::ApplySettings()
{
    ApplyFont();
    SetDataType(m_settings.dataType);
    m_dataType = m_settings.dataType;
    ApplyColumnLayout();
}

bool CListDlg::OnGetDispInfo(GridNotifyRecord& record) const
{
    GridItem& item = record.item;
    if (!m_store)
        return false;
    if (record.row == 0) {
        item.text = m_store->GetColumnTitle(record.col);
        item.font.setBold(true);
        item.format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        return true;
    }
    // Rows past what the store holds (a filter shrank it) stay empty.
    if (record.row > m_store->GetRowCount())
        return true;
    CELL cell;
    m_store->GetCellText(record.col, record.row, cell);
    item.text = cell.text;
    item.bkColour = ToColour(cell.background);
    item.fgColour = m_thread && m_thread->LinkState().IsDown() ? FeedLinkState::StaleColor()
                                                                : ToColour(cell.textColour);
    // Texts (dates, times, names) centred, numbers to the right.
    const auto& ids = m_settings.views[size_t(CTNSSettings::ViewOfDataType(m_dataType))].ids;
    const int id = size_t(record.col) < ids.size() ? ids[size_t(record.col)] : -1;
    const bool text = id == CTNSDataStore::ColDate || id == CTNSDataStore::ColTime || id == CTNSDataStore::ColInfo ||
                      id == CTNSDataStore::ColMktCenter || id == CTNSDataStore::ColTradeConditions;
    item.format = (text ? DT_CENTER : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE;
    return true;
}

void CListDlg::OnTimer()
{
    if (!m_store)
        return;
    const int rows = m_store->GetRowCount();
    const bool down = m_thread && m_thread->LinkState().IsDown();
    if (!m_store->IsComplete() && !down) {
        SetStatus(0, QString::fromLatin1(kProgress[m_dataType]).arg(rows));
        return;
    }
    const std::string refused = m_store->GetFeedError();
    if (down)
        SetStatus(0, m_thread->LinkState().StatusText());
    else if (!refused.empty())
        SetStatus(0, QString::fromLatin1(kFeedRefused).arg(m_symbol, QString::fromStdString(refused)));
    else if (m_thread && m_thread->MarketState().IsClosed())
        // Trades after the close are extended ones: hidden ones would leave the list still without a word.
        SetStatus(0, QString::fromLatin1(m_store->GetExtendedTrades() ? kClosedDisplaying : kClosedExtendedHidden)
                         .arg(MarketSessionState::ClosedText())
                         .arg(rows));
    else
        SetStatus(0, QString::fromLatin1(kDisplaying).arg(rows));
    // Scrolled away from the top, the view stays still until the user is back.
    if (m_grid->GetScrollPos(SB_VERT) == 0) {
        m_store->SetViewOffset(-1);
        if (m_dataType == 0 || rows >= m_shownRows) {
            if (rows != m_shownRows) {
                m_grid->SetRowCount(rows + 1);
                m_shownRows = rows;
            }
            if (m_dataType != 0 && rows > 0)
                m_grid->InvalidateRow(1); // the newest bar, updated in place
        } else if (rows > 0) {
            m_grid->InvalidateRow(1);
        }
    }
    // Values grow through the day (a volume passes ten million): the
    // column grows with them rather than cutting them.
    if (!m_busy && rows > 0)
        WidenToVisibleValues();
    if (m_busy)
        postMessage(m_window.hwnd(), WM_TNS_LOADED, 0, LParam(rows));
}

void CListDlg::AutosizeVisibleArea()
{
    // Measures the header and the rows in view only: the list may hold millions.
    const QFontMetrics normal(m_grid->font());
    QFont boldFont = m_grid->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    const auto [first, last] = m_grid->VisibleRows();
    for (int c = 0; c < m_grid->GetColumnCount(); ++c) {
        int width = bold.horizontalAdvance(m_grid->GetItemText(0, c));
        for (int r = std::max(first, 1); r >= 1 && r <= last; ++r)
            width = std::max(width, normal.horizontalAdvance(m_grid->GetItemText(r, c)));
        m_grid->SetColumnWidth(c, width + 2 * kCellPadding);
    }
    m_grid->Invalidate();
}

void CListDlg::WidenToVisibleValues()
{
    const QFont font = m_grid->font();
    const QFontMetrics normal(font);
    const auto [first, last] = m_grid->VisibleRows();
    const int rows = m_store ? m_store->GetRowCount() : 0;
    const int columns = m_grid->GetColumnCount();
    std::vector<int> widths(size_t(std::max(columns, 0)));
    for (int c = 0; c < columns; ++c)
        widths[size_t(c)] = m_grid->GetColumnWidth(c);
    // At the top, with only arrivals since the last call, rows 1 to the
    // number that arrived are new (row 1 also changes in place); anything
    // else (scrolling, a filter, a new request, a column or font change)
    // measures every row in view again.
    int measureTo = last;
    if (m_grid->GetScrollPos(SB_VERT) == 0 && m_widened.store == m_store && m_widened.rows >= 0
        && rows >= m_widened.rows && m_widened.first == first && m_widened.last == last
        && m_widened.dataType == m_dataType && m_widened.filtering == m_filtering && m_widened.font == font
        && m_widened.widths == widths)
        measureTo = std::min(last, std::max(1, rows - m_widened.rows));
    bool widened = false;
    for (int c = 0; c < columns; ++c) {
        int width = 0;
        for (int r = std::max(first, 1); r >= 1 && r <= measureTo; ++r)
            width = std::max(width, normal.horizontalAdvance(m_grid->GetItemText(r, c)));
        if (width > 0 && width + 2 * kCellPadding > widths[size_t(c)]) {
            m_grid->SetColumnWidth(c, width + 2 * kCellPadding);
            widths[size_t(c)] = m_grid->GetColumnWidth(c);
            widened = true;
        }
    }
    m_widened = {m_store, rows, first, last, m_dataType, m_filtering, font, std::move(widths)};
    if (widened)
        m_grid->Invalidate();
}

void CListDlg::OnCacheHint(int firstRow)
{
    if (!m_store || firstRow < 0)
        return;
    // Counting starts as the view leaves the top and stops when it is back:
    // a count left running would shift the rows shown at the top.
    if (firstRow < 2)
        m_store->SetViewOffset(-1);
    else if (m_store->GetViewOffset() == -1)
        m_store->SetViewOffset(0);
}

void CListDlg::OnFilter()
{
    if (!m_store)
        return;
    if (m_filtering) {
        OnGetData();
        return;
    }
    CFilterSearchDlg dialog(this);
    dialog.m_columnNames = m_settings.views[size_t(CTNSSettings::ViewOfDataType(m_dataType))].names;
    dialog.m_conditions.Init(m_filterColumns, m_filterOperators, m_filterValues, m_filterAll ? 1 : 0);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    ApplyFilterConditions(dialog.m_conditions.m_columns, dialog.m_conditions.m_operators,
                          dialog.m_conditions.m_values, dialog.m_conditions.m_logic == 1);
}

void CListDlg::ApplyFilterConditions(const QStringList& columns, const std::vector<int>& operators,
                                     const QStringList& values, bool matchAll)
{
    if (!m_store)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_filterColumns = columns;
    m_filterOperators = operators;
    m_filterValues = values;
    m_filterAll = matchAll;
    if (columns.isEmpty()) {
        OnGetData();
    } else {
        m_filtering = true;
        m_store->SetFilter(FilterColumnsStd(), m_filterOperators, FilterValuesStd(), matchAll, true);
        m_grid->SetRowCount(1);
        m_store->ApplyFilter();
        m_shownRows = m_store->GetRowCount();
        m_grid->SetRowCount(m_shownRows + 1);
        Command(ID_FILTER)->setChecked(true);
    }
    SaveSettings();
    QApplication::restoreOverrideCursor();
}

bool CListDlg::OnSettings(const std::function<int(CSettingsPropSheet&)>& run)
{
    if (!m_store)
        return false;
    CSettingsPropSheet sheet(this);
    timesales::CGeneralPage general;
    timesales::CColorsPage colors;
    CTNSSettingsPages::Fill(m_settings, m_intervalBox->currentIndex(), general, colors);
    sheet.AddPage(&general);
    sheet.AddPage(&colors);
    for (int v = 0; v < CTNSSettings::ViewCount; ++v) {
        const CTNSSettings::Columns& c = m_settings.views[size_t(v)];
        sheet.ColumnPage(v).m_shownColumns = c.names.mid(0, c.visible);
        sheet.ColumnPage(v).m_availableColumns = c.names.mid(c.visible);
    }
    sheet.AddColumnPages();
    // Five captions: the sheet is made wide enough to show every tab once it is up.
    QTimer::singleShot(0, &sheet, [&sheet] {
        if (auto* tabs = sheet.findChild<QTabWidget*>(QStringLiteral("tabs"))) {
            tabs->setMinimumWidth(tabs->tabBar()->sizeHint().width() + 12);
            sheet.resize(sheet.size().expandedTo(sheet.minimumSizeHint()));
        }
    });
    if ((run ? run(sheet) : sheet.DoModal()) != IDOK)
        return false;
    // The current view's widths go into the settings before its columns change.
    SaveSettings();
    const int interval = CTNSSettingsPages::TakeBack(general, colors, m_settings);
    if (interval >= 0 && interval < m_intervalBox->count())
        m_intervalBox->setCurrentIndex(interval);
    for (int v = 0; v < CTNSSettings::ViewCount; ++v)
        m_settings.SetVisibleColumns(v, sheet.ColumnPage(v).m_shownColumns, sheet.ColumnPage(v).m_availableColumns);
    ApplySettings();
    if (!m_symbol.isEmpty())
        OnGetData();
    else
        SaveSettings();
    return true;
}

void CListDlg::OnUndoFiltering()
{
    OnGetData();
}

std::vector<std::string> CListDlg::FilterColumnsStd() const
{
    std::vector<std::string> out;
    for (const QString& s : m_filterColumns)
        out.push_back(s.toStdString());
    return out;
}

std::vector<std::string> CListDlg::FilterValuesStd() const
{
    std::vector<std::string> out;
    for (const QString& s : m_filterValues)
        out.push_back(s.toStdString());
    return out;
}

QMenu* CListDlg::BuildOptionsMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("Options"), parent);
    menu->setObjectName(QStringLiteral("230"));
    const struct {
        int id; // 0: separator
        const char* text;
    } kItems[] = {{ID_SYMBOL_SEARCH, "&Company Search..."}, {ID_GET_DATA, "&Get Data"}, {0, nullptr},
                  {ID_SETTINGS, "&Settings..."},         {ID_AUTOSIZE, "&Autosize Columns"}, {0, nullptr},
                  {ID_FILTER, "Filter..."},              {ID_UNDO_FILTER, "Undo Filtering"}, {0, nullptr},
                  {ID_PRINT, "&Print..."},               {ID_SAVE_FILE, "Save to &File..."}, {0, nullptr},
                  {ID_SNAPQUOTE, "Snap &Quote"},         {ID_CHART, "C&hart"},            {ID_NEWS_MENU, "&News"}};
    for (const auto& item : kItems) {
        if (!item.id) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(item.text));
        action->setObjectName(QString::number(item.id));
        if (item.id == ID_FILTER)
            action->setEnabled(!m_filtering);
        else if (item.id == ID_UNDO_FILTER)
            action->setEnabled(m_filtering);
        connect(action, &QAction::triggered, this, [this, id = item.id] {
            if (id == ID_UNDO_FILTER)
                OnUndoFiltering();
            else if (QAction* command = Command(id == ID_NEWS_MENU ? ID_NEWS : id))
                command->trigger();
        });
    }
    return menu;
}

void CListDlg::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_store)
        return;
    QMenu* menu = BuildOptionsMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CListDlg::OnLoaded()
{
    // The timer posts until the flag is seen clear: only the first counts.
    if (!m_busy)
        return;
    m_busy = false;
    EnableControls(true);
    // Widths nobody chose yet fit what the first rows show.
    CTNSSettings::Columns& view = m_settings.views[size_t(CTNSSettings::ViewOfDataType(m_dataType))];
    if (view.defaultWidths) {
        AutosizeVisibleArea();
        view.defaultWidths = false;
        // The first rows widen the columns; a window nobody sized yet grows
        // with them, so the last column is not cut at the right edge.
        if (QWidget* host = HostWindow(); m_placedNew && m_resizeParent && host && host != this)
            WidenOnScreen(host, host->width() - m_grid->width() + ColumnsWidth());
    }
    emit historyLoaded(m_store ? m_store->GetRowCount() : 0);
}

LResult CListDlg::WindowProc(MsgId msg, WParam wParam, LParam lParam)
{
    switch (msg) {
    case WM_TIMER:
        if (wParam == WParam(kTimerId))
            OnTimer();
        return 0;
    case WM_TNS_LOADED:
        OnLoaded();
        return 0;
    case WM_TNS_REMOVE_SYMBOL:
        // The text is an address in this process: never take it from another.
        if (WindowBus::fromOtherProcess() || !lParam) {
            qCWarning(lcTimeSales) << "symbol removal from another process refused";
            return 0;
        }
        OnRemoveSymbol(*reinterpret_cast<const QString*>(lParam));
        return 0;
    case WM_POPUP_RETURN_KEY:
        if (m_symbolBox)
            m_symbolBox->setEditText(SymbolText());
        OnGetData();
        return 0;
    default:
        return 0;
    }
}

void CListDlg::OnRemoveSymbol(const QString& symbol)
{
    if (!m_symbolBox)
        return;
    for (int i = m_symbolBox->count() - 1; i >= 0; --i)
        if (m_symbolBox->itemText(i).compare(symbol, Qt::CaseInsensitive) == 0)
            m_symbolBox->removeItem(i);
}

void CListDlg::DeleteSelectedSymbol()
{
    const int index = m_symbolBox->findText(m_symbolBox->currentText(), Qt::MatchFixedString);
    if (index < 0)
        return;
    const QString removed = m_symbolBox->itemText(index);
    const QString edit = m_symbolBox->currentText();
    m_symbolBox->removeItem(index);
    m_symbolBox->setEditText(edit);
    const std::vector<CListDlg*> windows = WindowList();
    for (CListDlg* w : windows)
        if (w != this)
            sendMessage(w->hwnd(), WM_TNS_REMOVE_SYMBOL, 0, reinterpret_cast<LParam>(&removed));
}

bool CListDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (m_symbolBox && watched == m_symbolBox->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            sendMessage(m_window.hwnd(), WM_POPUP_RETURN_KEY);
            return true;
        }
        if (key == Qt::Key_Delete && m_symbolBox->lineEdit()->hasSelectedText() &&
            m_symbolBox->lineEdit()->selectedText() == m_symbolBox->currentText())
            DeleteSelectedSymbol();
    }
    return QWidget::eventFilter(watched, event);
}

void CListDlg::OpenPopup(bool chart)
{
    const WorkspacePopup request =
        chart ? CPopupDialog::LinkedRequest(SuiteControl::Chart, QStringLiteral("Chart (Time & Sales)"), m_symbol)
              : CPopupDialog::LinkedRequest(SuiteControl::SnapQuote, QStringLiteral("SnapQuote (Time & Sales)"), m_symbol);
    CPopupDialog::OpenOrRetarget(chart ? m_chart : m_snapQuote, request, m_window.hwnd());
}

void CListDlg::OnNews()
{
    CNewsLauncher launcher;
    if (!launcher.LaunchNews(QString::fromLatin1(kNewsName), m_symbol)) {
        Dialogs::messageBox(this, QStringLiteral("Failed to Start News Application"), QString(), MB_ICONSTOP);
        return;
    }
    m_newsOpened = true;
}

void CListDlg::ReleaseStore()
{
    if (!m_store)
        return;
    SaveSettings();
    m_window.killTimer(kTimerId);
    if (m_grid)
        m_grid->SetRowCount(0);
    if (!m_symbol.isEmpty() && m_thread)
        m_thread->RemoveRequest(m_store);
    // A store whose history is still arriving is the thread's to free at its end line.
    CTNSStoreRegistry::Instance().Release(m_store);
    m_store = nullptr;
}

void CListDlg::ApplyWindowPlacement()
{
    QWidget* host = HostWindow();
    if (!m_resizeParent || !host || host == this)
        return;
    // One caption per symbol: the placement is found under the caption it is saved under.
    const QString symbol = SymbolText();
    const QString caption = symbol.isEmpty() ? host->windowTitle() : QString::fromLatin1(kCaptionFormat).arg(symbol);
    const QString key = kSettingsKey;
    const std::optional<QRect> stored = HostPlacement::ReadRect(key, PlacementName(caption));
    const bool maximized = HostPlacement::ReadMaximized(key, PlacementName(caption));
    // A new window is wide enough for its columns, so the last is not cut
    // at the right edge; the work area caps it.
    m_placedNew = !stored;
    if (symbol.isEmpty())
        m_plainCaption = caption;
    PlaceTopLevel(host, stored, QSize(std::max(620, ColumnsWidth()), 460));
    host->setWindowTitle(caption);
    if (maximized)
        host->showMaximized();
}

int CListDlg::ColumnsWidth() const
{
    return m_grid ? m_grid->GetVirtualWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4 : 0;
}

void CListDlg::SaveWindowPlacement()
{
    QWidget* host = HostWindow();
    if (!m_resizeParent || !host || host == this || !m_store)
        return;
    const QString caption = host->windowTitle();
    // Under the symbol's caption, and under the one the window came up with
    // when it had no symbol yet, so that the next one opened without a
    // symbol (from the bar) comes back where this one closed.
    QStringList names{PlacementName(caption)};
    if (!m_plainCaption.isEmpty() && m_plainCaption != caption)
        names << PlacementName(m_plainCaption);
    HostPlacement::Save(*host, kSettingsKey, names);
}

void CListDlg::OnPrint()
{
    if (!m_grid)
        return;
    QPrinter printer;
    PrintDialogOptions options;
    options.flags = PD_USEDEVMODECOPIES | PD_NOSELECTION;
    if (Dialogs::print(this, printer, options) != IDOK)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_grid->SetPrintFixedScale(true);
    m_grid->SetPrintScaleFactor(1.0);
    m_grid->SetPrintTitle(HostWindow()->windowTitle());
    if (!m_grid->Print(&printer))
        qCWarning(lcTimeSales) << "printing the list could not start";
    QApplication::restoreOverrideCursor();
}

void CListDlg::OnSaveToFile()
{
    if (!m_grid || !m_store)
        return;
    QStringList names;
    for (int c = 0; c < m_grid->GetColumnCount(); ++c)
        names << m_grid->GetItemText(0, c);
    // Live trades keep arriving while the file is written: the rows are
    // frozen where they stand, so none shifts and each is written once.
    int followed = -1;
    DelimitedSave::Hooks hooks;
    hooks.freeze = [&] {
        followed = m_store->GetViewOffset();
        if (followed == -1) {
            m_store->SetViewOffset(0);
            const int rows = m_store->GetRowCount();
            if (m_grid->GetRowCount() != rows + 1) {
                m_grid->SetRowCount(rows + 1);
                m_shownRows = rows;
            }
        }
        return m_grid->GetRowCount() - 1;
    };
    hooks.thaw = [&] {
        if (followed == -1)
            m_store->SetViewOffset(-1);
    };
    const auto cell = [this](int row, int col) { return m_grid->GetItemText(row + 1, col); };
    if (DelimitedSave::Run(this, m_symbol + QStringLiteral("TS"), names, m_grid->GetRowCount() - 1, cell, hooks)
        == DelimitedSave::Outcome::Saved)
        SetStatus(0, QString::fromLatin1(kDelimitedSavedText));
}

} // namespace halv::timesales
