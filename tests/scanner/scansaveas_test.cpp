// Save As of the result rows: its dialogs, the file written and the
// message for an empty grid.
#include "scanner/doc/marketscandoc.h"
#include "scanner/frame/scansaveas.h"

#include "platform/dialogs.h"
#include "platform/modalwatcher.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::scan;

namespace {

// Answers the options dialog: tab or comma, names or not, append or overwrite.
void answerOptions(bool tab, bool names, bool append, QString* caption)
{
    // Must be set up before ScanSaveAs::Run, which does not return until its dialogs are closed.
    // The lambda copies the flags and the caption pointer, so the string behind it has to outlive
    // that run.
    ModalWatcher::onNextModal([=](QWidget* dialog) {
        *caption = dialog->windowTitle();
        auto click = [dialog](int id) { dialog->findChild<QAbstractButton*>(QString::number(id))->click(); };
        // The buttons are found by control id: 259 is tab and 258 comma, 260 append and 261
        // overwrite.
        click(tab ? 259 : 258);
        click(append ? 260 : 261);
        // Clicked only when names are wanted, so the dialog has to open with names off, also after
        // a run that had them on.
        if (names)
            click(262);
        click(IDOK);
    });
}

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened reads as empty, which fails the comparisons below because they
    // all expect text.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ScanSaveAs, EmptyGridSaysSoAndOpensNoDialog)
{
    DialogScript script;
    CMarketScanDoc doc;
    EXPECT_EQ(ScanSaveAs::Run(nullptr, doc), ScanSaveAs::Outcome::Empty);
    const auto shown = script.shown(DialogKind::MessageBox);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith("Operator Error - The Market Scan grid was empty."));
}

TEST(ScanSaveAs, WritesTheRowsAndAppendsWithoutNames)
{
    CMarketScanDoc doc;
    ASSERT_TRUE(doc.OnScanResult("IBM"));
    doc.OnLevel1Update("IBM", "IBM,N,12.5");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ScansData.txt"));
    // The expected row comes from the document's own export, so the file is held to the same text;
    // the next line pins its shape.
    const QByteArray row = doc.ExportText(QLatin1Char('\t'), false);
    ASSERT_TRUE(row.startsWith("IBM\tN\t") && row.endsWith("\t\r\n"));

    DialogScript script;
    QString caption;
    script.answerFile(path);
    answerOptions(true, true, false, &caption);
    EXPECT_EQ(ScanSaveAs::Run(nullptr, doc), ScanSaveAs::Outcome::Saved);
    EXPECT_EQ(caption, "CVS Options");
    const auto files = script.shown(DialogKind::SaveFile);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].caption, "Where do you want the tab delimited file saved ?");
    EXPECT_EQ(files[0].fileName, "ScansData.txt");
    EXPECT_TRUE(files[0].flags & OFN_OVERWRITEPROMPT);
    const QByteArray first = readAll(path);
    EXPECT_TRUE(first.startsWith("Symbol\tExchange\t"));
    // The line end in front of the row shows that the names stand on a line of their own.
    EXPECT_TRUE(first.endsWith("\r\n" + row));

    script.answerFile(path);
    answerOptions(true, false, true, &caption);
    EXPECT_EQ(ScanSaveAs::Run(nullptr, doc), ScanSaveAs::Outcome::Saved);
    // The script holds both runs, so the last record is the append one. Appending asks for an
    // existing file where overwriting asks for a prompt.
    EXPECT_TRUE(script.shown(DialogKind::SaveFile).back().flags & OFN_FILEMUSTEXIST);
    // An overwrite would lose the first text, and repeated names would stand between the two rows.
    EXPECT_EQ(readAll(path), first + row);
}

TEST(ScanSaveAs, AFileThatCannotBeWrittenSaysSoAndStaysAsItWas)
{
    CMarketScanDoc doc;
    ASSERT_TRUE(doc.OnScanResult("IBM"));
    doc.OnLevel1Update("IBM", "IBM,N,12.5");
    QTemporaryDir dir;
    // A folder where the file should be: nothing can replace it.
    const QString path = dir.filePath(QStringLiteral("ScansData.txt"));
    ASSERT_TRUE(QDir().mkpath(path));
    DialogScript script;
    QString caption;
    script.answerFile(path);
    answerOptions(false, true, false, &caption);
    EXPECT_EQ(ScanSaveAs::Run(nullptr, doc), ScanSaveAs::Outcome::Failed);
    const auto shown = script.shown(DialogKind::MessageBox);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(path));
    // The folder is still there, so the failed save did not remove it to make room.
    EXPECT_TRUE(QFileInfo(path).isDir());
}

} // namespace
