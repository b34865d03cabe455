#pragma once

// One portfolio: its investments, every transaction in date order, its cash
// balance and totals, the look of its lists and its file.

#include "controls/portfolio/engine/columninfo.h"
#include "controls/portfolio/engine/fileinfo.h"
#include "controls/portfolio/engine/investment.h"
#include "controls/portfolio/engine/prtkeptparts.h"
#include "controls/portfolio/engine/trans.h"
#include "platform/filestamp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace halv::portfolio {

class CPortfolio {
public:
    CPortfolio();
    virtual ~CPortfolio();
    CPortfolio(const CPortfolio&) = delete;
    CPortfolio& operator=(const CPortfolio&) = delete;

    void RecalculateInvestments();
    void RecalcTotals();
    void RecalcMarketTotals();
    // Files by date: before the first later one, else at the tail; an
    // invalid date goes to the tail. The investment takes ownership.
    void InsertInvestmentTransaction(CInvestment* investment, std::unique_ptr<CTrans> trans);
    void InsertInAllTransactions(CTrans* trans);
    // The same as filing each in turn, in one pass over the list rather than
    // one per transaction (a file read files thousands).
    void InsertInvestmentTransactions(CInvestment* investment, std::vector<std::unique_ptr<CTrans>> batch);
    void InsertInAllTransactions(const std::vector<CTrans*>& batch);
    // A cash transaction: owned by the portfolio, filed by date unless the
    // caller files it itself (file false).
    CTrans* AddCashTransaction(std::unique_ptr<CTrans> trans, bool file = true);
    CInvestment* AddInvestment(std::unique_ptr<CInvestment> investment);
    // Takes it out of every list and deletes it.
    void RemoveTransaction(CTrans* trans);
    void ClearInvestment(CInvestment* investment);
    void DeleteAll();

    void UpdateTexts();
    void ParseTexts();
    // What "NumOfInvs" and "NumOfCashTrans" count: the active investments and
    // the deposits and withdrawals.
    int ActiveInvestmentsNow() const;
    int CashTransactionsNow() const;
    // Writes the whole portfolio to path through one parsed file, saved by a
    // renamed temporary; remembers path once written. False with error set
    // when the file could not be written (the old file is then as it was).
    bool WriteFile(const QString& path, QString* error = nullptr);
    // Saving as a command does it: the "Saved" time goes into the file, and
    // the portfolio counts as saved only once the file is written.
    bool Save(const QString& path, QString* error = nullptr);

    QString m_name;
    QString m_filePath;
    bool m_regular = true;
    bool m_tracksBalance = true;
    double m_openingBalance = 0, m_currentBalance = 0;
    double m_realizedTotal = 0, m_marketValueTotal = 0, m_unrealizedTotal = 0;
    double m_totalShares = 0, m_totalSharesPurchased = 0, m_totalSharesSold = 0;
    int m_investmentCount = 0, m_activeInvestmentCount = 0, m_transCount = 0, m_cashTransCount = 0;
    std::vector<std::unique_ptr<CInvestment>> m_investments; // in the order added
    TransList m_allTransactions;                             // date order
    std::vector<std::unique_ptr<CTrans>> m_cashTransactions; // owned here
    std::unique_ptr<CColumnInfo> m_summaryColumns, m_detailColumns;
    QString m_summarySortKey, m_detailSortKey;
    bool m_summaryAscending = true, m_detailAscending = true;
    unsigned m_treeColor = 0, m_summaryColor = 0, m_detailColor = 0;
    bool m_showTotals = true, m_showCash = true;
    bool m_fractionalPrices = false;
    std::unique_ptr<CFileInfo> m_fileInfo;
    // The file as last read or written here, to tell another save from ours.
    FileStamp m_fileStamp;
    // What the file held that the reader left out; every save puts it back.
    PrtKeptParts m_kept;
    // The numbered sections that held its parts in the file as last read or
    // written: a save that starts the numbering afresh drops those it no
    // longer writes, and nothing else.
    QStringList m_fileSections;
    // The file's bytes as last read or written: a save to a file that is gone
    // (renamed or deleted meanwhile) still keeps what the reader did not use,
    // and the file's encoding and line ends.
    QByteArray m_fileText;
    QString m_created, m_saved, m_changed;
    bool m_open = true;
    void* m_treeItem = nullptr;
    int m_cashBalanceColumn = -1, m_totalsRow = -1;
    bool m_zeroOpeningAsked = false;
    bool m_nameChanged = false;
    // The properties sheet opens on the page last used.
    int m_propertiesPage = 0;

    // The file's text form.
    QString m_sortAscTopText, m_sortAscBtmText, m_typeText, m_tracksBalanceText;
    QString m_openingBalanceText, m_currentBalanceText, m_realizedTotalText;
    QString m_totalSharesText, m_totalSharesPurchText, m_totalSharesSoldText;
    QString m_numInvsText, m_numAllTransText, m_numCashTransText;
    QString m_treeColorText, m_topColorText, m_btmColorText, m_showTotalsText, m_showCashText;
    QString m_marketValueTotalText, m_unrealizedTotalText;

private:
    static void InsertByDate(TransList& list, CTrans* trans);
};

} // namespace halv::portfolio
