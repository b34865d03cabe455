/*
 * Lets the user pick a new threshold in two linked edits, one for the value and one for the
 * percent of change. Each edit's textChanged signal runs a handler that recomputes m_newValue and
 * m_percent and writes the other edit, and the arrow boxes only change the text of their edit, so
 * they take the same path. The old threshold stays in m_base as the reference for both directions.
 * On acceptance the result is compared with the other thresholds before the dialog may close.
 */
#include "quoteboard/app/resetalert.h"

#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/valuetext.h"

#include "platform/dialogs.h"
#include "platform/leadingnumber.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace halv {

namespace {

QSpinBox* MakeSpin(const char* name, QWidget* parent)
{
    // Only its arrows show; each click is one step of the edit beside it.
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    // The range reaches to both sides of 0, where OnSpin puts the box back after each click, so a
    // click can always go up or down.
    spin->setRange(-1000, 1000);
    spin->setValue(0);
    spin->setFixedWidth(18);
    spin->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
    return spin;
}

} // namespace

CResetAlert::CResetAlert(const QString& symbol, const QString& fieldName, double threshold,
                         std::vector<double> otherThresholds, QWidget* parent)
    : QDialog(parent), m_symbol(symbol), m_fieldName(fieldName), m_base(threshold), m_newValue(threshold),
      m_others(std::move(otherThresholds)), m_message(new QLabel(this)), m_value(new QLineEdit(this)),
      m_percentEdit(new QLineEdit(this)), m_valueSpin(MakeSpin("1068", this)), m_percentSpin(MakeSpin("1067", this))
{
    setObjectName(QStringLiteral("resetAlertDialog"));
    setWindowTitle(QStringLiteral("Reset Alert"));
    // A news alert has no threshold to change: its edits and arrows are disabled, and the dialog
    // serves only to confirm the reset.
    const bool news = fieldName == qb::Text(qb::kNewsName);
    m_message->setObjectName(QStringLiteral("1059"));
    m_message->setWordWrap(true);
    m_message->setText(news ? QStringLiteral("Please hit the \"Reset Alert\" button to enable the \"News\" alert for \"%1.\"")
                                  .arg(symbol)
                            : QStringLiteral("To reset the alert on the \"%1\" for symbol \"%2\", please change the value "
                                             "shown or the percent the value should be increased or decreased.")
                                  .arg(fieldName, symbol));
    m_value->setObjectName(QStringLiteral("1057"));
    m_percentEdit->setObjectName(QStringLiteral("1055"));
    // The first texts are set before the signals are connected below. The handlers therefore do
    // not run yet, and m_newValue keeps the exact threshold rather than one read back from six
    // decimals.
    m_value->setText(QString::number(threshold, 'f', 6));
    m_percentEdit->setText(QString::number(0.0, 'f', 6));
    for (QLineEdit* e : {m_value, m_percentEdit}) {
        e->installEventFilter(this);
        e->setEnabled(!news);
    }
    m_valueSpin->setEnabled(!news);
    m_percentSpin->setEnabled(!news);
    connect(m_percentEdit, &QLineEdit::textChanged, this, &CResetAlert::OnPercentChanged);
    connect(m_value, &QLineEdit::textChanged, this, &CResetAlert::OnValueChanged);
    connect(m_valueSpin, &QSpinBox::valueChanged, this, [this] { OnSpin(m_valueSpin, false); });
    connect(m_percentSpin, &QSpinBox::valueChanged, this, [this] { OnSpin(m_percentSpin, true); });

    auto row = [this](QLineEdit* edit, QSpinBox* spin) {
        auto* box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(edit);
        box->addWidget(spin);
        return box;
    };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Value:"), row(m_value, m_valueSpin));
    form->addRow(QStringLiteral("Percent:"), row(m_percentEdit, m_percentSpin));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* reset = buttons->addButton(QStringLiteral("Reset Alert"), QDialogButtonBox::AcceptRole);
    reset->setObjectName(QStringLiteral("resetAlert"));
    reset->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    // accept() is virtual, so this connection runs CResetAlert::accept with its duplicate check,
    // although it names the base class.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setFixedWidth(340);
}

bool CResetAlert::eventFilter(QObject* watched, QEvent* event)
{
    // Digits and "." only; keys that type nothing (Delete, arrows) still work.
    if (event->type() == QEvent::KeyPress) {
        // Returning true swallows the key before the edit sees it. A minus sign is refused too; a
        // negative percent can still come from the arrows or from a value below the old one.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && !(text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('.'))))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CResetAlert::WriteText(QLineEdit* edit, const QString& text)
{
    // A text that differs reports a change of its edit, whose handler runs
    // in turn, until neither text changes.
    if (edit->text() != text)
        edit->setText(text);
}

void CResetAlert::OnPercentChanged()
{
    m_percent = Atof(m_percentEdit->text());
    // With an old value of 50 and "10" typed, d is 5 and the value edit gets "55.0000". That runs
    // OnValueChanged, which finds 110 - 100 = 10 and writes "10.000000" here; the second pass
    // finds the value text unchanged and the exchange ends.
    const double d = std::fabs(m_percent) / 100.0 * std::fabs(m_base);
    m_newValue = m_percent > 0 ? m_base + d : m_base - d;
    WriteText(m_value, QString::number(m_newValue, 'f', 4));
}

void CResetAlert::OnValueChanged()
{
    m_newValue = Atof(m_value->text());
    const double r = std::fabs(m_newValue / m_base) * 100.0;
    // Both branches amount to r - 100. From 50 to 45, r is 90 and the percent becomes -10.
    m_percent = m_newValue > m_base ? r - 100.0 : -(100.0 - r);
    WriteText(m_percentEdit, QString::number(m_percent, 'f', 6));
}

void CResetAlert::OnSpin(QSpinBox* spin, bool percent)
{
    // Only the direction counts, since the box stood at 0 before the click.
    const int step = spin->value() > 0 ? 1 : -1;
    {
        // Without the blocker, setValue(0) would emit valueChanged and enter OnSpin again with 0,
        // which counts as a step of -1.
        const QSignalBlocker quiet(spin);
        spin->setValue(0); // the arrows never move a position of their own
    }
    if (percent)
        m_percentEdit->setText(QString::number(Atof(m_percentEdit->text()) + step, 'f', 4));
    else
        m_value->setText(QString::number(Atof(m_value->text()) + step, 'f', 6));
}

void CResetAlert::accept()
{
    // The comparison is exact, on the full double. The message rounds to two decimals, so it can
    // show less than what was compared.
    for (double other : m_others)
        if (other == m_newValue) {
            messageBox(this,
                       QStringLiteral("For symbol\"%1,\" an alert of \"%2\" already exists for field \"%3.\"")
                           .arg(m_symbol, QString::number(m_newValue, 'f', 2), m_fieldName),
                       QString(), MB_OK);
            // Returning without QDialog::accept keeps the dialog open, with the refused value
            // still there to be changed.
            return;
        }
    QDialog::accept();
}

} // namespace halv
