/*
 * Shows a check list of column names and writes the checked ones, in list order, back into the
 * caller's string list. The constructor puts the caller's names first and lets OnRefreshView
 * append the remaining names of the column map unchecked. The buttons reorder rows or change check
 * marks in the list widget only; the caller's list changes in accept(), so cancelling leaves it as
 * it was. Methods that change check marks block the widget's signals, because those signals lead
 * to KeepSymbol and its message.
 */
#include "quoteboard/app/columndlg.h"

#include "platform/dialogs.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/core/columnmap.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/valuetext.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace halv {

using qb::Text;

// Keeps a reference to names, so the caller's list must outlive the dialog. Columns without a name
// and the row-number column are not offered.
CColumnDlg::CColumnDlg(const CColumnMap& columns, QStringList& names, QWidget* parent)
    : QDialog(parent), m_names(names)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("Columns"));
    for (int id = 0; id < columns.GetCount(); ++id) {
        const QString name = columns.GetName(id);
        if (!name.isEmpty() && name != Text(qb::kRowNumbersName))
            m_available.append(name);
    }
    // Sorted once here, so OnRefreshView appends unchecked rows in name order. QString's
    // comparison is by character code, which puts capitals before small letters.
    std::stable_sort(m_available.begin(), m_available.end());

    auto* layout = new QHBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(kListId));
    layout->addWidget(m_list, 1);
    auto* side = new QVBoxLayout;
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(IDCANCEL));
    side->addWidget(box);
    side->addSpacing(12);
    const struct {
        const char* text;
        int id;
        void (CColumnDlg::*slot)();
    } buttons[] = {
        {"Move &Up", kUpId, &CColumnDlg::OnMoveUp},
        {"Move &Down", kDownId, &CColumnDlg::OnMoveDown},
        {"Select &All", kSelectAllId, &CColumnDlg::OnSelectAll},
        {"Deselect A&ll", kDeselectAllId, &CColumnDlg::OnDeselectAll},
        {"D&efault", kDefaultId, &CColumnDlg::OnDefault},
        {"&Refresh View", kRefreshId, &CColumnDlg::OnRefreshView},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setObjectName(QString::number(b.id));
        // With auto-default off, Enter goes to the dialog's default button rather than to one of
        // these.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.slot);
        side->addWidget(button);
    }
    side->addStretch(1);
    layout->addLayout(side);
    connect(box, &QDialogButtonBox::accepted, this, &CColumnDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Unchecking "Symbol" with a click can raise both signals. Whichever comes first checks the
    // row again, so the other finds it checked and returns, and the message appears once.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { KeepSymbol(item, true); });
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (item->checkState() == Qt::Unchecked)
            KeepSymbol(item, true);
    });

    for (const QString& name : m_names)
        AddRow(name, true);
    OnRefreshView();
    resize(330, 360);
}

// A negative position appends. The check state is set before the item joins the list, so adding a
// row raises no itemChanged; the list then owns the item.
void CColumnDlg::AddRow(const QString& name, bool checked, int at)
{
    auto* item = new QListWidgetItem(name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    if (at < 0)
        m_list->addItem(item);
    else
        m_list->insertItem(at, item);
}

void CColumnDlg::KeepSymbol(QListWidgetItem* item, bool tell)
{
    if (!item || item->text() != Text(qb::kSymbolName) || item->checkState() == Qt::Checked)
        return;
    // Keeps the repair from raising itemChanged again. Only the widget's own signals are blocked;
    // its model still tells the view to repaint.
    const QSignalBlocker blocker(m_list);
    item->setCheckState(Qt::Checked);
    if (tell)
        messageBox(this, Text(qbapp::kSymbolColumnStays), QString(), MB_OK | MB_ICONINFORMATION);
}

void CColumnDlg::Move(int step)
{
    const int count = m_list->count();
    const int row = m_list->currentRow();
    if (row < 0 || count < 2)
        return;
    // Wraps at both ends. Adding count keeps the left operand of % from going negative: with 5
    // rows, moving up from row 0 gives (0 - 1 + 5) % 5 = 4, and moving down from row 4 gives 10 %
    // 5 = 0.
    const int to = (row + step + count) % count;
    const QSignalBlocker blocker(m_list);
    // The same item goes back in, so its check mark is kept. Taking it out shifts the current row,
    // which is why that is set again, and repeated moves follow the same column.
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(to, item);
    m_list->setCurrentRow(to);
}

void CColumnDlg::OnMoveUp() { Move(-1); }
void CColumnDlg::OnMoveDown() { Move(1); }

void CColumnDlg::OnSelectAll()
{
    const QSignalBlocker blocker(m_list);
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(Qt::Checked);
}

// With signals blocked, KeepSymbol does not step in, so the "Symbol" row is checked again here
// without a message.
void CColumnDlg::OnDeselectAll()
{
    const QSignalBlocker blocker(m_list);
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(Qt::Unchecked);
    const auto found = m_list->findItems(Text(qb::kSymbolName), Qt::MatchStartsWith);
    if (!found.isEmpty())
        found.first()->setCheckState(Qt::Checked);
}

// m_names still holds the names the dialog was opened with, since only accept() replaces it. Check
// marks return to that choice, but rows already moved keep their places.
void CColumnDlg::OnDefault()
{
    OnDeselectAll();
    const QSignalBlocker blocker(m_list);
    for (const QString& name : m_names) {
        for (auto* item : m_list->findItems(name, Qt::MatchExactly))
            item->setCheckState(Qt::Checked);
    }
}

// Drops the unchecked rows, then appends each available name not in the list. With C and A checked
// and A, B, C, D available, the result is C, A, then B and D unchecked. A name from the caller
// that the column map lacks disappears for good once unchecked and refreshed.
void CColumnDlg::OnRefreshView()
{
    const QSignalBlocker blocker(m_list);
    // Runs backwards because removing a row shifts those after it. takeItem gives up ownership, so
    // the item is deleted here.
    for (int i = m_list->count() - 1; i >= 0; --i) {
        if (m_list->item(i)->checkState() != Qt::Checked)
            delete m_list->takeItem(i);
    }
    for (const QString& name : m_available) {
        if (m_list->findItems(name, Qt::MatchExactly).isEmpty())
            AddRow(name, false);
    }
}

QStringList CColumnDlg::Rows() const
{
    QStringList rows;
    for (int i = 0; i < m_list->count(); ++i) {
        const auto* item = m_list->item(i);
        rows.append(item->checkState() == Qt::Checked ? item->text() : QLatin1Char('[') + item->text() + QLatin1Char(']'));
    }
    return rows;
}

void CColumnDlg::accept()
{
    QStringList chosen;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            chosen.append(m_list->item(i)->text());
    }
    m_names = chosen;
    QDialog::accept();
}

} // namespace halv
