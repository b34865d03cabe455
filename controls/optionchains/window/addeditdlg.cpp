/*
 * Builds the form for one option alert, fills it from a stored record if there is one, and turns
 * the controls back into a record on OK. The constructor makes four type lines and stores their
 * widgets in m_types, where a null pointer means that the type lacks that field. ReadControls and
 * accept later pick the line of the checked radio button by its index, type '1' being index 0.
 * accept reads the controls into m_alert first and then checks that copy, so a caller should use
 * Alert() only once the dialog has been accepted.
 */
#include "controls/optionchains/window/addeditdlg.h"

#include "controls/optionchains/engine/alertconstants.h"
#include "controls/optionchains/window/controlid.h"

#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halv::optionchains {

namespace {

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

const QStringList kAllOperators{"<", "<=", "=", ">", ">="};
// The percent type offers no strict or equal comparison, just these two.
const QStringList kPercentOperators{"<=", ">="};

// Bitmaps 234 (enabled) and 233 (disabled), 20 by 20.
QPixmap picture(bool on)
{
    QPixmap pixmap(20, 20);
    // A new QPixmap has undefined content, so it is cleared first; the corners outside the disc
    // then let the dialog show through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(on ? QColor(0, 160, 0) : QColor(200, 0, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 18, 18);
    // The mark goes on top of the disc: a white tick on green, or a white cross on red.
    p.setPen(QPen(Qt::white, 2.5));
    if (on) {
        p.drawLine(QPointF(5.5, 10.5), QPointF(8.5, 13.5));
        p.drawLine(QPointF(8.5, 13.5), QPointF(14.5, 6.5));
    } else {
        p.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
        p.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
    }
    return pixmap;
}

// Makes a drop-down with nothing chosen. Operators are passed unsorted to keep their order from
// "<" to ">=", while options and columns are sorted on a copy.
QComboBox* list(QWidget* parent, int id, const QStringList& entries, bool sorted)
{
    auto* box = named(new QComboBox(parent), id);
    QStringList items = entries;
    if (sorted)
        items.sort();
    box->addItems(items);
    // Adding items to an empty combo box selects the first one. Clearing that leaves currentText()
    // empty, which is how accept notices that the user has not chosen.
    box->setCurrentIndex(-1);
    box->setMinimumContentsLength(10);
    // The width follows the minimum length in characters and not the longest entry, so long option
    // names do not stretch the dialog.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

} // namespace

// The widgets are built first and the record is applied last, because Select can only find entries
// that are already in the lists. The positions in "at" serve just to parse the record.
CAddEditDlg::CAddEditDlg(QWidget* parent, const QStringList& options, const QStringList& columns,
                         const QString& record, const AlertFieldPositions& at)
    : QDialog(parent), m_onPicture(picture(true)), m_offPicture(picture(false))
{
    setObjectName(QString::number(IDD_ADD_EDIT_ALERT));
    setWindowTitle(latin(kAddAlertCaption));
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(latin(kAlertFrameText), this);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("When the value of"), frame));
    top->addWidget(new QLabel(QStringLiteral("Symbol:"), frame));
    m_watchedOption = list(frame, IDC_WATCHED_OPTION, options, true);
    top->addWidget(m_watchedOption, 1);
    top->addWidget(new QLabel(QStringLiteral("Column:"), frame));
    m_watchedColumn = list(frame, IDC_WATCHED_COLUMN, columns, true);
    top->addWidget(m_watchedColumn, 1);
    m_enabled = named(new QCheckBox(QStringLiteral("Alert Enabled"), frame), IDC_ALERT_ENABLED);
    top->addWidget(m_enabled);
    m_picture = named(new QLabel(frame), IDC_ALERT_PICTURE);
    m_picture->setFixedSize(20, 20);
    top->addWidget(m_picture);
    layout->addLayout(top);

    // Each radio button sits in its own group box, and Qt makes buttons exclusive by themselves
    // only within one parent. The shared button group is what keeps a single type chosen across
    // the four boxes.
    auto* group = new QButtonGroup(this);
    const struct {
        int radio, op, option, column, amount;
        const char* title;
        const char* before;  // words before the amount or operator
        const char* after;   // words after the amount
        bool percent;
    } rows[] = {
        {IDC_TYPE_ONE, IDC_TYPE1_OPERATOR, IDC_TYPE1_OPTION, IDC_TYPE1_COLUMN, 0, "Type One", "is", nullptr, false},
        {IDC_TYPE_TWO, IDC_TYPE2_OPERATOR, IDC_TYPE2_OPTION, IDC_TYPE2_COLUMN, IDC_TYPE2_PERCENT, "Type Two", "is",
         "Percent", true},
        {IDC_TYPE_THREE, IDC_TYPE3_OPERATOR, IDC_TYPE3_OPTION, IDC_TYPE3_COLUMN, IDC_TYPE3_VALUE, "Type Three",
         "is this value", "AND is", false},
        {IDC_TYPE_FOUR, IDC_TYPE4_OPERATOR, 0, 0, IDC_TYPE4_VALUE, "Type Four", "is", nullptr, false},
    };
    // The row order must match the type digits, since the index is converted to and from '1' to
    // '4' elsewhere. An amount id of 0 means no edit field, as for type one; type four's zero
    // option and column ids are not used.
    for (size_t i = 0; i < 4; ++i) {
        const auto& row = rows[i];
        TypeLine& line = m_types[i];
        auto* box = new QGroupBox(frame);
        auto* grid = new QHBoxLayout(box);
        line.radio = named(new QRadioButton(latin(row.title), box), row.radio);
        group->addButton(line.radio);
        grid->addWidget(line.radio);
        grid->addWidget(new QLabel(latin(row.before), box));
        const auto addOperator = [&] {
            grid->addWidget(new QLabel(QStringLiteral("Operator:"), box));
            line.op = list(box, row.op, row.percent ? kPercentOperators : kAllOperators, false);
            line.op->setMinimumContentsLength(3);
            grid->addWidget(line.op);
        };
        // Type four reads "is, operator, this value, amount", so its operator comes before the
        // amount. The other types add theirs after the amount, further down.
        if (i == 3) {
            addOperator();
            grid->addWidget(new QLabel(QStringLiteral("this value"), box));
        }
        if (row.amount) {
            line.amount = named(new QLineEdit(box), row.amount);
            line.amount->setMinimumWidth(70);
            line.amount->setMaximumWidth(90);
            grid->addWidget(line.amount);
            if (row.after)
                grid->addWidget(new QLabel(latin(row.after), box));
        }
        if (i < 3) {
            addOperator();
            grid->addWidget(new QLabel(QStringLiteral("the value of"), box));
            grid->addWidget(new QLabel(QStringLiteral("Symbol:"), box));
            line.option = list(box, row.option, options, true);
            grid->addWidget(line.option, 1);
            grid->addWidget(new QLabel(QStringLiteral("Column:"), box));
            line.column = list(box, row.column, columns, true);
            grid->addWidget(line.column, 1);
        }
        grid->addStretch();
        layout->addWidget(box);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddEditDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAddEditDlg::reject);
    outer->addWidget(buttons);
    // clicked is emitted for user clicks but not for setChecked, so the constructor calls
    // OnAlertEnabled itself at the end to show the right picture.
    connect(m_enabled, &QCheckBox::clicked, this, &CAddEditDlg::OnAlertEnabled);

    OptionAlertRecord r;
    // A record that does not parse is treated like an empty one: the dialog keeps the caption for
    // adding, with type one chosen and the alert enabled.
    if (!record.isEmpty() && OptionAlertRecord::Parse(record, at, r)) {
        setWindowTitle(latin(kEditAlertCaption));
        Select(m_watchedOption, r.watchedOption);
        Select(m_watchedColumn, r.watchedColumn);
        // Turns the type digit into an index, for example '3' into 2. The index fits m_types only
        // for the digits '1' to '4'.
        const int type = r.type.unicode() - u'1';
        TypeLine& line = m_types[size_t(type)];
        line.radio->setChecked(true);
        Select(line.op, r.op);
        if (line.option) {
            Select(line.option, r.otherOption);
            Select(line.column, r.otherColumn);
        }
        if (line.amount)
            line.amount->setText(r.amount);
        m_enabled->setChecked(r.enabled);
    } else {
        m_types[0].radio->setChecked(true);
        m_enabled->setChecked(true);
    }
    OnAlertEnabled();
}

// A text that matches no entry leaves the box as it was, here without a choice, so OK asks for
// one. Prefix matching still tells the operators apart: a stored "<" stops at "<", which is listed
// before "<=", and a stored "<=" passes over "<" because that entry is shorter.
void CAddEditDlg::Select(QComboBox* box, const QString& text)
{
    // The first entry that begins with the stored text.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(text)) {
            box->setCurrentIndex(i);
            return;
        }
}

void CAddEditDlg::OnAlertEnabled()
{
    m_enabledPicture = m_enabled->isChecked();
    m_picture->setPixmap(m_enabledPicture ? m_onPicture : m_offPicture);
}

void CAddEditDlg::ReadControls()
{
    int type = 0;
    // Stops at index 3 without looking at its button, so type four is the result when none of the
    // first three is checked.
    while (type < 3 && !m_types[size_t(type)].radio->isChecked())
        ++type;
    const TypeLine& line = m_types[size_t(type)];
    // Starting from an empty record drops the fields of a type chosen in an earlier refused OK.
    // Type one, for instance, must not keep an amount typed for type two.
    m_alert = {};
    m_alert.type = QChar(u'1' + type);
    m_alert.enabled = m_enabled->isChecked();
    m_alert.watchedOption = m_watchedOption->currentText();
    m_alert.watchedColumn = m_watchedColumn->currentText();
    m_alert.op = line.op->currentText();
    if (line.option) {
        m_alert.otherOption = line.option->currentText();
        m_alert.otherColumn = line.column->currentText();
    }
    if (line.amount)
        m_alert.amount = line.amount->text();
}

// Hands the result back so that calls can be chained with &&: the first failure ends the chain and
// the user sees one message at a time. The focus is set after the message box closes, which leaves
// the user at the field to fill in.
bool CAddEditDlg::Check(bool ok, const char* message, QWidget* focus)
{
    if (ok)
        return true;
    Dialogs::messageBox(this, latin(message), windowTitle());
    focus->setFocus();
    return false;
}

void CAddEditDlg::accept()
{
    ReadControls();
    const TypeLine& line = m_types[size_t(m_alert.type.unicode() - u'1')];
    if (!Check(!m_alert.watchedOption.isEmpty(), kMustSelectSymbol, m_watchedOption)
        || !Check(!m_alert.watchedColumn.isEmpty(), kMustSelectAnColumn, m_watchedColumn))
        return;
    // Commas separate the fields of a record, so an amount such as "1,000" is refused. This check
    // uses line.amount and must not run for type one, where that pointer is null.
    const auto checkAmount = [&](const char* message) {
        return Check(!m_alert.amount.isEmpty(), message, line.amount)
               && Check(!m_alert.amount.contains(u','), kNoCommaInValue, line.amount);
    };
    // Not for type four, whose option and column pointers are null.
    const auto checkOther = [&] {
        return Check(!m_alert.otherOption.isEmpty(), kMustSelectSymbol, line.option)
               && Check(!m_alert.otherColumn.isEmpty(), kMustSelectColumn, line.column);
    };
    const auto checkOperator = [&] { return Check(!m_alert.op.isEmpty(), kMustSelectOperator, line.op); };
    bool ok = true;
    // Each case checks its fields in the order they stand on the line, so the first message
    // concerns the leftmost gap. That is why type four checks its operator before the amount and
    // types two and three do the reverse.
    switch (m_alert.type.unicode()) {
    case u'1':
        ok = checkOperator() && checkOther();
        break;
    case u'2':
        ok = checkAmount(kMustEnterPercent) && checkOperator() && checkOther();
        break;
    case u'3':
        ok = checkAmount(kMustEnterValue) && checkOperator() && checkOther();
        break;
    default:
        ok = checkOperator() && checkAmount(kMustEnterValue);
        break;
    }
    if (ok)
        QDialog::accept();
}

} // namespace halv::optionchains
