// A document printed into a file goes through the checked save: whole, or a
// message naming the file and why, with the old file byte for byte, on a
// full disk, a read-only mount, a read-only file and what is no file.
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/printfile.h"

#include "support/notregularfiles.h"
#include "support/smalldisk.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include <sys/mount.h>

using namespace halv;

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An old printout of whole blocks, as the one a print must not cut.
QByteArray OldPdf()
{
    QByteArray old = "%PDF-1.4\n% the old printout\n";
    while (old.size() < 8192 - 6)
        old += "0 0 m 100 100 l S\n";
    old.truncate(8192 - 6);
    return old + "%%EOF\n";
}

// Pages of lines as a list prints them, into printer: well over the 4,096
// bytes a full disk took of the target; false when the painter failed.
bool DrawPages(QPrinter& printer, int pages = 6)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage())
            return false;
        for (int line = 0; line < 60; ++line)
            painter.drawText(40, 40 + line * 14,
                             QStringLiteral("page %1 line %2 IBM 120.%3 MSFT 30.%4").arg(page).arg(line).arg(line * 7 % 100).arg(line * 13 % 100));
    }
    return painter.end();
}

// Prints pages into path through a PrintFile, as a window does; the result
// of Finish, its message (if any) in message.
bool PrintInto(const QString& path, QString* message = nullptr)
{
    DialogScript script;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    PrintFile file(printer);
    const bool done = file.Finish(nullptr, DrawPages(printer));
    if (message)
        *message = script.count(DialogKind::MessageBox) ? script.last()->text : QString();
    return done && printer.outputFileName() == path && script.count(DialogKind::MessageBox) == 0;
}

bool IsWholePdf(const QByteArray& bytes)
{
    return bytes.startsWith("%PDF-") && bytes.endsWith("%%EOF\n");
}

} // namespace

// A disk full from the start, one that fills inside the document and a
// file system mounted read-only: a message naming the file and why, the old
// printout byte for byte and nothing beside it; then, with room, the same
// print is whole.
TEST(PrintFileDisk, AFullDiskOrAReadOnlyMountKeepsTheOldFileAndSaysWhy)
{
    const QByteArray old = OldPdf();
    const struct {
        const char* name;
        qint64 room; // -1: the file system is made read-only instead
        const char* why;
    } cases[] = {{"FullFromTheStart", 0, "No space left on device"},
                 {"FillingInsideTheDocument", 4096, "No space left on device"},
                 {"ReadOnlyMount", -1, "read-only"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString mountPoint = QDir(halvtest::tempRoot()).filePath(QStringLiteral("smalldisk-print"));
        const int status = halvtest::OnSmallDisk(mountPoint, "1m", [&] {
            const QString path = mountPoint + QStringLiteral("/watch list.pdf");
            if (!halvtest::WriteWholeFile(path, old))
                return 1;
            const QByteArray where = mountPoint.toLocal8Bit();
            if (c.room >= 0 ? !halvtest::FillDiskLeaving(mountPoint, c.room)
                            : mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return 2;
            QString message;
            if (PrintInto(path, &message))
                return 3;
            if (!message.startsWith(QStringLiteral("Cannot print to %1.").arg(path)) || !message.contains(QLatin1String(c.why))
                || !message.contains(QStringLiteral("left as it was")))
                return 4;
            if (Read(path) != old)
                return 5;
            if (QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size()
                != (c.room >= 0 ? 2 : 1))
                return 6;
            // With room again the same print is whole.
            if (c.room >= 0 ? !QFile::remove(mountPoint + QStringLiteral("/filler"))
                            : mount(nullptr, where.constData(), nullptr, MS_REMOUNT, nullptr) != 0)
                return 7;
            if (!PrintInto(path))
                return 8;
            return IsWholePdf(Read(path)) ? 0 : 9;
        });
        if (status == halvtest::kNoSmallDisk)
            GTEST_SKIP() << "no small file system can be mounted here";
        EXPECT_EQ(status, 0);
    }
}

// What is no file and a read-only file are left as they stand, with a
// message naming them: nothing is drawn into a pipe or a device, and the
// read-only file keeps its bytes and its mode, also for the superuser.
TEST(PrintFileTarget, WhatIsNoFileOrReadOnlyIsRefusedAndLeftAsItWas)
{
    const QString folder = halvtest::tempRoot() + QStringLiteral("/print-file-targets");
    for (const auto& [kind, path] : halvtest::NotRegularFiles(folder, QStringLiteral(".pdf"))) {
        SCOPED_TRACE(kind.toStdString());
        const QString before = halvtest::NodeAt(path);
        std::unique_ptr<halvtest::PipeReader> reader;
        if (kind == QLatin1String("pipe"))
            reader = std::make_unique<halvtest::PipeReader>(path);
        QString message;
        EXPECT_FALSE(PrintInto(path, &message));
        EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot print to %1.").arg(path))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("not a file"))) << message.toStdString();
        EXPECT_EQ(halvtest::NodeAt(path), before);
        if (reader) {
            EXPECT_TRUE(reader->written().isEmpty());
        }
    }

    const QString locked = folder + QStringLiteral("/locked.pdf");
    QFile::remove(locked);
    const QByteArray old = OldPdf();
    ASSERT_TRUE(halvtest::WriteWholeFile(locked, old));
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(locked, readOnly));
    QString message;
    EXPECT_FALSE(PrintInto(locked, &message));
    EXPECT_TRUE(message.contains(locked + QStringLiteral(" is read-only"))) << message.toStdString();
    EXPECT_EQ(Read(locked), old);
    EXPECT_EQ(QFile::permissions(locked) & 0x7077, readOnly);
}

// Into a roomy folder: a new file and one that was there before are whole
// documents, and nothing else is left beside them.
TEST(PrintFile, ARoomyFolderGetsWholeDocuments)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("fresh.pdf"));
    const QString again = dir.filePath(QStringLiteral("again.pdf"));
    ASSERT_TRUE(halvtest::WriteWholeFile(again, OldPdf()));
    for (const QString& path : {fresh, again}) {
        QString message;
        EXPECT_TRUE(PrintInto(path, &message)) << message.toStdString();
        const QByteArray bytes = Read(path);
        EXPECT_TRUE(IsWholePdf(bytes)) << path.toStdString();
        EXPECT_GT(bytes.size(), 4096);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"again.pdf", "fresh.pdf"}));
}

// A drawing that failed is no document: the old file stays and the caller
// is told, though the printer itself reported nothing.
TEST(PrintFile, AFailedDrawingWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    const QByteArray old = OldPdf();
    ASSERT_TRUE(halvtest::WriteWholeFile(path, old));
    DialogScript script;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    PrintFile file(printer);
    EXPECT_EQ(file.FileName(), path);
    DrawPages(printer, 1);
    EXPECT_FALSE(file.Finish(nullptr, false, QStringLiteral("Market Depth")));
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->caption, QStringLiteral("Market Depth"));
    EXPECT_EQ(script.last()->text, QStringLiteral("Cannot print to %1.\n\nthe document could not be made\n\nThe file was "
                                                  "left as it was.")
                                       .arg(path));
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(printer.outputFileName(), path);
}
