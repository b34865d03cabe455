// Save to File's dialogs: options, the file dialog's texts per delimiter,
// and the messages for an empty list and a failed file.
#include "controls/listdialogs/delimitedsave.h"
#include "platform/dialogs.h"
#include "platform/modalwatcher.h"
#include "support/notregularfiles.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace halv;

namespace {

const QStringList kNames{"Time", "Price"};

QString cellText(int row, int col)
{
    return QStringLiteral("%1.%2").arg(row).arg(col);
}

// Answers the options dialog: tab or comma, names or not, append or overwrite.
ModalWatcher* answerOptions(bool tab, bool names, bool append, bool ok = true)
{
    return ModalWatcher::onNextModal([=](QWidget* dialog) {
        auto click = [dialog](int id) { dialog->findChild<QAbstractButton*>(QString::number(id))->click(); };
        click(tab ? 259 : 258);
        click(append ? 260 : 261);
        if (names)
            click(262);
        click(ok ? IDOK : IDCANCEL);
    });
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DelimitedSave, FileDialogTextsAndTheFileWritten)
{
    struct Case {
        bool tab, names;
        const char* ext;
        const char* title;
        QByteArray content;
    } cases[] = {
        {false, false, "csv", "Where do you want comma delimited file saved ?", "0.0,0.1\r\n1.0,1.1\r\n"},
        {true, true, "txt", "Where do you want tab delimited file saved ?", "Time\tPrice\r\n0.0\t0.1\r\n1.0\t1.1\r\n"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.") + c.ext);
        DialogScript script;
        script.answerFile(path);
        answerOptions(c.tab, c.names, false);
        EXPECT_EQ(DelimitedSave::Run(nullptr, "IBMTS", kNames, 2, cellText), DelimitedSave::Outcome::Saved);
        const auto files = script.shown(DialogKind::SaveFile);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].caption, c.title);
        EXPECT_EQ(files[0].defaultExt, c.ext);
        EXPECT_EQ(files[0].fileName, QStringLiteral("IBMTS.") + c.ext);
        EXPECT_TRUE(files[0].filter.startsWith(c.tab ? "Text files" : "Comma Delimited"));
        EXPECT_TRUE(files[0].flags & OFN_OVERWRITEPROMPT);
        EXPECT_EQ(readAll(path), c.content);
    }
}

TEST(DelimitedSave, AppendTwiceRepeatsTheNameLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("IBMTS.csv");
    QFile(path).open(QIODevice::WriteOnly);
    for (int round = 0; round < 2; ++round) {
        DialogScript script;
        script.answerFile(path);
        answerOptions(false, true, true);
        ASSERT_EQ(DelimitedSave::Run(nullptr, "IBMTS", kNames, 1, cellText), DelimitedSave::Outcome::Saved);
        EXPECT_TRUE(script.shown(DialogKind::SaveFile)[0].flags & OFN_FILEMUSTEXIST);
    }
    EXPECT_EQ(readAll(path), QByteArray("Time,Price\r\n0.0,0.1\r\nTime,Price\r\n0.0,0.1\r\n"));
}

TEST(DelimitedSave, EmptyCancelledAndFailedExports)
{
    QTemporaryDir dir;
    {
        DialogScript script;
        EXPECT_EQ(DelimitedSave::Run(nullptr, "IBMTS", kNames, 0, cellText), DelimitedSave::Outcome::Empty);
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
        EXPECT_EQ(script.last()->text, "List is empty");
    }
    {
        DialogScript script;
        answerOptions(true, false, false, false);
        EXPECT_EQ(DelimitedSave::Run(nullptr, "IBMTS", kNames, 3, cellText), DelimitedSave::Outcome::Cancelled);
        EXPECT_EQ(script.count(DialogKind::SaveFile), 0);
    }
    {
        // Append to a file that is not there.
        DialogScript script;
        script.answerFile(dir.filePath("gone.csv"));
        answerOptions(false, false, true);
        EXPECT_EQ(DelimitedSave::Run(nullptr, "IBMTS", kNames, 3, cellText), DelimitedSave::Outcome::Failed);
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
        EXPECT_EQ(script.last()->text, "Could not create Comma Delimited file.");
    }
    {
        // A write that fails is a message, not the end of the host: here the
        // process may write no file past a few bytes.
        const QString small = dir.filePath("small.csv");
        ASSERT_TRUE(QFile(small).open(QIODevice::WriteOnly));
        DialogScript script;
        script.answerFile(small);
        answerOptions(false, false, true);
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = before;
        capped.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
        const auto outcome = DelimitedSave::Run(nullptr, "IBMTS", kNames, 5000, cellText);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(outcome, DelimitedSave::Outcome::Failed);
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
        EXPECT_TRUE(script.last()->text.startsWith("Could not write the delimited file:")) << script.last()->text.toStdString();
        EXPECT_TRUE(readAll(small).isEmpty());
    }
}

// "Export To File..." to a pipe nobody reads, a device, a socket, a folder or
// a loop of links, in either mode: refused at once with what it is, and the
// node left as it was. The window never waits on the pipe.
TEST(DelimitedSave, AnExportToWhatIsNoFileIsRefusedWithWhatItIs)
{
    QTemporaryDir dir;
    for (const auto& [kind, path] : halvtest::NotRegularFiles(dir.path(), QStringLiteral(".csv"))) {
        for (const bool append : {true, false}) {
            SCOPED_TRACE(kind.toStdString() + (append ? " append" : " overwrite"));
            const QString node = halvtest::NodeAt(path);
            DialogScript script;
            script.answerFile(path);
            answerOptions(false, true, append);
            EXPECT_EQ(DelimitedSave::Run(nullptr, "IBMTS", kNames, 3, cellText), DelimitedSave::Outcome::Failed);
            ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
            EXPECT_TRUE(script.last()->text.contains(path + QStringLiteral(" is a"))) << script.last()->text.toStdString();
            EXPECT_EQ(halvtest::NodeAt(path), node);
        }
    }
}
