/*
 * Lets the user enter a deposit or withdrawal and hands it to a portfolio as a transaction. Both
 * constructors share Build and then fill the boxes; from there, changes of amount, type or
 * portfolio lead to UpdateNewBalance, which only previews the balance. The portfolio's
 * transactions stay as they are until accept has passed its checks. An edit is carried out as a
 * new transaction taking the old one's place, so pointers to the edited one are dead after OK.
 * m_initialised holds the preview back while a constructor is still filling boxes.
 */
#include "controls/portfolio/window/addcashtrans.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/trans.h"
#include "controls/portfolio/engine/transentry.h"
#include "controls/portfolio/window/ledgeradialogparts.h"
#include "platform/dialogs.h"
#include "feedwire/exchangetime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QTimer>
#include <cmath>

namespace halv::portfolio {

namespace {

// The preview and the tidied text read no more of the box than ValidateCashAmount does.
constexpr int kAmountChars = 13;

} // namespace

// The portfolio box is connected last, so filling it does not fire OnPortfolioChanged; the direct
// call makes the first choice take effect.
CAddCashTrans::CAddCashTrans(const std::vector<CPortfolio*>& portfolios, CPortfolio* preselected, QWidget* parent)
    : QDialog(parent), m_portfolios(portfolios)
{
    Build();
    setWindowTitle(tr("Record Cash Transaction"));
    FillPortfolioBox(m_select, m_portfolios, preselected);
    m_type->setCurrentIndex(0);
    m_date->setDate(ExchangeTime::Today());
    OnPortfolioChanged(m_select->currentIndex());
    m_amount->setText(QStringLiteral("0.00"));
    m_initialised = true;
    connect(m_select, &QComboBox::currentIndexChanged, this, &CAddCashTrans::OnPortfolioChanged);
}

// No slot is connected to the portfolio box, because the transaction stays with its own portfolio,
// the one item offered.
CAddCashTrans::CAddCashTrans(CTrans* editing, QWidget* parent) : QDialog(parent), m_editing(editing)
{
    Build();
    setWindowTitle(tr("Edit Cash Transaction"));
    m_portfolios = {editing->m_portfolio};
    m_select->addItem(editing->m_portfolio->m_name);
    m_select->setCurrentIndex(0);
    m_type->setCurrentIndex(editing->m_type == portfolio::kDeposit ? 0 : 1);
    OnPortfolioChanged(0);
    // A withdrawal's total is negative, but the box takes magnitudes: a total of -250 shows as
    // 250.00. Keeping the minus would make ValidateCashAmount refuse the unchanged entry.
    m_amount->setText(editing->m_total < 0 ? FormatAmount(-editing->m_total, 2) : editing->m_totalText);
    m_amount->selectAll();
    const QString note = editing->AnnotationText();
    m_annoCheck->setChecked(!note.isEmpty());
    ShowAnnotation(m_anno, note);
    m_date->setDate(ToQDate(editing->m_date));
    m_initialised = true;
    // The calls made while filling were ignored, so the preview is worked out once here.
    UpdateNewBalance();
}

void CAddCashTrans::Build()
{
    m_select = new QComboBox(this);
    m_select->setObjectName(QStringLiteral("930"));
    m_date = MakeDatePicker(this, 239);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("283"));
    // The order matters: IsDeposit and the edit constructor take index 0 as deposit and 1 as
    // withdrawal.
    m_type->addItems({portfolio::kTransTypeTexts[portfolio::kDeposit], portfolio::kTransTypeTexts[portfolio::kWithdrawal]});
    MakeAnnotationBoxes(this, m_annoCheck, m_anno);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("233"));
    m_amount->installEventFilter(this);
    m_current = new QLineEdit(this);
    m_current->setObjectName(QStringLiteral("431"));
    m_current->setReadOnly(true);
    m_current->installEventFilter(this);
    m_newBalance = new QLineEdit(this);
    m_newBalance->setObjectName(QStringLiteral("532"));
    m_newBalance->setReadOnly(true);
    for (QLineEdit* box : {m_amount, m_current, m_newBalance})
        box->setAlignment(Qt::AlignRight);

    auto* form = new QFormLayout;
    form->addRow(tr("&Select Ledgera:"), m_select);
    form->addRow(tr("&Date:"), m_date);
    form->addRow(tr("&Type:"), m_type);
    form->addRow(m_annoCheck, m_anno);
    form->addRow(tr("A&mount:"), m_amount);
    form->addRow(tr("Current Balance:"), m_current);
    form->addRow(tr("New Balance:"), m_newBalance);
    LayOutFormDialog(this, form);

    connect(m_amount, &QLineEdit::textChanged, this, &CAddCashTrans::UpdateNewBalance);
    connect(m_type, &QComboBox::currentIndexChanged, this, &CAddCashTrans::UpdateNewBalance);
}

// Anything but index 1 counts as a deposit, including -1 for no selection.
bool CAddCashTrans::IsDeposit() const
{
    return m_type->currentIndex() != 1;
}

// An index outside the list, such as -1 from an empty box, clears the choice; accept then asks for
// a portfolio.
void CAddCashTrans::OnPortfolioChanged(int index)
{
    m_chosen = index >= 0 && index < int(m_portfolios.size()) ? m_portfolios[std::size_t(index)] : nullptr;
    if (!m_chosen)
        return;
    const QString current = FormatAmount(m_chosen->m_currentBalance, 2);
    m_current->setText(current);
    m_newBalance->setText(current);
    UpdateNewBalance();
}

void CAddCashTrans::UpdateNewBalance()
{
    if (!m_initialised || !m_chosen)
        return;
    // A sign typed into Amount is refused at OK; the balance shows what the
    // magnitude would give.
    const double amount = std::fabs(ReadAmount(m_amount->text().left(kAmountChars)));
    // When editing, the old total is taken out first. With a balance of 1000.00, turning a 200.00
    // withdrawal (total -200) into a 50.00 deposit previews 1000 + 200 + 50 = 1250.00.
    const double editedTotal = m_editing ? m_editing->m_total : 0.0;
    m_newBalance->setText(
        FormatAmount(CTransEntry::NewCashBalance(m_chosen->m_currentBalance, editedTotal, IsDeposit(), amount), 2));
}

// Checks amount, portfolio and date in that order and returns at the first failure with the focus
// on its box, before the portfolio is touched.
void CAddCashTrans::accept()
{
    double amount = 0.0;
    const CTransEntry::Check check = CTransEntry::ValidateCashAmount(m_amount->text(), amount);
    if (!check.ok) {
        Dialogs::messageBox(this, check.message, portfolio::kCaption, MB_OK | MB_ICONINFORMATION);
        m_amount->setFocus();
        m_amount->selectAll();
        return;
    }
    if (!m_chosen) {
        Dialogs::messageBox(this, tr("Please select a Ledgera."), portfolio::kCaption,
                            MB_OK | MB_ICONINFORMATION);
        m_select->setFocus();
        return;
    }
    const QDate day = m_date->date();
    if (!day.isValid()) {
        Dialogs::messageBox(this, tr("Please enter date in mm/dd/yyyy format."), portfolio::kCaption,
                            MB_OK | MB_ICONINFORMATION);
        m_date->setFocus();
        return;
    }
    // The new transaction is filled before the old one is removed, because m_fileLines is copied
    // from it.
    auto trans = std::make_unique<CTrans>();
    if (m_annoCheck->isChecked() && !m_anno->text().isEmpty())
        trans->SetAnnotation(m_anno->text());
    const bool deposit = IsDeposit();
    trans->m_type = deposit ? portfolio::kDeposit : portfolio::kWithdrawal;
    trans->m_typeText = portfolio::kTransTypeTexts[std::size_t(trans->m_type)];
    trans->m_date = FromQDate(day);
    trans->m_dateText = FormatTransDate(trans->m_date);
    trans->m_total = CTransEntry::CashTotal(deposit, amount);
    trans->m_totalText = CTransEntry::CashTotalText(deposit, amount);
    if (m_editing) {
        // What the file held beside the values stays with the transaction.
        trans->m_fileLines = m_editing->m_fileLines;
        // Unlinked from every list and destroyed once.
        m_chosen->RemoveTransaction(m_editing);
        m_editing = nullptr;
        m_chosen->RecalcTotals();
    }
    m_recorded = m_chosen->AddCashTransaction(std::move(trans));
    m_chosen->RecalcTotals();
    m_chosen->m_fileInfo->MarkChanged();
    QDialog::accept();
}

bool CAddCashTrans::ConfirmZeroOpeningBalance()
{
    if (!m_chosen || m_chosen->m_tracksBalance || m_chosen->m_zeroOpeningAsked)
        return true;
    // Set before the box opens, so a focus change while it is up cannot bring up a second one. It
    // stays set after No, so a later call returns true without asking.
    m_chosen->m_zeroOpeningAsked = true;
    const int answer = Dialogs::messageBox(this, portfolio::kZeroOpeningText.arg(m_chosen->m_name),
                                           portfolio::kCaption, MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        m_chosen->m_tracksBalance = true;
        return true;
    }
    // Nobody answered: the next entry asks again.
    if (Dialogs::ended(answer))
        m_chosen->m_zeroOpeningAsked = false;
    reject();
    return false;
}

bool CAddCashTrans::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_current && event->type() == QEvent::FocusOut)
        ConfirmZeroOpeningBalance();
    if (watched == m_amount) {
        if (event->type() == QEvent::FocusOut && !m_amount->text().isEmpty()) {
            QString text = m_amount->text().left(kAmountChars);
            NormalizeAmountText(text);
            // If tidying changed the text, writing it back fires textChanged, which refreshes the
            // preview.
            m_amount->setText(text);
        } else if (event->type() == QEvent::FocusIn) {
            // Deferred until the event loop comes round, because the mouse press that gave the
            // focus would otherwise clear the selection.
            QTimer::singleShot(0, m_amount, &QLineEdit::selectAll);
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace halv::portfolio
