/*
 * Builds and runs the wizard page on which list rows are typed, ordered and removed. The rows live
 * in the start page's item list, reached through m_start; the list widget is a copy that Refill
 * rebuilds. The add, move and remove handlers change the items first, take the row number they get
 * back and pass it to Refill to select. Next, Back and Cancel just close the dialog; the start
 * page's DoModal loop picks the next page from the result and the back flag.
 */
#include "quoteboard/app/wiznewqbcontent.h"

#include "common/symbolsearch.h"
#include "platform/dialogs.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/columndlg.h"
#include "quoteboard/app/wiznewqbstart.h"
#include "quoteboard/core/valuetext.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halv {

using qb::Text;

namespace {
QPushButton* SideButton(QWidget* parent, const char* text, int id)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::number(id));
    // A push button in a dialog is auto-default unless told otherwise and would take over Return
    // while focused; switched off, the Next button stays the default.
    button->setAutoDefault(false);
    return button;
}
} // namespace

CWizNewQBContent::CWizNewQBContent(CWizNewQBStart& start, QWidget* parent)
    : CWizNewQBPage(Text(qbapp::kWizardContentTitle), parent), m_start(start)
{
    setObjectName(QString::number(kTemplateId));
    auto* intro = new QLabel(Text(qbapp::kWizardContentText), this);
    intro->setWordWrap(true);
    Body()->addWidget(intro);

    auto* grid = new QGridLayout;
    m_symbolKind = new QRadioButton(QStringLiteral("&Symbol"), this);
    m_symbolKind->setObjectName(QString::number(kSymbolKindId));
    m_annotationKind = new QRadioButton(QStringLiteral("Ann&otation"), this);
    m_annotationKind->setObjectName(QString::number(kAnnotationKindId));
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(m_symbolKind, 0);
    kinds->addButton(m_annotationKind, 1);
    m_symbolKind->setChecked(true);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(m_symbolKind);
    kindRow->addWidget(m_annotationKind);
    kindRow->addStretch(1);
    grid->addLayout(kindRow, 0, 0);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QString::number(kTextId));
    // The filter sees a key before the line edit and the dialog do, which lets eventFilter catch
    // Return.
    m_text->installEventFilter(this);
    grid->addWidget(m_text, 1, 0);
    auto* add = SideButton(this, "&Add", kAddId);
    grid->addWidget(add, 1, 1);
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(kListId));
    // Spans rows 2 to 6, beside the five buttons in column 1.
    grid->addWidget(m_list, 2, 0, 5, 1);
    auto* search = SideButton(this, "S&earch...", kSearchId);
    auto* up = SideButton(this, "&Up", kUpId);
    auto* down = SideButton(this, "&Down", kDownId);
    auto* remove = SideButton(this, "&Remove", kRemoveId);
    auto* modify = SideButton(this, "&Modify", kModifyId);
    grid->addWidget(search, 2, 1);
    grid->addWidget(up, 3, 1);
    grid->addWidget(down, 4, 1);
    grid->addWidget(remove, 5, 1);
    grid->addWidget(modify, 6, 1, Qt::AlignTop);
    Body()->addLayout(grid, 1);

    connect(add, &QPushButton::clicked, this, &CWizNewQBContent::OnAdd);
    connect(search, &QPushButton::clicked, this, &CWizNewQBContent::OnSearch);
    connect(up, &QPushButton::clicked, this, &CWizNewQBContent::OnUp);
    connect(down, &QPushButton::clicked, this, &CWizNewQBContent::OnDown);
    connect(remove, &QPushButton::clicked, this, &CWizNewQBContent::OnRemove);
    connect(modify, &QPushButton::clicked, this, &CWizNewQBContent::OnModify);
    connect(AddButton(Text(qbapp::kBackButton), kBackId), &QPushButton::clicked, this, &CWizNewQBContent::OnBack);
    connect(AddButton(Text(qbapp::kNextButton), IDOK, true), &QPushButton::clicked, this, &QDialog::accept);
    connect(AddButton(Text(qbapp::kCancelButton), IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    setMinimumSize(520, 360);
}

// The start page builds this page before a caller can set another sponsor library, so the banner
// is read at show time. currentRow() is evaluated before Refill clears the list, so the selection
// survives going back and forth.
void CWizNewQBContent::showEvent(QShowEvent* event)
{
    LoadBanner(m_start.SponsorLibrary());
    Refill(m_list->currentRow());
    CWizNewQBPage::showEvent(event);
}

bool CWizNewQBContent::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the text adds it instead of pressing "&Next >".
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnAdd();
            return true;
        }
    }
    return CWizNewQBPage::eventFilter(watched, event);
}

// A row of -1 or one past the end leaves nothing selected, because clear() has already dropped the
// current row.
void CWizNewQBContent::Refill(int selected)
{
    m_list->clear();
    m_list->addItems(m_start.Items().Items());
    if (selected >= 0 && selected < m_list->count())
        m_list->setCurrentRow(selected);
}

void CWizNewQBContent::OnAdd()
{
    const auto kind = m_annotationKind->isChecked() ? CNewListItems::kAnnotation : CNewListItems::kSymbol;
    const int added = m_start.Items().Add(m_text->text(), kind);
    // A negative result means nothing was added; the text stays in the edit so it can be
    // corrected.
    if (added < 0)
        return;
    m_text->clear();
    Refill(added);
    m_text->setFocus();
}

void CWizNewQBContent::OnUp()
{
    // The result of MoveUp, as of MoveDown and Remove, is the row to select after the rebuild.
    Refill(m_start.Items().MoveUp(m_list->currentRow()));
}

void CWizNewQBContent::OnDown()
{
    Refill(m_start.Items().MoveDown(m_list->currentRow()));
}

void CWizNewQBContent::OnRemove()
{
    Refill(m_start.Items().Remove(m_list->currentRow()));
}

void CWizNewQBContent::OnSearch()
{
    CSymbolSearch search(this);
    search.SetSearchText(m_text->text());
    // A cancelled search leaves the typed text alone. A chosen symbol goes into the edit, not into
    // the list; OnAdd still has to add it.
    if (search.DoModal() == IDOK)
        m_text->setText(search.ChosenSymbol());
    m_text->setFocus();
}

void CWizNewQBContent::OnModify()
{
    CColumnDlg dialog(m_start.Columns(), m_start.ColumnNames(), this);
    Dialogs::execModal(dialog);
}

void CWizNewQBContent::OnBack()
{
    // DoModal clears this flag before a page opens and reads it once the page has closed. Without
    // it the rejection would count as Cancel and end the wizard.
    m_start.SetBack();
    reject();
}

} // namespace halv
