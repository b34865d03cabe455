#pragma once

// The ".prt" file: one parsed initialisation file per read or write. A read
// takes what it can and gives defaults for the rest; a write updates the
// file's values in place (a new file takes the order below) and saves once.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace halv {

class CPortfolio;
class ProfileFile;

class PortfolioFile {
public:
    // A new portfolio from the file at path, recalculated. Investments whose
    // symbol cannot be used are left out and named in refusedSymbols.
    static std::unique_ptr<CPortfolio> Read(const QString& path, QStringList* refusedSymbols = nullptr);
    static std::unique_ptr<CPortfolio> Read(const ProfileFile& file, const QString& path,
                                            QStringList* refusedSymbols = nullptr);
    // The portfolio's texts into file (UpdateTexts has run).
    static void Store(const CPortfolio& portfolio, ProfileFile& file);
    // Store into the file at path (afresh when the portfolio asks for a
    // rewrite) and save it. False, with error, when it could not be saved.
    static bool Write(const CPortfolio& portfolio, const QString& path, QString* error);
};

// Opens the file for a window that holds portfolios: null, after the "File
// In Use" box, when one of them has that file open already; a box names the
// investments left out for their symbols.
std::unique_ptr<CPortfolio> ReadPortfolioFile(const QString& path, const std::vector<CPortfolio*>& portfolios,
                                              QString* nameOut);

} // namespace halv
