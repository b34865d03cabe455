/*
 * Asks for the new portfolio's name and opening balance and checks the name before the wizard
 * moves on. The balance exists as text in the box and as a number in m_balance; the number is
 * brought up to date when the box loses the focus, and once more on Next.
 */
#include "controls/portfolio/window/portwizstart.h"

#include "common/bkpropertysheet.h"
#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfoliolookup.h"
#include "platform/dialogs.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace halv::portfolio {

CPortWizStart::CPortWizStart(QWidget* parent)
    : CPortWizPage(tr("Add Ledgera Wizard - Start"), kTemplateId, parent)
{
    auto* intro = new QLabel(tr("This wizard creates a new Ledgera: its name and opening cash balance, the symbols "
                                "it follows and the holdings you start with.\n\nEnter a name for the Ledgera and, "
                                "if you track its cash, the balance it opens with."),
                             this);
    intro->setWordWrap(true);
    Body()->addWidget(intro);
    Body()->addSpacing(10);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QString::number(kNameId));
    m_name->setMaxLength(kMaxName);
    m_balanceBox = new QLineEdit(this);
    m_balanceBox->setObjectName(QString::number(kBalanceId));
    m_balanceBox->setAlignment(Qt::AlignRight);
    m_balanceBox->installEventFilter(this);
    auto* form = new QFormLayout;
    form->addRow(tr("Ledgera &name:"), m_name);
    form->addRow(tr("Opening cash &balance:"), m_balanceBox);
    Body()->addLayout(form);
    Body()->addStretch(1);
}

// Setting the text raises no focus event, so m_balance has to be set here as well.
void CPortWizStart::Preset(const QString& name, const QString& balanceText)
{
    m_name->setText(name);
    m_balanceBox->setText(balanceText);
    m_balance = ReadAmount(balanceText);
}

// Trimmed, so a name of blanks alone counts as empty in OnWizardNext.
QString CPortWizStart::Name() const
{
    return m_name->text().trimmed();
}

QString CPortWizStart::BalanceText() const
{
    return m_balanceBox->text();
}

bool CPortWizStart::OnSetActive()
{
    // The first page has nothing to go back to, so Next is the one button enabled.
    sheet()->SetWizardButtons(PSWIZB_NEXT);
    m_name->setFocus();
    return true;
}

// An empty box stays empty and counts as 0. Otherwise the text is normalised in a local copy and
// written back, with 0.00 for a value of zero.
void CPortWizStart::OnBalanceLeft()
{
    QString text = m_balanceBox->text();
    if (text.isEmpty()) {
        m_balance = 0.0;
        return;
    }
    m_balance = NormalizeAmountText(text);
    m_balanceBox->setText(m_balance != 0.0 ? text : QStringLiteral("0.00"));
}

bool CPortWizStart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_balanceBox && event->type() == QEvent::FocusOut)
        OnBalanceLeft();
    // Passed on in any case, since the box must still handle losing the focus.
    return CPortWizPage::eventFilter(watched, event);
}

int CPortWizStart::OnWizardNext()
{
    // Covers a Next that comes while the balance box still has the focus.
    OnBalanceLeft();
    const QString name = Name();
    if (name.isEmpty()) {
        Message(tr("You must enter a name to create a Ledgera."), MB_OK | MB_ICONSTOP);
        m_name->setFocus();
        m_name->selectAll();
        return kWizardStay;
    }
    // A name already in use is allowed, but only after a Yes; any other answer returns to the name
    // box with its text selected.
    if (FindPortfolioByName(m_portfolios, name)) {
        // One arg() call fills both %1 places.
        const QString question =
            tr("A Ledgera named %1 already exists.  Do you want to create another Ledgera named %1?").arg(name);
        if (Message(question, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            m_name->setFocus();
            m_name->selectAll();
            return kWizardStay;
        }
    }
    return kWizardDefault;
}

} // namespace halv::portfolio
