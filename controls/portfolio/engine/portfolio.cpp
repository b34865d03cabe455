/*
 * Keeps a portfolio's investments and transactions, their totals, and the texts its file holds.
 * Investments own their transactions and m_cashTransactions owns the cash ones; m_allTransactions
 * merely points to them, in date order, so a pointer must leave it before its owner frees the
 * object. Numbers and file texts exist side by side: ParseTexts turns texts into numbers after a
 * read, and UpdateTexts goes the other way before a write. Filing and removing do not refresh the
 * totals, so RecalcTotals has to follow. Save wraps WriteFile and undoes its own changes when the
 * write fails.
 */
#include "controls/portfolio/engine/portfolio.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "controls/portfolio/engine/portfolioconstants.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace halv::portfolio {

namespace {
const QString kZero2 = QStringLiteral("0.00");

unsigned colorFrom(const QString& text)
{
    const double v = ReadAmount(text);
    // Limits the number before the cast, since converting a double outside the range of unsigned
    // is undefined. So -5 gives 0, 5000000000 gives 4294967295, and 12.7 is cut to 12.
    return v <= 0 ? 0u : v >= 4294967295.0 ? 4294967295u : unsigned(v);
}

// The tree's colour: -1, as a signed writer stores the tree's own colour,
// reads as that.
unsigned treeColorFrom(const QString& text)
{
    return ReadAmount(text) == -1.0 ? 0xFFFFFFFFu : colorFrom(text);
}

// A colour's text as read while it still gives the colour (-1, a value past
// the range), else the colour's number.
QString colorText(const QString& read, unsigned color, unsigned (*from)(const QString&))
{
    return !read.isEmpty() && from(read) == color ? read : QString::number(color);
}

// The day a transaction is filed by; none for a date that files at the tail.
std::optional<double> fileDay(const CTrans& trans)
{
    if (!trans.m_date.IsValid())
        return std::nullopt;
    // The time of day is dropped, so transactions of one day count as equal and stay in the order
    // they were filed.
    const double day = std::floor(trans.m_date.GetDayNumber());
    return std::isnan(day) ? std::nullopt : std::optional<double>(day);
}

// These two overloads let the filing templates work both on lists of plain pointers and on lists
// that own their transactions.
const CTrans& transOf(const CTrans* trans) { return *trans; }
const CTrans& transOf(const std::unique_ptr<CTrans>& trans) { return *trans; }

// Before the first transaction of a later day, else at the tail; an invalid
// date goes to the tail.
template <typename List, typename Item>
void fileOne(List& list, Item& item)
{
    const CTrans& trans = transOf(item);
    auto at = list.end();
    if (trans.m_date.IsValid())
        at = std::find_if(list.begin(), list.end(), [&trans](const auto& other) {
            // Undated entries are passed over and never end the search. Filing day 5 into 3, 5,
            // undated, 8 puts it right before the 8, behind the other 5.
            return transOf(other).m_date.IsValid()
                   && std::floor(transOf(other).m_date.GetDayNumber()) > std::floor(trans.m_date.GetDayNumber());
        });
    // For an owning list this moves the transaction in and leaves item null. The reference trans
    // stays good, as it names the object and not the pointer.
    list.insert(at, std::move(item));
}

// Files each of batch in turn as fileOne would. The first transaction of
// each day is kept in an index, so that each costs a look-up rather than a
// walk of the list; the index holds while the list's dated transactions are
// in order, which filing keeps. A list found out of order is filed the slow
// way.
template <typename List, typename Item>
void fileInOrder(List& list, std::vector<Item>& batch)
{
    // Storing iterators works because std::list keeps them valid when other elements are inserted.
    // A vector would not.
    std::map<double, typename List::iterator> firstOfDay;
    bool ordered = true;
    for (auto it = list.begin(); it != list.end() && ordered; ++it) {
        const auto day = fileDay(transOf(*it));
        if (!day)
            continue;
        // The last key of the map is the latest day so far, so a smaller day shows that the list
        // is out of order. The loop then ends, and the incomplete index is not used.
        ordered = firstOfDay.empty() || firstOfDay.rbegin()->first <= *day;
        firstOfDay.emplace(*day, it); // the first of a day stays
    }
    for (Item& item : batch) {
        // The day is read before the item is moved, because an owning item is null afterwards.
        const auto day = fileDay(transOf(item));
        if (!ordered) {
            fileOne(list, item);
        } else if (!day) {
            // An undated item goes to the tail and stays out of the index, which holds dated ones
            // alone.
            list.insert(list.end(), std::move(item));
        } else {
            // upper_bound finds the first transaction of the next later day, the same place
            // fileOne would find. With days 1, 4, 4, 9 and a batch of 4 and 6, the new 4 goes
            // before the 9, and then the 6 goes between them.
            const auto later = firstOfDay.upper_bound(*day);
            const auto at = list.insert(later == firstOfDay.end() ? list.end() : later->second, std::move(item));
            // Does nothing when the day is already known: the new item lies behind that day's
            // first one. For a new day, the item itself is the first.
            firstOfDay.emplace(*day, at);
        }
    }
}

} // namespace

CPortfolio::CPortfolio()
    : m_summaryColumns(std::make_unique<CColumnInfo>(true)),
      m_detailColumns(std::make_unique<CColumnInfo>(false)),
      m_summarySortKey(kDefaultSummarySortKey),
      m_detailSortKey(kDefaultDetailSortKey),
      m_fileInfo(std::make_unique<CFileInfo>(this)),
      m_typeText(kRegular),
      m_tracksBalanceText(kYes),
      m_openingBalanceText(kZero2),
      m_currentBalanceText(kZero2),
      m_realizedTotalText(kZero2),
      m_totalSharesText(QStringLiteral("0.0000")),
      m_totalSharesPurchText(QStringLiteral("0.0000")),
      m_totalSharesSoldText(QStringLiteral("0.0000")),
      m_numInvsText(QStringLiteral("0")),
      m_numAllTransText(QStringLiteral("0")),
      m_numCashTransText(QStringLiteral("0")),
      m_showTotalsText(kTrue),
      m_showCashText(kTrue),
      m_marketValueTotalText(kZero2),
      m_unrealizedTotalText(kZero2)
{
    m_summaryColumns->SetColumns(kDefaultSummaryColumns);
    m_detailColumns->SetColumns(kDefaultDetailColumns);
    // The text is made from the time m_fileInfo already holds, so the two cannot differ.
    m_created = m_fileInfo->m_created.FormatQ(kStampFormat);
}

CPortfolio::~CPortfolio()
{
    DeleteAll();
}

// Brings the investments up to date but not the portfolio's totals. Call RecalcTotals afterwards;
// inactive investments keep the figures they have.
void CPortfolio::RecalculateInvestments()
{
    for (auto& investment : m_investments)
        if (investment->m_active)
            investment->Recalculate();
}

// Adds up what the investments already hold, so their Recalculate must have run first. The sums
// start from 0 each time, which makes repeated calls harmless. The investment and transaction
// counts include inactive entries, while the sums and the active count leave them out.
void CPortfolio::RecalcTotals()
{
    m_investmentCount = int(m_investments.size());
    m_transCount = int(m_allTransactions.size());
    m_activeInvestmentCount = 0;
    m_totalShares = m_totalSharesPurchased = m_totalSharesSold = 0;
    m_realizedTotal = m_marketValueTotal = m_unrealizedTotal = 0;
    m_marketValueTotalText = m_unrealizedTotalText = kZero2;
    for (const auto& investment : m_investments) {
        if (!investment->m_active)
            continue;
        m_totalShares += investment->m_netPosition;
        m_totalSharesPurchased += investment->m_sharesBought;
        m_totalSharesSold += investment->m_sharesSold;
        m_realizedTotal += investment->m_realizedPL;
        // An investment without a quote has no market value to add, so it counts in the shares and
        // realized profit but not in these two totals.
        if (investment->m_quoted) {
            m_marketValueTotal += investment->m_marketValue;
            m_unrealizedTotal += investment->m_unrealizedPL;
        }
        ++m_activeInvestmentCount;
    }
    // When the sum is 0, the "0.00" set above stays.
    if (m_marketValueTotal != 0)
        m_marketValueTotalText = FormatAmount(m_marketValueTotal, 2);
    if (m_unrealizedTotal != 0)
        m_unrealizedTotalText = FormatAmount(m_unrealizedTotal, 2);
    m_realizedTotalText = m_realizedTotal == 0 ? kZero2 : FormatAmount(m_realizedTotal, 2);
    m_totalSharesText = FormatAmount(m_totalShares, 4);
    m_totalSharesPurchText = FormatAmount(m_totalSharesPurchased, 4);
    m_totalSharesSoldText = FormatAmount(m_totalSharesSold, 4);

    m_cashTransCount = 0;
    m_currentBalance = 0;
    for (const CTrans* t : m_allTransactions) {
        if (!t->m_active)
            continue;
        m_currentBalance += t->m_total;
        if (t->IsCash())
            ++m_cashTransCount;
    }
    // The loop adds just the transaction totals, and the opening balance joins them here. An
    // opening balance of 1000 with active totals of -250.50 and 40 gives 789.50.
    m_currentBalance += m_openingBalance;
    m_currentBalanceText = m_currentBalance == 0 ? kZero2 : FormatAmount(m_currentBalance, 2);
}

// The short way after a price change: it touches the two market totals and leaves shares, counts
// and cash alone. The investments' own market values must be updated before.
void CPortfolio::RecalcMarketTotals()
{
    m_marketValueTotal = m_unrealizedTotal = 0;
    for (const auto& investment : m_investments)
        if (investment->m_active) {
            m_marketValueTotal += investment->m_marketValue;
            m_unrealizedTotal += investment->m_unrealizedPL;
        }
    m_marketValueTotalText = FormatAmount(m_marketValueTotal, 2);
    m_unrealizedTotalText = FormatAmount(m_unrealizedTotal, 2);
}

void CPortfolio::InsertByDate(TransList& list, CTrans* trans)
{
    fileOne(list, trans);
}

void CPortfolio::InsertInvestmentTransaction(CInvestment* investment, std::unique_ptr<CTrans> trans)
{
    // The links are set first because fileOne moves trans into the list and leaves the pointer
    // null.
    trans->m_investment = investment;
    trans->m_portfolio = this;
    fileOne(investment->m_transactions, trans);
    investment->m_transCount = int(investment->m_transactions.size());
}

// Stores a pointer without owning it. The transaction must already belong to an investment or to
// m_cashTransactions, and must not be filed here twice.
void CPortfolio::InsertInAllTransactions(CTrans* trans)
{
    trans->m_portfolio = this;
    InsertByDate(m_allTransactions, trans);
    m_transCount = int(m_allTransactions.size());
}

// Gives the same order as filing one by one, but walks the list once for the whole batch. The
// investment owns the transactions afterwards, so a caller that also files them in
// m_allTransactions must collect their addresses before.
void CPortfolio::InsertInvestmentTransactions(CInvestment* investment, std::vector<std::unique_ptr<CTrans>> batch)
{
    for (auto& trans : batch) {
        trans->m_investment = investment;
        trans->m_portfolio = this;
    }
    fileInOrder(investment->m_transactions, batch);
    investment->m_transCount = int(investment->m_transactions.size());
}

void CPortfolio::InsertInAllTransactions(const std::vector<CTrans*>& batch)
{
    // A copy, because fileInOrder moves from the batch it is given and the caller's is const.
    std::vector<CTrans*> items = batch;
    for (CTrans* trans : items)
        trans->m_portfolio = this;
    fileInOrder(m_allTransactions, items);
    m_transCount = int(m_allTransactions.size());
}

// Takes ownership in order of arrival; the date order exists just in m_allTransactions. With file
// false the transaction is not in that list yet, so a caller adding many can file them later in
// one batch. Until then it is missing from the balance.
CTrans* CPortfolio::AddCashTransaction(std::unique_ptr<CTrans> trans, bool file)
{
    CTrans* raw = trans.get();
    // A null investment marks a cash transaction's owner: RemoveTransaction goes by it to pick the
    // list to erase from.
    raw->m_investment = nullptr;
    m_cashTransactions.push_back(std::move(trans));
    if (file)
        InsertInAllTransactions(raw);
    return raw;
}

CInvestment* CPortfolio::AddInvestment(std::unique_ptr<CInvestment> investment)
{
    investment->m_portfolio = this;
    m_investments.push_back(std::move(investment));
    m_investmentCount = int(m_investments.size());
    // The object lives on the heap, so this pointer stays good when m_investments grows. It ends
    // with the investment.
    return m_investments.back().get();
}

void CPortfolio::RemoveTransaction(CTrans* trans)
{
    // The plain pointer goes first, since erasing from the owning list below destroys the
    // transaction. The caller's pointer is dead when this returns, and the totals still need
    // RecalcTotals.
    m_allTransactions.remove(trans);
    m_transCount = int(m_allTransactions.size());
    if (CInvestment* investment = trans->m_investment) {
        investment->m_transactions.remove_if([trans](const std::unique_ptr<CTrans>& t) { return t.get() == trans; });
        investment->m_transCount = int(investment->m_transactions.size());
    } else {
        std::erase_if(m_cashTransactions, [trans](const std::unique_ptr<CTrans>& t) { return t.get() == trans; });
    }
}

void CPortfolio::ClearInvestment(CInvestment* investment)
{
    // The overall list must let go of these pointers before the clear below frees the
    // transactions.
    for (const auto& t : investment->m_transactions)
        m_allTransactions.remove(t.get());
    investment->m_transactions.clear();
    m_transCount = int(m_allTransactions.size());
    investment->Reset(true);
    investment->m_filed = false;
    investment->m_treeItem = nullptr;
    investment->m_transCount = 0;
    // The investment itself stays in m_investments, so pointers to it remain valid. Being
    // inactive, it is left out of the totals and of the active count.
    investment->m_active = false;
}

void CPortfolio::DeleteAll()
{
    // The pointers are dropped before the two owning containers, so the overall list never points
    // to freed transactions.
    m_allTransactions.clear();
    m_cashTransactions.clear();
    m_investments.clear();
    m_investmentCount = m_activeInvestmentCount = m_transCount = m_cashTransCount = 0;
}

void CPortfolio::UpdateTexts()
{
    m_sortAscTopText = m_summaryAscending ? kT : kF;
    m_sortAscBtmText = m_detailAscending ? kT : kF;
    m_typeText = m_regular ? kRegular : kWatch;
    m_tracksBalanceText = m_tracksBalance ? kYes : kNo;
    m_openingBalanceText = KeptAmountText(m_openingBalanceText, m_openingBalance, FormatAmount(m_openingBalance, 2));
    m_currentBalanceText = FormatAmount(m_currentBalance, 2);
    m_realizedTotalText = FormatAmount(m_realizedTotal, 2);
    // The net figure is derived again from the two sums, so the three share texts agree in the
    // file: 150 bought and 40 sold give 110.
    m_totalShares = m_totalSharesPurchased - m_totalSharesSold;
    m_totalSharesText = FormatAmount(m_totalShares, 4);
    m_totalSharesPurchText = FormatAmount(m_totalSharesPurchased, 4);
    m_totalSharesSoldText = FormatAmount(m_totalSharesSold, 4);
    // Counted afresh, because m_activeInvestmentCount is as old as the last RecalcTotals or
    // ParseTexts.
    m_numInvsText = QString::number(ActiveInvestmentsNow());
    m_numAllTransText = QString::number(m_allTransactions.size());
    m_numCashTransText = QString::number(CashTransactionsNow());
    // A tree colour text of "-1" stays while the colour is still 4294967295; once the colour is
    // 255, the text becomes "255".
    m_treeColorText = colorText(m_treeColorText, m_treeColor, treeColorFrom);
    m_topColorText = colorText(m_topColorText, m_summaryColor, colorFrom);
    m_btmColorText = colorText(m_btmColorText, m_detailColor, colorFrom);
}

int CPortfolio::ActiveInvestmentsNow() const
{
    return int(std::count_if(m_investments.begin(), m_investments.end(), [](const auto& i) { return i->m_active; }));
}

// Inactive cash transactions count here, whereas RecalcTotals leaves them out of m_cashTransCount.
int CPortfolio::CashTransactionsNow() const
{
    return int(std::count_if(m_allTransactions.begin(), m_allTransactions.end(),
                             [](const CTrans* t) { return t->IsCash(); }));
}

// The counterpart of UpdateTexts. The totals and counts are taken as the file states them and hold
// until RecalcTotals replaces them with sums over the real lists.
void CPortfolio::ParseTexts()
{
    m_currentBalance = ReadAmount(m_currentBalanceText);
    m_openingBalance = ReadAmount(m_openingBalanceText);
    m_realizedTotal = ReadAmount(m_realizedTotalText);
    m_totalShares = ReadAmount(m_totalSharesText);
    m_totalSharesPurchased = ReadAmount(m_totalSharesPurchText);
    m_totalSharesSold = ReadAmount(m_totalSharesSoldText);
    // This flag and the others below are true for one exact text. An empty or unknown text reads
    // as false, here as a watch portfolio.
    m_regular = m_typeText == kRegular;
    m_summaryAscending = m_sortAscTopText == kT;
    m_detailAscending = m_sortAscBtmText == kT;
    m_tracksBalance = m_tracksBalanceText == kYes;
    m_investmentCount = m_activeInvestmentCount = ReadCount(m_numInvsText);
    m_cashTransCount = ReadCount(m_numCashTransText);
    m_treeColor = treeColorFrom(m_treeColorText);
    m_summaryColor = colorFrom(m_topColorText);
    m_detailColor = colorFrom(m_btmColorText);
    m_showTotals = m_showTotalsText == kTrue;
    m_showCash = m_showCashText == kTrue;
}

bool CPortfolio::WriteFile(const QString& path, QString* error)
{
    // Cleared before the write, and a failed write returns with it still cleared. Save keeps the
    // old value and puts it back.
    m_nameChanged = false;
    UpdateTexts();
    PortfolioFile::Written written;
    // The write tells its own file from another by the path before this one.
    if (!PortfolioFile::Write(*this, path, error, &written))
        return false;
    m_filePath = path;
    // The stamp is read after the write, so it describes the file as it now is. Path, stamp and
    // text change only on success.
    m_fileStamp = FileStamp::Of(path);
    m_fileText = std::move(written.text);
    // Sections a plain save left behind are still this portfolio's to drop.
    if (!m_fileInfo->m_rewrite) {
        // Joins the section names known before with those just written: A and B before, A and C
        // now, gives A, C, B. After a rewrite, just the written ones are kept.
        written.sections += m_fileSections;
        written.sections.removeDuplicates();
    }
    m_fileSections = std::move(written.sections);
    return true;
}

bool CPortfolio::Save(const QString& path, QString* error)
{
    const QString previousSaved = m_saved;
    const QString previousPath = m_filePath;
    const bool nameChanged = m_nameChanged;
    const OleDateTime now = OleDateTime::GetCurrentTime();
    // Set before the write so that the portfolio handed to PortfolioFile::Write already carries
    // the time of this save. That is why a failure has to restore it.
    m_saved = now.FormatQ(kStampFormat);
    if (!WriteFile(path, error)) {
        m_saved = previousSaved;
        m_filePath = previousPath;
        m_nameChanged = nameChanged;
        return false;
    }
    // Uses the same now as m_saved, so the file info and the saved text give one time.
    m_fileInfo->MarkSaved(now);
    // Cleared after WriteFile, which still needs the flag to decide which sections to remember. A
    // failed save leaves it set for the next try.
    m_fileInfo->m_rewrite = false;
    return true;
}

} // namespace halv::portfolio
