/*
 * Builds the company search dialog and runs its searches. The constructor requests the two lookup
 * tables, lays out the widgets and ends in OnInitDialog, which creates the request object and sets
 * the first state. OnSearch sends text, field and selected filters to the server; the end of the
 * results comes back as a message to m_window, on which OnRequestDone copies the rows from the
 * request into the result list. OnUseSelected keeps the chosen symbol and closes the dialog.
 */
#include "common/symbolsearch.h"

#include "common/symbolrequest.h"
#include "platform/dialogs.h"
#include "platform/leadingnumber.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

// 500 - 310 = 190 pixels, the height the dialog gains when the options are shown.
constexpr int kOptionsPanelHeight = CSymbolSearch::kHeightShown - CSymbolSearch::kHeightHidden;

// Gives the widget back with its own type, so that creating, naming and storing it fit in one
// expression.
template <class W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

CSymbolSearch::CSymbolSearch(QWidget* parent)
    : QDialog(parent), m_window([this](halv::MsgId msg, halv::WParam wParam, halv::LParam) -> halv::LResult {
          // wParam is the number of rows the request held when the end line came in.
          if (msg == WM_SYMBOL_REQUEST_DONE)
              OnRequestDone(int(wParam));
          return 0;
      })
{
    m_window.setOwner(this);
    setWindowTitle(QStringLiteral("Search for Company"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Both tables are requested before OnInitDialog, which fills the filter list from the listed
    // markets.
    m_listedMarkets.Request();
    m_securityTypes.Request();

    auto* layout = new QVBoxLayout(this);

    auto* byRow = new QHBoxLayout;
    byRow->addWidget(Named(new QLabel(QStringLiteral("Search By:"), this), IDC_SEARCH_BY));
    m_bySymbol = Named(new QRadioButton(QStringLiteral("Symbol"), this), IDC_BY_SYMBOL);
    m_byDescription = Named(new QRadioButton(QStringLiteral("Description"), this),
                            IDC_BY_DESCRIPTION);
    byRow->addWidget(m_bySymbol);
    byRow->addWidget(m_byDescription);
    byRow->addStretch();
    layout->addLayout(byRow);

    auto* textRow = new QHBoxLayout;
    m_text = Named(new QLineEdit(this), IDC_SEARCH_TEXT);
    m_search = Named(new QPushButton(QStringLiteral("&Search"), this), IDC_SEARCH);
    // Buttons in a dialog are auto-default unless told otherwise and would take the Enter key when
    // focused. With this off here and on the other two, Enter in the text field goes to "Use
    // Selected Symbol".
    m_search->setAutoDefault(false);
    textRow->addWidget(m_text, 1);
    textRow->addWidget(m_search);
    layout->addLayout(textRow);

    m_results = Named(new QTreeWidget(this), IDC_RESULTS);
    m_results->setHeaderLabels({QStringLiteral("Symbol"), QStringLiteral("Market"),
                                QStringLiteral("Description")});
    m_results->setRootIsDecorated(false);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_results->setColumnWidth(0, 90);
    m_results->setColumnWidth(1, 75);
    m_results->setColumnWidth(2, 130);
    layout->addWidget(m_results, 1);

    auto* buttons = new QHBoxLayout;
    auto* use = Named(new QPushButton(QStringLiteral("Use Selected Symbol"), this),
                      IDC_USE_SELECTED);
    use->setDefault(true);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), IDC_CANCEL);
    cancel->setAutoDefault(false);
    m_options = Named(new QPushButton(QStringLiteral("Show Options"), this), IDC_OPTIONS);
    m_options->setAutoDefault(false);
    buttons->addWidget(use);
    buttons->addWidget(cancel);
    buttons->addWidget(m_options);
    layout->addLayout(buttons);

    m_optionsPanel = new QWidget(this);
    // The layout puts one spacing above the panel, so the panel gives up that much: with a spacing
    // of 6 it is 184 high, and both together fill the 190 pixels.
    m_optionsPanel->setFixedHeight(kOptionsPanelHeight - layout->spacing());
    auto* options = new QVBoxLayout(m_optionsPanel);
    options->setContentsMargins(0, 0, 0, 0);
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(Named(new QLabel(QStringLiteral("Limit Results to:"), m_optionsPanel),
                              IDC_LIMIT_TO));
    m_listed = Named(new QRadioButton(QStringLiteral("Listed Market"), m_optionsPanel),
                     IDC_LISTED_MARKET);
    m_types = Named(new QRadioButton(QStringLiteral("Security Type"), m_optionsPanel),
                    IDC_SECURITY_TYPE);
    limitRow->addWidget(m_listed);
    limitRow->addWidget(m_types);
    limitRow->addStretch();
    options->addLayout(limitRow);
    m_filters = Named(new QTreeWidget(m_optionsPanel), IDC_FILTERS);
    m_filters->setColumnCount(2);
    m_filters->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("ID")});
    m_filters->setHeaderHidden(true);
    m_filters->setRootIsDecorated(false);
    m_filters->setSelectionMode(QAbstractItemView::MultiSelection);
    m_filters->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_filters->setColumnWidth(0, 305);
    // The hidden column carries the code of each row, which OnSearch reads back as the filter id.
    m_filters->setColumnHidden(1, true);
    options->addWidget(m_filters, 1);
    layout->addWidget(m_optionsPanel);

    // Each pair is a group of its own, as two radio groups on one page.
    auto* byGroup = new QButtonGroup(this);
    byGroup->addButton(m_bySymbol);
    byGroup->addButton(m_byDescription);
    auto* filterGroup = new QButtonGroup(this);
    filterGroup->addButton(m_listed);
    filterGroup->addButton(m_types);

    connect(m_search, &QPushButton::clicked, this, &CSymbolSearch::OnSearch);
    connect(use, &QPushButton::clicked, this, &CSymbolSearch::OnUseSelected);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_options, &QPushButton::clicked, this, &CSymbolSearch::OnToggleOptions);
    // The clicked signal comes from the user's clicks, not from setChecked, so code that checks
    // one of these buttons must call the handler itself, as OnToggleOptions does.
    connect(m_listed, &QRadioButton::clicked, this, &CSymbolSearch::OnListedMarkets);
    connect(m_types, &QRadioButton::clicked, this, &CSymbolSearch::OnSecurityTypes);

    OnInitDialog();
}

// Members are destroyed in reverse order of declaration, which would take m_window before
// m_request. Resetting the request here lets it go while its owner window still exists.
CSymbolSearch::~CSymbolSearch()
{
    // The request's events and the done message must not reach a half-gone dialog.
    m_request.reset();
    m_window.destroyWindow();
}

void CSymbolSearch::OnInitDialog()
{
    m_request = std::make_unique<CSymbolRequest>(m_window.hwnd());
    m_byDescription->setChecked(true);
    OnToggleOptions(); // fills the listed markets, then hides the options
}

void CSymbolSearch::SetSearchText(const QString& text)
{
    m_text->setText(text);
}

int CSymbolSearch::DoModal()
{
    return halv::Dialogs::doModal(*this);
}

void CSymbolSearch::OnToggleOptions()
{
    // True just on the first call, from OnInitDialog; later toggles leave the filter list and its
    // selection as they are.
    if (m_filterMode == NoFilterShown) {
        m_listed->setChecked(true);
        OnListedMarkets();
    }
    // The flag starts false, so that first call hides the panel and sets the height to 310; the
    // user's first click then shows it at 500.
    m_optionsHidden = !m_optionsHidden;
    m_optionsPanel->setVisible(!m_optionsHidden);
    m_options->setText(m_optionsHidden ? QStringLiteral("Show Options")
                                       : QStringLiteral("Hide Options"));
    setFixedSize(kWidth, m_optionsHidden ? kHeightHidden : kHeightShown);
}

void CSymbolSearch::AddFilterRow(const std::string& shortName, const std::string& description,
                                 int code)
{
    const QString text = QString::fromStdString(shortName) + QStringLiteral(" - ")
        + QString::fromStdString(description);
    // The joining " - " alone is 3 characters long, so a code with neither name nor description
    // gets no row.
    if (text.size() > 3)
        new QTreeWidgetItem(m_filters, {text, QString::number(code)});
}

void CSymbolSearch::OnListedMarkets()
{
    // A click on the button already chosen must not refill the list, which would lose the selected
    // rows.
    if (m_filterMode == ListedMarkets)
        return;
    m_filterMode = ListedMarkets;
    m_filters->clear();
    const int count = m_listedMarkets.GetEntryCount();
    // The loop runs over codes, not rows, since codes without texts add no row. With a count of 2
    // and texts at codes 0 and 5, it ends after code 5; kEntries bounds it when fewer rows turn up
    // than counted.
    for (int code = 0; code < CLookupSystemInfo::kEntries && m_filters->topLevelItemCount() < count;
         ++code) {
        const ListedMarketEntry entry = m_listedMarkets.GetEntry(unsigned(code));
        AddFilterRow(entry.shortName, entry.description, code);
    }
}

void CSymbolSearch::OnSecurityTypes()
{
    if (m_filterMode == SecurityTypes)
        return;
    m_filterMode = SecurityTypes;
    m_filters->clear();
    const int count = m_securityTypes.GetEntryCount();
    for (int code = 0; code < CLookupSystemInfo::kEntries && m_filters->topLevelItemCount() < count;
         ++code) {
        const SecurityTypeEntry entry = m_securityTypes.GetEntry(unsigned(code));
        AddFilterRow(entry.shortName, entry.description, code);
    }
}

void CSymbolSearch::OnSearch()
{
    const QString text = m_text->text();
    // Old rows go before the text is looked at, so a search with an empty text just clears the
    // results.
    m_results->clear();
    m_request->Clear();

    const QString field = m_bySymbol->isChecked() ? QStringLiteral("s") : QStringLiteral("d");
    QStringList codes;
    // Selected filters count even while the options panel is hidden.
    for (int i = 0; i < m_filters->topLevelItemCount(); ++i)
        if (m_filters->topLevelItem(i)->isSelected())
            codes << m_filters->topLevelItem(i)->text(1);
    QString kind;
    // With codes 1 and 4 selected among the listed markets, the kind is "e" and the ids are "1 4";
    // with none selected, both stay empty.
    if (!codes.isEmpty())
        kind = m_filterMode == ListedMarkets ? QStringLiteral("e")
             : m_filterMode == SecurityTypes ? QStringLiteral("t")
                                             : QString();

    if (text.isEmpty())
        return;
    if (!m_request->RequestSymbols(field, text, kind, codes.join(QLatin1Char(' '))))
        new QTreeWidgetItem(m_results, {QStringLiteral("Error"), QString(),
                                        QStringLiteral("Symbol Request Failed")});
}

void CSymbolSearch::OnRequestDone(int count)
{
    // A new search may have cleared the request after the message was posted, so its present row
    // count is a bound too; without it GetColumnText could throw.
    for (int i = 0; i < count && i < m_request->GetCount(); ++i) {
        const unsigned market =
            unsigned(halv::Atoi(m_request->GetColumnText(i, 1)));
        // Inserting at the top turns the request's order round. Results A then B are held as B, A,
        // and show as A, B again; an error row, held last, ends up first.
        m_results->insertTopLevelItem(
            0, new QTreeWidgetItem({m_request->GetColumnText(i, 0),
                                    m_listedMarkets.GetShortName(market),
                                    m_request->GetColumnText(i, 2)}));
    }
}

void CSymbolSearch::OnUseSelected()
{
    const QList<QTreeWidgetItem*> selected = m_results->selectedItems();
    // Enter lands here through the default button, so without a selected row it starts the search.
    if (selected.isEmpty()) {
        OnSearch();
        return;
    }
    m_chosenSymbol = selected.front()->text(0);
    accept();
}
