#pragma once

// The ".prt" file: one parsed initialisation file per read or write. A read
// takes what it can, gives defaults for missing values and says what it left
// out; a write updates the file's values in place (a new file takes the
// order below), puts back what the read left out and saves once.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace halv {
class ProfileFile;
} // namespace halv

namespace halv::portfolio {

class CPortfolio;

class PortfolioFile {
public:
    // What a read says beside the portfolio.
    struct Notes {
        QString refusal;     // why no portfolio was read; empty when one was
        QStringList leftOut; // what it left out of the portfolio, one line each
    };

    // A new portfolio from the file at path, recalculated; null, with the
    // reason in notes, when the file cannot be read or holds no portfolio.
    // What the file holds that the reader cannot use (a symbol that cannot
    // be used or repeats another in other case, a cash transaction of an
    // unknown type) is left out, named in notes and kept for the next save;
    // counts beyond the sections the file holds are named and not followed.
    static std::unique_ptr<CPortfolio> Read(const QString& path, Notes* notes = nullptr);
    static std::unique_ptr<CPortfolio> Read(const ProfileFile& file, const QString& path, Notes* notes = nullptr);
    // The portfolio's texts into file (UpdateTexts has run), then what the
    // read left out, numbered after the portfolio's own.
    // Each numbered section is written whole from the part it holds (its
    // lines as read, its values set over them); written receives their names.
    static void Store(const CPortfolio& portfolio, ProfileFile& file, QStringList* written = nullptr);
    // What a save wrote: the numbered sections, and the file's bytes.
    struct Written {
        QStringList sections;
        QByteArray text;
    };
    // Store into the file at path and save it; what the reader did not use
    // stays, and after an edit that asks for a rewrite, only the portfolio's
    // own sections that are no longer written go. Its own file (the one it
    // was read from or last saved to) is updated as it stands; any other
    // path takes the portfolio's own text, never what stood there. False,
    // with error, when it could not be saved.
    static bool Write(const CPortfolio& portfolio, const QString& path, QString* error, Written* written = nullptr);
    // The file at path is the one the portfolio was read from or last saved
    // to, and something else has changed it since.
    static bool ChangedSinceRead(const CPortfolio& portfolio, const QString& path);
    // The one message a window shows for notes; empty when there is nothing to say.
    static QString NotesText(const QString& path, const Notes& notes);
};

// Opens the file for a window that holds portfolios: null, after the "File
// In Use" box, when one of them has that file open already, or after a box
// that says why when it holds no portfolio; a box names what a partly read
// file left out.
std::unique_ptr<CPortfolio> ReadPortfolioFile(const QString& path, const std::vector<CPortfolio*>& portfolios,
                                              QString* nameOut);

} // namespace halv::portfolio
