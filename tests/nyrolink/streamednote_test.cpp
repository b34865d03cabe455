// The note of what a session streamed, as the next start reads it: in parts
// that are written when they change, at most once a second; a note written
// whole by an earlier version is read too.
#include "nyrolink/streamednote.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

#include <string>

using nyro::StreamedNote;

namespace {

const QString kHead = QStringLiteral("2026-12-16,1");

QString stored(const QString& name)
{
    return halv::RegistryStore::readString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, name);
}

QString part(int n) { return halv::kDemoStreamedPartValue + QString::number(n); }

StreamedNote::Starts entries(int from, int count)
{
    StreamedNote::Starts out;
    for (int i = from; i < from + count; ++i)
        out.emplace_back("S" + std::to_string(i), int64_t(34200 + i) * 1000000);
    return out;
}

// What a start with head reads back; false when it reads none.
bool readBack(const QString& head, StreamedNote::Starts* starts, int* bad = nullptr)
{
    StreamedNote note;
    int wrong = 0;
    const bool ok = note.read(head, starts, &wrong);
    if (bad)
        *bad = wrong;
    return ok;
}

} // namespace

TEST(StreamedNote, ThousandsOfEntriesAreKeptInSmallPartsAndReadBackInOrder)
{
    StreamedNote note;
    ASSERT_TRUE(note.begin(kHead));
    const StreamedNote::Starts all = entries(0, 1000);
    for (const auto& [symbol, us] : all)
        note.add(symbol, us);
    ASSERT_TRUE(note.writeDue(0));
    EXPECT_EQ(stored(halv::kDemoStreamedValue), kHead);
    // Four parts: 256, 256, 256 and 232 entries, each beginning with the head.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(stored(part(n)).startsWith(kHead + QLatin1Char(',')));
        EXPECT_EQ(stored(part(n)).count(QLatin1Char(':')), n < 4 ? 256 : 232);
    }
    EXPECT_TRUE(stored(part(5)).isEmpty());

    StreamedNote::Starts read;
    ASSERT_TRUE(readBack(kHead, &read));
    EXPECT_EQ(read, all);
    StreamedNote::Starts none;
    EXPECT_FALSE(readBack(QStringLiteral("2026-12-17,1"), &none)) << "another day's note";
    EXPECT_FALSE(readBack(QStringLiteral("2026-12-16,12"), &none)) << "another seed's note";
    EXPECT_TRUE(none.empty());

    // A new session lets every part go.
    StreamedNote again;
    ASSERT_TRUE(again.begin(kHead));
    EXPECT_TRUE(stored(part(1)).isEmpty());
    read.clear();
    ASSERT_TRUE(readBack(kHead, &read));
    EXPECT_TRUE(read.empty());
}

TEST(StreamedNote, WritesComeAtMostOnceASecondAndOnlyThePartsThatChanged)
{
    StreamedNote note;
    ASSERT_TRUE(note.begin(kHead));
    for (const auto& [symbol, us] : entries(0, 300))
        note.add(symbol, us);
    ASSERT_TRUE(note.writeDue(10000)); // the first at once
    EXPECT_FALSE(note.pending());
    EXPECT_EQ(stored(part(2)).count(QLatin1Char(':')), 44);

    // Within the second: kept for the next write.
    note.add("LATE", 36000000000LL);
    ASSERT_TRUE(note.writeDue(10999));
    EXPECT_TRUE(note.pending());
    EXPECT_EQ(stored(part(2)).count(QLatin1Char(':')), 44);
    // A full part is not written again: a changed value of it stays as it is.
    halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, part(1),
                                     kHead + QStringLiteral(",MARK:1"));
    ASSERT_TRUE(note.writeDue(11000));
    EXPECT_FALSE(note.pending());
    EXPECT_EQ(stored(part(2)).count(QLatin1Char(':')), 45);
    EXPECT_EQ(stored(part(1)), kHead + QStringLiteral(",MARK:1"));
    // Forced (the feed ends): at once.
    note.add("LAST", 36001000000LL);
    ASSERT_TRUE(note.writeDue(11001, true));
    EXPECT_TRUE(stored(part(2)).endsWith(QStringLiteral(",LAST:36001000000")));
}

TEST(StreamedNote, ANoteWrittenWholeByAnEarlierVersionIsReadAndGoesOnInParts)
{
    const StreamedNote::Starts old = entries(0, 3);
    QString whole = kHead;
    for (const auto& [symbol, us] : old)
        whole += QLatin1Char(',') + QString::fromStdString(symbol) + QLatin1Char(':') + QString::number(us);
    whole += QStringLiteral(",NOTIME,BAD:-5");
    halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, halv::kDemoStreamedValue,
                                     whole);
    StreamedNote note;
    StreamedNote::Starts read;
    int bad = 0;
    ASSERT_TRUE(note.read(kHead, &read, &bad));
    EXPECT_EQ(read, old);
    EXPECT_EQ(bad, 2);
    note.add("NEW", 40000000000LL);
    ASSERT_TRUE(note.writeDue(0));
    StreamedNote::Starts all;
    ASSERT_TRUE(readBack(kHead, &all));
    StreamedNote::Starts want = old;
    want.emplace_back("NEW", 40000000000LL);
    EXPECT_EQ(all, want);
}
