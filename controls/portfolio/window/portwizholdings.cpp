/*
 * Takes one starting transaction for each symbol and keeps them in m_holdings. Showing the page
 * rebuilds the list from the symbols page; selecting a symbol loads its holding or blanks the
 * boxes; recording checks the boxes, stores them and moves on to a symbol still without a holding.
 * Each list item carries a 0 or 1 under kRecordedRole to steer that move. m_filling keeps the
 * slots quiet while the code itself changes the controls.
 */
#include "controls/portfolio/window/portwizholdings.h"

#include "common/bkpropertysheet.h"
#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/window/portwizsymbols.h"
#include "platform/dialogs.h"
#include "feedwire/exchangetime.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv::portfolio {

namespace {

const QString kRecordText = QStringLiteral("&Record Holdings");
const QString kEditText = QStringLiteral("&Edit Holdings");
constexpr int kRecordedRole = Qt::UserRole;

// The time part is midnight; an invalid date stays invalid.
OleDateTime FromQDate(const QDate& date)
{
    return date.isValid() ? OleDateTime(date.year(), date.month(), date.day(), 0, 0, 0) : OleDateTime::Invalid();
}

} // namespace

CPortWizHoldings::CPortWizHoldings(QWidget* parent)
    : CPortWizPage(tr("Add Ledgera Wizard - Specify Holdings"), kTemplateId, parent)
{
    auto* intro = new QLabel(tr("Select a symbol and record the holding you start with, if any. Symbols without a "
                                "holding are followed without one."),
                             this);
    intro->setWordWrap(true);
    Body()->addWidget(intro);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Symbols in Ledgera:"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(kListId));
    m_list->setSortingEnabled(true);
    m_list->setMaximumWidth(110);
    left->addWidget(m_list, 1);
    row->addLayout(left);

    m_date = new QDateEdit(this);
    m_date->setObjectName(QString::number(kDateId));
    m_date->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    m_date->setCalendarPopup(true);
    m_type = new QComboBox(this);
    m_type->setObjectName(QString::number(kTypeId));
    // The combo index is used directly as the transaction type, here and in OnSelect and OnRecord.
    // That relies on the types starting at 0 and running without a gap in this order.
    for (int t = portfolio::kBuy; t <= portfolio::kShortSell; ++t)
        m_type->addItem(portfolio::kTransTypeTexts[std::size_t(t)]);
    auto box = [this](int id, bool right) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        if (right)
            e->setAlignment(Qt::AlignRight);
        return e;
    };
    m_shares = box(kSharesId, true);
    m_price = box(kPriceId, true);
    m_commission = box(kCommissionId, true);
    m_total = box(kTotalId, true);
    m_total->setReadOnly(true);
    // The commission is tidied when its box loses the focus, which QLineEdit reports as an event;
    // see eventFilter.
    m_commission->installEventFilter(this);
    auto* form = new QFormLayout;
    form->addRow(tr("Purchase &Date:"), m_date);
    form->addRow(tr("&Transaction Type:"), m_type);
    form->addRow(tr("Number of &shares:"), m_shares);
    form->addRow(tr("&Price per share:"), m_price);
    form->addRow(tr("C&ommission:"), m_commission);
    form->addRow(tr("Total Cash Value:"), m_total);
    m_record = new QPushButton(kRecordText, this);
    m_record->setObjectName(QString::number(kRecordId));
    m_record->setAutoDefault(false);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(m_record, 0, Qt::AlignRight);
    right->addStretch(1);
    row->addLayout(right, 1);
    Body()->addLayout(row, 1);

    connect(m_list, &QListWidget::currentRowChanged, this, &CPortWizHoldings::OnSelect);
    connect(m_record, &QPushButton::clicked, this, &CPortWizHoldings::OnRecord);
    // textChanged also fires when the code sets a text, hence the m_filling check in UpdateTotal.
    for (QLineEdit* e : {m_shares, m_price, m_commission})
        connect(e, &QLineEdit::textChanged, this, &CPortWizHoldings::UpdateTotal);
    connect(m_type, &QComboBox::currentIndexChanged, this, &CPortWizHoldings::UpdateTotal);
}

QString CPortWizHoldings::SelectedSymbol() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->text() : QString();
}

bool CPortWizHoldings::OnSetActive()
{
    sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    auto* symbols = qobject_cast<CPortWizSymbols*>(sheet()->GetPage(kSymbolsPage));
    const QStringList listed = symbols ? symbols->Symbols() : QStringList();
    // A symbol taken off the list takes its holding with it.
    m_holdings.KeepOnly(listed);
    // Row changes during the rebuild must not reach OnSelect, which would load entries from a
    // half-filled list.
    m_filling = true;
    m_list->clear();
    for (const QString& symbol : listed) {
        // One row per symbol, even if the symbols page repeats it: A, B, A gives two rows.
        if (!m_list->findItems(symbol, Qt::MatchExactly).isEmpty())
            continue;
        auto* item = new QListWidgetItem(symbol, m_list);
        item->setData(kRecordedRole, m_holdings.Find(symbol) ? 1 : 0);
    }
    m_filling = false;
    m_list->setCurrentRow(m_list->count() > 0 ? 0 : -1);
    ResetEntries();
    return true;
}

// Blanks the boxes for a new holding dated today by exchange time; the transaction type stays as
// last chosen. Without m_filling each clear() would run UpdateTotal on half-cleared boxes. The
// flag is simply false afterwards, so a caller that needs it on must set it again.
void CPortWizHoldings::ResetEntries()
{
    m_filling = true;
    m_date->setDate(ExchangeTime::Today());
    m_shares->clear();
    m_price->clear();
    m_commission->clear();
    m_total->clear();
    m_filling = false;
    m_shares->setFocus();
    m_record->setText(kRecordText);
}

// A symbol without a holding gets blank boxes. Otherwise the stored texts return as they were
// recorded, the total too: m_filling stops UpdateTotal from working it out again from partly
// filled boxes.
void CPortWizHoldings::OnSelect()
{
    if (m_filling)
        return;
    const CTrans* holding = m_holdings.Find(SelectedSymbol());
    if (!holding) {
        ResetEntries();
        return;
    }
    m_filling = true;
    m_date->setDate(holding->m_date.ToQDateTime().date());
    m_type->setCurrentIndex(holding->m_type);
    m_shares->setText(holding->m_sharesText);
    m_price->setText(holding->m_priceText);
    m_commission->setText(holding->m_commissionText);
    m_total->setText(holding->m_totalText);
    m_filling = false;
    m_record->setText(kEditText);
}

// Follows every change of the type, shares, price or commission. Empty shares or commission count
// as 0, while the price text goes to ReadPrice as it is, empty or not.
void CPortWizHoldings::UpdateTotal()
{
    if (m_filling)
        return;
    const double shares = m_shares->text().isEmpty() ? 0.0 : ReadAmount(m_shares->text());
    const double price = CTransEntry::ReadPrice(m_price->text());
    const double commission = m_commission->text().isEmpty() ? 0.0 : ReadAmount(m_commission->text());
    m_total->setText(FormatAmount(CTransEntry::ShareTotal(m_type->currentIndex(), shares, price, commission), 4));
}

// Acts when the focus leaves the commission box, not on each key, so the text is not rewritten
// while being typed. A value that reads as 0 becomes 0.00. The event still goes on to the base
// class, as the box needs it too.
bool CPortWizHoldings::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_commission && event->type() == QEvent::FocusOut && !m_filling) {
        QString text = m_commission->text();
        const double value = ReadAmount(text);
        if (value != 0.0)
            NormalizeAmountText(text);
        m_commission->setText(value != 0.0 ? text : QStringLiteral("0.00"));
    }
    return CPortWizPage::eventFilter(watched, event);
}

// With no symbol selected there is nothing to record, and the result is true so that the wizard is
// not held up.
bool CPortWizHoldings::OnRecord()
{
    const QString symbol = SelectedSymbol();
    if (symbol.isEmpty())
        return true;
    CTransEntry::ShareEntry entry;
    entry.type = m_type->currentIndex();
    entry.sharesText = m_shares->text();
    entry.priceText = m_price->text();
    entry.commissionText = m_commission->text();
    entry.date = FromQDate(m_date->date());
    // Checked before anything is stored, so a rejected entry leaves m_holdings and the flags as
    // they were.
    const CTransEntry::Check check = CWizardHoldings::Validate(entry);
    if (!check.ok) {
        Message(check.message, check.icon == CTransEntry::Icon::Plain ? MB_OK : MB_OK | MB_ICONINFORMATION);
        // A failure in any field but the price or date leads to the shares box. Its text is
        // selected so that typing replaces it.
        QLineEdit* box = check.field == CTransEntry::Field::Price ? m_price : m_shares;
        if (check.field == CTransEntry::Field::Date) {
            m_date->setFocus();
        } else {
            box->setFocus();
            box->selectAll();
        }
        return false;
    }
    m_holdings.Record(symbol, entry);
    m_list->currentItem()->setData(kRecordedRole, 1);
    // On to the first symbol still without a holding.
    int next = -1;
    // Searches from the top, not from the current row: with flags 1, 0, 1, 0, recording row 3 goes
    // back to row 1. The current row is already flagged and cannot be found again.
    for (int row = 0; row < m_list->count() && next < 0; ++row)
        if (m_list->item(row)->data(kRecordedRole).toInt() == 0)
            next = row;
    // When every symbol has a holding, next stays -1 and the selection does not move. No OnSelect
    // follows then, so the boxes are blanked directly.
    if (next >= 0 && next != m_list->currentRow())
        m_list->setCurrentRow(next); // resets the entries
    else
        ResetEntries();
    return true;
}

// Shares or a price typed for a symbol without a holding are recorded on the way out, and a failed
// check keeps the page open. A date, type or commission alone does not count as an entry, and a
// symbol already recorded passes straight on.
int CPortWizHoldings::OnWizardNext()
{
    const bool recorded = m_holdings.Find(SelectedSymbol()) != nullptr;
    if (!recorded && (!m_shares->text().isEmpty() || !m_price->text().isEmpty()) && !OnRecord())
        return kWizardStay;
    return kWizardDefault;
}

// Drops the holdings so that nothing recorded outlives a cancelled wizard; true lets the cancel
// proceed.
bool CPortWizHoldings::OnQueryCancel()
{
    m_holdings.Clear();
    return true;
}

} // namespace halv::portfolio
