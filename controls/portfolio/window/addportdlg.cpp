/*
 * Collects a name and an optional opening balance and builds a new CPortfolio from them. The
 * dialog can close as accepted in three ways: with a portfolio waiting in m_created, with nothing
 * created because the name was blank, or with m_runWizard set for the wizard. A caller therefore
 * has to look beyond the dialog's result, and TakeCreated can give null. The new portfolio is not
 * added to m_portfolios here.
 */
#include "controls/portfolio/window/addportdlg.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliolookup.h"
#include "controls/portfolio/engine/transentry.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace halv::portfolio {

namespace {

const QString kZero = QStringLiteral("0.00");

} // namespace

AddPortDlg::AddPortDlg(const std::vector<CPortfolio*>& portfolios, QWidget* parent)
    : QDialog(parent), m_portfolios(portfolios)
{
    setWindowTitle(tr("Add New Ledgera"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("1004"));
    m_track = new QCheckBox(tr("&Track associated cash balance"), this);
    m_track->setObjectName(QStringLiteral("1016"));
    m_balance = new QLineEdit(kZero, this);
    m_balance->setObjectName(QStringLiteral("1009"));
    m_balance->setAlignment(Qt::AlignRight);
    m_balance->installEventFilter(this);
    m_balanceLabel = new QLabel(tr("&Opening Balance:"), this);
    m_balanceLabel->setObjectName(QStringLiteral("209"));
    m_balanceLabel->setBuddy(m_balance);
    // toggled fires only on a change, so the initial disabled state is set by hand.
    OnTrackClicked(false);

    auto* form = new QFormLayout;
    form->addRow(tr("&Name:"), m_name);
    form->addRow(QString(), m_track);
    form->addRow(m_balanceLabel, m_balance);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* wizard = buttons->addButton(tr("Run &Wizard..."), QDialogButtonBox::ActionRole);
    wizard->setObjectName(QStringLiteral("60"));
    connect(buttons, &QDialogButtonBox::accepted, this, &AddPortDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AddPortDlg::reject);
    connect(wizard, &QPushButton::clicked, this, &AddPortDlg::OnRunWizard);
    connect(m_track, &QCheckBox::toggled, this, &AddPortDlg::OnTrackClicked);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_name->setFocus();
}

AddPortDlg::~AddPortDlg() = default;

QString AddPortDlg::Name() const
{
    return m_name->text().trimmed();
}

std::unique_ptr<CPortfolio> AddPortDlg::TakeCreated()
{
    // Moving leaves m_created null, so a second call returns null.
    return std::move(m_created);
}

// Resets the amount on both ticking and unticking, so a figure typed earlier cannot come back when
// tracking is switched on again.
void AddPortDlg::OnTrackClicked(bool on)
{
    m_balanceLabel->setEnabled(on);
    m_balance->setEnabled(on);
    m_balance->setReadOnly(!on);
    m_balance->setText(kZero);
}

// Goes straight to QDialog::accept, past this class's own checks, so m_balanceText is the box's
// text unchecked.
void AddPortDlg::OnRunWizard()
{
    m_runWizard = true;
    m_balanceText = m_balance->text();
    QDialog::accept();
}

void AddPortDlg::accept()
{
    const QString name = Name();
    if (name.isEmpty()) {
        QDialog::accept();
        return;
    }
    double balance = 0.0;
    if (m_track->isChecked()) {
        balance = ReadAmount(m_balance->text());
        // The balance is passed by reference and can come back changed: 0.004 goes on as 0.01,
        // while 100,000,000 is refused.
        const CTransEntry::Check check = CTransEntry::ValidateOpeningBalance(balance);
        if (!check.ok) {
            Dialogs::messageBox(this, check.message, portfolio::kCaption, MB_OK);
            m_balance->setText(kZero);
            m_balance->setFocus();
            m_balance->selectAll();
            return;
        }
    }
    // A duplicate name is allowed once the user says Yes; any other answer returns to the name
    // box.
    if (FindPortfolioByName(m_portfolios, name)) {
        const QString question = portfolio::kDuplicateNameText.arg(name);
        if (Dialogs::messageBox(this, question, portfolio::kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            m_name->setFocus();
            m_name->selectAll();
            return;
        }
    }
    auto p = std::make_unique<CPortfolio>();
    p->m_summarySortKey = portfolio::kDefaultSummarySortKey;
    p->m_summaryAscending = true;
    p->m_detailSortKey = portfolio::kDefaultDetailSortKey;
    p->m_detailAscending = true;
    // An exact zero keeps the new portfolio's default amounts and texts. Otherwise opening and
    // current balance start equal, as no transaction has been added yet.
    if (balance != 0.0) {
        p->m_openingBalance = p->m_currentBalance = balance;
        p->m_openingBalanceText = p->m_currentBalanceText = FormatAmount(balance, 2);
    }
    p->m_name = name;
    p->m_tracksBalance = m_track->isChecked();
    // Set only after the checks have passed, so a refused attempt leaves nothing to take.
    m_created = std::move(p);
    QDialog::accept();
}

bool AddPortDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_balance) {
        if (event->type() == QEvent::FocusOut && !m_balance->isReadOnly()) {
            m_balance->setText(FormatAmount(ReadAmount(m_balance->text()), 2));
        } else if (event->type() == QEvent::FocusIn) {
            // Deferred so that the mouse press that brought the focus does not clear the
            // selection.
            QTimer::singleShot(0, m_balance, &QLineEdit::selectAll);
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace halv::portfolio
