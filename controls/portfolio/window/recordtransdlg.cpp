/*
 * Records share transactions in a portfolio, or replaces an existing one. Text handlers keep
 * m_shares, m_commission and the total in step with the boxes; ValidateEntries then checks them
 * and RecordTransaction builds and inserts a CTrans. Add can be used repeatedly and changes the
 * portfolio at once, so m_recorded lists what Cancel must take out again. m_okPressed tells
 * RecordTransaction that accept has already validated and that the dialog is closing.
 * m_somethingRecorded is set as soon as recording is tried, and makes a later OK quiet about bad
 * entries.
 */
#include "controls/portfolio/window/recordtransdlg.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/trans.h"
#include "controls/pricetext/pricetext.h"
#include "controls/portfolio/window/ledgeradialogparts.h"
#include "platform/dialogs.h"
#include "feedwire/exchangetime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace halv::portfolio {

namespace {

constexpr int kNumberChars = 10;
constexpr int kTotalChars = 15;
const QString kZeroPrice = QStringLiteral("0.0000");
const QString kZeroMoney = QStringLiteral("0.00");

QLineEdit* NumberBox(QWidget* parent, int id, int chars)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::number(id));
    box->setMaxLength(chars);
    box->setAlignment(Qt::AlignRight);
    return box;
}

} // namespace

CRecordTransDlg::CRecordTransDlg(CPortfolio* portfolio, const QString& symbol, const QString& priceText,
                                 QWidget* parent)
    : QDialog(parent), m_portfolio(portfolio)
{
    Build();
    setWindowTitle(tr("Record Transaction"));
    // Only active investments are offered. Each entry carries its investment's address as an
    // integer, which SelectedInvestment casts back, so the investments must outlive the dialog.
    for (const auto& investment : portfolio->m_investments)
        if (investment->m_active)
            m_symbol->addItem(investment->m_symbol, QVariant::fromValue(quintptr(investment.get())));
    FillTypes(portfolio::kBuy);
    m_date->setDate(ExchangeTime::Today());
    SelectSymbol(symbol);
    // priceText belongs to the requested symbol. If that symbol is not listed, SelectSymbol has
    // chosen the first one and filled in its own price, which must stay.
    if (m_symbol->currentText() == symbol)
        m_priceBox->setText(priceText);
    connect(m_symbol, &QComboBox::currentIndexChanged, this, &CRecordTransDlg::OnSymbolChanged);
    UpdateTotal();
}

CRecordTransDlg::CRecordTransDlg(CTrans* editing, QWidget* parent)
    : QDialog(parent), m_portfolio(editing->m_portfolio), m_editing(editing)
{
    Build();
    setWindowTitle(tr("Edit Transaction"));
    const QString note = editing->AnnotationText();
    m_annoCheck->setChecked(!note.isEmpty());
    ShowAnnotation(m_anno, note);
    CInvestment* investment = editing->m_investment;
    // The list gets this one entry, so an edit cannot move the transaction to another symbol.
    // Without an investment the stored name is shown and the address is null, which makes
    // RecordTransaction return false.
    m_symbol->addItem(investment ? investment->m_symbol : editing->m_transName,
                      QVariant::fromValue(quintptr(investment)));
    m_symbol->setCurrentIndex(0);
    FillTypes(editing->m_type);
    m_date->setDate(ToQDate(editing->m_date));
    // The amounts as stored, which the list may show rounded: an edit of
    // another field keeps them.
    m_sharesBox->setText(KeptAmountText(editing->m_sharesFileText, editing->m_shares, SharesText(editing->m_shares)));
    m_priceBox->setText(editing->m_priceText);
    m_commissionBox->setText(
        KeptAmountText(editing->m_commissionFileText, editing->m_commission, MoneyText(editing->m_commission)));
    // Setting the box has just read m_commission back from its text; the stored number replaces
    // that reading.
    m_commission = editing->m_commission;
    ValidateEntries(true);
    UpdateTotal();
    // Adding makes no sense while editing, so OK takes over as the default button for Enter.
    m_add->hide();
    m_add->setDefault(false);
    if (auto* ok = findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok))
        ok->setDefault(true);
}

void CRecordTransDlg::Build()
{
    m_symbol = new QComboBox(this);
    m_symbol->setObjectName(QStringLiteral("929"));
    m_date = MakeDatePicker(this, 240);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("283"));
    MakeAnnotationBoxes(this, m_annoCheck, m_anno);
    m_sharesBox = NumberBox(this, 923, kNumberChars);
    m_priceBox = NumberBox(this, 924, kNumberChars);
    m_commissionBox = NumberBox(this, 926, kNumberChars);
    m_totalBox = NumberBox(this, 925, kTotalChars);
    m_totalBox->setReadOnly(true);
    for (QLineEdit* box : {m_sharesBox, m_priceBox, m_commissionBox})
        box->installEventFilter(this);

    auto* form = new QFormLayout;
    form->addRow(tr("Select &Symbol:"), m_symbol);
    form->addRow(tr("&Date:"), m_date);
    form->addRow(tr("&Type:"), m_type);
    form->addRow(m_annoCheck, m_anno);
    form->addRow(tr("S&hares:"), m_sharesBox);
    form->addRow(tr("&Price:"), m_priceBox);
    form->addRow(tr("&Commission:"), m_commissionBox);
    form->addRow(tr("Total Cash Value:"), m_totalBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_add = buttons->addButton(tr("A&dd ..."), QDialogButtonBox::ActionRole);
    m_add->setObjectName(QStringLiteral("927"));
    m_add->setDefault(true);
    m_add->setAutoDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, [this] { RecordTransaction(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected once all the boxes exist, since UpdateTotal reads the price box and writes the
    // total box. These handlers also run when code sets a text, which is how m_shares follows the
    // box in the constructors.
    connect(m_type, &QComboBox::currentIndexChanged, this, &CRecordTransDlg::UpdateTotal);
    connect(m_sharesBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_shares = ReadAmount(text);
        UpdateTotal();
    });
    connect(m_priceBox, &QLineEdit::textChanged, this, &CRecordTransDlg::UpdateTotal);
    connect(m_commissionBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_commission = text.isEmpty() ? 0.0 : ReadAmount(text);
        UpdateTotal();
    });
}

// The combo index is used as the type number throughout the dialog. That relies on kBuy being 0
// and on the types running without a gap up to kShortSell. A type outside this range is shown as
// kBuy.
void CRecordTransDlg::FillTypes(int type)
{
    for (int t = portfolio::kBuy; t <= portfolio::kShortSell; ++t)
        m_type->addItem(portfolio::kTransTypeTexts[std::size_t(t)]);
    m_type->setCurrentIndex(type >= portfolio::kBuy && type <= portfolio::kShortSell ? type : portfolio::kBuy);
}

CInvestment* CRecordTransDlg::SelectedInvestment() const
{
    // With nothing selected the data is invalid and converts to 0, so the result is null and
    // callers have to test it.
    return reinterpret_cast<CInvestment*>(m_symbol->currentData().value<quintptr>());
}

void CRecordTransDlg::SelectSymbol(const QString& symbol)
{
    const int at = m_symbol->findText(symbol);
    m_symbol->setCurrentIndex(at >= 0 ? at : (m_symbol->count() > 0 ? 0 : -1));
    // The price is filled in only for the fallback entry; for a symbol that was found it is left
    // to the caller or to OnSymbolChanged.
    if (at < 0)
        if (CInvestment* investment = SelectedInvestment())
            m_priceBox->setText(investment->m_currentPriceText);
}

void CRecordTransDlg::OnSymbolChanged()
{
    if (CInvestment* investment = SelectedInvestment())
        m_priceBox->setText(investment->m_currentPriceText);
    UpdateTotal();
}

void CRecordTransDlg::UpdateTotal()
{
    // The type chosen now, in edit mode too: the new transaction takes it,
    // so its total must have that type's sign.
    const int type = std::max(0, m_type->currentIndex());
    // Only the price is read from its box here. Shares and commission come from the members, which
    // must be up to date before the call.
    m_price = CTransEntry::ReadPrice(m_priceBox->text());
    m_total = CTransEntry::ShareTotal(type, m_shares, m_price, m_commission);
    m_totalBox->setText(FormatAmount(m_total, 4));
}

// Shows the message, if there is one, then puts the focus on the field at fault. Number boxes also
// get their text selected, so typing replaces it.
void CRecordTransDlg::ShowRefusal(const CTransEntry::Check& check)
{
    if (!check.message.isEmpty())
        Dialogs::messageBox(this, check.message, portfolio::kCaption,
                            check.icon == CTransEntry::Icon::Plain ? MB_OK : MB_OK | MB_ICONINFORMATION);
    QLineEdit* box = nullptr;
    switch (check.field) {
    case CTransEntry::Field::Shares: box = m_sharesBox; break;
    case CTransEntry::Field::Price: box = m_priceBox; break;
    case CTransEntry::Field::Date: m_date->setFocus(); break;
    default: break;
    }
    if (box) {
        box->setFocus();
        box->selectAll();
    }
}

bool CRecordTransDlg::ValidateEntries(bool showShareMessages)
{
    CTransEntry::ShareEntry entry;
    entry.type = m_type->currentIndex();
    entry.sharesText = m_sharesBox->text();
    entry.priceText = m_priceBox->text();
    entry.commissionText = m_commissionBox->text();
    entry.commission = m_commission;
    entry.date = FromQDate(m_date->date());
    const CTransEntry::Check check = CTransEntry::ValidateShares(entry, showShareMessages);
    // The boxes show what the check made of them.
    const QSignalBlocker sharesQuiet(m_sharesBox), priceQuiet(m_priceBox), commissionQuiet(m_commissionBox);
    m_sharesBox->setText(entry.sharesText);
    m_priceBox->setText(entry.priceText);
    m_commissionBox->setText(entry.commissionText);
    m_shares = entry.shares;
    m_price = entry.price;
    m_commission = entry.commission;
    m_dateText = entry.dateText;
    if (!check.ok) {
        UpdateTotal();
        ShowRefusal(check);
        return false;
    }
    return true;
}

bool CRecordTransDlg::RecordTransaction()
{
    m_somethingRecorded = true;
    // On OK, accept has already validated the entries, so the check is not repeated.
    if (!m_okPressed && !ValidateEntries(true))
        return false;
    CInvestment* investment = m_editing ? m_editing->m_investment : SelectedInvestment();
    if (!investment)
        return false;
    // Needed after validation, which changed the boxes with their signals blocked.
    UpdateTotal();
    auto trans = std::make_unique<CTrans>();
    if (m_annoCheck->isChecked() && !m_anno->text().isEmpty())
        trans->SetAnnotation(m_anno->text());
    trans->m_date = FromQDate(m_date->date());
    trans->m_dateText = FormatTransDate(trans->m_date);
    trans->m_commission = m_commission;
    trans->m_commissionText = FormatAmount(m_commission, 2);
    const CPriceText price(m_priceBox->text());
    if (price.HasValue())
        m_price = price.Value();
    trans->m_price = m_price;
    trans->m_priceText = StoredPriceText(m_priceBox->text(), m_price);
    trans->m_shares = m_shares;
    trans->m_sharesText = QString::asprintf("%.4f", m_shares);
    // Price times shares alone: 100 shares at 12.5 give 1250. Commission and type enter into
    // m_total instead.
    trans->m_value = m_price * m_shares;
    trans->m_valueText = FormatAmount(trans->m_value, 4);
    trans->m_type = std::max(0, m_type->currentIndex());
    trans->m_typeText = portfolio::kTransTypeTexts[std::size_t(trans->m_type)];
    trans->m_total = m_total;
    trans->m_totalText = StoredTotalText(m_total);
    trans->m_transName = investment->m_symbol;

    CPortfolio* p = m_portfolio;
    if (m_editing) {
        // What the file held beside the values stays with the transaction.
        trans->m_fileLines = m_editing->m_fileLines;
        trans->m_sharesFileText = m_editing->m_sharesFileText;
        trans->m_commissionFileText = m_editing->m_commissionFileText;
        // Out of both lists, then destroyed once.
        p->RemoveTransaction(m_editing);
        // Whatever the new transaction takes over from the old one has to be copied before the
        // removal above; the pointer is not used after it.
        m_editing = nullptr;
        investment->Recalculate();
        p->RecalcTotals();
    }
    // The plain pointer is taken before the move empties trans. The investment's insertion
    // receives ownership, while the overall list and m_recorded get only this pointer.
    CTrans* raw = trans.get();
    m_recorded.push_back(raw);
    p->InsertInvestmentTransaction(investment, std::move(trans));
    investment->Recalculate();
    p->InsertInAllTransactions(raw);
    p->RecalcTotals();
    emit recorded(raw);
    // After Add the dialog stays open, cleared for the next transaction but with the same symbol
    // selected.
    if (!m_okPressed) {
        const QString symbol = investment->m_symbol;
        ResetEntries();
        SelectSymbol(symbol);
    }
    return true;
}

void CRecordTransDlg::ResetEntries()
{
    m_date->setDate(ExchangeTime::Today());
    m_annoCheck->setChecked(false);
    m_anno->clear();
    m_anno->setEnabled(false);
    m_totalBox->clear();
    if (CInvestment* investment = SelectedInvestment())
        m_priceBox->setText(investment->m_currentPriceText);
    m_sharesBox->clear();
    // Clearing a box that is already empty emits no textChanged, so the member is reset by hand.
    m_shares = 0;
    if (m_okPressed) {
        m_commissionBox->clear();
        m_commission = 0;
    } else if (m_commission == 0) {
        // A commission other than zero is left in place after Add: 9.95 typed once serves a whole
        // run of transactions.
        m_commissionBox->setText(kZeroMoney);
    }
    m_symbol->setFocus();
    UpdateTotal();
}

void CRecordTransDlg::accept()
{
    // Must be set before RecordTransaction, which would otherwise validate again and reset the
    // entries.
    m_okPressed = true;
    // OK with no shares or no price just closes. Nothing new is recorded, and a transaction being
    // edited stays as it was.
    if (m_sharesBox->text().isEmpty() || m_priceBox->text().isEmpty()) {
        QDialog::accept();
        return;
    }
    // Refusals are shown only if Add has not been used. After that, an invalid leftover entry is
    // dropped and the dialog closes, keeping what was recorded.
    if (ValidateEntries(!m_somethingRecorded)) {
        RecordTransaction();
        QDialog::accept();
        return;
    }
    if (m_somethingRecorded) {
        QDialog::accept();
        return;
    }
    // The dialog stays open, so the flag is taken back for the next Add to validate again. An edit
    // keeps its entries for correction; a new transaction starts over.
    m_okPressed = false;
    if (!m_editing)
        ResetEntries();
}

// Takes back what Add put into the portfolio, then recalculates and reports it through undone. In
// edit mode nothing is recorded before OK, so Cancel leaves the original untouched.
void CRecordTransDlg::reject()
{
    if (!m_recorded.empty()) {
        for (CTrans* trans : m_recorded) {
            // Read before the removal, after which trans must not be used.
            CInvestment* investment = trans->m_investment;
            // Out of both lists, then destroyed once.
            m_portfolio->RemoveTransaction(trans);
            if (investment)
                investment->Recalculate();
        }
        m_recorded.clear();
        m_portfolio->RecalculateInvestments();
        m_portfolio->RecalcTotals();
        emit undone();
    }
    QDialog::reject();
}

void CRecordTransDlg::OnPriceLeft()
{
    const QString text = m_priceBox->text();
    if (text.isEmpty()) {
        m_price = 0;
        m_priceBox->setText(kZeroPrice);
        return;
    }
    m_price = CTransEntry::ReadPrice(text);
    // With fractional prices the typed text stays as it is; only an empty box is filled in, above.
    if (m_portfolio && m_portfolio->m_fractionalPrices)
        return;
    if (m_price == 0)
        m_priceBox->setText(kZeroPrice);
    else if (!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('.')))
        m_priceBox->setText(text + QStringLiteral(".0000"));
}

void CRecordTransDlg::OnCommissionLeft()
{
    QString text = m_commissionBox->text();
    // An empty box and any text that reads as zero both become "0.00"; other amounts are rewritten
    // in normalised form.
    if (ReadAmount(text) != 0) {
        NormalizeAmountText(text);
        m_commissionBox->setText(text);
    } else {
        m_commissionBox->setText(kZeroMoney);
    }
}

bool CRecordTransDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Selecting waits until the current event is done, because the mouse press that brings the
        // focus would place the cursor and undo the selection. With box as the context, the call
        // is dropped if the box is destroyed first.
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == m_priceBox)
            OnPriceLeft();
        else if (watched == m_commissionBox)
            OnCommissionLeft();
    }
    // The focus events are passed on, not swallowed, so the boxes still handle them as usual.
    return QDialog::eventFilter(watched, event);
}

} // namespace halv::portfolio
