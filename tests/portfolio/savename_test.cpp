// The name a portfolio is saved under: the rules on their own, and the
// save dialog that keeps asking until a name is accepted.
#include "controls/portfolio/engine/portfiledialog.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfoliosavename.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

// Checks the save-name rules against a temporary folder that really holds a file, first by calling
// CheckPortfolioSaveName directly and then through CPortFileDialog::AskSaveFileName. The direct
// calls compare the verdict, the completed path and the caption for each typed name. The dialog
// test queues its answers in a DialogScript before the call, then reads back from the same script
// what was shown. Both tests build their own folder and share no state.
TEST(SaveName, Rules)
{
    QTemporaryDir dir;
    const QString exists = dir.filePath(QStringLiteral("exists.prt"));
    QFile file(exists);
    // Opening for writing creates the file. It stays empty, as the overwrite question needs only
    // its existence.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    CPortfolio open;
    // This path is set on the portfolio but never created on disk, so the refusal of "inuse" can
    // come only from the list of open portfolios.
    open.m_filePath = dir.filePath(QStringLiteral("inuse.prt"));
    const std::vector<CPortfolio*> portfolios{&open};

    // The path column is the name after completion: "report" and "report." both become
    // "report.prt", without a doubled dot. A refused extension leaves the name as typed, and
    // "x.PRT" is refused because case counts.
    struct Case {
        QString name;
        PortfolioSaveName::Verdict verdict;
        QString path;
        QString caption;
    } cases[] = {
        {QStringLiteral("x.PRT"), PortfolioSaveName::Refuse, QStringLiteral("x.PRT"), QStringLiteral("Ledgera")},
        {QStringLiteral("x.txt"), PortfolioSaveName::Refuse, QStringLiteral("x.txt"), QStringLiteral("Ledgera")},
        {QStringLiteral("report"), PortfolioSaveName::Accept, QStringLiteral("report.prt"), QString()},
        {QStringLiteral("report."), PortfolioSaveName::Accept, QStringLiteral("report.prt"), QString()},
        {QStringLiteral("inuse"), PortfolioSaveName::Refuse, QStringLiteral("inuse.prt"), QStringLiteral("File In Use")},
        {QStringLiteral("exists.prt"), PortfolioSaveName::AskOverwrite, QStringLiteral("exists.prt"),
         QStringLiteral("Confirm File Replace")},
    };
    for (const Case& c : cases) {
        // With nullptr no portfolio is named as the one being saved, so the open one counts as
        // another's claim on its file.
        const PortfolioSaveName got = CheckPortfolioSaveName(dir.filePath(c.name), portfolios, nullptr);
        EXPECT_EQ(got.verdict, c.verdict) << c.name.toStdString();
        EXPECT_EQ(got.path, dir.filePath(c.path)) << c.name.toStdString();
        EXPECT_EQ(got.caption, c.caption) << c.name.toStdString();
    }
    EXPECT_EQ(CheckPortfolioSaveName(dir.filePath(QStringLiteral("x.PRT")), {}, nullptr).text,
              QStringLiteral("Filenames must end with the extension \".prt\""));
    // The portfolio being saved may keep its own file.
    EXPECT_EQ(CheckPortfolioSaveName(open.m_filePath, portfolios, &open).verdict, PortfolioSaveName::Accept);
}

TEST(SaveName, TheDialogStaysOpenUntilANameIsAccepted)
{
    QTemporaryDir dir;
    const QString exists = dir.filePath(QStringLiteral("exists.prt"));
    QFile file(exists);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    DialogScript script;
    // The three answers meet three outcomes in turn: a refusal, an overwrite question and an
    // accepted name.
    script.answerFile(dir.filePath(QStringLiteral("x.PRT")))
        .answerFile(exists)
        .answerFile(dir.filePath(QStringLiteral("report.")));
    // IDOK dismisses the extension message and IDNO declines the overwrite, which sends the user
    // back to choose again.
    script.answerMessageBox(IDOK).answerMessageBox(IDNO);
    EXPECT_EQ(CPortFileDialog::AskSaveFileName(QStringLiteral("Growth"), dir.path(), {}),
              dir.filePath(QStringLiteral("report.prt")));

    // Three names were answered but one dialog was shown, so a refusal does not open a new one.
    // The assertion also guards the front() call below.
    ASSERT_EQ(script.count(DialogKind::SaveFile), 1);
    const DialogRecord save = script.shown(DialogKind::SaveFile).front();
    EXPECT_EQ(save.caption, QStringLiteral("Save Ledgera to File"));
    EXPECT_EQ(save.fileName, QStringLiteral("Growth.prt"));
    EXPECT_EQ(save.defaultExt, QStringLiteral("prt"));
    EXPECT_EQ(save.initialDir, dir.path());
    EXPECT_EQ(save.filter, QStringLiteral("Ledgera Files (*.prt)|*.prt||"));
    const auto boxes = script.shown(DialogKind::MessageBox);
    // Stops the test before boxes is indexed if a message is missing.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Filenames must end with the extension \".prt\""));
    EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(boxes[1].text, QStringLiteral("File %1 already exists. Overwrite existing file?").arg(exists));
    EXPECT_EQ(boxes[1].flags, MB_YESNO | MB_ICONQUESTION);
}
