// The delimited export over a cell provider: line form, name line, append
// and overwrite, writes in blocks, and failures reported, not thrown.
#include "controls/listdialogs/delimitedexport.h"
#include "support/testenv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace halv;

namespace {

const QStringList kNames{"Time", "Date", "Price"};

QString cellText(int row, int col)
{
    return QStringLiteral("r%1c%2").arg(row).arg(col);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Counts the writes it gets and their sizes; fails every write from failAt on.
class CountingDevice : public QBuffer {
public:
    int writes = 0;
    int failAt = -1;
    std::vector<qint64> sizes;

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        if (failAt >= 0 && writes >= failAt)
            return -1;
        ++writes;
        sizes.push_back(len);
        return QBuffer::writeData(data, len);
    }
};

} // namespace

TEST(DelimitedExport, LineForms)
{
    struct Case {
        int delimiter;
        bool names;
        int rows;
        QByteArray expected;
    } cases[] = {
        {0, false, 1, "r0c0,r0c1,r0c2\r\n"},
        {1, false, 1, "r0c0\tr0c1\tr0c2\r\n"},
        {0, true, 2, "Time,Date,Price\r\nr0c0,r0c1,r0c2\r\nr1c0,r1c1,r1c2\r\n"},
        {1, true, 1, "Time\tDate\tPrice\r\nr0c0\tr0c1\tr0c2\r\n"},
        {0, true, 0, "Time,Date,Price\r\n"},
    };
    for (const Case& c : cases) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(DelimitedExport(c.delimiter, c.names, false).WriteTo(out, kNames, c.rows, cellText));
        EXPECT_EQ(out.data(), c.expected) << c.delimiter << c.names << c.rows;
    }
}

TEST(DelimitedExport, CellTextGoesOutAsItIs)
{
    // No quoting: a cell's text is written exactly as the grid shows it.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const auto cell = [](int, int col) { return col == 0 ? QStringLiteral("2026-12-14") : QStringLiteral("<<"); };
    ASSERT_TRUE(DelimitedExport(0, false, false).WriteTo(out, {"Date", "Info"}, 1, cell));
    EXPECT_EQ(out.data(), QByteArray("2026-12-14,<<\r\n"));
}

TEST(DelimitedExport, CellsOfEveryScriptAreWrittenAsUtf8)
{
    const QStringList texts{QStringLiteral("caf\u00e9"), QStringLiteral("\u65e5\u672c"),
                            QString::fromUtf8("\xF0\x9F\x93\x88"), QString(QChar(0xD800)) + u'x', QString(),
                            QString(QChar(0xDC00)), QString(3000, QChar(0x20AC))};
    for (const QString& text : texts) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const auto cell = [&](int, int) { return text; };
        ASSERT_TRUE(DelimitedExport(0, false, false).WriteTo(out, {"A", "B"}, 1, cell));
        EXPECT_EQ(out.data().toHex(' '), (text.toUtf8() + ',' + text.toUtf8() + "\r\n").toHex(' ')) << text.size();
    }
}

TEST(DelimitedExport, WritesInBlocks)
{
    // 304-byte lines: three 100-byte cells, two commas, CR LF.
    const QString hundred(100, u'x');
    const auto cell = [&](int, int) { return hundred; };
    constexpr qint64 kLine = 304;
    const int perBlock = int((DelimitedExport::kBlockBytes + kLine - 1) / kLine); // rows that fill a block
    for (const int rows : {1, perBlock - 1, perBlock, perBlock + 1, 3 * perBlock + 7}) {
        CountingDevice out;
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(DelimitedExport(0, false, false).WriteTo(out, kNames, rows, cell));
        EXPECT_EQ(out.writes, (rows + perBlock - 1) / perBlock) << rows;
        for (size_t i = 0; i + 1 < out.sizes.size(); ++i)
            EXPECT_EQ(out.sizes[i], perBlock * kLine) << rows;
        EXPECT_EQ(out.data().size(), rows * kLine) << rows;
    }
}

TEST(DelimitedExport, AFailedWriteIsReported)
{
    CountingDevice out;
    out.failAt = 1;
    out.open(QIODevice::WriteOnly);
    // Rows past one block: the second write fails.
    EXPECT_FALSE(DelimitedExport(0, false, false).WriteTo(out, kNames, 100000, cellText));
    EXPECT_EQ(out.writes, 1);
}

TEST(DelimitedExport, AppendAddsNamesAndRowsAfterTheOldContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("IBMTS.csv");
    writeFile(path, "old\r\n");
    const DelimitedExport append(0, true, true);
    ASSERT_EQ(append.Write(path, kNames, 1, cellText), DelimitedExport::Result::Ok);
    ASSERT_EQ(append.Write(path, kNames, 1, cellText), DelimitedExport::Result::Ok);
    EXPECT_EQ(readAll(path), QByteArray("old\r\nTime,Date,Price\r\nr0c0,r0c1,r0c2\r\n"
                                        "Time,Date,Price\r\nr0c0,r0c1,r0c2\r\n"));
}

TEST(DelimitedExport, OverwriteReplacesTheFileAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("IBMTS.txt");
    writeFile(path, "a much longer old content that must not survive\r\n");
    ASSERT_EQ(DelimitedExport(1, false, false).Write(path, kNames, 1, cellText), DelimitedExport::Result::Ok);
    EXPECT_EQ(readAll(path), QByteArray("r0c0\tr0c1\tr0c2\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"IBMTS.txt"});
}

TEST(DelimitedExport, FailuresAreReportedAndLeaveFilesAlone)
{
    QTemporaryDir dir;
    QString why;
    // Append mode never creates a file.
    const QString missing = dir.filePath("missing.csv");
    EXPECT_EQ(DelimitedExport(0, false, true).Write(missing, kNames, 1, cellText, &why),
              DelimitedExport::Result::OpenFailed);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(why.isEmpty());
    // A folder that is not there.
    EXPECT_EQ(DelimitedExport(0, false, false).Write(dir.filePath("no/such.csv"), kNames, 1, cellText),
              DelimitedExport::Result::OpenFailed);
    // A device is no file (a full disk is the shared writer's test): refused,
    // and never written to.
    if (QFile::exists("/dev/full")) {
        EXPECT_EQ(DelimitedExport(0, false, true).Write("/dev/full", kNames, 5000, cellText, &why),
                  DelimitedExport::Result::Refused);
        EXPECT_TRUE(why.contains(QStringLiteral("/dev/full is a character device"))) << why.toStdString();
    }
}
