/*
 * Changes the opening cash balance of a chosen portfolio and previews the current balance that
 * results. Choosing a portfolio sets m_chosen and refills the boxes, typing updates only the
 * preview, and OK hands the typed amount to ApplyOpeningBalance. Preview and change use the same
 * calculation, both starting from the stored balances.
 */
#include "controls/portfolio/window/editopenbal.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/transentry.h"
#include "controls/portfolio/window/ledgeradialogparts.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace halv::portfolio {

namespace {

constexpr int kBalanceChars = 12;

QString BalanceText(double value)
{
    return FormatAmount(value, 2);
}

} // namespace

CEditOpenBal::CEditOpenBal(const std::vector<CPortfolio*>& portfolios, CPortfolio* preselected, QWidget* parent)
    : QDialog(parent), m_portfolios(portfolios)
{
    setWindowTitle(tr("Edit Opening Cash Balance"));
    m_select = new QComboBox(this);
    m_select->setObjectName(QStringLiteral("930"));
    m_opening = new QLineEdit(this);
    m_opening->setObjectName(QStringLiteral("235"));
    m_opening->setReadOnly(true);
    m_opening->setMaxLength(kBalanceChars);
    m_current = new QLineEdit(this);
    m_current->setObjectName(QStringLiteral("431"));
    m_current->setReadOnly(true);
    m_newValue = new QLineEdit(QStringLiteral("0.00"), this);
    m_newValue->setObjectName(QStringLiteral("836"));
    m_newValue->setMaxLength(kBalanceChars);
    for (QLineEdit* box : {m_opening, m_current, m_newValue})
        box->setAlignment(Qt::AlignRight);
    m_newValue->installEventFilter(this);

    auto* form = new QFormLayout;
    form->addRow(tr("&Select Ledgera:"), m_select);
    form->addRow(tr("&Original opening balance:"), m_opening);
    form->addRow(tr("Current &balance:"), m_current);
    form->addRow(tr("&Change opening balance to:"), m_newValue);
    LayOutFormDialog(this, form);

    // The box is filled before its signal is connected, so filling it calls nothing. The call by
    // hand then sets m_chosen and the boxes for the first time; with no portfolios the index is -1
    // and m_chosen stays null.
    FillPortfolioBox(m_select, m_portfolios, preselected);
    OnPortfolioChanged(m_select->currentIndex());
    connect(m_select, &QComboBox::currentIndexChanged, this, &CEditOpenBal::OnPortfolioChanged);
    connect(m_newValue, &QLineEdit::textEdited, this, &CEditOpenBal::OnNewValueChanged);
    m_newValue->setFocus();
    m_newValue->selectAll();
}

// An unchanged opening balance returns early and leaves everything alone, the tracking flag
// included.
void CEditOpenBal::ApplyOpeningBalance(CPortfolio& p, double newOpening)
{
    if (newOpening == p.m_openingBalance)
        return;
    p.m_tracksBalance = true;
    // The new current balance is worked out from the old opening balance, so this must come before
    // m_openingBalance is overwritten. The texts follow last, because they are made from the new
    // numbers.
    p.m_currentBalance = CTransEntry::CurrentAfterOpening(p.m_openingBalance, p.m_currentBalance, newOpening);
    p.m_openingBalance = newOpening;
    p.m_openingBalanceText = BalanceText(p.m_openingBalance);
    p.m_currentBalanceText = BalanceText(p.m_currentBalance);
}

// With no portfolio chosen, OK just closes the dialog.
void CEditOpenBal::accept()
{
    if (m_chosen) {
        QString text = m_newValue->text();
        ApplyOpeningBalance(*m_chosen, NormalizeAmountText(text));
    }
    QDialog::accept();
}

// The index can be used on m_portfolios directly because the box was filled in the same order.
// Setting the texts here does not emit textEdited, so the current balance shown is the stored one
// until something is typed.
void CEditOpenBal::OnPortfolioChanged(int index)
{
    m_chosen = index >= 0 && index < int(m_portfolios.size()) ? m_portfolios[std::size_t(index)] : nullptr;
    if (!m_chosen)
        return;
    m_current->setText(BalanceText(m_chosen->m_currentBalance));
    m_opening->setText(BalanceText(m_chosen->m_openingBalance));
    m_newValue->setText(QStringLiteral("0.00"));
    m_newValue->selectAll();
}

// Each keystroke starts again from the stored balances, not from the number on show, so the
// preview does not add up its own results. An emptied box brings the stored current balance back.
void CEditOpenBal::OnNewValueChanged(const QString& text)
{
    if (!m_chosen)
        return;
    if (text.isEmpty()) {
        m_current->setText(BalanceText(m_chosen->m_currentBalance));
        return;
    }
    const double shown =
        CTransEntry::CurrentAfterOpening(m_chosen->m_openingBalance, m_chosen->m_currentBalance, ReadAmount(text));
    m_current->setText(QString::number(shown, 'f', 2));
}

// Leaving the box rewrites what was typed as an amount with two decimals. The event is then passed
// on to the base class, so the edit still does its own focus handling.
bool CEditOpenBal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_newValue) {
        if (event->type() == QEvent::FocusOut) {
            QString text = m_newValue->text();
            m_newValue->setText(BalanceText(NormalizeAmountText(text)));
        } else if (event->type() == QEvent::FocusIn) {
            // After the mouse press has placed the caret.
            QTimer::singleShot(0, m_newValue, &QLineEdit::selectAll);
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace halv::portfolio
