// Fuzz target of the portfolio file reader: any bytes read as a ".prt" file
// are refused or give a portfolio without hang or crash; a save into the same
// file and a second read give the same portfolio and leave out the same
// parts for the same reasons, whose lines are still in the file as they were.
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "fuzzcheck.h"
#include "platform/profilefile.h"
#include "portfolio/prtcontent.h"

#include <QRegularExpression>

#include <cstdint>

using namespace halv;
using namespace halv::portfolio;

namespace {

// Why parts were left out, without their numbers, which a save changes.
QStringList Reasons(const PortfolioFile::Notes& notes)
{
    static const QRegularExpression number(QStringLiteral("#[0-9]+"));
    QStringList reasons;
    for (QString line : notes.leftOut)
        if (line.endsWith(QLatin1String("was not read")))
            reasons << line.replace(number, QStringLiteral("#n"));
    return reasons;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    ProfileFile file = ProfileFile::fromText(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)));
    PortfolioFile::Notes notes;
    std::unique_ptr<CPortfolio> portfolio = PortfolioFile::Read(file, QStringLiteral("fuzz.prt"), &notes);
    if (!portfolio)
        return 0;
    const auto sections = file.sectionNames().size();
    Check(qsizetype(portfolio->m_investments.size()) <= sections);
    Check(qsizetype(portfolio->m_allTransactions.size()) <= sections);
    // The save updates the file it read, as a save over the same file does.
    portfolio->UpdateTexts();
    PortfolioFile::Store(*portfolio, file);
    const ProfileFile saved = ProfileFile::fromText(file.toText());
    PortfolioFile::Notes notesAgain;
    std::unique_ptr<CPortfolio> again = PortfolioFile::Read(saved, QStringLiteral("fuzz.prt"), &notesAgain);
    Check(again != nullptr);
    Check(Reasons(notesAgain) == Reasons(notes));
    Check(halvtest::PrtUnderstood(*again) == halvtest::PrtUnderstood(*portfolio));
    Check(halvtest::PrtSameKept(again->m_kept, portfolio->m_kept));
    Check(again->m_currentBalanceText == portfolio->m_currentBalanceText);
    return 0;
}
