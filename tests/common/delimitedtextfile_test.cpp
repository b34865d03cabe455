// The one delimited text writer: the quoting rules the windows pass, and the
// file modes with what each leaves behind when the write fails.
#include "common/delimitedtextfile.h"

#include "support/notregularfiles.h"
#include "support/smalldisk.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

using namespace halv;

namespace {

// Messages below critical are off in this category, so the writes that fail on purpose here do not
// fill the test output with warnings.
Q_LOGGING_CATEGORY(lcWriterTest, "halv.test.delimited", QtCriticalMsg)

struct QuotingCase {
    const char* name;
    DelimitedTextFile::Quoting quoting;
    char delimiter;
    QList<QByteArray> fields;
    QByteArray line;
};

class DelimitedQuoting : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(DelimitedQuoting, JoinsTheFieldsByTheRule)
{
    const QuotingCase& c = GetParam();
    // Line gives the joined fields only: none of the expected lines ends in a line break.
    EXPECT_EQ(DelimitedTextFile(c.delimiter, c.quoting).Line(c.fields), c.line);
}

const auto kAsIs = DelimitedTextFile::AsIs;
const auto kWhenNeeded = DelimitedTextFile::QuotedWhenNeeded;
const auto kWithComma = DelimitedTextFile::QuotedWithComma;

// AsIs changes nothing, so three fields can read back as four: a and b,c and "d" give a,b,c,"d".
// QuotedWhenNeeded quotes a field that holds the file's own delimiter, a quote or a line break,
// and doubles the quotes inside; a tab in a comma file needs none. QuotedWithComma quotes even an
// empty field in a comma file, but with a tab delimiter it adds no quotes and turns tabs into
// blanks. It replaces CR and LF one by one, so CR LF leaves two blanks.
INSTANTIATE_TEST_SUITE_P(
    Rows, DelimitedQuoting,
    ::testing::Values(
        QuotingCase{"AsIsComma", kAsIs, ',', {"a", "b,c", "\"d\""}, "a,b,c,\"d\""},
        QuotingCase{"AsIsTab", kAsIs, '\t', {"a", "b c"}, "a\tb c"},
        QuotingCase{"NoFields", kAsIs, ',', {}, ""},
        QuotingCase{"EmptyFieldsKeepTheirPlaces", kWhenNeeded, ',', {"", "", ""}, ",,"},
        QuotingCase{"WhenNeededPlain", kWhenNeeded, ',', {"IBM", "12.5"}, "IBM,12.5"},
        QuotingCase{"WhenNeededDelimiter", kWhenNeeded, ',', {"a,b"}, "\"a,b\""},
        QuotingCase{"WhenNeededTabInCommaFile", kWhenNeeded, ',', {"a\tb"}, "a\tb"},
        QuotingCase{"WhenNeededTabInTabFile", kWhenNeeded, '\t', {"a\tb", "c,d"}, "\"a\tb\"\tc,d"},
        QuotingCase{"WhenNeededQuoteDoubled", kWhenNeeded, ',', {"say \"hi\""}, "\"say \"\"hi\"\"\""},
        QuotingCase{"WhenNeededLineBreak", kWhenNeeded, ',', {"a\r\nb"}, "\"a\r\nb\""},
        QuotingCase{"WithCommaAlwaysQuoted", kWithComma, ',', {"IBM", ""}, "\"IBM\",\"\""},
        QuotingCase{"WithCommaQuoteDoubled", kWithComma, ',', {"X\"Y"}, "\"X\"\"Y\""},
        QuotingCase{"WithCommaBreaksBecomeBlanks", kWithComma, ',', {"two\r\nlines"}, "\"two  lines\""},
        QuotingCase{"WithTabTabsBecomeBlanks", kWithComma, '\t', {"a\tb", "\"q\",x"}, "a b\t\"q\",x"},
        QuotingCase{"WithTabBreaksBecomeBlanks", kWithComma, '\t', {"a\nb"}, "a b"}),
    [](const ::testing::TestParamInfo<QuotingCase>& info) { return std::string(info.param.name); });

using Mode = DelimitedTextFile::Mode;
using Result = DelimitedTextFile::Result;

QByteArray Read(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that is not there apart from one that is there but empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct FileCase {
    const char* name;
    Mode mode;
    const char* before; // null: no file
    // The body writes its row first and only then reports failure, so there is something to take
    // back.
    bool bodyFails;
    Result result;
    const char* after;  // null: no file
};

class DelimitedFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(DelimitedFile, WritesOrLeavesTheFile)
{
    const FileCase& c = GetParam();
    const QString path = QDir(halvtest::tempRoot()).filePath(QStringLiteral("%1.csv").arg(QLatin1String(c.name)));
    // A file left under this name would spoil the rows that start without one.
    QFile::remove(path);
    if (c.before) {
        // The file object ends with this block, which closes it and puts the bytes on disk before
        // Write opens the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.before);
    }
    QString why;
    const Result result = DelimitedTextFile::Write(
        path, c.mode,
        [&](QIODevice& out) { return out.write("new\r\n") == 5 && !c.bodyFails; }, lcWriterTest(), &why);
    EXPECT_EQ(result, c.result);
    // The reason is given exactly when the result is not Ok: a success must leave it empty.
    EXPECT_EQ(why.isEmpty(), c.result == Result::Ok) << why.toStdString();
    EXPECT_EQ(Read(path), QByteArray(c.after ? c.after : "<missing>"));
    // An overwrite leaves no temporary file behind, whatever happened.
    EXPECT_EQ(QDir(halvtest::tempRoot()).entryList({QStringLiteral("%1.csv*").arg(QLatin1String(c.name))}).size(),
              c.after ? 1 : 0);
}

// Overwrite and Append create a missing file; AppendExisting fails to open it and makes none.
// Where the body returns false, the file is as it was before: the old bytes stay, or there is
// still no file.
INSTANTIATE_TEST_SUITE_P(
    Rows, DelimitedFile,
    ::testing::Values(
        FileCase{"OverwriteReplaces", Mode::Overwrite, "old\r\n", false, Result::Ok, "new\r\n"},
        FileCase{"OverwriteCreates", Mode::Overwrite, nullptr, false, Result::Ok, "new\r\n"},
        FileCase{"FailedOverwriteKeepsTheOldFile", Mode::Overwrite, "old\r\n", true, Result::WriteFailed, "old\r\n"},
        FileCase{"FailedOverwriteMakesNoFile", Mode::Overwrite, nullptr, true, Result::WriteFailed, nullptr},
        FileCase{"AppendAdds", Mode::Append, "old\r\n", false, Result::Ok, "old\r\nnew\r\n"},
        FileCase{"AppendCreates", Mode::Append, nullptr, false, Result::Ok, "new\r\n"},
        FileCase{"FailedAppendLeavesTheFile", Mode::Append, "old\r\n", true, Result::WriteFailed, "old\r\n"},
        FileCase{"AppendExistingAdds", Mode::AppendExisting, "old\r\n", false, Result::Ok, "old\r\nnew\r\n"},
        FileCase{"AppendExistingNeedsTheFile", Mode::AppendExisting, nullptr, false, Result::OpenFailed, nullptr}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(DelimitedFileOpen, AFolderThatIsNotThereFailsToOpenInEveryMode)
{
    const QString path = QDir(halvtest::tempRoot()).filePath(QStringLiteral("no/such/folder/x.csv"));
    for (Mode mode : {Mode::Overwrite, Mode::Append, Mode::AppendExisting}) {
        QString why;
        // The body would succeed, so the failure can come only from opening the file. The missing
        // folders are not created on the way.
        EXPECT_EQ(DelimitedTextFile::Write(path, mode, [](QIODevice&) { return true; }, lcWriterTest(), &why),
                  Result::OpenFailed);
        EXPECT_FALSE(why.isEmpty());
    }
}

// A pipe (read or not), a device, a socket, a folder or a loop of links is
// no file to export to: every mode refuses it at once, says what it is, and
// leaves it as it was. A writer that waited on the pipe would hang the
// window; one that wrote to the device would report a success.
TEST(DelimitedFileTarget, NoFileIsRefusedInEveryModeAndLeftAsItWas)
{
    const QString folder = QDir(halvtest::tempRoot()).filePath(QStringLiteral("notafile-export"));
    auto targets = halvtest::NotRegularFiles(folder, QStringLiteral(".csv"));
    const QString readPipe = folder + QStringLiteral("/readpipe.csv");
    ::mkfifo(QFile::encodeName(readPipe).constData(), 0600);
    // Opening a pipe for writing blocks until someone reads it. With this reader open it would not
    // block, so a writer that skipped the check would get its row through here instead of hanging.
    halvtest::PipeReader reader(readPipe);
    ASSERT_TRUE(reader.isOpen());
    targets.emplace_back(QStringLiteral("pipe with a reader"), readPipe);
    // This is the pipe the timeout branch opens for reading, to let a stuck writer go on.
    const QString pipe = targets.front().second;
    // QDir::System is needed for pipes, sockets and devices to be listed at all. The list is taken
    // after the extra pipe is made, so it can be compared with the one at the end.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const auto& [kind, path] : targets) {
        for (Mode mode : {Mode::Overwrite, Mode::Append, Mode::AppendExisting}) {
            SCOPED_TRACE(kind.toStdString() + " mode " + std::to_string(int(mode)));
            const QString node = halvtest::NodeAt(path);
            QString why;
            // The write runs on its own thread so that a blocked open can be timed out. The reason
            // is declared before the future, whose destructor waits for the thread, so the
            // reference to it stays good. The path is copied by name because a structured binding
            // cannot be captured by reference before C++20.
            auto write = std::async(std::launch::async, [&, path = path] {
                return DelimitedTextFile::Write(
                    path, mode, [](QIODevice& out) { return out.write("new\r\n") == 5; }, lcWriterTest(), &why);
            });
            if (write.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                // Released, so the test fails rather than hangs.
                const halvtest::PipeReader release(pipe);
                // The reader above has to stay open until the write has ended, so the wait belongs
                // inside its scope.
                write.wait();
                ADD_FAILURE() << "the write waited on the pipe";
                continue;
            }
            EXPECT_EQ(write.get(), Result::Refused);
            EXPECT_TRUE(why.contains(path)) << why.toStdString();
            EXPECT_TRUE(why.contains(QStringLiteral(" is a"))) << why.toStdString();
            // The node is compared with its state before the write, so one that was replaced by a
            // regular file, even with the right result returned, would show here.
            EXPECT_EQ(halvtest::NodeAt(path), node);
        }
    }
    // Refusing is not enough: no byte may have gone through the pipe before the refusal.
    EXPECT_TRUE(reader.written().isEmpty());
    // No temporary file was left beside them.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), entries);
}

// A node put in the target's place while the rows are written is left as it
// is: the export is refused, and its copy dropped.
TEST(DelimitedFileTarget, ANodePutInPlaceWhileTheRowsAreWrittenIsLeft)
{
    const QString folder = QDir(halvtest::tempRoot()).filePath(QStringLiteral("swapped-export"));
    // One name serves all kinds in turn, since the body moves the node back before the next round
    // needs the name.
    const QString aside = folder + QStringLiteral("/aside");
    for (const auto& [kind, path] : halvtest::NotRegularFiles(folder, QStringLiteral(".csv"))) {
        SCOPED_TRACE(kind.toStdString());
        const QString node = halvtest::NodeAt(path);
        const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        // With the node moved away, Write finds nothing at the path when it starts and has no
        // ground yet to refuse.
        ASSERT_EQ(::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()), 0);
        QString why;
        const Result result = DelimitedTextFile::Write(
            path, Mode::Overwrite,
            [&, path = path](QIODevice& out) {
                // The row is written first, then the node comes back under the target's name. Only
                // a check made after the body has run can still see it. If the rename failed, the
                // body would return false and the result would not be Refused.
                return out.write("new\r\n") == 5
                       && ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) == 0;
            },
            lcWriterTest(), &why);
        EXPECT_EQ(result, Result::Refused);
        EXPECT_TRUE(why.contains(path + QStringLiteral(" is a"))) << why.toStdString();
        EXPECT_EQ(halvtest::NodeAt(path), node);
        // The list was taken before the node was moved, so equality means that the node is back,
        // the name used aside is gone and no temporary copy remains.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), entries);
    }
}

// A full disk: every mode reports the failure, and an overwrite keeps the old file whole.
TEST(DelimitedFileFullDisk, EveryModeSaysSoAndTheOldFileStays)
{
    const QString mountPoint = QDir(halvtest::tempRoot()).filePath(QStringLiteral("smalldisk-export"));
    const QByteArray old(2000, 'o');
    // The body answers with a number: 0 for success, 1 for a failed setup, 2 to 4 for the mode
    // that gave no failure or no reason, 10 for a changed old file and 11 for a wrong count of
    // files.
    const int status = halvtest::OnSmallDisk(mountPoint, "64k", [&] {
        const QString path = mountPoint + QStringLiteral("/export.csv");
        // The old file has to be written before the disk is filled, or there would be no room for
        // it.
        if (!halvtest::WriteWholeFile(path, old) || !halvtest::FillDisk(mountPoint))
            return 1;
        // As large as the whole disk, so the rows could not fit even if the disk were not full.
        const QByteArray big(64 * 1024, 'n');
        int step = 2;
        for (Mode mode : {Mode::Overwrite, Mode::Append, Mode::AppendExisting}) {
            QString why;
            const Result result = DelimitedTextFile::Write(
                path, mode, [&](QIODevice& out) { return out.write(big) == big.size(); }, lcWriterTest(), &why);
            if (result == Result::Ok || why.isEmpty())
                return step;
            ++step;
            // Only the overwrite is held to the old bytes here; the appends are checked for that
            // in the tests below. The two files counted at the end are the export and the one that
            // fills the disk.
            if (mode == Mode::Overwrite && Read(path) != old)
                return 10;
        }
        // Nothing half written stays beside it.
        return QDir(mountPoint).entryList(QDir::Files).size() == 2 ? 0 : 11;
    });
    if (status == halvtest::kNoSmallDisk)
        GTEST_SKIP() << "no private mount here";
    EXPECT_EQ(status, 0);
}

// Every mode at every size, rows written one by one as the windows write
// them: on a full disk the export is refused with the system's cause and the
// old file stays byte for byte, even where the rows fit one buffer and were
// held until the end; with room the same export is whole.
TEST(DelimitedFileFullDisk, EverySizeAndModeIsRefusedWithTheCause)
{
    const QByteArray old = halvtest::OldFileOfWholeBlocks();
    // One row is 40 bytes long.
    const QByteArray row = "MSFT,30.25,30.50,1200,\"Microsoft Corp\"\r\n";
    for (const auto& c : halvtest::kFullDiskCases) {
        SCOPED_TRACE(c.name);
        QByteArray rows;
        while (rows.size() < c.size)
            rows += row;
        // Cuts the rows to exactly the size of the case, so the last one may be incomplete: for
        // 100 bytes, three rows make 120, and the body then writes 40, 40 and 20.
        rows.truncate(c.size);
        const auto body = [&](QIODevice& out) {
            // Only a negative count stops the body. Rows held in a buffer count as written, so the
            // body can return true on a full disk, and Write must still find the failure when it
            // flushes them.
            for (qsizetype at = 0; at < rows.size(); at += row.size())
                if (out.write(rows.mid(at, row.size())) < 0)
                    return false;
            return true;
        };
        const QString mountPoint = QDir(halvtest::tempRoot()).filePath(QStringLiteral("smalldisk-sizes"));
        const int status = halvtest::OnSmallDisk(mountPoint, halvtest::kFullDiskSize, [&] {
            const QString path = mountPoint + QStringLiteral("/export.csv");
            int step = 1;
            for (Mode mode : {Mode::Overwrite, Mode::Append, Mode::AppendExisting}) {
                QFile::remove(mountPoint + QStringLiteral("/filler"));
                // The old file goes in first and the free room is cut down afterwards, so the room
                // left is what the export itself has to use.
                if (!halvtest::WriteWholeFile(path, old) || !halvtest::FillDiskLeaving(mountPoint, c.room))
                    return step;
                QString why;
                if (DelimitedTextFile::Write(path, mode, body, lcWriterTest(), &why) != Result::WriteFailed)
                    return step + 1;
                if (!why.contains(QStringLiteral("No space left on device")))
                    return step + 2;
                if (Read(path) != old)
                    return step + 3;
                // Hidden names are listed too, so a temporary file whose name starts with a dot
                // would be counted. The two expected are the export and the filler.
                if (QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size() != 2)
                    return step + 4;
                QFile::remove(mountPoint + QStringLiteral("/filler"));
                // The same export is tried again on the file the failure left behind. An append
                // must give the old bytes followed by the rows once; anything kept from the failed
                // try would show up between them.
                if (DelimitedTextFile::Write(path, mode, body, lcWriterTest(), &why) != Result::Ok
                    || Read(path) != (mode == Mode::Overwrite ? rows : old + rows))
                    return step + 5;
                // Six numbers go to each mode: 1 to 6 for Overwrite, 7 to 12 for Append and 13 to
                // 18 for AppendExisting. A status of 9 is 7 + 2: the append failed, but its reason
                // did not name the full disk.
                step += 6;
            }
            return 0;
        });
        if (status == halvtest::kNoSmallDisk)
            GTEST_SKIP() << "no private mount here";
        EXPECT_EQ(status, 0) << "step that failed: " << status;
    }
}

// A file with no write bit at all is read-only for every mode, as it is
// for every save, the superuser's included: refused, and left with its
// bytes and its mode.
TEST(DelimitedFileTarget, AReadOnlyFileIsRefusedInEveryMode)
{
    const QString path = QDir(halvtest::tempRoot()).filePath(QStringLiteral("readonly-export.csv"));
    const QByteArray old = "Symbol,Last\r\n";
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (Mode mode : {Mode::Overwrite, Mode::Append, Mode::AppendExisting}) {
        SCOPED_TRACE(int(mode));
        // The file of the round before is still read-only, so the write bit has to come back
        // before the old bytes can be written again. In the first round there may be no file, so
        // the result is not checked.
        QFile::setPermissions(path, readOnly | QFileDevice::WriteOwner);
        ASSERT_TRUE(halvtest::WriteWholeFile(path, old));
        ASSERT_TRUE(QFile::setPermissions(path, readOnly));
        QString why;
        EXPECT_EQ(DelimitedTextFile::Write(
                      path, mode, [](QIODevice& out) { return out.write("new\r\n") == 5; }, lcWriterTest(), &why),
                  Result::Refused);
        EXPECT_EQ(why, path + QStringLiteral(" is read-only"));
        EXPECT_EQ(Read(path), old);
        // The mask keeps the owner, group and other bits and drops the user bits 0x0700, which Qt
        // fills in for whoever runs the test.
        EXPECT_EQ(QFile::permissions(path) & 0x7077, readOnly);
    }
}

// An append converts its rows to the encoding the file already has; what
// the file's single bytes cannot hold is refused, the file left whole.
TEST(DelimitedFileAppend, FollowsTheFilesEncoding)
{
    using Encoding = DelimitedTextFile::Encoding;
    // A UTF-8 character across the first piece the check reads.
    const QByteArray longUtf8 = QByteArray(64 * 1024 - 1, 'a') + "\xC3\xA9\r\n";
    // The first bytes decide the file's encoding: C3 A9 is a UTF-8 pair, while E9 before a line
    // break is not, so that file is Latin-1. A file of plain ASCII, or an empty one, fits both and
    // takes the rows unchanged. In the long UTF-8 case C3 is the last byte of the first 64 KiB and
    // A9 opens the next piece, so the check must carry the pair over. A C3 that ends the file has
    // no second byte, which makes that file Latin-1.
    const struct {
        const char* name;
        QByteArray before;
        QByteArray rows;
        // The encoding of the rows as the body writes them, not that of the file.
        Encoding encoding;
        Result result;
        QByteArray added;
    } cases[] = {
        {"Latin1RowsIntoUtf8", "Caf\xC3\xA9\r\n", "Zo\xEB\r\n", Encoding::Latin1, Result::Ok, "Zo\xC3\xAB\r\n"},
        {"Utf8RowsIntoLatin1", "Caf\xE9\r\n", "Zo\xC3\xAB\r\n", Encoding::Utf8, Result::Ok, "Zo\xEB\r\n"},
        {"Utf8RowsLatin1CannotHold", "Caf\xE9\r\n", "\xE2\x82\xAC\r\n", Encoding::Utf8, Result::WriteFailed, ""},
        {"AnAsciiFileTakesEither", "Cafe\r\n", "Zo\xEB\r\n", Encoding::Latin1, Result::Ok, "Zo\xEB\r\n"},
        {"AnEmptyFileTakesEither", "", "\xE2\x82\xAC\r\n", Encoding::Utf8, Result::Ok, "\xE2\x82\xAC\r\n"},
        {"ACharacterAcrossThePieces", longUtf8, "Zo\xEB\r\n", Encoding::Latin1, Result::Ok, "Zo\xC3\xAB\r\n"},
        {"ALatin1ByteLast", QByteArray(64 * 1024, 'a') + "\xC3", "Zo\xC3\xAB\r\n", Encoding::Utf8, Result::Ok,
         "Zo\xEB\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(halvtest::tempRoot()).filePath(QStringLiteral("%1.csv").arg(QLatin1String(c.name)));
        ASSERT_TRUE(halvtest::WriteWholeFile(path, c.before));
        for (Mode mode : {Mode::Append, Mode::AppendExisting}) {
            // Written anew for each mode, because the append of the round before has changed it.
            ASSERT_TRUE(halvtest::WriteWholeFile(path, c.before));
            QString why;
            // The body's device counts the bytes it was given, not those that reach the file: Zo,
            // EB, CR and LF count as 5, though 6 are stored in a UTF-8 file. Otherwise the body
            // would report a failure of its own.
            EXPECT_EQ(DelimitedTextFile::Write(
                          path, mode, [&](QIODevice& out) { return out.write(c.rows) == c.rows.size(); },
                          lcWriterTest(), &why, c.encoding),
                      c.result);
            // For the refused row nothing is added, so this asks for the file exactly as it was.
            EXPECT_EQ(Read(path), c.before + c.added);
            if (c.result != Result::Ok)
                EXPECT_TRUE(why.contains(QStringLiteral("Latin-1"))) << why.toStdString();
        }
    }
}

// A full disk takes part of an append: the part is taken back and the cause
// is named.
TEST(DelimitedFileFullDisk, APartlyTakenAppendLeavesTheFileByteForByte)
{
    const QString mountPoint = QDir(halvtest::tempRoot()).filePath(QStringLiteral("smalldisk-append"));
    const int status = halvtest::OnSmallDisk(mountPoint, "256k", [&] {
        const QString path = mountPoint + QStringLiteral("/export.csv");
        const QByteArray old = "Symbol,Last\r\nIBM,120.5\r\n";
        // 8192 bytes stay free for rows of 64 KiB, so the disk can take a part of them before it
        // is full.
        if (!halvtest::WriteWholeFile(path, old) || !halvtest::FillDiskLeaving(mountPoint, 8192))
            return 1;
        QByteArray rows;
        while (rows.size() < 64 * 1024)
            rows += "MSFT,30.25\r\n";
        int step = 2;
        // The file is not written again between the modes: the second append starts from what the
        // first one left. Numbers 2 to 4 belong to Append and 5 to 7 to AppendExisting.
        for (Mode mode : {Mode::Append, Mode::AppendExisting}) {
            QString why;
            const Result result = DelimitedTextFile::Write(
                path, mode, [&](QIODevice& out) { return out.write(rows) == rows.size(); }, lcWriterTest(), &why);
            if (result != Result::WriteFailed)
                return step;
            if (Read(path) != old)
                return step + 1;
            // Qt's general text for a cause it does not know, "Unknown error", may not stand
            // beside the real one.
            if (!why.contains(QStringLiteral("No space left on device")) || why.contains(QStringLiteral("Unknown")))
                return step + 2;
            step += 3;
        }
        return 0;
    });
    if (status == halvtest::kNoSmallDisk)
        GTEST_SKIP() << "no private mount here";
    EXPECT_EQ(status, 0);
}

} // namespace
