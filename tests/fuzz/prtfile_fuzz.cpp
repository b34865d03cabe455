// Fuzz target of the portfolio file reader: any bytes read as a ".prt" file
// give a portfolio without hang or crash, within the file's own bounds, and
// what it writes reads back with the same investments and transactions.
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "fuzzcheck.h"
#include "platform/profilefile.h"

#include <cstdint>

using namespace halv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const ProfileFile file =
        ProfileFile::fromText(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)));
    std::unique_ptr<CPortfolio> portfolio = PortfolioFile::Read(file, QStringLiteral("fuzz.prt"));
    Check(portfolio != nullptr);
    const auto sections = file.sectionNames().size();
    Check(qsizetype(portfolio->m_investments.size()) <= sections);
    Check(qsizetype(portfolio->m_allTransactions.size()) <= sections);
    portfolio->UpdateTexts();
    ProfileFile written;
    PortfolioFile::Store(*portfolio, written);
    std::unique_ptr<CPortfolio> again = PortfolioFile::Read(written, QStringLiteral("fuzz.prt"));
    Check(again->m_investments.size() == portfolio->m_investments.size());
    Check(again->m_allTransactions.size() == portfolio->m_allTransactions.size());
    return 0;
}
