#include "controls/chart/window/chartdlg.h"

#include "common/keeprectonscreen.h"
#include "common/symbolsearch.h"
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartrequestmanager.h"
#include "controls/chart/pages/chartpagetexts.h"
#include "controls/chart/pages/settingsheet.h"
#include "controls/chart/panes/histstudyfactory.h"
#include "controls/chart/window/chartpaneevents.h"
#include "controls/chart/window/chartprintlayout.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "controls/chart/window/chartwindowlog.h"
#include "controls/chart/window/mainchilddlgbar.h"
#include "controls/chart/window/settingdlgbar.h"
#include "controls/chart/window/settingsheetexchange.h"
#include "feedwire/feedsymbol.h"
#include "outside/chart2d/chart2d.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/hostedcontrol.h"
#include "platform/registrystore.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPrinter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace halv {

using namespace chart;

namespace {

// The toolbar's eight pictures, drawn for this control (16 x 18).
QIcon ToolImage(int image)
{
    QPixmap pixmap(16, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 60, 110);
    p.setPen(QPen(ink, 1.5));
    switch (image) {
    case 0: // symbol search: a magnifier
        p.drawEllipse(QRectF(2, 3, 8, 8));
        p.setPen(QPen(ink, 2.5));
        p.drawLine(QPointF(9, 10), QPointF(14, 15));
        break;
    case 1: { // draw chart: a rising line over an axis
        p.drawLine(QPointF(2, 2), QPointF(2, 16));
        p.drawLine(QPointF(2, 16), QPointF(15, 16));
        p.setPen(QPen(QColor(0, 140, 60), 1.8));
        QPainterPath path(QPointF(3, 13));
        path.lineTo(7, 9);
        path.lineTo(10, 11);
        path.lineTo(14, 4);
        p.drawPath(path);
        break;
    }
    case 2: // settings: a wheel
        p.drawEllipse(QRectF(3, 4, 10, 10));
        p.drawEllipse(QRectF(6.5, 7.5, 3, 3));
        for (int a = 0; a < 8; ++a) {
            p.save();
            p.translate(8, 9);
            p.rotate(a * 45);
            p.drawLine(QPointF(0, -5), QPointF(0, -7));
            p.restore();
        }
        break;
    case 3: // print: a printer
        p.drawRect(QRectF(2, 7, 12, 6));
        p.drawRect(QRectF(4.5, 2.5, 7, 4.5));
        p.fillRect(QRectF(4.5, 11, 7, 5), Qt::white);
        p.drawRect(QRectF(4.5, 11, 7, 5));
        break;
    case 4: // zoom in
    case 5: // zoom out
        p.drawEllipse(QRectF(1.5, 2.5, 10, 10));
        p.drawLine(QPointF(4, 7.5), QPointF(9, 7.5));
        if (image == 4)
            p.drawLine(QPointF(6.5, 5), QPointF(6.5, 10));
        p.setPen(QPen(ink, 2.5));
        p.drawLine(QPointF(10.5, 11.5), QPointF(14.5, 15.5));
        break;
    case 6: // grid
        p.setPen(QPen(ink, 1));
        for (int i = 0; i < 4; ++i) {
            p.drawLine(QPointF(2 + i * 4, 3), QPointF(2 + i * 4, 15));
            p.drawLine(QPointF(2, 3 + i * 4), QPointF(14, 3 + i * 4));
        }
        break;
    default: // price bar: a marker line through bars
        p.setPen(QPen(QColor(90, 90, 90), 1.5));
        p.drawLine(QPointF(4, 6), QPointF(4, 14));
        p.drawLine(QPointF(12, 4), QPointF(12, 12));
        p.setPen(QPen(QColor(200, 30, 30), 1.5));
        p.drawLine(QPointF(8, 1), QPointF(8, 17));
        break;
    }
    return QIcon(pixmap);
}

struct ToolEntry {
    int id;     // 0: separator
    const char* text;
    int image;
    bool check;
};
constexpr ToolEntry kToolEntries[] = {
    {ID_SYMBOL_SEARCH, "Symbol Search", 0, false}, {0, nullptr, 0, false},
    {ID_DRAW_CHART, "Draw Chart", 1, false},       {ID_SETTINGS, "Settings", 2, false},
    {0, nullptr, 0, false},                        {ID_PRINT, "Print", 3, false},
    {0, nullptr, 0, false},                        {ID_ZOOM_IN, "Zoom In ", 4, false},
    {ID_ZOOM_OUT, "Zoom Out", 5, false},           {ID_GRID, "Grid Settings", 6, true},
    {ID_PRICE_BAR, "Price Bar Show/Hide", 7, true},
};

QString ValueName(const char* format, const QString& arg)
{
    return QString::fromLatin1(format).arg(arg);
}

constexpr int kStatusHeight = 22;
constexpr int kPrintPixelRatio = 3;
constexpr int kStatusPart1Width = 158 - 73 - 2;
constexpr int kStatusPart2Width = 73 - 4;

} // namespace

CChartDlg::CChartDlg(QWidget* parent, Hwnd control)
    : QWidget(parent), m_control(control), m_cursor(chart2d::kMarkerOff)
{
    m_window.setProcedure([this](MsgId msg, WParam w, LParam l) { return WindowProc(msg, w, l); });
    m_window.setReceivesBroadcasts(false);
    m_settings.Load();
    m_view = CChartViewState(m_settings.zoomLevel);
    m_rescale = m_settings.pane.fixedScale;
    m_progress.setInterval(kProgressTimerMs);
    connect(&m_progress, &QTimer::timeout, this, &CChartDlg::OnProgress);
}

CChartDlg::~CChartDlg()
{
    m_window.destroyWindow();
    Destroy();
}

bool CChartDlg::OnInitDialog()
{
    m_initialising = true;
    if (!Corewell::IsSuiteRunning(1)) {
        Dialogs::messageBox(this, QString::fromLatin1(kLoginText), QString::fromLatin1(kLoginCaption), MB_ICONSTOP);
        return false;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildBars();

    // The panes, stacked by the resizer whenever the area changes size.
    m_paneArea = new QWidget(this);
    m_paneArea->setObjectName(QStringLiteral("panes"));
    for (int pane = 0; pane < kPanes; ++pane) {
        auto* control = new CChart2D(m_paneArea);
        control->setObjectName(QString::number(kPriceCtrlId + pane));
        m_panes[size_t(pane)] = control;
        ConnectPaneMouse(pane);
    }
    // The drag bar is drawn over the panes while a border is dragged.
    m_dragBar = new QWidget(m_paneArea);
    m_dragBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragBar->setAttribute(Qt::WA_NoSystemBackground);
    m_dragBar->hide();
    m_dragBar->installEventFilter(this);
    m_paneArea->installEventFilter(this);
    layout->addWidget(m_paneArea, 1);
    // The draw manager finds its panes once they exist.
    m_manager.SetOwner(this);
    m_manager.SetStudyFactory(MakeHistStudyChart);

    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setObjectName(QString::fromLatin1(kScrollBarName));
    layout->addWidget(m_scrollBar);
    m_view.Initialise();
    SyncScrollBar();
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &CChartDlg::OnScroll);

    auto* status = new QWidget(this);
    status->setObjectName(QString::fromLatin1(kStatusBarName));
    status->setFixedHeight(kStatusHeight);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(2, 1, 2, 1);
    statusLayout->setSpacing(2);
    for (int part = 0; part < kStatusParts; ++part) {
        auto* label = new QLabel(status);
        label->setObjectName(QStringLiteral("status%1").arg(part));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        m_status[size_t(part)] = label;
        // The parts end at width - 158, width - 73 and the edge.
        if (part > 0)
            label->setFixedWidth(part == 1 ? kStatusPart1Width : kStatusPart2Width);
        statusLayout->addWidget(label, part == 0 ? 1 : 0);
    }
    layout->addWidget(status);

    SetStatus(1, m_symbol);
    SetStatus(2, DataKindText());
    ApplyPaneColors();
    m_manager.GetPriceChart().SetupPane();
    ApplyGrid();

    m_request = new CChartHistRequest;
    m_request->SetOwnerWindow(&m_window);
    CChartRequestManager& manager = CChartRequestManager::Instance();
    connect(&manager, &CChartRequestManager::LinkLost, this, [this] {
        m_link.SetDown();
        ShowLinkState();
    });
    connect(&m_link, &FeedLinkState::changed, this, [this] { ShowLinkState(); });

    SetStatus(0, QString::fromLatin1(kReadyDots));
    // The process's links may have gone before this window came.
    if (manager.IsLinkLost())
        m_link.SetLost();
    // The data tip is the price pane's first label, before any trendline's.
    m_tipLabel = m_panes[0]->AddLabel();
    m_panes[0]->SetLabelVisible(m_tipLabel, false);
    ApplyTrendlineStyles();
    m_flash.setInterval(kFlashTimerMs);
    m_placement.SetConfirm([this](CBaseTrend& trend) { return ConfirmTrendlineDeletion(trend); });
    m_layoutReady = true;
    m_initialising = false;
    LayoutPanes();
    OnDataTypeChanged(true);
    Command(ID_DRAW_CHART)->setEnabled(false);
    Command(ID_PRINT)->setEnabled(true);
    // A new window takes typing in its symbol box at once.
    setFocusProxy(SymbolBox());
    SymbolBox()->setFocus();
    return true;
}

void CChartDlg::BuildBars()
{
    auto* rebar = new QWidget(this);
    rebar->setObjectName(QString::fromLatin1(kRebarName));
    auto* row = new QHBoxLayout(rebar);
    row->setContentsMargins(3, 2, 3, 2);
    row->setSpacing(6);
    m_symbolBar = new CMainChildDlgBar(rebar, hwnd(), m_control);
    m_settingBar = new CSettingDlgBar(rebar, hwnd());
    m_toolBar = MakeToolBar();
    m_toolBar->setParent(rebar);
    row->addWidget(m_symbolBar);
    row->addWidget(m_toolBar);
    row->addWidget(m_settingBar);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addWidget(rebar);

    Command(ID_GRID)->setChecked(m_settings.pane.grid);
    Command(ID_PRICE_BAR)->setChecked(m_settings.pane.showPriceBar);
    Command(ID_ZOOM_IN)->setEnabled(false);
    Command(ID_ZOOM_OUT)->setEnabled(false);
    Command(ID_DRAW_CHART)->setEnabled(true);
    // Print waits for the panes.
    Command(ID_PRINT)->setEnabled(false);

    for (int i = 0; i < kRecentSymbols; ++i) {
        const QString text = RegistryStore::readString(RegRoot::CurrentUser, kSettingsKey,
                                                       ValueName(value::kRecentSymbol, QString::number(i)));
        if (!text.isEmpty())
            SymbolBox()->addItem(text);
    }
    SymbolBox()->setEditText(QString());
    DataTypeBox()->setCurrentIndex(m_settings.dataType);
    IntervalBox()->setCurrentIndex(m_settings.intervalIndex);
    IntervalBox()->setEnabled(m_settings.dataType == CHistChartDrawManager::Minute);
}

QToolBar* CChartDlg::MakeToolBar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QString::fromLatin1(kToolBarName));
    bar->setIconSize(QSize(16, 18));
    for (const ToolEntry& entry : kToolEntries) {
        if (entry.id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = bar->addAction(ToolImage(entry.image), QString::fromLatin1(entry.text));
        action->setObjectName(QString::number(entry.id));
        action->setToolTip(QString::fromLatin1(entry.text));
        action->setCheckable(entry.check);
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    return bar;
}

QComboBox* CChartDlg::SymbolBox() const
{
    return m_symbolBar ? m_symbolBar->SymbolBox() : nullptr;
}

QComboBox* CChartDlg::DataTypeBox() const
{
    return m_settingBar ? m_settingBar->DataTypeBox() : nullptr;
}

QComboBox* CChartDlg::IntervalBox() const
{
    return m_settingBar ? m_settingBar->IntervalBox() : nullptr;
}

QAction* CChartDlg::Command(int id) const
{
    return m_toolBar ? m_toolBar->findChild<QAction*>(QString::number(id)) : nullptr;
}

QString CChartDlg::StatusText(int part) const
{
    return part >= 0 && part < kStatusParts && m_status[size_t(part)] ? m_status[size_t(part)]->text() : QString();
}

void CChartDlg::SetStatus(int part, const QString& text)
{
    if (m_status[size_t(part)])
        m_status[size_t(part)]->setText(text);
}

QString CChartDlg::DataKindText() const
{
    if (m_settings.dataType == CHistChartDrawManager::Minute)
        return QString::fromLatin1(kMinuteKindFormat).arg(kIntervalMinutes[size_t(m_settings.intervalIndex)]);
    return QString::fromLatin1(kDataKinds[size_t(m_settings.dataType)]);
}

QWidget* CChartDlg::HostWindow() const
{
    QWidget* host = window();
    return host == this ? nullptr : host;
}

QString CChartDlg::HostCaptionFor(const QString& symbol) const
{
    return QString::fromLatin1(kCaptionFormat).arg(symbol);
}

LResult CChartDlg::WindowProc(MsgId msg, WParam, LParam)
{
    if (!m_layoutReady)
        return 0;
    switch (msg) {
    case WM_CHART_SYMBOL_EDITED:
        OnSymbolEdited();
        return 0;
    case WM_CHART_DATA_TYPE_CHANGED:
        OnDataTypeChanged(false);
        return 0;
    case WM_CHART_INTERVAL_CHANGED:
        OnIntervalChanged();
        return 0;
    case WM_POPUP_RETURN_KEY:
        ChangeSymbol();
        return 0;
    default:
        return 0;
    }
}

void CChartDlg::OnCommand(int id)
{
    if (!m_layoutReady)
        return;
    switch (id) {
    case ID_SYMBOL_SEARCH: {
        CSymbolSearch search;
        if (search.DoModal() == IDOK && search.ChosenSymbol() != m_symbol) {
            SymbolBox()->setEditText(search.ChosenSymbol());
            Command(ID_DRAW_CHART)->setEnabled(true);
        }
        SymbolBox()->setFocus();
        break;
    }
    case ID_DRAW_CHART:
        if (m_symbolBar->Text().isEmpty()) {
            Dialogs::messageBox(this, QString::fromLatin1(kEmptySymbol), QString::fromLatin1(kWarning), MB_ICONSTOP);
            break;
        }
        if (m_settings.pane.fixedScale)
            m_rescale = true;
        ChangeSymbol();
        break;
    case ID_SETTINGS:
        EditSettings();
        break;
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
        OnZoom(id == ID_ZOOM_IN);
        break;
    case ID_GRID:
        OnGrid();
        break;
    case ID_PRINT:
        Print();
        break;
    case ID_DELETE_TRENDLINE:
        SetStatus(0, m_placement.StartDelete());
        break;
    case ID_DELETE_ALL_TRENDLINES:
        if (Dialogs::messageBox(this, QString::fromLatin1(kDeleteAllQuestion), QString(), MB_YESNO) == IDYES) {
            SuspendDrawing();
            m_trends.RemoveAll();
            ResumeDrawing();
        }
        break;
    case ID_PRICE_BAR:
        OnPriceBar();
        break;
    case ID_MAXIMIZE_CHART:
        OnMaximizeChart();
        break;
    case ID_MINIMIZE_CHART:
        OnMinimizeChart();
        break;
    case ID_RESTORE_CHART:
        OnRestoreChart();
        break;
    case ID_RESTORE_TICKS:
    case ID_RESTORE_BARS:
        OnRestoreData(id == ID_RESTORE_TICKS);
        break;
    case ID_HELP:
        Corewell::ShowHelpTopic(QString::fromLatin1(kHelpTopic));
        break;
    default:
        for (int kind = 0; kind < CBaseTrend::kKinds; ++kind)
            if (id == ID_TRENDLINES[size_t(kind)])
                SetStatus(0, m_placement.Start(kind));
        break;
    }
}

// --- the symbol road

void CChartDlg::RemoveRecord()
{
    CChartRequestManager::Instance().RemoveRequest(m_request);
    m_request->ResetData();
}

bool CChartDlg::ChangeSymbol()
{
    if (!m_layoutReady)
        return false;
    const QString text = m_symbolBar->Text();
    m_firstCompletionPending = true;
    if (text.isEmpty())
        return false;
    if (m_resizeHost)
        SaveHostPosition();
    if (!m_request->GetSymbol().empty()) {
        // The old chart goes as a whole, whether or not the new symbol is taken.
        m_placement.Reset();
        if (m_settings.pane.fixedScale)
            m_rescale = true;
        m_progress.stop();
        RemoveRecord();
        m_manager.ClearPanes();
        m_view.SetDisplayedCount(CChartViewState::DisplayedPointsOf(m_view.GetZoomLevel()));
    }
    if (text.contains(QLatin1Char(','))) {
        SetStatus(0, QString::fromLatin1(kNoCommas));
        return false;
    }
    // A line break or other control character would add commands on the feed links.
    if (!IsSafeFeedSymbol(text.toStdString())) {
        qCWarning(lcChartWindow) << "symbol with control characters refused";
        SetStatus(0, QString::fromLatin1(kUnsafeSymbol));
        return false;
    }
    if (QWidget* host = HostWindow())
        host->setWindowTitle(HostCaptionFor(text));
    Command(ID_DRAW_CHART)->setEnabled(false);
    SetStatus(0, QString::fromLatin1(kLoading));
    m_symbol = text;
    AddRecentSymbol();
    StartRequest();
    return true;
}

void CChartDlg::StartRequest()
{
    const int kind = m_settings.dataType;
    const size_t k = size_t(kind);
    m_request->SetSymbol(m_symbol.toStdString());
    // Trendlines belong to the data they were drawn on.
    m_placement.Reset();
    m_manager.CreateStudyCharts();
    Command(ID_DRAW_CHART)->setEnabled(false);
    SetStatus(1, m_symbol);
    SetStatus(2, DataKindText());
    m_manager.SetDataType(kind);
    m_manager.SetRequest(m_request);
    // Ticks draw a line, bars the chosen style: the pane is set up for the kind.
    m_manager.GetPriceChart().SetupPane();

    const int type = m_settings.recentType[k];
    m_request->SetRequestType(type);
    m_request->SetDataDirection("1");
    for (auto set : {&CChartHistRequest::SetBeginFilterTime, &CChartHistRequest::SetEndFilterTime,
                     &CChartHistRequest::SetBeginDate, &CChartHistRequest::SetEndDate,
                     &CChartHistRequest::SetBeginTime, &CChartHistRequest::SetEndTime})
        (m_request->*set)(std::string());
    const int seconds = 60 * kIntervalMinutes[size_t(m_settings.intervalIndex)];
    const auto text = [](const QStringList& list, size_t i) { return list.value(int(i)).toStdString(); };
    switch (type) {
    case 0:
    case 6:
    case 8:
    case 9:
        m_request->SetMaxDatapoints(m_settings.datapoints[k]);
        break;
    case 1:
        m_request->SetDays(m_settings.days[k]);
        break;
    case 3:
        m_request->SetInterval(seconds);
        m_request->SetMaxDatapoints(m_settings.datapoints[k]);
        break;
    case 4:
        m_request->SetInterval(seconds);
        m_request->SetDays(m_settings.days[k]);
        break;
    case 5:
        m_request->SetInterval(seconds);
        [[fallthrough]];
    case 2:
        m_request->SetBeginTime(text(m_settings.beginTime, k));
        m_request->SetEndTime(text(m_settings.endTime, k));
        [[fallthrough]];
    case 7:
        m_request->SetBeginDate(text(m_settings.beginDate, k));
        m_request->SetEndDate(text(m_settings.endDate, k));
        break;
    default:
        break;
    }
    if (m_settings.filterOn[k]) {
        m_request->SetBeginFilterTime(text(m_settings.beginFilterTime, k));
        m_request->SetEndFilterTime(text(m_settings.endFilterTime, k));
    }
    m_request->SetDataDirection("1");
    m_request->SetUseExchangeFormat(m_settings.useExchangeFormat);
    m_request->SetEnableExtendedTrades(m_settings.extendedTrades[k]);

    CChartRequestManager& manager = CChartRequestManager::Instance();
    if (!manager.IsLinkLost())
        m_link.SetConnecting();
    manager.AddRequest(m_request);
    m_progress.start();
    manager.SendHistoryRequest(m_request);
}

void CChartDlg::OnProgress()
{
    const int rows = m_request->GetRowCount();
    const bool complete = m_request->IsComplete();
    // A trendline tool's prompt stays until the tool is done.
    const bool idle = m_placement.State() == CTrendPlacement::kIdle;
    bool showAvailable = false;
    if (complete && m_firstCompletionPending && rows == 0) {
        m_firstCompletionPending = false;
        m_view.OnFirstCompletion(0);
        SyncScrollBar();
        m_manager.OnRequestComplete();
        Command(ID_DRAW_CHART)->setEnabled(m_symbolBar->Text() != m_symbol);
        m_lastRows = 0;
        if (!CChartRequestManager::Instance().IsLinkLost())
            m_link.SetLive();
        if (!m_link.IsDown())
            SetStatus(0, QString::fromLatin1(kNoData).arg(m_symbol));
    } else if (complete && m_firstCompletionPending) {
        m_firstCompletionPending = false;
        m_view.OnFirstCompletion(rows);
        SyncScrollBar();
        m_manager.OnRequestComplete();
        SyncScrollBar();
        Command(ID_DRAW_CHART)->setEnabled(m_symbolBar->Text() != m_symbol);
        m_lastRows = rows;
        if (!CChartRequestManager::Instance().IsLinkLost())
            m_link.SetLive();
        showAvailable = true;
    } else if (complete) {
        const auto& scroll = m_view.GetScroll();
        if (rows >= m_lastRows && scroll.position >= scroll.Limit() && m_lastRows != 0) {
            const int added = rows - m_lastRows;
            m_view.SetScroll(0, rows, scroll.page, rows);
            SyncScrollBar();
            m_manager.OnDataAppended(added);
            m_lastRows = rows;
            showAvailable = true;
        }
    } else {
        m_lastRows = rows;
        if (!m_link.IsDown() && idle)
            SetStatus(0, QString::fromLatin1(kProgress[size_t(m_settings.dataType)]).arg(rows));
    }
    if (showAvailable && !m_link.IsDown() && idle)
        SetStatus(0, QString::fromLatin1(kAvailable).arg(rows).arg(m_view.GetDisplayedCount()));
    UpdateZoomButtons();
}

void CChartDlg::SetSymbolFromHost(const QString& symbol)
{
    // A host's text is held to what the box would take.
    m_symbol = symbol.left(kSymbolBoxChars).toUpper();
    if (!m_layoutReady)
        return;
    SymbolBox()->setEditText(m_symbol);
    LoadHostPosition();
    SetStatus(0, QString::fromLatin1(kLoading));
    ChangeSymbol();
}

void CChartDlg::OnSymbolEdited()
{
    // The box shows the chosen entry or the typed text; case counts.
    Command(ID_DRAW_CHART)->setEnabled(m_symbolBar->Text() != m_symbol);
}

void CChartDlg::OnDataTypeChanged(bool forced)
{
    QComboBox* box = DataTypeBox();
    const int selection = box->currentIndex();
    if (selection < 0) {
        box->setCurrentIndex(m_settings.dataType);
        return;
    }
    if (selection != m_settings.dataType || forced) {
        m_settings.dataType = selection;
        m_settings.requestType = m_settings.recentType[size_t(selection)];
        const bool symbol = !m_symbolBar->Text().isEmpty();
        if (symbol)
            RemoveRecord();
        CChartSettings::WriteInt(QString::fromLatin1(value::kDataType), selection);
        if (symbol)
            ChangeSymbol();
    }
    IntervalBox()->setEnabled(m_settings.dataType == CHistChartDrawManager::Minute);
}

void CChartDlg::OnIntervalChanged()
{
    QComboBox* box = IntervalBox();
    const int selection = box->currentIndex();
    if (selection < 0) {
        box->setCurrentIndex(m_settings.intervalIndex);
        return;
    }
    if (selection == m_settings.intervalIndex)
        return;
    m_settings.intervalIndex = selection;
    CChartSettings::WriteInt(QString::fromLatin1(value::kIntervalIndex), selection);
    Command(ID_DRAW_CHART)->setEnabled(true);
    const bool symbol = !m_symbolBar->Text().isEmpty();
    if (symbol)
        RemoveRecord();
    CChartSettings::WriteInt(QString::fromLatin1(value::kDataType), m_settings.dataType);
    if (symbol)
        ChangeSymbol();
}

void CChartDlg::AddRecentSymbol()
{
    QComboBox* box = SymbolBox();
    const QString text = box->currentText();
    if (text.isEmpty())
        return;
    if (const int found = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive); found >= 0)
        box->removeItem(found);
    if (box->count() >= kRecentSymbols) {
        const QString dropped = box->itemText(box->count() - 1);
        box->removeItem(box->count() - 1);
        // Positions are kept under the host caption the chart gave the host.
        const QString caption = HostCaptionFor(dropped);
        CChartSettings::DeleteValue(ValueName(value::kHostRect, caption));
        CChartSettings::DeleteValue(ValueName(value::kHostMaximized, caption));
    }
    box->insertItem(0, text);
    box->setCurrentIndex(0);
    SaveRecentSymbols();
}

void CChartDlg::SaveRecentSymbols()
{
    QComboBox* box = SymbolBox();
    for (int i = 0; i < box->count(); ++i)
        CChartSettings::WriteText(ValueName(value::kRecentSymbol, QString::number(i)), box->itemText(i));
}

// --- the host window's place

void CChartDlg::LoadHostPosition()
{
    QWidget* host = HostWindow();
    const QString caption = host ? host->windowTitle() : QString();
    m_hostRect = QRect(0, 0, kDefaultHostWidth, kDefaultHostHeight);
    m_hostMaximized = false;
    if (const auto v = RegistryStore::value(RegRoot::CurrentUser, kSettingsKey, ValueName(value::kHostRect, caption));
        v && v->type == REG_BINARY_T && v->data.size() == 16) {
        const auto* e = reinterpret_cast<const qint32*>(v->data.constData());
        const int l = qFromLittleEndian(e[0]), t = qFromLittleEndian(e[1]);
        const int r = qFromLittleEndian(e[2]), b = qFromLittleEndian(e[3]);
        m_hostRect = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
    }
    if (const auto v =
            RegistryStore::value(RegRoot::CurrentUser, kSettingsKey, ValueName(value::kHostMaximized, caption)))
        m_hostMaximized = v->dword().value_or(0) == 1;
}

void CChartDlg::ApplyHostPosition()
{
    QWidget* host = HostWindow();
    if (!host)
        return;
    // Kept on the work area with its frame, as every placed window is.
    PlaceTopLevel(host, m_hostRect, m_hostRect.size());
    if (m_hostMaximized)
        host->showMaximized();
}

void CChartDlg::SaveHostPosition()
{
    QWidget* host = HostWindow();
    if (!host)
        return;
    const QString caption = host->windowTitle();
    const QRect r = host->isMaximized() || host->isMinimized() ? host->normalGeometry() : host->geometry();
    const qint32 edges[4] = {qToLittleEndian(qint32(r.left())), qToLittleEndian(qint32(r.top())),
                             qToLittleEndian(qint32(r.left() + r.width())),
                             qToLittleEndian(qint32(r.top() + r.height()))};
    RegistryStore::writeValue(RegRoot::CurrentUser, kSettingsKey,
                              RegValue{ValueName(value::kHostRect, caption), REG_BINARY_T,
                                       QByteArray(reinterpret_cast<const char*>(edges), sizeof edges)});
    RegistryStore::writeDword(RegRoot::CurrentUser, kSettingsKey, ValueName(value::kHostMaximized, caption),
                              host->isMaximized() ? 1 : 0);
}

// --- view, zoom and scroll

void CChartDlg::SyncScrollBar()
{
    if (!m_scrollBar)
        return;
    const auto& scroll = m_view.GetScroll();
    const QSignalBlocker block(m_scrollBar);
    m_scrollBar->setRange(scroll.min, scroll.Limit());
    m_scrollBar->setPageStep(std::max(1, scroll.page));
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setValue(scroll.position);
}

void CChartDlg::UpdateZoomButtons()
{
    Command(ID_ZOOM_IN)->setEnabled(m_view.IsZoomInEnabled());
    Command(ID_ZOOM_OUT)->setEnabled(m_view.IsZoomOutEnabled(m_manager.GetBarCount()));
}

void CChartDlg::OnZoom(bool in)
{
    const auto position = in ? m_view.ZoomIn(m_manager.GetBarCount()) : m_view.ZoomOut();
    if (!position)
        return;
    SyncScrollBar();
    m_manager.RedrawAll(*position);
    SyncScrollBar();
    UpdateZoomButtons();
    if (m_manager.GetBarCount() > 0 && !m_link.IsDown() && m_placement.State() == CTrendPlacement::kIdle)
        SetStatus(0, QString::fromLatin1(kAvailable).arg(m_manager.GetBarCount()).arg(m_view.GetDisplayedCount()));
}

void CChartDlg::OnScroll(int position)
{
    const auto next = m_view.OnHorizontalScroll(CChartViewState::ThumbTrack, position);
    if (!next)
        return;
    m_manager.RedrawAll(*next);
    SyncScrollBar();
}

// --- commands on the panes

void CChartDlg::ApplyPaneColors()
{
    const ChartPaneSettings& s = m_settings.pane;
    CChart2D* price = m_panes[0];
    price->SetBackgroundColor(s.background);
    price->SetForegroundColor(s.priceLabel);
    for (int pane = 1; pane < kPanes; ++pane) {
        m_panes[size_t(pane)]->SetBackgroundColor(s.background);
        const int type = StudyType(pane - 1);
        if (type >= 0)
            m_panes[size_t(pane)]->SetForegroundColor(
                CChartSettings::ColorOf(m_settings.studyLabelColor[size_t(type)]));
    }
}

void CChartDlg::ApplyGrid()
{
    SuspendDrawing();
    for (CChart2D* pane : m_panes)
        pane->SetMarkerShown(m_settings.pane.showPriceBar);
    if (m_manager.GetBarCount() > 0)
        m_manager.RedrawAll(m_view.GetScroll().position);
    ResumeDrawing();
}

void CChartDlg::OnGrid()
{
    m_settings.pane.grid = Command(ID_GRID)->isChecked();
    CChartSettings::WriteInt(QString::fromLatin1(value::kGrid), m_settings.pane.grid ? 1 : 0);
    SetStatus(0, QString::fromLatin1(kUpdatingGrid));
    m_manager.GetPriceChart().SetupPane();
    PrepareStudyPanes();
    ApplyGrid();
    SetStatus(0, QString::fromLatin1(kReady));
}

void CChartDlg::PrepareStudyPanes()
{
    for (const auto& study : m_manager.GetStudyCharts())
        if (study)
            study->PreparePane();
}

void CChartDlg::OnPriceBar()
{
    m_settings.pane.showPriceBar = Command(ID_PRICE_BAR)->isChecked();
    CChartSettings::WriteInt(QString::fromLatin1(value::kShowPriceBar), m_settings.pane.showPriceBar ? 1 : 0);
    SuspendDrawing();
    for (CChart2D* pane : m_panes) {
        pane->SetMarkerShown(m_settings.pane.showPriceBar);
        pane->SetHeaderShown(m_settings.pane.showPriceBar);
    }
    if (m_manager.GetBarCount() > 0)
        m_manager.GetPriceChart().UpdateHeader();
    ResumeDrawing();
}

void CChartDlg::OnRestoreData(bool ticks)
{
    if (!m_manager.IsModified())
        return;
    const char* question = ticks ? kRestoreTicksQuestion : kRestoreBarsQuestion;
    const char* caption = ticks ? kRestoreTicksCaption : kRestoreBarsCaption;
    if (Dialogs::messageBox(this, QString::fromLatin1(question), QString::fromLatin1(caption), MB_YESNO) != IDYES)
        return;
    RemoveRecord();
    m_firstCompletionPending = true;
    StartRequest();
    m_manager.RedrawAll(m_view.GetScroll().position);
}

void CChartDlg::SetMaximized(int pane)
{
    m_settings.maximizedPane = pane;
    CChartSettings::WriteInt(QString::fromLatin1(value::kMaximized), pane);
}

void CChartDlg::SetMinimized(int pane, bool on)
{
    m_settings.minimized[size_t(pane)] = on;
    CChartSettings::WriteInt(QString::fromLatin1(value::kPaneMinimized).arg(pane), on ? 1 : 0);
}

void CChartDlg::OnMaximizeChart()
{
    SetMaximized(m_currentPane);
    LayoutPanes();
}

void CChartDlg::OnMinimizeChart()
{
    const int c = m_currentPane;
    const int n = DisplayedStudyCount();
    SetMinimized(c, true);
    if (m_settings.maximizedPane == c) {
        SetMaximized(kNoMaximizedPane);
        int minimized = 0;
        for (int i = 0; i <= n; ++i)
            minimized += m_settings.minimized[size_t(i)] ? 1 : 0;
        if (minimized >= n)
            for (int i = 0; i <= n; ++i)
                SetMinimized(i, i == c);
    }
    int open = 0, last = -1;
    for (int i = 0; i <= n; ++i)
        if (!m_settings.minimized[size_t(i)]) {
            ++open;
            last = i;
        }
    if (open == 1)
        SetMaximized(last);
    LayoutPanes();
}

void CChartDlg::OnRestoreChart()
{
    const int c = m_currentPane;
    const int n = DisplayedStudyCount();
    const int m = m_settings.maximizedPane;
    if (m == c) {
        SetMaximized(kNoMaximizedPane);
        int minimized = 0;
        for (int i = 0; i <= n; ++i)
            minimized += m_settings.minimized[size_t(i)] ? 1 : 0;
        if (minimized >= n) {
            for (int i = 0; i <= n; ++i)
                SetMinimized(i, false);
        } else if (m_settings.minimized[size_t(c)]) {
            SetMinimized(c, false);
        }
    } else if (m != kNoMaximizedPane) {
        for (int i = 0; i <= n; ++i)
            SetMinimized(i, !(i == c || i == m));
        SetMaximized(kNoMaximizedPane);
    } else {
        SetMinimized(c, false);
    }
    LayoutPanes();
}

// --- the settings sheet

void CChartDlg::EditSettings()
{
    CSettingSheet sheet(QString::fromLatin1(kSheetCaption), nullptr, 0);
    sheet.SetValues(CSettingSheetExchange::Fill(m_settings, DataTypeBox()->currentIndex(),
                                                IntervalBox()->currentIndex()));
    // The chart stays live while the sheet is open: what it shows is
    // applied only once the sheet is closed with OK.
    const int result = sheet.DoModal();
    if (result != IDOK || m_destroyed)
        return;
    ApplyEditedSettings(CSettingSheetExchange::Store(sheet.Values(), m_settings));
}

void CChartDlg::ApplyEditedSettings(const SettingChanges& changes)
{
    m_rescale = changes.rescale;
    if (changes.dataKind || changes.interval) {
        const QSignalBlocker kind(DataTypeBox());
        const QSignalBlocker interval(IntervalBox());
        DataTypeBox()->setCurrentIndex(m_settings.dataType);
        IntervalBox()->setCurrentIndex(m_settings.intervalIndex);
        IntervalBox()->setEnabled(m_settings.dataType == CHistChartDrawManager::Minute);
        SetStatus(2, DataKindText());
    }
    if (!m_symbol.isEmpty())
        SymbolBox()->setEditText(m_symbol);
    SuspendDrawing();
    // A new study list re-divides the panes: kept studies keep their share and state.
    if (changes.studyList) {
        m_resizer.ReassignFractions(changes.studyTypes);
        m_manager.CreateStudyCharts();
        LayoutPanes();
    }
    if (changes.colors)
        ApplyPaneColors();
    if (changes.grid) {
        Command(ID_GRID)->setChecked(m_settings.pane.grid);
        SetStatus(0, QString::fromLatin1(kUpdatingGrid));
    }
    // The price pane takes its colours, style, grid and value-axis side in one setup.
    if (changes.colors || changes.grid || changes.yAxis || changes.priceStyle || changes.overlays)
        m_manager.GetPriceChart().SetupPane();
    // The study panes take the same value-axis side and margins, grid and colours.
    if (changes.colors || changes.grid || changes.yAxis)
        PrepareStudyPanes();
    if (changes.grid) {
        ApplyGrid();
        SetStatus(0, QString::fromLatin1(kReady));
    }
    // The trendlines drawn so far, and those to come, take their kinds' new styles.
    if (changes.trendlines) {
        ApplyTrendlineStyles();
        RedrawTrendlines();
    }
    if (changes.zoom) {
        m_view.SetZoomLevel(m_settings.zoomLevel);
        SyncScrollBar();
    }
    const bool charted = !m_symbol.isEmpty() && m_layoutReady;
    if (charted && !ChangeSymbol()) {
        if (m_settings.dataType <= CHistChartDrawManager::Minute) {
            RemoveRecord();
            m_firstCompletionPending = true;
            StartRequest();
        } else if (m_manager.GetBarCount() > 0) {
            m_manager.RedrawAll(m_view.GetScroll().position);
        }
    } else if (!charted && !changes.studyList && changes.studyParameters && m_manager.GetBarCount() > 0) {
        m_manager.RedrawAll(m_view.GetScroll().position);
    }
    ResumeDrawing();
}

// --- the lost link

void CChartDlg::ShowLinkState()
{
    const bool down = m_link.IsDown();
    if (m_panes[0])
        FeedLinkState::MarkStale(m_panes[0], down);
    if (down)
        SetStatus(0, m_link.StatusText());
}

// --- the panes' owner

CChart2D* CChartDlg::PaneControl(int pane)
{
    return pane >= 0 && pane < kPanes ? m_panes[size_t(pane)] : nullptr;
}

int CChartDlg::PaneWidth() const
{
    return m_panes[0] ? m_panes[0]->width() : width();
}

int CChartDlg::StudyType(int study) const
{
    return study >= 0 && size_t(study) < m_settings.studyTypes.size() ? m_settings.studyTypes[size_t(study)] : -1;
}

int CChartDlg::IntervalMinutes() const
{
    return kIntervalMinutes[size_t(std::clamp(m_settings.intervalIndex, 0, int(kIntervalMinutes.size()) - 1))];
}

bool CChartDlg::IsPaneMinimized(int pane) const
{
    return pane >= 0 && pane < kPanes && m_settings.minimized[size_t(pane)];
}

void CChartDlg::SuspendDrawing()
{
    ++m_priceHold;
    if (m_allHold++ == 0)
        for (CChart2D* pane : m_panes)
            if (pane)
                pane->SetBatchUpdate(true);
}

void CChartDlg::ResumeDrawing()
{
    if (m_priceHold > 0)
        --m_priceHold;
    if (m_allHold > 0 && --m_allHold == 0)
        for (CChart2D* pane : m_panes)
            if (pane)
                pane->SetBatchUpdate(false);
}

void CChartDlg::ShowScrollBar(bool shown)
{
    if (m_scrollBar)
        m_scrollBar->setVisible(shown);
}

void CChartDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

bool CChartDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_paneArea && event->type() == QEvent::Resize && m_layoutReady)
        LayoutAndStatusBar();
    else if (watched == m_dragBar && event->type() == QEvent::Paint) {
        PaintDragBar();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- the pane layout

void CChartDlg::LayoutPanes()
{
    if (!m_paneArea)
        return;
    m_resizer.Layout(m_paneArea->height());
    PlacePanes();
}

void CChartDlg::PlacePanes()
{
    const int panes = m_resizer.PaneCount();
    const int w = m_paneArea->width();
    for (int pane = 0; pane < kPanes; ++pane) {
        CChart2D* control = m_panes[size_t(pane)];
        if (pane < panes) {
            control->setGeometry(0, m_resizer.Top(pane), w, m_resizer.Height(pane));
            control->show();
        } else {
            control->setGeometry(0, m_resizer.Bottom(), w, 0);
            control->hide();
        }
    }
    ResizePaneControls();
}

void CChartDlg::ResizePaneControls()
{
    if (m_symbol.isEmpty() || m_manager.GetBarCount() <= 0 || m_firstCompletionPending)
        return;
    m_manager.RedrawAll(m_view.GetScroll().position);
}

void CChartDlg::LayoutAndStatusBar()
{
    // The status parts keep their widths from the right edge; the panes
    // redraw with their extra series at the new bar width.
    LayoutPanes();
}

void CChartDlg::ConnectPaneMouse(int pane)
{
    CChart2D* control = m_panes[size_t(pane)];
    connect(control, &CChart2D::mouseDown, this,
            [this, pane](int button, int, int x, int y) { OnPaneMouse(pane, PaneMouse::Down, button, x, y); });
    connect(control, &CChart2D::mouseMove, this,
            [this, pane](int button, int, int x, int y) { OnPaneMouse(pane, PaneMouse::Move, button, x, y); });
    connect(control, &CChart2D::mouseUp, this,
            [this, pane](int button, int, int x, int y) { OnPaneMouse(pane, PaneMouse::Up, button, x, y); });
    connect(control, &CChart2D::keyDown, this, [this](int key, int) { OnPaneKey(key); });
}

void CChartDlg::OnPaneMouse(int pane, PaneMouse kind, int button, int x, int y)
{
    const int stacked = y + m_resizer.Top(pane);
    CChart2D* control = m_panes[size_t(pane)];
    switch (kind) {
    case PaneMouse::Down:
        if (button == chart2d::kButtonRight) {
            if (m_placement.State() != CTrendPlacement::kIdle) {
                SuspendDrawing();
                SetStatus(0, m_placement.Cancel());
                ResumeDrawing();
                return;
            }
            OnPaneRightDown(stacked, x, y);
            return;
        }
        if (button != chart2d::kButtonLeft)
            return;
        if (m_placement.State() != CTrendPlacement::kIdle) {
            if (pane == 0)
                OnPlacementClick(x, y);
            return;
        }
        // Placement state 0: a border drag, else the price pane's data tip.
        if (m_resizer.OnPaneMouseDown(stacked)) {
            control->grabMouse();
            ShowDragBar();
        } else if (pane == 0) {
            ShowDataTip(x, y);
        }
        return;
    case PaneMouse::Move: {
        if (m_placement.State() != CTrendPlacement::kIdle) {
            if (pane == 0)
                OnPlacementMove(x, y);
            return;
        }
        MoveMarker(pane, x, y);
        const bool split = m_resizer.OnPaneMouseMove(stacked) == CChartsResizer::Cursor::Split;
        control->setCursor(split ? Qt::SplitVCursor : Qt::ArrowCursor);
        if (m_resizer.IsDragging())
            ShowDragBar();
        return;
    }
    case PaneMouse::Up:
        if (!m_resizer.IsDragging())
            return;
        control->releaseMouse();
        m_dragBar->hide();
        switch (m_resizer.OnPaneMouseUp(stacked)) {
        case CChartsResizer::DragEnd::Layout:
            LayoutPanes();
            break;
        case CChartsResizer::DragEnd::Place:
            PlacePanes();
            break;
        default:
            break;
        }
        return;
    }
}

void CChartDlg::ShowDragBar()
{
    m_dragBar->setGeometry(0, 0, m_paneArea->width(), m_paneArea->height());
    m_dragBar->raise();
    m_dragBar->show();
    m_dragBar->update();
}

// --- the panes' mouse and keys

std::pair<int, int> CChartDlg::NearestBar(int x, int y) const
{
    const CChart2D* chart = m_panes[0];
    if (!m_manager.IsBarData()) {
        int series = 0, point = 0, distance = CChartPaneEvents::kNoDistance;
        if (chart->NearestPoint(1, x, y, chart2d::kSearchXY, series, point, distance) != chart2d::kSuccess)
            return {0, CChartPaneEvents::kNoDistance};
        return {point, distance};
    }
    // Bars: the distance to each displayed bar's high-low line.
    std::vector<std::pair<QPoint, QPoint>> segments;
    const int n = std::min(chart->PointCount(1, 1), m_view.GetDisplayedCount());
    segments.reserve(size_t(std::max(0, n)));
    for (int p = 1; p <= n; ++p) {
        QPoint high(-100000, -100000), low(-100000, -100000);
        if (!chart->IsHole(1, chart->Y(1, 1, p))) {
            chart->DataToPixel(1, chart->X(1, 1, p), chart->Y(1, 1, p), high.rx(), high.ry());
            chart->DataToPixel(1, chart->X(1, 2, p), chart->Y(1, 2, p), low.rx(), low.ry());
        }
        segments.emplace_back(high, low);
    }
    return CChartPaneEvents::NearestSegment(QPoint(x, y), segments);
}

void CChartDlg::MoveMarker(int pane, int x, int y)
{
    if (!m_settings.pane.showPriceBar || m_firstCompletionPending || m_manager.GetBarCount() <= 0)
        return;
    CChart2D* chart = m_panes[size_t(pane)];
    int series = 0, point = 0, distance = 0, found = 0;
    if (pane == 0 && chart->NearestPoint(1, x, y, chart2d::kSearchXY, series, point, distance) == chart2d::kSuccess &&
        distance < CChartPaneEvents::kMarkerDistance && point > 0)
        found = point;
    else if (chart->NearestPoint(1, x, y, chart2d::kSearchX, series, point, distance) == chart2d::kSuccess)
        found = point;
    if (found <= 0 || found == m_cursor)
        return;
    m_cursor = found;
    SuspendDrawing();
    for (int k = 0; k < m_resizer.PaneCount(); ++k)
        m_panes[size_t(k)]->SetMarkerPoint(found);
    m_manager.GetPriceChart().UpdateHeader();
    for (const auto& study : m_manager.GetStudyCharts())
        if (study)
            study->UpdateHeader();
    ResumeDrawing();
}

void CChartDlg::ShowDataTip(int x, int y)
{
    if (IsPaneMinimized(0) || m_manager.GetBarCount() <= 0 || m_firstCompletionPending)
        return;
    CChart2D* chart = m_panes[0];
    if (m_tipLabel == 0 || m_tipLabel > chart->LabelCount())
        m_tipLabel = chart->AddLabel();
    chart->SetLabelVisible(m_tipLabel, false);
    const auto [point, distance] = NearestBar(x, y);
    if (point <= 0 || distance > CChartPaneEvents::kTipDistance)
        return;
    SetStatus(0, QString::fromLatin1(kMakingInfoText));
    chart->SetLabelText(m_tipLabel, m_manager.GetDataTipText(point));
    const double px = chart->X(1, 1, point), py = chart->Y(1, 1, point);
    chart->AttachLabelToData(m_tipLabel, 1, px, py);
    QPoint pixel;
    chart->DataToPixel(1, px, py, pixel.rx(), pixel.ry());
    chart->SetLabelAnchor(m_tipLabel, CChartPaneEvents::TipAnchor(pixel, x, chart->PlotRect()));
    chart->SetLabelVisible(m_tipLabel, true);
    SetStatus(0, QString::fromLatin1(kReady));
}

void CChartDlg::OnPaneRightDown(int stacked, int x, int y)
{
    // The pane under the click: the first whose next pane starts below it.
    const int panes = m_resizer.PaneCount();
    int pane = panes - 1;
    for (int k = 0; k + 1 < panes; ++k)
        if (m_resizer.Top(k + 1) > stacked) {
            pane = k;
            break;
        }
    m_currentPane = pane;
    const int m = m_settings.maximizedPane;
    if (pane == 0 && ((!IsPaneMinimized(0) && m == kNoMaximizedPane) || m == 0) && m_manager.GetBarCount() > 0 &&
        !m_firstCompletionPending) {
        const auto [point, distance] = NearestBar(x, y);
        if (!m_manager.IsBarData() && point <= 0)
            return;
        if (point > 0 && distance <= CChartPaneEvents::kTipDistance) {
            AskDeletion(point);
            return;
        }
    }
    QMenu* menu = BuildPaneMenu(pane, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_panes[size_t(pane)]->mapToGlobal(QPoint(x, y)));
}

QMenu* CChartDlg::BuildPaneMenu(int pane, QWidget* parent)
{
    const bool price = pane == 0;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::number(price ? kPricePaneMenu : kStudyPaneMenu));
    const auto add = [&](int id, const char* text, bool enabled) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setObjectName(QString::number(id));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    const int m = m_settings.maximizedPane;
    const CChartPaneEvents::PaneItems items =
        price ? CChartPaneEvents::PricePaneItems(DisplayedStudyCount(), IsPaneMinimized(0), m)
              : CChartPaneEvents::StudyPaneItems(pane, IsPaneMinimized(pane), m);
    if (price) {
        const bool modified = m_manager.IsModified();
        add(ID_RESTORE_TICKS, kRestoreTicksText, modified && !m_manager.IsBarData());
        add(ID_RESTORE_BARS, kRestoreBarsText, modified && m_manager.IsBarData());
        menu->addSeparator();
        QMenu* draw = menu->addMenu(QString::fromLatin1(kDrawTrendlinesText));
        for (int kind = 0; kind < CBaseTrend::kKinds; ++kind) {
            const int id = ID_TRENDLINES[size_t(kind)];
            QAction* action = draw->addAction(QString::fromLatin1(kTrendlineKindNames[size_t(kind)]));
            action->setObjectName(QString::number(id));
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
        const bool any = m_trends.GetCount() > 0;
        add(ID_DELETE_TRENDLINE, kDeleteTrendlineText, any);
        add(ID_DELETE_ALL_TRENDLINES, kDeleteAllTrendlinesText, any);
        menu->addSeparator();
    }
    add(ID_MAXIMIZE_CHART, kMaximizeChartText, items.maximize);
    add(ID_RESTORE_CHART, kRestoreChartText, items.restore);
    add(ID_MINIMIZE_CHART, kMinimizeChartText, items.minimize);
    return menu;
}

void CChartDlg::AskDeletion(int point)
{
    CChart2D* chart = m_panes[0];
    const int d = point + m_view.GetFirstVisibleIndex() - 1;
    if (d < 0 || d >= m_manager.GetBarCount())
        return;
    const auto time = m_manager.GetTime(d).dateTime;
    const QString date = time.FormatQ("%Y/%m/%d");
    QString text, caption;
    if (m_manager.IsBarData()) {
        std::optional<std::vector<double>> prices;
        if (!chart->IsHole(1, chart->Y(1, 1, point))) {
            prices.emplace();
            for (int s = 1; s <= 4; ++s)
                prices->push_back(chart->Y(1, s, point));
        }
        text = CChartPaneEvents::IntervalQuestion(m_manager.GetDataType(), time.FormatQ("%H:%M:%S"), date, prices);
        caption = QString::fromLatin1(kIntervalDeletionCaption);
    } else {
        text = CChartPaneEvents::TickQuestion(m_manager.GetClose(d), m_manager.GetVolume(d),
                                              m_manager.GetTimeText(d, false), date);
        caption = QString::fromLatin1(kTickDeletionCaption);
    }
    if (Dialogs::messageBox(this, text, caption, MB_YESNO) != IDYES)
        return;
    m_manager.RemoveBar(d);
    m_lastRows = m_request->GetRowCount();
    m_manager.RedrawAll(m_view.GetScroll().position);
}

void CChartDlg::OnPaneKey(int key)
{
    // Letters and digits typed into a pane start a new symbol.
    const QString start = CChartPaneEvents::SymbolStart(QString(QChar(key)));
    if (start.isEmpty() || !SymbolBox())
        return;
    SymbolBox()->setFocus();
    SymbolBox()->setEditText(start);
    SymbolBox()->lineEdit()->setCursorPosition(int(start.size()));
}

// --- trendlines

void CChartDlg::ApplyTrendlineStyles()
{
    for (int kind = 0; kind < CBaseTrend::kKinds; ++kind) {
        const QString kindName = QString::fromLatin1(kTrendlineKindNames[size_t(kind)]);
        const auto stored = [&](const char* format, int fallback) {
            return m_settings.trendlineValues.value(QString::fromLatin1(format).arg(kindName), fallback);
        };
        CTrendPlacement::KindStyle style;
        style.color = CChartSettings::ColorOf(stored(value::kTrendlineColor, 0));
        style.width = std::max(1, stored(value::kTrendlineWidth, 1));
        style.extendable = stored(value::kTrendlineExtendable, 1) != 0;
        m_placement.SetStyle(kind, style);
        CTrendList& list = m_trends.List(kind);
        list.SetColor(style.color);
        list.SetWidth(style.width);
        list.SetExtendable(style.extendable);
    }
    m_trendSurface.SetRetracementColor(m_placement.Style(CBaseTrend::FibonacciRetracements).color);
}

bool CChartDlg::ConfirmTrendlineDeletion(CBaseTrend& trend)
{
    // The line flashes while the question is open.
    const auto connection = connect(&m_flash, &QTimer::timeout, this, [this, &trend] {
        SuspendDrawing();
        trend.ToggleHighlight(m_trendSurface);
        ResumeDrawing();
    });
    m_flash.start();
    SetStatus(0, QString::fromLatin1(kConfirmDeleting));
    const int answer =
        Dialogs::messageBox(this, QString::fromLatin1(kDeleteFlashingQuestion), QString(), MB_YESNO);
    m_flash.stop();
    disconnect(connection);
    return answer == IDYES;
}

int CChartDlg::BarAt(int x, int y, double& price) const
{
    const CChart2D* chart = m_panes[0];
    double dx = 0, dy = 0;
    price = 0;
    if (chart->PixelToData(1, x, y, dx, dy) != chart2d::kSuccess || !chart->PlotRect().contains(x, y))
        return -1;
    price = dy;
    const int m = int(chart->AxisShownRange(chart2d::Axis::X).first);
    return m_view.GetFirstVisibleIndex() + int(dx + 0.5) - m;
}

void CChartDlg::OnPlacementClick(int x, int y)
{
    double price = 0;
    const int bar = BarAt(x, y, price);
    // Outside the plot or beyond the data: nothing, the prompt stays.
    if (bar < 0 && m_placement.State() != CTrendPlacement::kDelete)
        return;
    const QString prompt = m_placement.Click(bar, price, x, y);
    if (!prompt.isEmpty())
        SetStatus(0, prompt);
}

void CChartDlg::OnPlacementMove(int x, int y)
{
    const CChart2D* chart = m_panes[0];
    double dx = 0, dy = 0;
    if (!m_placement.IsPlacing() || chart->PixelToData(1, x, y, dx, dy) != chart2d::kSuccess ||
        !chart->PlotRect().contains(x, y))
        return;
    m_placement.Move(dx, dy, int(chart->AxisShownRange(chart2d::Axis::X).first));
}

int CChartDlg::TrendlineSeriesCount() const
{
    return m_trends.NextSeries() - CTrendList::kFirstSeries;
}

void CChartDlg::RedrawTrendlines()
{
    m_trends.RedrawAll();
}

// --- printing

void CChartDlg::Print()
{
    QPrinter printer;
    PrintDialogOptions options;
    options.flags = PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE;
    if (Dialogs::print(this, printer, options) != IDOK) {
        SymbolBox()->setFocus();
        return;
    }
    const bool drawChart = Command(ID_DRAW_CHART)->isEnabled();
    Command(ID_DRAW_CHART)->setEnabled(false);
    SetStatus(0, QString::fromLatin1(kPrinting));
    PrintChart(printer);
    Command(ID_DRAW_CHART)->setEnabled(drawChart);
    SetStatus(0, QString::fromLatin1(kReady));
    SymbolBox()->setFocus();
}

bool CChartDlg::PrintChart(QPrinter& printer)
{
    printer.setDocName(QString::fromLatin1(kPrintDocument));
    QPainter painter;
    if (!painter.begin(&printer)) {
        qCWarning(lcChartWindow) << "the chart could not be printed: the document did not start";
        return false;
    }
    {
        const int panes = m_resizer.PaneCount();
        QSize picture(m_panes[0]->width(), 0);
        for (int k = 0; k < panes; ++k)
            picture.rheight() += m_panes[size_t(k)]->height();
        const QRect page = painter.viewport();
        QFont font(QString::fromLatin1(kPrintFont));
        font.setStyleHint(QFont::Serif);
        font.setPointSizeF(kPrintFontPoints);
        painter.setFont(font);
        const int line = QFontMetrics(font, &printer).height();
        const QString kind = m_settings.dataType == CHistChartDrawManager::Minute
                                 ? QString::fromLatin1(kMinuteChartFormat).arg(IntervalMinutes())
                                 : QString::fromLatin1(kDataKinds[size_t(m_settings.dataType)]);
        painter.drawText(QRect(page.left(), page.top(), page.width(), line), Qt::AlignHCenter | Qt::TextExpandTabs,
                         CChartPrintLayout::Title(m_symbol, kind, QDateTime::currentDateTime()));
        const QRect area(page.left(), page.top() + 2 * line, page.width(), page.height() - 2 * line);
        const QRect target = CChartPrintLayout::Fit(picture, area);
        const double scale = picture.width() > 0 ? double(target.width()) / picture.width() : 0;
        double top = target.top();
        for (int k = 0; k < panes && scale > 0; ++k) {
            CChart2D* pane = m_panes[size_t(k)];
            const double h = pane->height() * scale;
            // Each pane renders as on the screen, finer, and is scaled onto
            // the page; its texts keep their size against the chart.
            QImage image(pane->size() * kPrintPixelRatio, QImage::Format_RGB32);
            image.setDevicePixelRatio(kPrintPixelRatio);
            {
                QPainter p(&image);
                pane->Render(p, QRect(QPoint(0, 0), pane->size()));
            }
            painter.drawImage(QRectF(target.left(), top, target.width(), h), image);
            top += h;
        }
    }
    return painter.end();
}

void CChartDlg::PaintDragBar()
{
    // Five one-pixel rows centred on the border, checkered.
    QPainter p(m_dragBar);
    const int y = m_resizer.DragY();
    const int w = m_dragBar->width();
    for (int row = -2; row <= 2; ++row)
        for (int x = (row + 2) % 2; x < w; x += 2)
            p.fillRect(x, y + row, 1, 1, Qt::black);
}

void CChartDlg::Destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_progress.stop();
    if (m_resizeHost && m_layoutReady)
        SaveHostPosition();
    if (m_request) {
        CChartRequestManager& manager = CChartRequestManager::Instance();
        if (!m_symbol.isEmpty())
            manager.RemoveRequest(m_request);
        m_request->DetachOwner();
        m_manager.SetRequest(nullptr);
        // Complete: freed now; still loading: the thread frees it at its last line.
        manager.Release(m_request);
        m_request = nullptr;
    }
}

} // namespace halv
