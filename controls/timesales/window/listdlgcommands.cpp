// The window's commands: the symbol, tool and settings bars, the options
// menu, and the linked SnapQuote, chart and news they open.

#include "controls/timesales/window/listdlg.h"

#include "controls/timesales/engine/tnslog.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "common/newslauncher.h"
#include "common/popupdialog.h"
#include "common/symbolsearch.h"
#include "feedwire/feedsymbol.h"
#include "feedwire/suitecontrols.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace halv::timesales {

using namespace timesales;

namespace {

// Builds the window's bars and options menu and carries out their commands. MakeToolBar gives each
// button its command number as object name, and Command finds the button again by that name, which
// lets the options menu trigger the bar's own action instead of repeating the work. The symbol,
// data type and interval boxes made by BuildBars are what StartRequest reads when a load begins.
// EnableControls locks them while a load runs. BuildBars has to run before EnableControls, which
// uses the three boxes without a null test.
struct CommandLook {
    int id;
    const char* tip;
    QStyle::StandardPixmap icon;
};
// Looked up by id, so the order of rows is free. ID_UNDO_FILTER and ID_NEWS_MENU have no row
// because they appear in the options menu alone.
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

} // namespace

// An id of 0 in the list becomes a separator; the other ids each become one button whose click is
// dispatched by the switch below.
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
        // The result is dereferenced without comparing it to the end, so a non-zero id passed in
        // must have a row in kCommands.
        const auto* look = std::find_if(std::begin(kCommands), std::end(kCommands),
                                        [id](const CommandLook& c) { return c.id == id; });
        QAction* action = bar->addAction(style()->standardIcon(look->icon), QString::fromLatin1(look->tip));
        // Command searches for exactly this name. Without it the options menu entries do nothing,
        // and the code that sets or clears the filter button's check mark would get a null action.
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
                CSymbolSearch search(this);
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
            // An id with a row in kCommands but no case here yields a button that does nothing, so
            // a new command needs both.
            default:
                break;
            }
        });
    }
    return bar;
}

// Needs the dialog's layout to exist already and to be a QVBoxLayout, since the cast at the end is
// unchecked. MakeToolBar parents the bars to the dialog; adding them to the row moves them under
// the rebar widget.
void CListDlg::BuildBars()
{
    auto* rebar = new QWidget(this);
    rebar->setObjectName(QStringLiteral("101"));
    auto* row = new QHBoxLayout(rebar);
    row->setContentsMargins(2, 2, 2, 2);

    // The symbol bar: picture and the symbol box with the recent symbols.
    m_picture = new QLabel(rebar);
    m_picture->setPixmap(style()->standardIcon(QStyle::SP_MediaPlay).pixmap(16, 16));
    // Stays hidden until StartRequest shows it for the first symbol that passes its checks.
    m_picture->hide();
    m_symbolBox = new QComboBox(rebar);
    m_symbolBox->setObjectName(QStringLiteral("symbolBox"));
    m_symbolBox->setEditable(true);
    // Enter must not add raw text to the list. StartRequest inserts the symbol at the top itself,
    // once it has been accepted and only if the list lacks it.
    m_symbolBox->setInsertPolicy(QComboBox::NoInsert);
    // What is typed is the symbol: no completion from the list ("AA" is no "AAPL").
    m_symbolBox->setCompleter(nullptr);
    m_symbolBox->lineEdit()->setMaxLength(kSymbolBoxChars);
    m_symbolBox->setMinimumWidth(110);
    m_symbolBox->lineEdit()->installEventFilter(this);
    connect(m_symbolBox->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText puts the cursor at the end, so the position is restored: typing "p" after the A
        // of "APL" gives "ApPL" with the cursor at 2, and it stays at 2 in "APPL". setText does
        // not emit textEdited, so this handler does not call itself.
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
    // The activated signal also fires when the user picks the entry already shown, so choosing it
    // again reloads the list.
    connect(m_dataTypeBox, &QComboBox::activated, this, [this](int) { OnRequestChange(); });
    connect(m_intervalBox, &QComboBox::activated, this, [this](int) { OnRequestChange(); });
    static_cast<QVBoxLayout*>(layout())->addWidget(rebar);
}

// The focus goes to the grid first, because the request disables the boxes and the one just used
// would otherwise lose the focus while disabled.
void CListDlg::OnRequestChange()
{
    m_grid->setFocus();
    OnGetData();
}

QAction* CListDlg::Command(int id) const
{
    return findChild<QAction*>(QString::number(id));
}

// StartRequest passes false once a symbol is accepted; OnLoaded, or a dropped load, passes true.
// The interval box comes back only for data type index 1: with index 0 selected, true still leaves
// it disabled.
void CListDlg::EnableControls(bool on)
{
    for (QToolBar* bar : {m_toolBar1, m_toolBar2})
        if (bar)
            bar->setEnabled(on);
    m_symbolBox->setEnabled(on);
    m_dataTypeBox->setEnabled(on);
    m_intervalBox->setEnabled(on && m_dataTypeBox->currentIndex() == 1);
}

// Turns " aapl " into "AAPL", and gives an empty string before the bars exist. This is the text of
// the box, which may differ from m_symbol, the symbol last requested.
QString CListDlg::SymbolText() const
{
    return m_symbolBox ? m_symbolBox->currentText().trimmed().toUpper() : QString();
}

// On refusal the box keeps its former text and the result is false. Success changes the text only;
// the caller has to start the request.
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

// An index outside 0 to kDataTypeCount - 1 is ignored. The selection updates the interval box's
// enabled state but starts no request, and m_dataType is left for the caller or the next request
// to set.
void CListDlg::SetDataType(int dataType)
{
    if (!m_dataTypeBox || dataType < 0 || dataType >= kDataTypeCount)
        return;
    m_dataTypeBox->setCurrentIndex(dataType);
}

// The box is not editable, so a text that matches none of its entries leaves the selection as it
// was.
void CListDlg::SetIntervalText(const QString& text)
{
    if (m_intervalBox)
        m_intervalBox->setCurrentText(text);
}

// The filter entries take their state from m_filtering at this moment, so a menu has to be built
// afresh for each showing: Filter and Undo Filtering are never enabled together.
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
        // Undo Filtering has no button to trigger and is called directly. The news entry has its
        // own number and is mapped to the bar's ID_NEWS.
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
    // popup returns at once, so the menu has to delete itself; otherwise one more would stay with
    // the window after each right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Uses m_symbol, not the box, so a symbol typed but not yet requested does not reach the popup.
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
    // Set only after a successful launch. From then on StartRequest passes each new symbol to the
    // news application first, and gives up the request if that fails.
    m_newsOpened = true;
}

} // namespace halv::timesales
