#include "controls/chart/window/chartdlg.h"

#include "common/keeprectonscreen.h"
#include "common/symbolsearch.h"
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartrequestmanager.h"
#include "controls/chart/panes/histstudyfactory.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "controls/chart/window/chartwindowlog.h"
#include "controls/chart/pages/chartpagetexts.h"
#include "controls/chart/pages/settingsheet.h"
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

    // The panes: the price pane fills the area; study panes wait for their layout.
    m_paneArea = new QWidget(this);
    m_paneArea->setObjectName(QStringLiteral("panes"));
    auto* paneLayout = new QVBoxLayout(m_paneArea);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    for (int pane = 0; pane < kPanes; ++pane) {
        auto* control = new CChart2D(m_paneArea);
        control->setObjectName(QString::number(kPriceCtrlId + pane));
        m_panes[size_t(pane)] = control;
        if (pane == 0)
            paneLayout->addWidget(control, 1);
        else
            control->hide();
    }
    layout->addWidget(m_paneArea, 1);
    LayOutStudyPanes();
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
        statusLayout->addWidget(label, part == 0 ? 4 : 1);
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
    m_layoutReady = true;
    m_initialising = false;
    OnDataTypeChanged(true);
    Command(ID_DRAW_CHART)->setEnabled(false);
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
    // Print comes with its own piece.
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
        if (m_settings.pane.fixedScale)
            m_rescale = true;
        m_progress.stop();
        RemoveRecord();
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
    bool showAvailable = false;
    if (complete && m_firstCompletionPending) {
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
        if (!m_link.IsDown())
            SetStatus(0, QString::fromLatin1(kProgress[size_t(m_settings.dataType)]).arg(rows));
    }
    if (showAvailable && !m_link.IsDown())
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
    if (m_manager.GetBarCount() > 0 && !m_link.IsDown())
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
    ApplyGrid();
    SetStatus(0, QString::fromLatin1(kReady));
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
}

// --- the settings sheet

void CChartDlg::EditSettings()
{
    CSettingSheet sheet(QString::fromLatin1(kSheetCaption), nullptr, 0);
    sheet.SetValues(CSettingSheetExchange::Fill(m_settings, DataTypeBox()->currentIndex(),
                                                IntervalBox()->currentIndex()));
    // The window's timer waits while the sheet is open.
    const bool polling = m_progress.isActive();
    m_progress.stop();
    const int result = sheet.DoModal();
    if (polling && !m_destroyed)
        m_progress.start();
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
    if (changes.studyList) {
        m_manager.CreateStudyCharts();
        LayOutStudyPanes();
    }
    SuspendDrawing();
    if (changes.colors)
        ApplyPaneColors();
    if (changes.grid) {
        Command(ID_GRID)->setChecked(m_settings.pane.grid);
        SetStatus(0, QString::fromLatin1(kUpdatingGrid));
    }
    // The price pane takes its colours, style, grid and value-axis side in one setup.
    if (changes.colors || changes.grid || changes.yAxis || changes.priceStyle || changes.overlays)
        m_manager.GetPriceChart().SetupPane();
    if (changes.grid) {
        ApplyGrid();
        SetStatus(0, QString::fromLatin1(kReady));
    }
    // The trendlines take their kinds' new styles.
    if (changes.trendlines)
        m_manager.RedrawTrendlines();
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

void CChartDlg::LayOutStudyPanes()
{
    // Each displayed pane takes its share of the height; the others wait hidden.
    auto* panes = static_cast<QVBoxLayout*>(m_paneArea->layout());
    const auto& tops = m_settings.paneTops;
    const int shown = DisplayedStudyCount() + 1;
    for (int pane = 0; pane < kPanes; ++pane) {
        CChart2D* control = m_panes[size_t(pane)];
        panes->removeWidget(control);
        if (pane >= shown || size_t(pane + 1) >= tops.size()) {
            control->hide();
            continue;
        }
        constexpr int kStretchUnits = 1000;
        const int share = std::max(1, int((tops[size_t(pane + 1)] - tops[size_t(pane)]) * kStretchUnits + 0.5));
        panes->addWidget(control, share);
        control->show();
    }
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
    if (m_layoutReady && m_manager.GetBarCount() > 0 && !m_firstCompletionPending)
        m_manager.RedrawAll(m_view.GetScroll().position);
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
