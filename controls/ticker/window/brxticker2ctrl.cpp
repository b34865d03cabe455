/*
 * Runs the ticker window: it connects to the feed, watches the symbols of one list and scrolls
 * their trades above a status bar. Feed lines, timer ticks and commands come in through
 * controlMessage; quote lines go to the tape, and the scroll timer moves the tape and repaints.
 * OnCreate starts the connection, OnFeedConnected picks the list, and StartList loads symbols and
 * filter before it asks for quotes. Settings, filter and window place are kept between runs, the
 * last two by list name, so they have to be saved before that name changes.
 */
#include "controls/ticker/window/brxticker2ctrl.h"

#include "common/popupdialog.h"
#include "controls/listdialogs/filterconditions.h"
#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/engine/tickerlists.h"
#include "controls/ticker/engine/tickerlog.h"
#include "controls/ticker/pages/settingspropsheet.h"
#include "controls/ticker/window/filterdlg.h"
#include "controls/ticker/window/quoteboardselection.h"
#include "controls/ticker/window/resynchwarningdlg.h"
#include "feedwire/feedkeyanswer.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/processend.h"
#include "platform/soundplayer.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace halv::ticker {

namespace {

const QString kCaption = QStringLiteral("Ticker");
const QString kStartSound = QStringLiteral(":/ticker/tickerstart.wav");

} // namespace

CBrxTicker2Ctrl::CBrxTicker2Ctrl(QWidget* host)
    : SymbolControl(host, ticker::kDispResizeParentWindow), m_hiColor(ticker::kDefaultHiColor),
      m_loColor(ticker::kDefaultLoColor), m_volColor(ticker::kDefaultVolColor)
{
    setObjectName(QStringLiteral("ticker"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the background before paintEvent, so the strip's painting has to cover it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_settings.LoadSettings();

    m_statusBar = new QWidget(this);
    m_statusBar->setObjectName(QStringLiteral("59393"));
    m_statusBar->setAutoFillBackground(true);
    for (int part = 0; part < 4; ++part) {
        auto* label = m_statusParts[size_t(part)] = new QLabel(m_statusBar);
        label->setObjectName(QStringLiteral("status%1").arg(part));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(3, 0, 3, 0);
    }
    // ShowLinkState writes to the labels and lays them out, so they have to exist before this
    // connection is made and before OnCreate changes the link state.
    connect(&m_link, &FeedLinkState::changed, this, [this] { ShowLinkState(); });
    OnCreate();
}

// The order matters. The filter is saved before ClearTicks empties it, and the stop and end lines
// go out before the socket is disconnected, since SendFeedRequest drops what it gets without a
// connection.
CBrxTicker2Ctrl::~CBrxTicker2Ctrl()
{
    m_filter.Save(m_listName);
    if (m_resizeParentWindow)
        SavePosition();
    // Set first, so that a link lost during the shutdown brings up no message.
    m_closing = true;
    OnClose();
    SendFeedRequest(QString::fromLatin1(ticker::kEndLine), ticker::kNoResponse);
    // Waits for the reader: a line it is handing over is given up.
    m_socket.Disconnect();
    destroyHandle();
    ClearTicks();
    m_tape.ClearRecords();
    m_settings.SaveSettings();
}

// Without the suite running the control marks itself inert and closed, and neither timer nor
// connection is started. Otherwise the result of the connection arrives later, as a message that
// controlMessage hands to OnFeedConnected.
void CBrxTicker2Ctrl::OnCreate()
{
    if (!Corewell::IsSuiteRunning(1)) {
        Dialogs::messageBox(this, QStringLiteral("You must be logged on before running this application."), kCaption,
                            MB_OK | MB_ICONERROR);
        m_inert = true;
        OnClose();
        return;
    }
    m_settings.ApplyAppState();
    ApplyFonts();
    // The period stays for the window's life; a new TimerInterval applies to the next window.
    setTimer(hwnd(), ticker::kScrollTimer, unsigned(m_settings.timerInterval));
    m_socket.SetAcknowledge(true);
    m_link.SetConnecting();
    // StartList ends the waiting state and takes the cursor back.
    m_waiting = true;
    setCursor(Qt::WaitCursor);
    if (m_socket.CreateSocket())
        m_socket.StartConnect(Corewell::GetLevel1Port(), hwnd());
    else
        m_link.SetAbsent();
}

HResult CBrxTicker2Ctrl::putProperty(DispId id, const QVariant& value)
{
    quint32* color = id == ticker::kDispHiColor    ? &m_hiColor
                     : id == ticker::kDispLoColor  ? &m_loColor
                     : id == ticker::kDispVolColor ? &m_volColor
                                                   : nullptr;
    if (!color)
        return SymbolControl::putProperty(id, value);
    bool ok = false;
    // A value that is no number is refused and leaves the colour as it was. The cast below keeps
    // the low 32 bits, so -1 is stored as 0xFFFFFFFF.
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return DISP_E_TYPEMISMATCH;
    *color = quint32(number); // kept, not drawn: the colours come from the settings
    return S_OK;
}

void CBrxTicker2Ctrl::OnStockSymbolChanged()
{
    // Only the name is taken here. The symbols are loaded when OnFeedConnected or ChooseList goes
    // on to StartList.
    m_listName = StockSymbol();
}

void CBrxTicker2Ctrl::SetResizeParentWindow(bool on)
{
    m_resizeParentWindow = on;
    // Does nothing until RestorePosition has given a valid rectangle. OnFeedConnected applies the
    // place again after that, so the property may be set before or after the connection.
    ApplyPosition();
}

LResult CBrxTicker2Ctrl::controlMessage(MsgId msg, WParam wParam, LParam lParam)
{
    switch (msg) {
    case WM_TIMER:
        // The timer goes through the step message, so a scroll step takes the same path whether
        // the timer or another sender asks for it.
        if (wParam == ticker::kScrollTimer)
            sendMessage(hwnd(), ticker::WM_TICKER_SCROLL_STEP);
        return 0;
    case ticker::WM_TICKER_SCROLL_STEP:
        OnScrollStep();
        return 0;
    case WM_FEED_QUOTE_LINE:
        OnQuoteLine(reinterpret_cast<const char*>(lParam));
        return 0;
    case ticker::WM_TICKER_LINES_WAITING:
        OnLinesWaiting();
        return 0;
    case ticker::WM_FEED_CONNECTED:
        OnFeedConnected(wParam == 1);
        return 0;
    case WM_FEED_SOCKET_LOST:
        OnSocketLost();
        return 0;
    case WM_FEED_QUIET: // the link stays: stale while the feed does not answer
        m_link.SetQuiet(int(wParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_COMMAND:
        // The command id is the low word: 0x00010005 runs command 5.
        OnCommand(int(wParam & 0xFFFF));
        return 0;
    case WM_HELP:
        Corewell::ShowHelpTopic(SuiteControls::helpTopic(SuiteControl::Ticker));
        return 0;
    default: // other lines and replies to requests that expect none
        return SymbolControl::controlMessage(msg, wParam, lParam);
    }
}

void CBrxTicker2Ctrl::OnFeedConnected(bool connected)
{
    if (!connected) {
        m_link.SetAbsent(); // the control stays empty; the socket has said why
        return;
    }
    m_link.SetLive();
    // Asked again, because the answer OnCreate got may no longer hold once the connection is
    // there.
    if (!Corewell::IsSuiteRunning(1)) {
        Dialogs::messageBox(this, QStringLiteral("You are not logged in! (Window Not Found)"), QStringLiteral("Error"),
                            MB_OK | MB_ICONERROR);
        return;
    }
    // Goes out before any watch request, which StartList sends further down.
    SendFeedRequest(QString::fromStdString(FeedKeyAnswer::line()), ticker::kNoResponse);
    // Opened without a list (from the bar), it shows the one shown last.
    if (m_listName.isEmpty())
        CTickerSettings::ReadTickerSetting(ticker::kTickerKey, ticker::kLastList, m_listName);
    if (!m_listName.isEmpty() && TickerLists::IsListName(m_listName)) {
        StartList();
    } else {
        // A name from a host or a workspace that is no list of the folder
        // would reach other files and keys: the user chooses instead.
        m_listName.clear();
        // False means that the control was destroyed while a dialog was open, so no member may be
        // touched after it.
        if (!ChooseList())
            return;
    }
    // The place is stored by list name, so it can be read only once the list is settled.
    RestorePosition();
    if (m_resizeParentWindow)
        ApplyPosition();
}

// Returns false only if the control was destroyed during one of the dialogs. Cancelling, or having
// no list to choose from, returns true and leaves the current list running.
bool CBrxTicker2Ctrl::ChooseList()
{
    const QPointer<CBrxTicker2Ctrl> self(this);
    const QStringList names = TickerLists::CollectListNames();
    if (names.isEmpty()) {
        Dialogs::messageBox(this,
                            QStringLiteral("No Watch Lists have been defined.\n\nPlease open the Quoteboard Application "
                                           "to define one or more Watch Lists."),
                            kCaption, MB_OK | MB_ICONERROR);
        return !self.isNull();
    }
    // On the heap: the window may be closed while the choice is open (all
    // windows closed after a lost link, a workspace closed), and its
    // children go with it; a dialog on this stack would then be freed twice.
    const QPointer<CQuoteboardSelection> dialog = new CQuoteboardSelection(this);
    dialog->m_names = names;
    const int result = Dialogs::execModal(*dialog);
    if (self.isNull())
        return false;
    // The dialog can be gone although the control is alive, so its pointer is tested on its own;
    // deleting a null pointer below does nothing.
    const QString chosen = dialog ? dialog->m_chosenName : QString();
    delete dialog.data();
    if (result != QDialog::Accepted || chosen.isEmpty())
        return true;
    // The conditions set for the list shown stay with it.
    m_filter.Save(m_listName);
    m_listName = chosen;
    // From here until StartList has finished, OnQuoteLine turns away lines of the former list.
    m_running = false;
    // The request is built from the records, so the former symbols have to be unwatched before
    // ClearRecords removes them.
    SendWatches(false);
    ClearTicks();
    m_tape.ClearRecords();
    StartList();
    return true;
}

void CBrxTicker2Ctrl::StartList()
{
    m_waiting = false;
    unsetCursor();
    // A list without usable symbols is not watched, not marked as running and not remembered as
    // the last list.
    if (!LoadListSymbols()) {
        Dialogs::messageBox(this,
                            QStringLiteral("There are no symbols in this Watch List.\nPlease open the Quoteboard "
                                           "application to add a Watch List"),
                            kCaption, MB_OK | MB_ICONERROR);
        return;
    }
    // ClearTicks empties the filter as well, so it has to come before LoadListFilters.
    ClearTicks();
    LoadListFilters();
    SendWatches(true);
    m_running = true;
    CTickerSettings::WriteTickerSetting(ticker::kTickerKey, ticker::kLastList, m_listName);
    UpdateStatusBar();
    SoundPlayer::instance().play(kStartSound, SoundPlay::NoWait);
}

bool CBrxTicker2Ctrl::LoadListSymbols()
{
    QStringList symbols;
    TickerLists::ReadListSymbols(m_listName, symbols);
    m_tape.SetSymbols(symbols);
    return !m_tape.Records().empty();
}

void CBrxTicker2Ctrl::SendWatches(bool watch)
{
    // The answers are asked for as WM_FEED_QUOTE_LINE, which controlMessage hands to OnQuoteLine.
    // With no records there is nothing to send.
    const QString request = m_tape.WatchRequest(watch);
    if (!request.isEmpty())
        SendFeedRequest(request, WM_FEED_QUOTE_LINE);
}

void CBrxTicker2Ctrl::SendFeedRequest(const QString& text, MsgId responseMessage)
{
    // Without a connection the request is dropped, not kept for later.
    if (m_socket.IsConnected())
        m_socket.SendRequest(text.toStdString(), hwnd(), responseMessage);
}

// Clears the filter together with the ticks. Callers that want to keep the conditions save them
// first and load them again afterwards.
void CBrxTicker2Ctrl::ClearTicks()
{
    m_tape.ClearTicks();
    m_filter.Clear();
}

void CBrxTicker2Ctrl::LoadListFilters()
{
    m_filter.Load(m_listName);
    // Conditions on symbols that have left the list are removed, and the filter is written back
    // only if that changed it. The records must be loaded by then, or there would be no symbols to
    // check against.
    if (m_filter.PruneSymbolConditions(m_tape.RecordSymbols()))
        m_filter.Save(m_listName);
}

// While m_takingLines is set, OnQuoteLine only notes that it accepted something and keeps the
// trade's text. If 200 lines wait and two are accepted, the status bar is written once and shows
// the second trade.
void CBrxTicker2Ctrl::OnLinesWaiting()
{
    // Every line the reader queued, in one turn: the status bar once for all.
    m_linesAccepted = false;
    m_takingLines = true;
    m_socket.TakeLines([this](MsgId msg, const char* line) {
        // Sent through controlMessage, so a line with another message id takes its usual way too.
        controlMessage(msg, reinterpret_cast<WParam>(&m_socket), reinterpret_cast<LParam>(line));
    });
    m_takingLines = false;
    if (!m_linesAccepted)
        return;
    UpdateStatusBar();
    // Has to follow UpdateStatusBar, which writes the list name or the link's state into the same
    // part.
    if (m_filter.mode == 1)
        SetStatusText(0, m_lastTradeText);
}

void CBrxTicker2Ctrl::OnQuoteLine(const char* line)
{
    // Lines are ignored while no list runs, and so is any line that does not begin with Q.
    if (!m_running || !line || line[0] != 'Q')
        return;
    const CTickerTape::Outcome outcome =
        m_tape.UpdateQuote(std::string_view(line), m_settings.displayDecimal != 0, m_filter);
    if (!outcome.accepted)
        return;
    m_linesAccepted = true;
    m_lastTradeText = outcome.tradeText;
    if (m_takingLines)
        return;
    UpdateStatusBar();
    if (m_filter.mode == 1)
        SetStatusText(0, outcome.tradeText);
}

// Runs on each timer tick. The status bar is written only when a tick starts to move in, since
// that is when the queue shrinks and the current tick time changes; the strip is repainted only
// when it has moved.
void CBrxTicker2Ctrl::OnScrollStep()
{
    const bool draw = m_tape.ScrollStep(m_painter.CellPixels(), m_settings.tickerShift, m_settings.direction);
    if (m_tape.TickStarted())
        UpdateStatusBar();
    if (draw)
        update();
}

void CBrxTicker2Ctrl::OnSocketLost()
{
    if (m_closing)
        return;
    m_link.SetLost();
    // At a program's end the feed often goes first: nobody is asked then.
    if (ProcessEnd::Begun()) {
        qCInfo(lcTicker, "the link was lost during the program's end; not asked");
        return;
    }
    Dialogs::messageBox(this,
                        QStringLiteral("Your connection for this window has been disconnected.\n\nPlease restart the "
                                       "application."),
                        QStringLiteral("Socket Error"), MB_OK | MB_ICONERROR);
}

void CBrxTicker2Ctrl::OnClose()
{
    // Reached from WM_CLOSE, from the destructor and from OnCreate without the suite; the flag
    // lets the timer be killed and the stop line be sent once only.
    if (m_closed)
        return;
    m_closed = true;
    halv::killTimer(hwnd(), ticker::kScrollTimer);
    SendFeedRequest(QString::fromLatin1(ticker::kStopLine), ticker::kNoResponse);
}

QString CBrxTicker2Ctrl::StatusText(int part) const
{
    return part >= 0 && part < 4 ? m_statusParts[size_t(part)]->text() : QString();
}

void CBrxTicker2Ctrl::SetStatusText(int part, const QString& text)
{
    if (part >= 0 && part < 4)
        m_statusParts[size_t(part)]->setText(text);
}

void CBrxTicker2Ctrl::UpdateStatusBar()
{
    SetStatusText(0, m_link.IsStale() ? m_link.StatusText() : m_listName);
    SetStatusText(1, QStringLiteral("Market Time: ") + m_tape.LastTradeTime());
    SetStatusText(2, QStringLiteral("Current Tick Time: ") + m_tape.CurrentTickTime());
    SetStatusText(3, QStringLiteral("Ticks Queued: ") + QString::number(m_tape.Queued()));
    // The host's title is changed only if the control is also allowed to place that window.
    if (m_resizeParentWindow)
        if (QWidget* host = hostWindow())
            host->setWindowTitle(SuiteControls::caption(SuiteControl::Ticker) + m_listName);
}

void CBrxTicker2Ctrl::ShowLinkState()
{
    // Values that stopped coming are greyed, and the status bar says why.
    SetStatusText(0, m_link.IsStale() ? m_link.StatusText() : m_listName);
    // The first part is widened for the stale text, so a change of state needs a new layout as
    // well as a new text.
    LayoutStatusBar();
    update();
}

void CBrxTicker2Ctrl::LayoutStatusBar()
{
    m_statusBar->setGeometry(0, StripHeight(), width(), ticker::kStatusHeight);
    // The parts keep their edges unless the font needs more room for a time.
    const QFontMetrics metrics(m_statusParts[0]->font());
    // The text's width in the current font plus 12 pixels; the two time parts get at least this
    // much.
    const int timePart = metrics.horizontalAdvance(QStringLiteral("Current Tick Time: 00:00:00")) + 12;
    int left = 0;
    // Each part begins where the one before it ended, so a widened part pushes the rest to the
    // right. If the edges were 100 and 250 and timePart were 180, part 1 would run from 100 to
    // 280. The last part takes what is left, and parts beyond the window's width shrink to
    // nothing.
    for (int part = 0; part < 4; ++part) {
        int right = width();
        if (part == 0) // room for the whole stale-link text while it shows
            right = std::min(std::max(ticker::kStatusEdges[0],
                                      m_link.IsStale() ? metrics.horizontalAdvance(m_link.StatusText()) + 12 : 0),
                             width());
        else if (part < 3)
            right = std::min(left + std::max(ticker::kStatusEdges[part] - ticker::kStatusEdges[part - 1], timePart),
                             width());
        m_statusParts[size_t(part)]->setGeometry(left, 0, std::max(0, right - left), ticker::kStatusHeight);
        left = right;
    }
}

int CBrxTicker2Ctrl::StripHeight() const
{
    // Zero, not negative, when the window is lower than the status bar.
    return std::max(0, height() - ticker::kStatusHeight);
}

void CBrxTicker2Ctrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TickerColors colors = TickerColors::FromColorRefs(m_settings.backColor, m_settings.symbolColor,
                                                      m_settings.volumeColor, m_settings.upColor, m_settings.downColor);
    // On a stale link each colour but the background becomes the same grey, so up and down can no
    // longer be told apart.
    if (m_link.IsStale())
        colors.symbol = colors.volume = colors.up = colors.down = colors.neutral = FeedLinkState::StaleColor();
    m_painter.Draw(painter, QSize(width(), StripHeight()), m_tape.Display(), m_tape.ScrollOffset(),
                   m_settings.direction, colors);
}

void CBrxTicker2Ctrl::resizeEvent(QResizeEvent* event)
{
    SymbolControl::resizeEvent(event);
    LayoutStatusBar();
}

void CBrxTicker2Ctrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        CycleAppState();
}

void CBrxTicker2Ctrl::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu = ContextMenu();
    Dialogs::execMenu(*menu, event->globalPos());
}

void CBrxTicker2Ctrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        controlMessage(WM_HELP, 0, 0);
        return;
    }
    SymbolControl::keyPressEvent(event);
}

// Built anew for each call, so the enabled entries match the filter and the queue of that moment.
std::unique_ptr<QMenu> CBrxTicker2Ctrl::ContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("202"));
    auto add = [&](const char* text, int id) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setObjectName(QString::number(id));
        action->setEnabled(IsCommandEnabled(id));
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return action;
    };
    menu->setDefaultAction(add("&Open Quoteboard...", ticker::ID_OPEN_LIST));
    menu->addSeparator();
    add("&Settings...", ticker::ID_SETTINGS);
    menu->addSeparator();
    add("&Filter Lists...", ticker::ID_FILTER_LISTS);
    add("&Undo Filtering", ticker::ID_UNDO_FILTERING);
    menu->addSeparator();
    add("Re-&Sync", ticker::ID_RESYNC);
    menu->addSeparator();
    add("&Help...", ticker::ID_HELP);
    return menu;
}

bool CBrxTicker2Ctrl::IsCommandEnabled(int id) const
{
    if (id == ticker::ID_UNDO_FILTERING)
        return m_filter.IsOn();
    if (id == ticker::ID_RESYNC)
        return m_tape.Queued() > 0;
    return true;
}

void CBrxTicker2Ctrl::OnCommand(int id)
{
    // Tested again although the menu greys its entries, because WM_COMMAND can bring an id without
    // the menu.
    if (!IsCommandEnabled(id))
        return;
    switch (id) {
    case ticker::ID_OPEN_LIST: ChooseList(); break;
    case ticker::ID_SETTINGS: OnSettings(); break;
    case ticker::ID_FILTER_LISTS: OnFilterLists(); break;
    case ticker::ID_UNDO_FILTERING: OnUndoFiltering(); break;
    case ticker::ID_RESYNC: OnResync(); break;
    case ticker::ID_HELP:
        // The host shows its own topic.
        if (auto* popup = qobject_cast<CPopupDialog*>(hostWindow()))
            sendMessage(popup->GetSafeHwnd(), WM_COMMAND, WParam(ID_HELP));
        break;
    default: break;
    }
}

void CBrxTicker2Ctrl::ApplyFonts()
{
    TickerLayout layout = TickerLayout::WithFonts(m_settings.appState, m_settings.largeFonts == 1);
    // The line count of the settings replaces the one that came with the layout. The cell width,
    // line gap and fraction offset go the other way, from the layout into the settings.
    layout.lines = m_settings.numberLines;
    m_painter.SetLayout(layout);
    m_settings.colWidth = layout.cellChars;
    m_settings.rowOffset = layout.lineGap;
    m_settings.fractionOffset = layout.fractionOffset;
}

void CBrxTicker2Ctrl::CycleAppState()
{
    // ApplyFonts reads the settings that belong to the new layout, so they are brought up to date
    // first; the choice is saved at once.
    m_settings.appState = TickerLayout::Next(m_settings.appState);
    m_settings.ApplyAppState();
    ApplyFonts();
    repaint();
    m_settings.SaveSettings();
}

void CBrxTicker2Ctrl::OnSettings()
{
    // The sheet works on copies: the settings are handed to its pages here and taken back only on
    // OK, so cancelling changes nothing. A new field needs a line in both blocks.
    CSettingsPropSheet sheet(this);
    sheet.m_general.m_lines = m_settings.numberLines;
    sheet.m_general.m_appState = m_settings.appState;
    sheet.m_general.m_direction = m_settings.direction;
    sheet.m_general.m_largeFonts = m_settings.largeFonts;
    sheet.m_general.m_decimal = m_settings.displayDecimal;
    sheet.m_colors.m_backColor = m_settings.backColor;
    sheet.m_colors.m_symbolColor = m_settings.symbolColor;
    sheet.m_colors.m_volumeColor = m_settings.volumeColor;
    sheet.m_colors.m_upColor = m_settings.upColor;
    sheet.m_colors.m_downColor = m_settings.downColor;
    sheet.m_speed.m_timerInterval = m_settings.timerInterval;
    sheet.m_speed.m_tickerShift = m_settings.tickerShift;
    // A function set in m_runSheet stands in for the modal dialog and answers with the same result
    // codes.
    if ((m_runSheet ? m_runSheet(sheet) : sheet.DoModal()) != IDOK)
        return;
    m_settings.numberLines = sheet.m_general.m_lines;
    m_settings.appState = sheet.m_general.m_appState;
    m_settings.direction = sheet.m_general.m_direction;
    m_settings.largeFonts = sheet.m_general.m_largeFonts;
    m_settings.displayDecimal = sheet.m_general.m_decimal;
    m_settings.backColor = sheet.m_colors.m_backColor;
    m_settings.symbolColor = sheet.m_colors.m_symbolColor;
    m_settings.volumeColor = sheet.m_colors.m_volumeColor;
    m_settings.upColor = sheet.m_colors.m_upColor;
    m_settings.downColor = sheet.m_colors.m_downColor;
    m_settings.timerInterval = sheet.m_speed.m_timerInterval;
    m_settings.tickerShift = sheet.m_speed.m_tickerShift;
    m_settings.SaveSettings();
    // Read back after saving, so the control goes on with the values a new window would load.
    // Direction and shift take effect at the next scroll step, which reads them from the settings.
    m_settings.LoadSettings();
    ApplyFonts();
    update();
}

void CBrxTicker2Ctrl::OnFilterLists()
{
    CFilterDlg dialog(this);
    dialog.m_columnNames = ticker::kFilterColumns;
    dialog.m_conditions.Init(m_filter.columns, CFilterConditions::OperatorIndexes(m_filter.operators), m_filter.values,
                             m_filter.andFlag);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    const CFilterConditions& chosen = dialog.m_conditions;
    // Reached only when the dialog was accepted. An accepted dialog without conditions means no
    // filtering. The new conditions are not stored here, but when another list is chosen or the
    // control is destroyed.
    m_filter.columns.clear();
    m_filter.operators.clear();
    m_filter.values.clear();
    m_filter.andFlag = 0;
    if (chosen.m_columns.isEmpty()) {
        OnUndoFiltering();
        return;
    }
    m_filter.mode = 1;
    m_filter.andFlag = chosen.m_logic;
    m_filter.columns = chosen.m_columns;
    m_filter.operators = CFilterConditions::OperatorTexts(chosen.m_operators);
    m_filter.values = chosen.m_values;
    ApplyFonts();
    // The waiting ticks passed the former filter, so they are dropped; those already on screen
    // stay.
    m_tape.ClearQueue();
    UpdateStatusBar();
    update();
}

void CBrxTicker2Ctrl::OnUndoFiltering()
{
    // Only the mode is reset. Chosen from the menu, this leaves columns, operators and values in
    // m_filter, and the queued ticks go on scrolling in.
    m_filter.mode = 0;
    ApplyFonts();
    update();
}

void CBrxTicker2Ctrl::OnResync()
{
    const std::optional<int> warning = CTickerSettings::ReadResynchWarning();
    // The warning appears only if the stored value is 0; with no value or another one the queue is
    // emptied unasked. Cancelling keeps the queue and stores nothing.
    if (warning && *warning == 0) {
        CResynchWarningDlg dialog(this);
        if (Dialogs::execModal(dialog) != QDialog::Accepted)
            return;
        CTickerSettings::WriteResynchWarning(dialog.m_dontShowAgain);
    }
    m_tape.ClearQueue();
    UpdateStatusBar();
}

void CBrxTicker2Ctrl::SavePosition()
{
    QWidget* host = hostWindow();
    // The place is stored under the list's name, so without one there is nowhere to put it.
    if (!host || m_listName.isEmpty())
        return;
    // A host hidden at its close has lost its frame: where it was when shown.
    const QRect rect = !host->isVisible() && m_placeWhenHidden.isValid() ? m_placeWhenHidden : PlaceOf(host);
    m_positionRect = rect;
    CTickerSettings::WritePosition(m_listName, rect, host->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// Gives the rectangle with the window's frame. The normal geometry of a minimized window leaves
// the frame out, so its margins are added.
QRect CBrxTicker2Ctrl::PlaceOf(const QWidget* host)
{
    if (host->isMinimized())
        return host->normalGeometry().marginsAdded(FrameMargins(host));
    return host->frameGeometry();
}

QMargins CBrxTicker2Ctrl::FrameMargins(const QWidget* host)
{
    const QRect frame = host->frameGeometry();
    const QRect client = host->geometry();
    // The frame's width on each side: a frame starting at 100 around a client starting at 108
    // gives 8. The margins are zero as long as the window has no frame.
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// Works out the rectangle without moving the host; ApplyPosition does that. m_positionDefault
// marks a place that was computed, not stored, and has to be computed again when the frame
// changes.
void CBrxTicker2Ctrl::RestorePosition()
{
    const auto stored = m_listName.isEmpty() ? std::nullopt : CTickerSettings::ReadPosition(m_listName);
    m_positionDefault = !stored;
    m_positionRect = stored ? *stored : DefaultPosition(hostWindow() ? FrameMargins(hostWindow()) : QMargins());
    if (!m_listName.isEmpty() && CTickerSettings::ReadOnTop(m_listName)) {
        // The host's command toggles: sent only to a host not on top yet.
        auto* popup = qobject_cast<CPopupDialog*>(hostWindow());
        if (popup && popup->alwaysOnTopAction() && !popup->alwaysOnTopAction()->isChecked())
            sendMessage(popup->GetSafeHwnd(), WM_SYSCOMMAND, WParam(ID_ALWAYS_ON_TOP));
    }
}

void CBrxTicker2Ctrl::ApplyPosition()
{
    QWidget* host = hostWindow();
    if (!m_resizeParentWindow || !host || !m_positionRect.isValid())
        return;
    // The rectangle is the frame's: the frame goes there, the client inside it.
    const QMargins frame = FrameMargins(host);
    if (m_positionDefault)
        m_positionRect = DefaultPosition(frame);
    // Noted before the host is moved: the move and resize events lead back through eventFilter to
    // PlaceAgainIfFramed, which stops there because the margins are the same.
    m_appliedMargins = frame;
    // resize takes the client's size but move takes the frame's corner. A rectangle of 800 by 137
    // with margins of 8, 30, 8 and 8 gives a client of 784 by 99.
    host->resize(m_positionRect.marginsRemoved(frame).size());
    host->move(m_positionRect.topLeft());
    // A window manager may frame the window later, and tell of its frame
    // later still: it is placed again once the frame is known.
    if (!m_watchingHost) {
        // Done once for the control, or each new placing would start three more timers. The timers
        // are bound to the control and do not fire after it is destroyed.
        host->installEventFilter(this);
        m_watchingHost = true;
        for (const int ms : {250, 1000, 3000})
            QTimer::singleShot(ms, this, [this] { PlaceAgainIfFramed(); });
    }
}

void CBrxTicker2Ctrl::PlaceAgainIfFramed()
{
    QWidget* host = hostWindow();
    // Only a host on the screen: one hidden as it closes loses its frame,
    // and placing it again would put it, and the place it saves, elsewhere.
    if (host && host->isVisible() && !host->isMinimized() && m_resizeParentWindow && m_positionRect.isValid()
        && FrameMargins(host) != m_appliedMargins)
        ApplyPosition();
}

QRect CBrxTicker2Ctrl::DefaultPosition(const QMargins& frame)
{
    // A strip 99 pixels high whose frame ends at the bottom of the work area.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen an area of 800 by 600 is assumed.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const int height = ticker::kStripHeight + frame.top() + frame.bottom();
    // bottom() is the last row inside the area, hence the 1. In an area of 600 rows from 0, a
    // height of 137 gives a top of 599 + 1 - 137 = 463, and the strip ends on row 599.
    return QRect(area.left(), area.bottom() + 1 - height, area.width(), height);
}

bool CBrxTicker2Ctrl::eventFilter(QObject* watched, QEvent* event)
{
    // A move or resize may be the first sign of a new frame. A hide by the program, unlike one by
    // the window system, stores the place for SavePosition, and the next show forgets it.
    if (watched == hostWindow()) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            PlaceAgainIfFramed();
        else if (event->type() == QEvent::Hide && !event->spontaneous())
            m_placeWhenHidden = PlaceOf(hostWindow());
        else if (event->type() == QEvent::Show)
            m_placeWhenHidden = QRect();
    }
    // The host's events are only watched here and go on to the base class.
    return SymbolControl::eventFilter(watched, event);
}

} // namespace halv::ticker
