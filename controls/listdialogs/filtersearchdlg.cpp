/*
 * Builds and runs a modal dialog that edits a set of filter conditions held in its own members.
 * The constructor creates the widgets empty, and AddScope can add the two target boxes before the
 * dialog runs. From there exec copies the members into the controls through OnInitDialog, and Done
 * goes through OnOK, which copies the controls back with ReadControls, checks them and closes the
 * dialog. Callers should use the members as a result only when exec reports acceptance, because
 * OnOK writes them before its checks.
 */
#include "controls/listdialogs/filtersearchdlg.h"

#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halv {

namespace {

// The three id arrays are indexed by condition row and need an entry for each of the kRows rows.
// The operator ids do not ascend: row 0 is 208 and row 2 is 205, so an id cannot be computed from
// its row.
constexpr int kColumnIds[] = {218, 219, 220, 221, 222};
constexpr int kOperatorIds[] = {208, 206, 205, 209, 207};
constexpr int kValueIds[] = {223, 224, 225, 226, 227};
constexpr char kTitle[] = "Set Filter Conditions and Scope";
constexpr char kScopedTitle[] = "Set Filter Conditions and Scope (Filtering done ONCE)";
constexpr char kScopeGroup[] = "Filter Target";
constexpr char kCallsScope[] = "Apply Filter to CALLS";
constexpr char kPutsScope[] = "Apply filter to PUTS";
constexpr int kCallsScopeId = 216;
constexpr int kPutsScopeId = 217;

} // namespace

// With no parent, Qt's object tree does not delete the dialog along with the owner, so whoever
// creates it must manage its lifetime. The widgets made here do belong to the dialog and go with
// it.
CFilterSearchDlg::CFilterSearchDlg(QWidget* owner) : QDialog(nullptr)
{
    Q_UNUSED(owner); // made without a parent window, as the lists' owners expect
    setWindowTitle(QString::fromLatin1(kTitle));
    auto* layout = new QVBoxLayout(this);
    m_layout = layout;

    auto* logic = new QGroupBox(QStringLiteral("Logical Operators"), this);
    auto* logicLayout = new QHBoxLayout(logic);
    // Radio buttons sharing a parent exclude each other, so checking one clears the other and
    // ReadControls needs to look at m_all only.
    m_all = new QRadioButton(QStringLiteral("ALL conditions must be True"), logic);
    m_all->setObjectName(QStringLiteral("213"));
    m_any = new QRadioButton(QStringLiteral("ANY conditions can be True"), logic);
    m_any->setObjectName(QStringLiteral("214"));
    logicLayout->addWidget(m_all);
    logicLayout->addWidget(m_any);
    layout->addWidget(logic);

    auto* rows = new QGroupBox(QStringLiteral("Search/Filter Conditions"), this);
    auto* grid = new QGridLayout(rows);
    grid->addWidget(new QLabel(QStringLiteral("Filter on these\ncolumns."), rows), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Operator to apply\nto column value."), rows), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Value (enter \"NULL\"\nfor a blank value)"), rows), 0, 3);
    for (int k = 0; k < CFilterConditions::kRows; ++k) {
        m_columnBoxes[size_t(k)] = new QComboBox(rows);
        m_columnBoxes[size_t(k)]->setObjectName(QString::number(kColumnIds[k]));
        m_operatorBoxes[size_t(k)] = new QComboBox(rows);
        m_operatorBoxes[size_t(k)]->setObjectName(QString::number(kOperatorIds[k]));
        // Items are added in operator order, so an item's index is the operator number itself.
        // OnInitDialog and ReadControls pass row.op straight through as the index and depend on
        // this.
        for (int op = 0; op < CFilterConditions::OperatorCount; ++op)
            m_operatorBoxes[size_t(k)]->addItem(QString::fromLatin1(CFilterConditions::OperatorText(op)));
        m_valueEdits[size_t(k)] = new QLineEdit(rows);
        m_valueEdits[size_t(k)]->setObjectName(QString::number(kValueIds[k]));
        m_columnBoxes[size_t(k)]->setMinimumWidth(130);
        // Grid row 0 holds the headings, so condition k sits in grid row k + 1.
        grid->addWidget(m_columnBoxes[size_t(k)], k + 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("is"), rows), k + 1, 1);
        grid->addWidget(m_operatorBoxes[size_t(k)], k + 1, 2);
        grid->addWidget(m_valueEdits[size_t(k)], k + 1, 3);
    }
    layout->addWidget(rows);

    auto* buttons = new QHBoxLayout;
    const struct {
        const char* text;
        int id;
    } kButtons[] = {{"Clear Columns", 228}, {"Clear Operators", 229}, {"Clear Values", 230}, {"Done", 1}};
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setObjectName(QString::number(b.id));
        buttons->addWidget(button);
        // The id is captured by value because b and the button table are gone once the constructor
        // returns, while the handler runs later.
        connect(button, &QPushButton::clicked, this, [this, id = b.id] {
            switch (id) {
            case 228:
                // Index -1 selects nothing but keeps the items, so the user can choose again.
                // ReadControls turns it into an empty column name, or into operator -1 for the
                // operator boxes.
                for (QComboBox* box : m_columnBoxes)
                    box->setCurrentIndex(-1);
                break;
            case 229:
                for (QComboBox* box : m_operatorBoxes)
                    box->setCurrentIndex(-1);
                break;
            case 230:
                for (QLineEdit* edit : m_valueEdits)
                    edit->clear();
                break;
            default:
                OnOK();
                break;
            }
        });
        // Enter presses Done unless another push button has the focus.
        if (b.id == 1)
            button->setDefault(true);
    }
    layout->addLayout(buttons);
}

void CFilterSearchDlg::AddScope()
{
    // m_callsBox doubles as the mark that the scope exists. A second pass would add another group
    // and leave the first one on screen with no member pointing to its boxes.
    if (HasScope())
        return;
    setWindowTitle(QString::fromLatin1(kScopedTitle));
    auto* scope = new QGroupBox(QString::fromLatin1(kScopeGroup), this);
    auto* scopeLayout = new QHBoxLayout(scope);
    m_callsBox = new QCheckBox(QString::fromLatin1(kCallsScope), scope);
    m_callsBox->setObjectName(QString::number(kCallsScopeId));
    m_putsBox = new QCheckBox(QString::fromLatin1(kPutsScope), scope);
    m_putsBox->setObjectName(QString::number(kPutsScopeId));
    scopeLayout->addWidget(m_callsBox);
    scopeLayout->addWidget(m_putsBox);
    scopeLayout->addStretch(1);
    // Above the conditions, where the eye starts.
    m_layout->insertWidget(0, scope);
}

void CFilterSearchDlg::OnInitDialog()
{
    // Sorts a copy, so the owner's m_columnNames keeps its order.
    QStringList sorted = m_columnNames;
    sorted.sort(Qt::CaseInsensitive);
    for (int k = 0; k < CFilterConditions::kRows; ++k) {
        const CFilterConditions::Row& row = m_conditions.rows[size_t(k)];
        QComboBox* columns = m_columnBoxes[size_t(k)];
        // The dialog can be run more than once, and without the clear each run would append the
        // column names again.
        columns->clear();
        columns->addItems(sorted);
        // findText gives -1 for a name that is not among the items, which leaves the box blank. A
        // condition on a column no longer offered therefore comes back from ReadControls with an
        // empty column.
        columns->setCurrentIndex(columns->findText(row.column));
        m_operatorBoxes[size_t(k)]->setCurrentIndex(row.op);
        m_valueEdits[size_t(k)]->setText(row.value);
    }
    (m_conditions.all ? m_all : m_any)->setChecked(true);
    if (HasScope()) {
        // Only the value 1 counts as checked: a flag of 2 shows an empty box and is read back as
        // 0.
        m_callsBox->setChecked(m_filterCalls == 1);
        m_putsBox->setChecked(m_filterPuts == 1);
    }
}

// The inverse of OnInitDialog. It overwrites all condition rows, and the two flags only when the
// scope boxes exist, so without them the flags keep the owner's values.
void CFilterSearchDlg::ReadControls()
{
    for (int k = 0; k < CFilterConditions::kRows; ++k) {
        CFilterConditions::Row& row = m_conditions.rows[size_t(k)];
        row.column = m_columnBoxes[size_t(k)]->currentIndex() >= 0 ? m_columnBoxes[size_t(k)]->currentText() : QString();
        row.op = m_operatorBoxes[size_t(k)]->currentIndex();
        row.value = m_valueEdits[size_t(k)]->text();
    }
    m_conditions.all = m_all->isChecked();
    if (HasScope()) {
        m_filterCalls = m_callsBox->isChecked() ? 1 : 0;
        m_filterPuts = m_putsBox->isChecked() ? 1 : 0;
    }
}

// A refused value shows a message, puts the focus in the offending row's edit and returns with the
// dialog still open. The comma check comes first, so a set of rows with both problems reports the
// comma.
void CFilterSearchDlg::OnOK()
{
    ReadControls();
    // The result is a row index, so 0 is a real hit on the first row and only a negative number
    // means that no row was found.
    if (const int row = m_conditions.RowWithComma(); row >= 0) {
        Dialogs::messageBox(this, QStringLiteral("A value cannot hold a comma (\",\")."), windowTitle(), MB_OK);
        m_valueEdits[size_t(row)]->setFocus();
        return;
    }
    if (const int row = m_conditions.Accept(); row >= 0) {
        Dialogs::messageBox(this, QStringLiteral("Value required"), windowTitle(), MB_OK);
        m_valueEdits[size_t(row)]->setFocus();
        return;
    }
    accept();
}

// Refreshes the controls on each run, so changes the owner made to the members since the last one
// are shown. Opening the dialog with show() or open() would bypass this and leave the controls
// unfilled.
int CFilterSearchDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

} // namespace halv
