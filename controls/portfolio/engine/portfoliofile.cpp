#include "controls/portfolio/engine/portfoliofile.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliolog.h"
#include "controls/portfolio/engine/portfoliolookup.h"
#include "platform/dialogs.h"
#include "platform/profilefile.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace halv::portfolio {

namespace {

// A value whole: one cut where a 256-character read buffer would end loses
// its tail at the next save (names, dates and such that another program
// wrote longer).
QString read(const ProfileFile& file, ProfileFile::SectionId section, const QString& key, const QString& fallback)
{
    return file.value(section, key, fallback);
}

// A value that is there but is not one whole, finite number ("forty",
// "4,5", "1,000.50", "nan") would read as another number and be saved so.
bool IsNoNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The reader's text for a missing value, which a save writes back: it
    // reads as 0, as it always has.
    if (trimmed.isEmpty() || trimmed == kDefaultText)
        return false;
    // Hexadecimal reads whole in the C library, but no writer of these files
    // writes it.
    if (trimmed.contains(QLatin1Char('x'), Qt::CaseInsensitive))
        return true;
    return !WholeAmount(trimmed);
}

// The first amount of a transaction's section that is no number, and its text.
std::optional<std::pair<QString, QString>> NoNumber(const ProfileFile& file, ProfileFile::SectionId section, bool cash)
{
    static const QString kShareKeys[] = {kKeyNumShares, kKeyPrice, kKeyTotalTransValue, kKeyCommission};
    for (const QString& key : kShareKeys) {
        if (cash && key != kKeyTotalTransValue)
            continue;
        const std::optional<QString> text = file.value(section, key);
        if (text && IsNoNumber(*text))
            return std::pair{key, *text};
    }
    return std::nullopt;
}

// A written key that the file refuses can only be a bad section name, which
// the symbol check keeps out; it is logged all the same.
void put(ProfileFile& file, const QString& section, const QString& key, const QString& value)
{
    if (!file.setValue(section, key, value))
        qCWarning(lcPortfolio) << "cannot store" << section << key;
}

void putLines(ProfileFile& file, const QString& section, const ProfileFile::KeptLines& lines)
{
    if (!file.setSectionLines(section, lines))
        qCWarning(lcPortfolio) << "cannot store" << section;
}

} // namespace

std::unique_ptr<CPortfolio> PortfolioFile::Read(const QString& path, Notes* notes)
{
    // Stamped before it is read: a change in between makes the save ask.
    const FileStamp stamp = FileStamp::Of(path);
    QFile in(path);
    QString cause;
    if (!OpenRegularFile(in, &cause)) {
        qCWarning(lcPortfolio) << "cannot read" << path << ":" << cause;
        if (notes)
            *notes = {kUnreadableFileText.arg(cause), {}};
        return nullptr;
    }
    const QByteArray bytes = in.readAll();
    auto p = Read(ProfileFile::fromText(bytes), path, notes);
    if (p) {
        p->m_fileStamp = stamp;
        p->m_fileText = bytes;
    }
    return p;
}

std::unique_ptr<CPortfolio> PortfolioFile::Read(const ProfileFile& file, const QString& path, Notes* notes)
{
    Notes local;
    Notes& out = notes ? *notes : local;
    out = Notes();
    // Each section is found once: a large file holds hundreds of thousands.
    const ProfileFile::SectionId i = file.findSection(kInfoSection);
    // Random bytes, an empty file or a UTF-16 copy hold no such section.
    if (!file.contains(i, kKeyNumOfInvs)) {
        qCWarning(lcPortfolio) << path << "holds no portfolio";
        out.refusal = kNoPortfolioText;
        return nullptr;
    }
    // The balance every amount adds to: read as another number, it would be
    // saved so.
    if (const auto balance = file.value(i, kKeyOpeningBalance); balance && IsNoNumber(*balance)) {
        qCWarning(lcPortfolio) << path << "holds no number for its opening balance";
        out.refusal = kNoBalanceNumberText.arg(*balance);
        return nullptr;
    }
    auto p = std::make_unique<CPortfolio>();
    p->m_filePath = path;
    p->m_fractionalPrices = false;
    const ProfileFile::SectionId n = file.findSection(kNameSection);
    if (!n)
        out.leftOut << kNoNameSectionText;
    p->m_name = read(file, n, kKeyName, kDefaultText);
    p->m_summaryColumns->SetColumns(read(file, n, kKeyTopColumns, kDefaultSummaryColumns));
    p->m_sortAscTopText = read(file, n, kKeySortAscTop, kT);
    p->m_summarySortKey = read(file, n, kKeySortKeyTop, kDefaultSummarySortKey);
    p->m_detailColumns->SetColumns(read(file, n, kKeyBtmColumns, kDefaultDetailColumns));
    p->m_sortAscBtmText = read(file, n, kKeySortAscBtm, kT);
    p->m_detailSortKey = read(file, n, kKeySortKeyBtm, kDefaultDetailSortKey);
    p->m_summaryColumns->ClearSortFlags();
    p->m_summaryColumns->SetSortAscending(p->m_summarySortKey, p->m_sortAscTopText == kT);
    p->m_detailColumns->ClearSortFlags();
    p->m_detailColumns->SetSortAscending(p->m_detailSortKey, p->m_sortAscBtmText == kT);
    p->m_treeColorText = read(file, n, kKeyTreeText, QStringLiteral("0"));
    p->m_topColorText = read(file, n, kKeyTopText, QStringLiteral("0"));
    p->m_btmColorText = read(file, n, kKeyBtmText, QStringLiteral("0"));
    p->m_showTotalsText = read(file, n, kKeyShowTotals, kTrue);
    p->m_showCashText = read(file, n, kKeyShowCash, kTrue);
    p->m_created = read(file, n, kKeyCreated, kDefaultText);
    p->m_saved = read(file, n, kKeySaved, kDefaultText);
    p->m_changed = read(file, n, kKeyChanged, kDefaultText);

    p->m_currentBalanceText = read(file, i, kKeyCurrentBalance, kDefaultText);
    p->m_typeText = read(file, i, kKeyPortfolioType, kDefaultText);
    p->m_tracksBalanceText = read(file, i, kKeyTracksBalance, kDefaultText);
    p->m_openingBalanceText = read(file, i, kKeyOpeningBalance, kDefaultText);
    p->m_realizedTotalText = read(file, i, kKeyRealPL, kDefaultText);
    p->m_totalSharesText = read(file, i, kKeyTotalShares, kDefaultText);
    p->m_totalSharesPurchText = read(file, i, kKeyTotalSharesPurch, kDefaultText);
    p->m_totalSharesSoldText = read(file, i, kKeyTotalSharesSold, kDefaultText);
    p->m_numInvsText = read(file, i, kKeyNumOfInvs, kDefaultText);
    p->m_numAllTransText = read(file, i, kKeyNumOfAllTrans, kDefaultText);
    p->m_numCashTransText = read(file, i, kKeyNumOfCashTrans, kDefaultText);
    p->ParseTexts();

    const auto readTrans = [&](CTrans& t, const QString& name, ProfileFile::SectionId section, bool cash) {
        t.m_fileLines = file.keptLines(section);
        p->m_fileSections << name;
        if (!cash)
            t.m_transName = read(file, section, kKeyTransName, kDefaultText);
        t.SetAnnotation(read(file, section, kKeyAnnotation, QString()));
        t.m_dateText = read(file, section, kKeyTransDate, kDefaultText);
        t.m_typeText = read(file, section, kKeyTransType, kDefaultText);
        // A cash type in an investment's section reads as any other unknown
        // type, and keeps its text for the file.
        const QString type = t.m_typeText;
        const bool cashType = !cash && (type == kTransTypeTexts[std::size_t(kDeposit)]
                                        || type == kTransTypeTexts[std::size_t(kWithdrawal)]);
        if (cashType)
            t.m_typeText.clear();
        if (!cash) {
            t.m_sharesText = read(file, section, kKeyNumShares, kDefaultText);
            t.m_priceText = read(file, section, kKeyPrice, kDefaultText);
        }
        t.m_totalText = read(file, section, kKeyTotalTransValue, kDefaultText);
        if (!cash)
            t.m_commissionText = read(file, section, kKeyCommission, kDefaultText);
        t.m_sharesFileText = t.m_sharesText;
        t.m_commissionFileText = t.m_commissionText;
        t.ParseFields();
        if (cashType)
            t.m_typeText = type;
    };
    // Symbols read so far by their folded form (as section names compare),
    // with the symbol as written and its investment's number.
    QHash<QString, std::pair<QString, int>> symbols;
    // Room at once: a table of a large file rebuilt as it grows costs more
    // than the reading.
    const qsizetype sections = qMin<qsizetype>(p->m_investmentCount, file.sectionCount());
    symbols.reserve(sections);
    p->m_investments.reserve(std::size_t(sections));
    p->m_fileSections.reserve(2 * sections);
    // Sections are looked for in the order a save writes them: each is
    // tried behind the one found last before the table.
    ProfileFile::SectionId last = n ? n : i;
    const auto find = [&](const QString& name) {
        const ProfileFile::SectionId id = file.findSection(name, last);
        if (id)
            last = id;
        return id;
    };
    QString symbolSection, info; // the current investment's
    ProfileFile::SectionId symbolId, infoId;
    const auto keep = [&](const QString& symbol) {
        PrtKeptParts::Investment kept{file.keptLines(symbolId), file.keptLines(infoId), {}, {}};
        p->m_fileSections << symbolSection << info;
        const int count = ReadCount(file.value(infoId, kKeyNumOfTrans, QString()));
        // A symbol in other case shares the sections of the one read: they
        // are that investment's to write.
        const bool shared = symbols.contains(symbol.toCaseFolded());
        if (!shared)
            kept.symbol = symbol;
        for (int m = 1; m <= count && !shared; ++m) {
            const QString section = kTransactionSection.arg(symbol, QString::number(m));
            const ProfileFile::SectionId id = find(section);
            if (!id)
                break;
            kept.transactions.emplace_back(section, file.keptLines(id));
            p->m_fileSections << section;
        }
        p->m_kept.m_investments.push_back(std::move(kept));
    };

    // Every count is followed only as far as the file holds its sections,
    // so a damaged count neither makes up entries nor hides the rest.
    std::vector<CTrans*> filed;
    std::vector<std::pair<QString, ProfileFile::SectionId>> found;
    const int investments = p->m_investmentCount;
    for (int inv = 1; inv <= investments; ++inv) {
        symbolSection = kInvestmentSection.arg(inv);
        info = kInvestmentInfoSection.arg(inv);
        symbolId = find(symbolSection);
        infoId = find(info);
        if (!symbolId) {
            out.leftOut << kMissingInvestmentsText.arg(inv).arg(investments);
            break;
        }
        const QString symbol = file.value(symbolId, kKeySymbol, kDefaultText);
        if (symbol.size() >= kValueBuffer) {
            out.leftOut << kLeftOutLongSymbolText.arg(inv).arg(kValueBuffer - 1);
            keep(symbol);
            continue;
        }
        if (!IsUsableSymbol(symbol)) {
            qCWarning(lcPortfolio) << "investment" << inv << "of" << path << "left out for its symbol";
            out.leftOut << kLeftOutSymbolText.arg(QString::number(inv), symbol);
            keep(symbol);
            continue;
        }
        // Section names compare without case: the two would share their
        // transaction sections.
        const QString folded = symbol.toCaseFolded();
        const auto same = symbols.constFind(folded);
        if (same != symbols.cend()) {
            out.leftOut << kLeftOutCaseText.arg(QString::number(inv), symbol, QString::number(same->second), same->first);
            keep(symbol);
            continue;
        }
        const int listed = ReadCount(file.value(infoId, kKeyNumOfTrans, QString()));
        std::optional<std::pair<int, std::pair<QString, QString>>> unread;
        // The transaction sections the check found, for the read below.
        found.clear();
        for (int m = 1; m <= listed && !unread; ++m) {
            QString section = kTransactionSection.arg(symbol, QString::number(m));
            const ProfileFile::SectionId id = find(section);
            if (!id)
                break;
            if (auto what = NoNumber(file, id, false))
                unread = {m, *what};
            found.emplace_back(std::move(section), id);
        }
        if (unread) {
            out.leftOut << kLeftOutNumberText.arg(QString::number(inv), QString::number(unread->first),
                                                  unread->second.second, unread->second.first);
            keep(symbol);
            // Its transaction sections stay its own: a later symbol in other
            // case would share them, whatever numbers a save gives the two.
            symbols.insert(folded, {symbol, inv});
            continue;
        }
        symbols.insert(folded, {symbol, inv});
        auto investment = std::make_unique<CInvestment>(p.get());
        investment->m_symbol = symbol;
        investment->m_symbolLines = file.keptLines(symbolId);
        investment->m_infoLines = file.keptLines(infoId);
        p->m_fileSections << symbolSection << info;
        investment->m_name = read(file, infoId, kKeyInvestmentName, kDefaultText);
        investment->m_sharesBoughtText = read(file, infoId, kKeyLongPosition, kDefaultText);
        investment->m_sharesSoldText = read(file, infoId, kKeyShortPosition, kDefaultText);
        investment->m_netPositionText = read(file, infoId, kKeyNetPosition, kDefaultText);
        investment->m_prevBoughtText = read(file, infoId, kKeyPrevLongPosition, kDefaultText);
        investment->m_prevSoldText = read(file, infoId, kKeyPrevShortPosition, kDefaultText);
        investment->m_transCountText = read(file, infoId, kKeyNumOfTrans, kDefaultText);
        investment->m_realizedPLText = read(file, infoId, kKeyRealizedPL, kDefaultText);
        investment->m_avgBuyText = read(file, infoId, kKeyLongCostBasis, kDefaultText);
        investment->m_avgSellText = read(file, infoId, kKeyShortCostBasis, kDefaultText);
        investment->ParseTexts();
        const int transactions = investment->m_transCount;
        investment->m_transactions.clear();
        std::vector<std::unique_ptr<CTrans>> own;
        for (int m = 1; m <= transactions; ++m) {
            const bool checked = std::size_t(m) <= found.size();
            const QString section = checked ? found[std::size_t(m - 1)].first
                                            : kTransactionSection.arg(symbol, QString::number(m));
            const ProfileFile::SectionId id = checked ? found[std::size_t(m - 1)].second : find(section);
            if (!id) {
                out.leftOut << kMissingTransText.arg(symbol, QString::number(m - 1), QString::number(transactions), QString::number(m));
                break;
            }
            auto t = std::make_unique<CTrans>();
            readTrans(*t, section, id, false);
            filed.push_back(t.get());
            own.push_back(std::move(t));
        }
        p->InsertInvestmentTransactions(investment.get(), std::move(own));
        p->AddInvestment(std::move(investment));
    }
    const int cash = p->m_cashTransCount;
    for (int k = 1; k <= cash; ++k) {
        const QString section = kCashSection.arg(k);
        const ProfileFile::SectionId id = find(section);
        if (!id) {
            out.leftOut << kMissingCashText.arg(k).arg(cash);
            break;
        }
        const QString type = read(file, id, kKeyTransType, kDefaultText);
        if (type != kTransTypeTexts[std::size_t(kDeposit)] && type != kTransTypeTexts[std::size_t(kWithdrawal)]) {
            out.leftOut << kLeftOutCashText.arg(QString::number(k), type);
            p->m_kept.m_cash.push_back(file.keptLines(id));
            p->m_fileSections << section;
            continue;
        }
        if (const auto what = NoNumber(file, id, true)) {
            out.leftOut << kLeftOutCashNumberText.arg(QString::number(k), what->second, what->first);
            p->m_kept.m_cash.push_back(file.keptLines(id));
            p->m_fileSections << section;
            continue;
        }
        auto t = std::make_unique<CTrans>();
        readTrans(*t, section, id, true);
        filed.push_back(p->AddCashTransaction(std::move(t), false));
    }
    p->InsertInAllTransactions(filed);
    p->RecalculateInvestments();
    p->RecalcTotals();
    if (!out.leftOut.isEmpty())
        qCWarning(lcPortfolio) << path << "read in part:" << out.leftOut.size() << "parts left out";
    return p;
}

void PortfolioFile::Store(const CPortfolio& p, ProfileFile& file, QStringList* written)
{
    QStringList numbered;
    numbered.reserve(qsizetype(2 * (p.m_investments.size() + p.m_kept.m_investments.size())
                               + p.m_allTransactions.size() + p.m_kept.m_cash.size()));
    // A numbered section is written whole from what holds it, so that lines
    // of whatever held its number before never mix in.
    const auto begin = [&](const QString& section, const ProfileFile::KeptLines& lines) {
        putLines(file, section, lines);
        numbered << section;
    };
    const QString& n = kNameSection;
    put(file, n, kKeyName, p.m_name);
    put(file, n, kKeyShowFraction, p.m_fractionalPrices ? kT : kF);
    put(file, n, kKeySortAscTop, p.m_sortAscTopText);
    put(file, n, kKeySortAscBtm, p.m_sortAscBtmText);
    put(file, n, kKeySortKeyTop, p.m_summarySortKey);
    put(file, n, kKeySortKeyBtm, p.m_detailSortKey);
    put(file, n, kKeyTreeText, p.m_treeColorText);
    put(file, n, kKeyTopText, p.m_topColorText);
    put(file, n, kKeyBtmText, p.m_btmColorText);
    put(file, n, kKeyTopColumns, p.m_summaryColumns->m_columnText);
    put(file, n, kKeyBtmColumns, p.m_detailColumns->m_columnText);
    put(file, n, kKeyShowTotals, p.m_showTotalsText);
    put(file, n, kKeyShowCash, p.m_showCashText);
    put(file, n, kKeyCreated, p.m_created);
    put(file, n, kKeySaved, p.m_saved);
    put(file, n, kKeyChanged, p.m_changed.isEmpty() ? p.m_created : p.m_changed);

    const QString& i = kInfoSection;
    put(file, i, kKeyCurrentBalance, p.m_currentBalanceText);
    put(file, i, kKeyPortfolioType, p.m_typeText);
    put(file, i, kKeyTracksBalance, p.m_tracksBalanceText);
    put(file, i, kKeyOpeningBalance, p.m_openingBalanceText);
    put(file, i, kKeyCurrentBalance, p.m_currentBalanceText);
    put(file, i, kKeyRealPL, p.m_realizedTotalText);
    put(file, i, kKeyTotalShares, p.m_totalSharesText);
    put(file, i, kKeyTotalSharesPurch, p.m_totalSharesPurchText);
    put(file, i, kKeyTotalSharesSold, p.m_totalSharesSoldText);
    // What the read left out counts, and is numbered after the portfolio's own.
    const auto count = [](const QString& text, int own, std::size_t kept) {
        return kept == 0 ? text : QString::number(qint64(own) + qint64(kept));
    };
    put(file, i, kKeyNumOfInvs, count(p.m_numInvsText, p.ActiveInvestmentsNow(), p.m_kept.m_investments.size()));
    put(file, i, kKeyNumOfAllTrans, p.m_numAllTransText);
    put(file, i, kKeyNumOfCashTrans, count(p.m_numCashTransText, p.CashTransactionsNow(), p.m_kept.m_cash.size()));

    int number = 0;
    for (const auto& inv : p.m_investments) {
        if (!inv->m_active)
            continue;
        ++number;
        const QString symbolSection = kInvestmentSection.arg(number);
        begin(symbolSection, inv->m_symbolLines);
        put(file, symbolSection, kKeySymbol, inv->m_symbol);
        const QString info = kInvestmentInfoSection.arg(number);
        begin(info, inv->m_infoLines);
        put(file, info, kKeyInvestmentName, inv->m_name);
        put(file, info, kKeyLongPosition, PositionText(inv->m_sharesBought));
        put(file, info, kKeyShortPosition, PositionText(inv->m_sharesSold));
        put(file, info, kKeyNetPosition, PositionText(inv->m_netPosition));
        put(file, info, kKeyPrevLongPosition, PositionText(inv->m_prevBought));
        put(file, info, kKeyPrevShortPosition, PositionText(inv->m_prevSold));
        put(file, info, kKeyNumOfTrans, QString::number(inv->m_transactions.size()));
        put(file, info, kKeyRealizedPL, FormatAmount(inv->m_realizedPL, 2));
        put(file, info, kKeyLongCostBasis, FormatCostBasis(inv->m_avgBuy));
        put(file, info, kKeyShortCostBasis, FormatCostBasis(inv->m_avgSell));
        int m = 0;
        for (const auto& t : inv->m_transactions) {
            const QString section = kTransactionSection.arg(inv->m_symbol, QString::number(++m));
            begin(section, t->m_fileLines);
            put(file, section, kKeyTransName, t->m_transName);
            put(file, section, kKeyAnnotation, t->AnnotationText());
            put(file, section, kKeyTransDate, t->m_dateText);
            put(file, section, kKeyTransType, t->m_typeText);
            // Amounts whole: the lists round them for showing only, so a
            // save and a reopen change no figure.
            put(file, section, kKeyNumShares, KeptAmountText(t->m_sharesFileText, t->m_shares, SharesText(t->m_shares)));
            put(file, section, kKeyPrice, t->m_priceText);
            put(file, section, kKeyTotalTransValue, t->m_totalText);
            put(file, section, kKeyCommission,
                KeptAmountText(t->m_commissionFileText, t->m_commission, MoneyText(t->m_commission)));
        }
    }
    int k = 0;
    for (const CTrans* t : p.m_allTransactions) {
        if (!t->IsCash())
            continue;
        const QString section = kCashSection.arg(++k);
        begin(section, t->m_fileLines);
        put(file, section, kKeyAnnotation, t->AnnotationText());
        put(file, section, kKeyTransDate, t->m_dateText);
        put(file, section, kKeyTransType, t->m_typeText);
        put(file, section, kKeyTotalTransValue, t->m_totalText);
    }
    for (const PrtKeptParts::Investment& kept : p.m_kept.m_investments) {
        ++number;
        begin(kInvestmentSection.arg(number), kept.symbolLines);
        begin(kInvestmentInfoSection.arg(number), kept.infoLines);
        for (const auto& [section, lines] : kept.transactions)
            begin(section, lines);
    }
    for (const ProfileFile::KeptLines& kept : p.m_kept.m_cash)
        begin(kCashSection.arg(++k), kept);
    if (written)
        *written = std::move(numbered);
}

bool PortfolioFile::Write(const CPortfolio& portfolio, const QString& path, QString* error, Written* written)
{
    ProfileFile file;
    // Its own file is updated in place, so what the reader did not use
    // stays, and so do the sections of an earlier, larger save; the rename
    // replaces the old file only once the new one is whole. Any other file
    // (Save As over another portfolio or a letter), its own file when it is
    // gone, and its own file that another writer changed since (the user
    // chose to overwrite it), is written from the portfolio's bytes as last
    // read or saved: nothing of what stood there before mixes in.
    const bool ownFile = !portfolio.m_filePath.isEmpty()
                         && CanonicalPortfolioPath(portfolio.m_filePath) == CanonicalPortfolioPath(path);
    const bool changedSince = ownFile && ChangedSinceRead(portfolio, path) && !portfolio.m_fileText.isEmpty();
    if (ownFile && !changedSince && QFileInfo::exists(path)) {
        if (!file.load(path)) {
            if (error)
                *error = file.errorString();
            qCWarning(lcPortfolio) << "cannot read" << path << "to save it:" << file.errorString();
            return false;
        }
    } else if (!portfolio.m_fileText.isEmpty()) {
        file = ProfileFile::fromText(portfolio.m_fileText);
    }
    QStringList sections;
    Store(portfolio, file, &sections);
    if (portfolio.m_fileInfo->m_rewrite) {
        // After an edit that renumbers, the parts of the portfolio that are no
        // longer written would read as stale parts of it: only they go.
        QSet<QString> now;
        for (const QString& section : std::as_const(sections))
            now.insert(section.toCaseFolded());
        QStringList stale;
        for (const QString& section : portfolio.m_fileSections)
            if (!now.contains(section.toCaseFolded()))
                stale << section;
        file.removeSections(stale);
    }
    QByteArray text = file.toText();
    if (!file.saveText(path, text)) {
        if (error)
            *error = file.errorString();
        qCWarning(lcPortfolio) << "cannot save" << path << ":" << file.errorString();
        return false;
    }
    if (written) {
        written->sections = std::move(sections);
        written->text = std::move(text);
    }
    return true;
}

bool PortfolioFile::ChangedSinceRead(const CPortfolio& portfolio, const QString& path)
{
    if (portfolio.m_fileStamp.IsEmpty() || CanonicalPortfolioPath(portfolio.m_filePath) != CanonicalPortfolioPath(path))
        return false;
    return !(FileStamp::Of(path) == portfolio.m_fileStamp);
}

QString PortfolioFile::NotesText(const QString& path, const Notes& notes)
{
    if (!notes.refusal.isEmpty())
        return kRefusedFileText.arg(path, notes.refusal);
    if (notes.leftOut.isEmpty())
        return QString();
    QStringList lines = notes.leftOut.mid(0, kLeftOutShown);
    if (notes.leftOut.size() > kLeftOutShown)
        lines << kLeftOutMoreText.arg(notes.leftOut.size() - kLeftOutShown);
    return kPartlyReadText.arg(path, lines.join(QLatin1Char('\n')));
}

std::unique_ptr<CPortfolio> ReadPortfolioFile(const QString& path, const std::vector<CPortfolio*>& portfolios,
                                              QString* nameOut)
{
    if (IsPortfolioFileOpen(portfolios, path, nullptr)) {
        Dialogs::messageBox(nullptr, kOpenInUseText.arg(path), kInUseCaption, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    PortfolioFile::Notes notes;
    std::unique_ptr<CPortfolio> portfolio = PortfolioFile::Read(path, &notes);
    if (const QString text = PortfolioFile::NotesText(path, notes); !text.isEmpty())
        Dialogs::messageBox(nullptr, text, kCaption, MB_OK | MB_ICONEXCLAMATION);
    if (!portfolio)
        return nullptr;
    if (nameOut)
        *nameOut = portfolio->m_name;
    return portfolio;
}

} // namespace halv::portfolio
