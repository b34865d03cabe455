/*
 * Builds the dialog's controls once in the constructor and then moves values between them and the
 * public members. exec() calls OnInitDialog() to load the members into the controls on each run,
 * then enters the modal loop; OnOK() writes the controls back and accepts. Cancel goes straight to
 * reject(), so the members keep what the owner put in. A dialog shown by another route than exec()
 * has empty combo boxes unless OnInitDialog() is called first.
 */
#include "controls/optionchains/window/sortselectiondlg.h"

#include "controls/optionchains/engine/chaincommandconstants.h"
#include "controls/optionchains/engine/optionchainsconstants.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace halv::optionchains {

namespace {

constexpr int kTemplateId = 204;
// Indexed by key row like the two arrays below, so each needs kKeys entries in row order.
constexpr int kKeyIds[] = {218, 219, 220};
constexpr int kAscendingIds[] = {234, 236, 238};
constexpr int kDescendingIds[] = {235, 237, 239};
constexpr int kClearColumnsId = 240;

// Gives widget the decimal id as its object name, by which findChild can reach it, and returns it
// so that the call can wrap a new expression.
template <typename W>
W* named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

// Widgets get a parent when they are made, so Qt deletes them with the dialog and the raw member
// pointers own nothing.
CSortSelectionDlg::CSortSelectionDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QString::fromLatin1(kSortCaption));

    auto* target = new QGroupBox(QStringLiteral("Filter Target"), this);
    m_calls = named(new QCheckBox(QStringLiteral("Apply Sort to CALLS"), target), 216);
    m_puts = named(new QCheckBox(QStringLiteral("Apply sort to PUTS"), target), 217);
    auto* targetRow = new QHBoxLayout(target);
    targetRow->addWidget(m_calls);
    targetRow->addWidget(m_puts);
    targetRow->addStretch(1);

    auto* columns = new QGroupBox(QStringLiteral("Column Selection"), this);
    auto* orders = new QGroupBox(QStringLiteral("Sort Order"), this);
    auto* columnGrid = new QGridLayout(columns);
    auto* orderGrid = new QGridLayout(orders);
    for (int k = 0; k < kKeys; ++k) {
        const auto key = size_t(k);
        columnGrid->addWidget(new QLabel(QStringLiteral("Sort key %1:").arg(k + 1), columns), k, 0);
        m_keys[key] = named(new QComboBox(columns), kKeyIds[k]);
        m_keys[key]->setMinimumWidth(160);
        columnGrid->addWidget(m_keys[key], k, 1);
        m_ascending[key] = named(new QRadioButton(QStringLiteral("Ascending"), orders), kAscendingIds[k]);
        m_descending[key] = named(new QRadioButton(QStringLiteral("Descending"), orders), kDescendingIds[k]);
        // Each key's pair is a group of its own.
        auto* pair = new QButtonGroup(this);
        // All six radios share the parent orders, so without a group per row Qt's auto-exclusion
        // would let just one of the six be checked.
        pair->addButton(m_ascending[key]);
        pair->addButton(m_descending[key]);
        orderGrid->addWidget(m_ascending[key], k, 0);
        orderGrid->addWidget(m_descending[key], k, 1);
    }
    auto* clear = named(new QPushButton(QStringLiteral("Clear Columns"), this), kClearColumnsId);
    connect(clear, &QPushButton::clicked, this, &CSortSelectionDlg::OnClearColumns);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    named(buttons->button(QDialogButtonBox::Ok), 1);
    named(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSortSelectionDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // This row and bottom have no parent until addLayout() hands them to top.
    auto* middle = new QHBoxLayout;
    middle->addWidget(columns, 1);
    middle->addWidget(orders);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(clear);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* top = new QVBoxLayout(this);
    top->addWidget(target);
    top->addLayout(middle);
    top->addLayout(bottom);
}

void CSortSelectionDlg::OnInitDialog()
{
    // Sorts a copy, so m_offered keeps the owner's order. The comparison is case-sensitive: "Z"
    // comes before "a".
    QStringList names = m_offered;
    std::sort(names.begin(), names.end());
    for (QComboBox* box : m_keys) {
        box->clear();
        box->addItems(names);
        // Adding items to an empty combo box selects the first one; -1 undoes that, so a row
        // without a key stays blank.
        box->setCurrentIndex(-1);
    }
    m_calls->setChecked(true);
    m_puts->setChecked(true);
    // Default for the first row, set before the keys in force so that they can replace it. If the
    // name is not offered, findText() gives -1 and the row stays blank.
    m_keys[0]->setCurrentIndex(m_keys[0]->findText(QString::fromLatin1(kFirstSortKey)));
    for (QRadioButton* r : m_ascending)
        r->setChecked(true);

    m_calls->setChecked(m_applyToCalls != 0);
    m_puts->setChecked(m_applyToPuts != 0);
    for (int k = 0; k < kKeys && k < m_columns.size(); ++k) {
        // A key that is not among the offered names leaves its row as set above: the default in
        // the first row, blank in the others.
        const int at = m_keys[size_t(k)]->findText(m_columns[k], Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0)
            m_keys[size_t(k)]->setCurrentIndex(at);
    }
    // Orders match columns by position. Any text but kAscending selects descending, and rows past
    // the end of m_orders stay ascending.
    for (int k = 0; k < kKeys && k < m_orders.size(); ++k)
        (m_orders[k] == QLatin1String(kAscending) ? m_ascending : m_descending)[size_t(k)]->setChecked(true);
}

// Leaves the radios and check boxes alone. An OK after this gives empty lists, and the next exec()
// then shows the default first key again.
void CSortSelectionDlg::OnClearColumns()
{
    for (QComboBox* box : m_keys)
        box->setCurrentIndex(-1);
}

void CSortSelectionDlg::OnOK()
{
    m_applyToCalls = m_calls->isChecked() ? 1 : 0;
    m_applyToPuts = m_puts->isChecked() ? 1 : 0;
    m_columns.clear();
    m_orders.clear();
    for (int k = 0; k < kKeys; ++k) {
        const QComboBox* box = m_keys[size_t(k)];
        // Blank rows are skipped in both lists, which keeps them the same length and in step. With
        // rows 1 and 3 set, the lists hold two entries, and the next exec() shows them in rows 1
        // and 2.
        if (box->currentIndex() < 0)
            continue;
        m_columns << box->currentText();
        m_orders << QString::fromLatin1(m_ascending[size_t(k)]->isChecked() ? kAscending : kDescending);
    }
    // Comes last, so the members are complete when accepted() is emitted and exec() returns.
    accept();
}

int CSortSelectionDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

} // namespace halv::optionchains
