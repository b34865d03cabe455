/*
 * Runs one snap quote window: a symbol bar and toolbar above a grid fed by the shared level-1
 * link. A symbol that is typed, chosen, searched for or set from outside ends in ApplySymbol,
 * which empties the cells, updates the recent list and moves the window's watch. Feed lines come
 * back through OnFeedLine, where the formatter turns them into cell writes for the grid. Toolbar,
 * menu, shortcut and posted commands meet in OnCommand. Window settings are looked up by the
 * host's title, so those of the old title are written before a new symbol changes it.
 */
#include "controls/snapquote/snapquotedlg.h"

#include "common/colorswatch.h"
#include "common/feedlinkstate.h"
#include "common/keeprectonscreen.h"
#include "common/listedmarkets.h"
#include "common/newslauncher.h"
#include "common/symbolsearch.h"
#include "controls/snapquote/nyflevel1socket.h"
#include "controls/snapquote/snapquotecolorsdlg.h"
#include "controls/snapquote/snapquotefundamentals.h"
#include "feedwire/feedsymbol.h"
#include "outside/corewell/corewell.h"
#include "feedwire/suitecontrols.h"
#include "platform/dialogs.h"
#include "platform/printfile.h"
#include "outside/grid/gridcellspan.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace halv::snapquote {

namespace {

QColor colour(std::uint32_t colorref)
{
    return CColorSwatch::ToQColor(colorref);
}

// The chart and headlines buttons' pictures: bars of a chart, lines of a page.
QIcon drawnIcon(bool chart)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (chart) {
        p.fillRect(2, 9, 3, 6, QColor(40, 110, 200));
        p.fillRect(6, 5, 3, 10, QColor(40, 110, 200));
        p.fillRect(10, 2, 3, 13, QColor(40, 110, 200));
        p.setPen(QColor(80, 80, 80));
        p.drawLine(1, 15, 14, 15);
    } else {
        p.setPen(QColor(90, 90, 90));
        p.setBrush(Qt::white);
        p.drawRect(2, 1, 11, 13);
        p.fillRect(4, 3, 7, 2, QColor(30, 30, 30));
        for (int y = 7; y <= 11; y += 2)
            p.drawLine(4, y, 10, y);
    }
    return QIcon(pixmap);
}

} // namespace

// The link is asked to connect first, but its changes are followed only after OnInitDialog, since
// ShowLinkState uses the bar and the grid made there. The direct call at the end is needed because
// the signal tells of later changes, not of the state the link is already in when a second window
// opens.
CSnapQuoteDlg::CSnapQuoteDlg(QWidget* parent)
    : QWidget(parent),
      m_window([this](MsgId msg, WParam w, LParam l) { return WindowProc(msg, w, l); }),
      m_markets(std::make_unique<CListedMarkets>()),
      m_formatter([](double value, int code) { return Corewell::FormatPrice(value, code); },
                  [this](unsigned code) { return m_markets->GetShortName(code); })
{
    setObjectName(QStringLiteral("201"));
    m_window.setReceivesBroadcasts(false);
    m_window.setOwner(this);
    CNYFLevel1Socket::Instance().ConnectLevel1();
    OnInitDialog();
    connect(&CNYFLevel1Socket::Instance().LinkState(), &FeedLinkState::changed, this,
            [this] { ShowLinkState(); });
    ShowLinkState();
}

// Swaps the status between what it says of the symbol and what it says of the link. If it reads
// "NYSE" when the link goes stale, that is put aside and the link's text shown; when the link is
// live again, "NYSE" returns. An INVALID status stays through both changes, as it is about the
// symbol and not the link.
void CSnapQuoteDlg::ShowLinkState()
{
    const FeedLinkState& link = CNYFLevel1Socket::Instance().LinkState();
    FeedLinkState::MarkStale(m_grid, link.IsStale());
    const QString text = m_bar->StatusText()->text();
    // The status counts as the link's own text only while it still equals what SetStatus last put
    // there, so a market name set since then is not mistaken for it.
    const bool shown = !m_linkText.isEmpty() && text == m_linkText;
    if (link.IsStale() && text != QLatin1String(kInvalidText)) {
        // What the status said of the symbol (its market) comes back with the feed.
        if (!shown && text != FeedLinkState::LostText() && text != FeedLinkState::AbsentText())
            m_textBeforeStale = text;
        SetStatus(QString());
    } else if (!link.IsStale() && (shown || text == FeedLinkState::LostText() || text == FeedLinkState::AbsentText())) {
        // With nothing put aside this passes an empty text, and SetStatus then shows the link's
        // present state.
        SetStatus(m_textBeforeStale);
        m_textBeforeStale.clear();
    }
}

// The message window goes first, as its handler calls into this object. Leaving the link's symbol
// map is just as necessary: the map holds plain pointers and would pass later feed lines to a
// deleted window.
CSnapQuoteDlg::~CSnapQuoteDlg()
{
    m_window.destroyWindow();
    CNYFLevel1Socket::Instance().RemoveWindow(this);
}

// The top-level window around the control, or null when there is no parent or the control is
// itself top-level. Callers take null to mean that there is no frame to size, title or remember.
QWidget* CSnapQuoteDlg::Host() const
{
    QWidget* control = parentWidget();
    return control ? control->window() == control ? nullptr : control->window() : nullptr;
}

// The order matters. The layout exists before CreateBars adds to it, the settings are loaded
// before InitGrid reads their colours and font styles, and field positions are mapped after
// InitGrid, which would otherwise overwrite the arrow cells' font and format.
void CSnapQuoteDlg::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateBars();
    m_grid = new CSpreadSheet(this);
    m_grid->setObjectName(QStringLiteral("233"));
    m_grid->SetDlgCtrlID(233);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &CSpreadSheet::rightButtonUp, this, &CSnapQuoteDlg::ShowContextMenu);

    m_bar->SymbolBox()->addItems(SnapQuoteSettingsKey::LoadRecentSymbols());
    // The first item added to an empty combo box becomes current and shows its text; clearing the
    // edit lets a new window start without a symbol.
    m_bar->SymbolBox()->setEditText(QString());
    {
        SnapQuoteSettingsKey key;
        key.Load(m_settings);
        m_formatter.SetColors(m_settings.colors);
        m_formatter.SetRawPrices(m_settings.rawPrices);
        if (key.IsOpen() && Host())
            SnapQuoteSettingsKey::ReadWindowSettings(Host()->windowTitle(), m_rect, m_bShowFundamentals, key.Key());
    }
    InitGrid();
    if (!CNYFLevel1Socket::Instance().CurrentFieldNames().isEmpty())
        RemapFieldPositions(CNYFLevel1Socket::Instance().CurrentFieldNames());
    m_bar->SetTrendBitmap(kTrendUnchanged);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { OnCommand(ID_HELP); });

    if (!Corewell::IsSuiteRunning(1)) {
        // The feed holds the real login; the window works on after the note.
        Dialogs::messageBox(this, QStringLiteral("Please login before using SnapQuote"),
                            QStringLiteral("Login Verification Error"), MB_ICONSTOP);
    } else {
        // Two toggles leave the fundamentals flag as it was loaded, yet set the row heights and
        // the host's size on the way. They are posted, so they run from the event loop once
        // construction is over.
        postMessage(hwnd(), WM_COMMAND, ID_TOGGLE_FUNDAMENTALS, 0);
        postMessage(hwnd(), WM_COMMAND, ID_TOGGLE_FUNDAMENTALS, 0);
    }
}

void CSnapQuoteDlg::CreateBars()
{
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("101"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    m_bar = new CChildDlgBar(top);
    m_bar->setObjectName(QStringLiteral("231"));
    connect(m_bar, &CChildDlgBar::symbolChosen, this, &CSnapQuoteDlg::OnApplyTypedSymbol);
    m_toolbar = new QToolBar(top);
    m_toolbar->setObjectName(QStringLiteral("102"));
    m_toolbar->setIconSize(QSize(16, 16));
    struct Button {
        unsigned id;
        QIcon icon;
        const char* tip;
        bool enabled;
    };
    const Button buttons[] = {
        {ID_SYMBOL_SEARCH, style()->standardIcon(QStyle::SP_FileDialogContentsView), "Symbol Search", true},
        {ID_TOGGLE_FUNDAMENTALS, style()->standardIcon(QStyle::SP_TitleBarUnshadeButton),
         "Toggle Show Fundamental Data", true},
        {ID_CHART, drawnIcon(true), "Chart", false},
        {ID_HEADLINES, drawnIcon(false), "Today's Headlines", false},
        {ID_TIME_AND_SALES, style()->standardIcon(QStyle::SP_FileDialogDetailedView), "Time && Sales", false},
    };
    for (const Button& b : buttons) {
        QAction* action = m_toolbar->addAction(b.icon, QString::fromLatin1(b.tip));
        action->setObjectName(QString::number(b.id));
        // In an action's text "&&" stands for one ampersand, but a tooltip shows both, so "Time &&
        // Sales" becomes "Time & Sales" here.
        action->setToolTip(QString::fromLatin1(b.tip).replace(QStringLiteral("&&"), QStringLiteral("&")));
        action->setEnabled(b.enabled);
        // The id is captured by value, since b and the button table are gone by the time the
        // action is triggered.
        connect(action, &QAction::triggered, this, [this, id = b.id] { OnCommand(id); });
    }
    row->addWidget(m_bar, 1);
    row->addWidget(m_toolbar);
    layout()->addWidget(top);
}

// Gives null for an id that is not on the toolbar. The search stays below the toolbar, so widgets
// elsewhere with the same number as their name do not get in the way.
QAction* CSnapQuoteDlg::ToolbarAction(unsigned id) const
{
    return m_toolbar->findChild<QAction*>(QString::number(id));
}

// Columns go in pairs: even ones hold bold labels, odd ones right-aligned values. The tables give
// the value's column, so a field with column 3 has its label in column 2. A field with a negative
// row has no label in the grid.
void CSnapQuoteDlg::InitGrid()
{
    m_grid->SetRowCount(kGridRows);
    m_grid->SetColumnCount(kGridColumns);
    m_grid->SetEditable(false);
    m_grid->SetGridLines(0);
    m_grid->SetGridBkColor(colour(m_settings.colors.background));
    for (int c = 0; c < kGridColumns; ++c)
        m_grid->SetColumnWidth(c, c % 2 ? kValueColumnWidth : kLabelColumnWidth);
    for (int r = 0; r < kGridRows; ++r) {
        m_grid->SetRowHeight(r, kRowHeight);
        for (int c = 0; c < kGridColumns; ++c) {
            m_grid->SetItemFont(r, c, CGridCtrl::MakeFont(QString::fromLatin1(kDefaultFontName), -12,
                                                          c % 2 ? kFontWeightNormal : kFontWeightBold,
                                                          m_settings.italic, m_settings.underline,
                                                          m_settings.strikeOut));
            m_grid->SetItemBkColour(r, c, colour(m_settings.colors.background));
            m_grid->SetItemFgColour(r, c, colour(m_settings.colors.foreground));
            m_grid->SetItemFormat(r, c, (c % 2 ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        }
    }
    for (const SnapQuoteFundamental& f : SnapQuoteFundamentalCells)
        m_grid->SetItemText(f.row, f.column - 1, QString::fromLatin1(f.label.data(), qsizetype(f.label.size())));
    for (const SNAPQUOTE_FIELD& f : SnapQuoteFieldTable)
        if (f.row >= 0)
            m_grid->SetItemText(f.row, f.column - 1, QString::fromLatin1(f.label.data(), qsizetype(f.label.size())));
    // The first and last rows hold long texts, so their value cell covers columns 1 to 3 and is
    // aligned left. This comes after the loop above, whose right alignment it replaces.
    for (int r : {0, kGridRows - 1}) {
        auto* span = m_grid->SetCellType<CGridCellSpan>(r, 1);
        if (span)
            span->SetSpan(*m_grid, r, 1, kGridColumns - 1);
        m_grid->SetItemFormat(r, 1, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    m_grid->SetSelectedRange(-1, -1, -1, -1);
}

LResult CSnapQuoteDlg::WindowProc(MsgId msg, WParam wParam, LParam)
{
    if (msg == WM_POPUP_RETURN_KEY) {
        OnApplyTypedSymbol();
        return 0;
    }
    if (msg == WM_COMMAND) {
        OnCommand(unsigned(wParam & 0xFFFF));
        return 0;
    }
    return 0;
}

// An empty text means "show the link's state". The text used is kept in m_linkText so that
// ShowLinkState can later tell it from a text about the symbol; any other text leaves m_linkText
// alone and removes the tip.
void CSnapQuoteDlg::SetStatus(const QString& text)
{
    // With nothing else to say, the status says whether the values are live.
    // The bar has room for few words: the whole sentence is its tip.
    const FeedLinkState& link = CNYFLevel1Socket::Instance().LinkState();
    if (text.isEmpty())
        m_linkText = link.BriefText();
    m_bar->StatusText()->setText(text.isEmpty() ? m_linkText : text);
    m_bar->StatusText()->setToolTip(text.isEmpty() ? link.StatusText() : QString());
}

// The way in for a symbol from outside. It passes the same check as typing, so a refused one ends
// as INVALID with the earlier watch untouched. When the window may size its host, the stored
// settings are read again and the host is then placed by them, in that order.
void CSnapQuoteDlg::SetSymbol(const QString& text)
{
    m_strSymbol = text.toUpper();
    m_bar->SymbolBox()->setEditText(m_strSymbol);
    m_formatter.SetFractionCode(-1);
    // Without the link the map keeps the symbol and the link watches it on
    // connecting, so the symbol is applied now either way.
    OnApplyTypedSymbol();
    if (m_bResize) {
        LoadWindowSettings();
        PlaceHostWindow();
    }
}

// Trims and upper-cases, so " aapl " becomes "AAPL". A comma is refused because it separates the
// fields of feed lines and commands. A blank box is accepted and leaves the window watching
// nothing. On refusal nothing but the status changes, and the old symbol keeps updating.
void CSnapQuoteDlg::OnApplyTypedSymbol()
{
    const QString text = m_bar->SymbolBox()->currentText();
    const QString typed = text.trimmed();
    if (text.contains(QLatin1Char(',')) || (!typed.isEmpty() && !IsFeedSymbol(typed.toStdString()))) {
        SetStatus(QString::fromLatin1(kInvalidText));
        return;
    }
    m_strSymbol = text.trimmed().toUpper();
    ApplySymbol();
}

QStringList CSnapQuoteDlg::RecentList() const
{
    QStringList items;
    for (int i = 0; i < m_bar->SymbolBox()->count(); ++i)
        items.append(m_bar->SymbolBox()->itemText(i));
    return items;
}

// Makes m_strSymbol the window's symbol, and also serves to refill the grid for the same symbol
// after a change of colours or price format. Until ChangeWatchedSymbol runs, m_strWatchedSymbol is
// still the old symbol; the steps before it rely on that, and those after it on the new one.
void CSnapQuoteDlg::ApplySymbol()
{
    const bool hasSymbol = !m_strSymbol.isEmpty();
    m_formatter.Reset();
    // The market put aside belongs to the old symbol and must not come back under the new one when
    // the link recovers.
    m_textBeforeStale.clear();
    SetStatus(QString());
    ToolbarAction(ID_HEADLINES)->setEnabled(true);
    ToolbarAction(ID_CHART)->setEnabled(hasSymbol);
    ToolbarAction(ID_TIME_AND_SALES)->setEnabled(hasSymbol);
    m_bar->SetTrendBitmap(kTrendUnchanged);

    QString before;
    if (m_bResize && CaptureHostRect()) {
        // The title still names the old symbol here, so position and fundamentals are written
        // under it. A window that watched nothing has no settings to write.
        before = Host()->windowTitle();
        if (!m_strWatchedSymbol.isEmpty())
            SnapQuoteSettingsKey::WriteWindowSettings(before, m_rect, m_bShowFundamentals);
    }
    std::vector<SnapQuoteCellWrite> writes;
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c)
            m_formatter.SetCell(r, c, FieldKindText, QString(), 0, writes);
    Apply(writes);

    QComboBox* box = m_bar->SymbolBox();
    // Removing the current item can change the edit text, so it is kept for the branch without a
    // symbol.
    const QString typed = box->currentText();
    const int existing = box->findText(m_strSymbol, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (existing >= 0)
        box->removeItem(existing);
    if (hasSymbol) {
        // Room is made before the insert: a full list of 20 drops its last symbol, with that
        // symbol's window settings, and the new one brings it back to 20. A symbol already in the
        // list was taken out above and so just moves to the top.
        while (box->count() >= kRecentSymbolCount) {
            SnapQuoteSettingsKey::DeleteWindowSettings(box->itemText(box->count() - 1));
            box->removeItem(box->count() - 1);
        }
        box->insertItem(0, m_strSymbol);
        box->setCurrentIndex(0);
    } else {
        box->setEditText(typed);
    }
    SnapQuoteSettingsKey::SaveRecentSymbols(RecentList());

    m_formatter.SetSymbol(m_strSymbol);
    CNYFLevel1Socket::Instance().ChangeWatchedSymbol(this, m_strSymbol);

    if (m_bResize && CaptureHostRect()) {
        const QString caption = SnapQuoteSettingsKey::HostCaption(m_strWatchedSymbol);
        Host()->setWindowTitle(caption);
        // Applying the same symbol again leaves the caption as it was, and then the window keeps
        // its present size and state instead of reading them back.
        if (caption != before)
            LoadWindowSettings();
    }
    m_grid->Invalidate();
}

// Returns false and leaves m_rect alone when there is no host, so callers may use Host() without a
// check after true. A minimized host gives the place it will be restored to.
bool CSnapQuoteDlg::CaptureHostRect()
{
    QWidget* host = Host();
    if (!host)
        return false;
    // The client rectangle, as it is restored: a frame's would creep down
    // by the title bar's height at every start.
    m_rect = host->isMinimized() ? host->normalGeometry() : host->geometry();
    return true;
}

// Hides the fundamentals by setting their rows to height 0, and shows them at the height of row 0,
// which is never folded. The host then takes the matching fixed size.
void CSnapQuoteDlg::ToggleFundamentals()
{
    if (!m_grid)
        return;
    m_bShowFundamentals = !m_bShowFundamentals;
    const int height = m_bShowFundamentals ? m_grid->GetRowHeight(0) : 0;
    for (int r = kFirstFundamentalsRow; r < kGridRows; ++r)
        m_grid->SetRowHeight(r, height);
    // The first toggle after settings are read skips the capture, so the rectangle just loaded is
    // not overwritten by where the host happens to be.
    if (m_bFirstToggle)
        CaptureHostRect();
    else
        m_bFirstToggle = true;
    if (QWidget* host = Host()) {
        const QSize size(kHostWidth, m_bShowFundamentals ? kHostHeightWithFundamentals : kHostHeightWithout);
        // Grows within the screen, shown or not: a popup may have been
        // placed at its default size before it learns it shows fundamentals.
        ResizeOnScreen(host, size);
    }
    m_grid->Invalidate();
}

void CSnapQuoteDlg::LoadWindowSettings()
{
    m_rectStored = false;
    if (QWidget* host = Host()) {
        SnapQuoteSettingsKey key;
        if (key.IsOpen())
            SnapQuoteSettingsKey::ReadWindowSettings(host->windowTitle(), m_rect, m_bShowFundamentals, key.Key(),
                                                     &m_rectStored);
    }
    // The flag is turned over so that the toggle turns it back: a stored true becomes false here,
    // then true again in ToggleFundamentals, which sets rows and host size for it. Clearing
    // m_bFirstToggle protects the loaded rectangle meanwhile.
    m_bShowFundamentals = !m_bShowFundamentals;
    m_bFirstToggle = false;
    ToggleFundamentals();
}

void CSnapQuoteDlg::PlaceHostWindow()
{
    QWidget* host = Host();
    if (!m_bResize || !host)
        return;
    // The correction for the screen is made on a copy, so m_rect keeps the rectangle as read.
    // Without a stored one, just the size is passed on and no position.
    QRect rect = m_rect;
    KeepRectOnScreen(rect);
    PlaceTopLevel(host, m_rectStored ? std::optional<QRect>(rect) : std::nullopt, rect.size());
    host->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    if (!host->isVisible())
        return;
    host->show();
}

// Text and colours are optional in a write; what is not set leaves that part of the cell as it is.
void CSnapQuoteDlg::Apply(const std::vector<SnapQuoteCellWrite>& writes)
{
    for (const SnapQuoteCellWrite& w : writes) {
        if (w.background)
            m_grid->SetItemBkColour(w.row, w.column, colour(*w.background));
        if (w.foreground)
            m_grid->SetItemFgColour(w.row, w.column, colour(*w.foreground));
        if (w.text)
            m_grid->SetItemText(w.row, w.column, *w.text);
    }
}

void CSnapQuoteDlg::OnFeedLine(const QString& line)
{
    if (!m_grid)
        return;
    std::vector<SnapQuoteCellWrite> writes;
    // The formatter decides what a line changes; trend and status are reported apart from the
    // cells because they belong to the bar. A line without cell writes causes no repaint of the
    // grid.
    const SnapQuoteLineEffects fx = m_formatter.OnFeedLine(line, writes);
    if (fx.trendBitmap)
        m_bar->SetTrendBitmap(fx.trendBitmap);
    if (fx.status)
        SetStatus(*fx.status);
    Apply(writes);
    if (!writes.empty())
        m_grid->InvalidateLive();
}

// The feed does not know the symbol, so it leaves the recent list together with its window
// settings. The text is put back after the removal, which may have changed it, and selected so
// that the next key replaces it.
void CSnapQuoteDlg::MarkInvalid(const QString& symbol)
{
    QComboBox* box = m_bar->SymbolBox();
    const int index = box->findText(symbol, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        box->removeItem(index);
        SnapQuoteSettingsKey::DeleteWindowSettings(symbol);
        SnapQuoteSettingsKey::SaveRecentSymbols(RecentList());
    }
    SetStatus(QString::fromLatin1(kInvalidText));
    box->setEditText(symbol);
    if (QLineEdit* edit = box->lineEdit())
        edit->selectAll();
}

// Called whenever the feed's field order becomes known or changes. The formatter takes the new
// positions and returns the cells that show arrows, which need the Symbol font. The font is
// changed from the cell's own, so its size and style stay.
void CSnapQuoteDlg::RemapFieldPositions(const QString& names)
{
    for (const auto& [row, column] : m_formatter.RemapFieldPositions(names)) {
        QFont font = m_grid->GetItemFont(row, column);
        font.setFamily(QStringLiteral("Symbol"));
        m_grid->SetItemFont(row, column, font);
        // Newest arrow first: a long history is cut at the right, not dotted.
        m_grid->SetItemFormat(row, column, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
}

void CSnapQuoteDlg::SaveSettings()
{
    SnapQuoteSettingsKey key;
    key.Save(m_settings);
}

CPopupDialog* CSnapQuoteDlg::ChartPopup() const
{
    return m_chartPopup;
}

CPopupDialog* CSnapQuoteDlg::TimeSalesPopup() const
{
    return m_timeSalesPopup;
}

// Chart and time and sales each have their own pointer, so opening one leaves the other alone.
// Nothing opens while the status is INVALID, as the watched symbol is then one the feed refused or
// not the one typed.
void CSnapQuoteDlg::OpenPopup(bool chart)
{
    if (m_bar->StatusText()->text() == QLatin1String(kInvalidText))
        return;
    const WorkspacePopup request =
        chart ? CPopupDialog::LinkedRequest(SuiteControl::Chart, QStringLiteral("Chart (SnapQuote)"), m_strWatchedSymbol)
              : CPopupDialog::LinkedRequest(SuiteControl::TimeAndSales, QStringLiteral("Time & Sales (SnapQuote)"),
                                            m_strWatchedSymbol);
    CPopupDialog::OpenOrRetarget(chart ? m_chartPopup : m_timeSalesPopup, request, hwnd());
}

// The one place where commands are carried out, whatever sent them. Unknown ids are ignored.
void CSnapQuoteDlg::OnCommand(unsigned id)
{
    switch (id) {
    case ID_HEADLINES: {
        CNewsLauncher launcher;
        if (!launcher.LaunchNews(QString::fromLatin1(kNewsOwner), m_strWatchedSymbol))
            Dialogs::messageBox(this, QStringLiteral("Failed to Start News Application"), QString(), MB_ICONSTOP);
        break;
    }
    case ID_CHART:
        OpenPopup(true);
        break;
    case ID_TIME_AND_SALES:
        OpenPopup(false);
        break;
    case ID_SYMBOL_SEARCH: {
        CSymbolSearch search(this);
        if (search.DoModal() == IDOK && !search.ChosenSymbol().isEmpty()) {
            m_strSymbol = search.ChosenSymbol().toUpper();
            m_bar->SymbolBox()->setEditText(m_strSymbol);
            ApplySymbol();
        }
        break;
    }
    case ID_TOGGLE_FUNDAMENTALS:
        ToggleFundamentals();
        break;
    case ID_COLORS: {
        SnapQuoteColorsDlg dialog(m_settings.colors, this);
        if (Dialogs::execModal(dialog) != QDialog::Accepted)
            break;
        m_settings.colors = dialog.Colors();
        // The formatter gets the colours as well as the grid, because its later writes can carry
        // colours of their own. ApplySymbol at the end empties the cells and sends the watch
        // again, so that they fill under the new choice.
        m_formatter.SetColors(m_settings.colors);
        m_grid->SetGridBkColor(colour(m_settings.colors.background));
        for (int r = 0; r < kGridRows; ++r)
            for (int c = 0; c < kGridColumns; ++c) {
                m_grid->SetItemFgColour(r, c, colour(m_settings.colors.foreground));
                m_grid->SetItemBkColour(r, c, colour(m_settings.colors.background));
            }
        SaveSettings();
        ApplySymbol();
        break;
    }
    case ID_PRINT: {
        QPrinter printer;
        PrintDialogOptions options;
        options.flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIES;
        if (Dialogs::print(this, printer, options) == IDOK) {
            PrintFile file(printer);
            file.Finish(this, m_grid->Print(&printer));
        }
        break;
    }
    case ID_EXCHANGE_FORMATTING:
        // The setting is the reverse of the menu's wording: "Use Exchange Formatting" is checked
        // while rawPrices is false.
        m_settings.rawPrices = !m_settings.rawPrices;
        m_formatter.SetRawPrices(m_settings.rawPrices);
        SaveSettings();
        ApplySymbol();
        break;
    case ID_HELP:
        Corewell::ShowHelpTopic(QString::fromLatin1(kHelpTopic));
        break;
    default:
        break;
    }
}

// The menu is built afresh each time, so its check mark follows the present setting. The caller
// owns it, and it must go before this window does, which is also its parent.
std::unique_ptr<QMenu> CSnapQuoteDlg::BuildContextMenu()
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("Operations"), this);
    const auto add = [&](unsigned id, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::number(id));
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return action;
    };
    add(ID_PRINT, QStringLiteral("&Print..."));
    menu->addSeparator();
    add(ID_COLORS, QStringLiteral("&Colors..."));
    menu->addSeparator();
    QAction* exchange = add(ID_EXCHANGE_FORMATTING, QStringLiteral("Use Exchange Formatting"));
    exchange->setCheckable(true);
    exchange->setChecked(!m_settings.rawPrices);
    menu->addSeparator();
    QAction* help = add(ID_HELP, QStringLiteral("&Help..."));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    return menu;
}

void CSnapQuoteDlg::ShowContextMenu(const QPoint& globalPos)
{
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    Dialogs::execMenu(*menu, globalPos);
}

// Runs once, however often it is called. The host's place is written while the host and its title
// can still be read, then the popups this window opened are closed; one already gone or destroyed
// is passed over. Leaving the link's symbol map is left to the destructor.
void CSnapQuoteDlg::DestroyWindow()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_bResize && CaptureHostRect())
        SnapQuoteSettingsKey::WriteWindowSettings(Host()->windowTitle(), m_rect, m_bShowFundamentals);
    for (QPointer<CPopupDialog>* popup : {&m_chartPopup, &m_timeSalesPopup})
        if (*popup && !(*popup)->isDestroyed())
            (*popup)->DestroyWindow();
    SaveSettings();
    SnapQuoteSettingsKey::SaveRecentSymbols(RecentList());
    CNewsLauncher launcher;
    if (!launcher.CloseNewsApp(QString::fromLatin1(kNewsOwner)))
        Dialogs::messageBox(this, QStringLiteral("Failed to Close News Application"), QString(), MB_ICONSTOP);
}

} // namespace halv::snapquote
