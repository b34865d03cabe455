// Lists from elsewhere that the reader cannot take whole: a last line cut
// short, alerts whose fields are not of their kind, lines it does not know.
// Each is told, nothing complete is lost, and what was not understood is
// written back as it stood; the same under a desktop whose decimal point is
// a comma.
#include "quoteboard/listfixture.h"
#include "support/commalocale.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace halv;
using halvtest::List;

namespace {

QByteArray FullList()
{
    QFile file(QStringLiteral(HALV_QUOTEBOARD_TEST_DATA "/current_full.wat"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The full list cut right after the first occurrence of text.
QByteArray CutAfter(const QByteArray& text)
{
    const QByteArray full = FullList();
    const qsizetype at = full.indexOf(text);
    return at < 0 ? QByteArray() : full.left(at + text.size());
}

struct LossCase {
    const char* name;
    QByteArray file;
    QStringList told;        // parts of the message
    QList<QByteArray> saved; // parts of the file written back
};

std::vector<LossCase> Cases()
{
    const QByteArray commaAlert = "IBM:Last,>=,120,5,TRUE,FALSE,0,FALSE,,FALSE,FALSE,";
    return {
        {"CutInsideAFormula", CutAfter("Formulas=1,7:=IBM[Last]*2;2,7:=(1[La"),
         {QStringLiteral("\"Formulas\", which is cut short")},
         {"\r\nFormulas=1,7:=IBM[Last]*2;\r\n", "Symbols=IBM:1,5,;XYZ:6,;QQQQ:4,;MSFT:2,;"}},
        {"CutInsideFormatting", CutAfter("0,3:,,,,,,,,Courier New,TR"),
         {QStringLiteral("\"Formatting\", which is cut short")},
         {"Formatting=0,0:16777215,0,16777215,32768,16777215,255,16711680,16777215,Arial,FALSE,FALSE,10,Left,4,TRUE,;"
          "\r\n",
          "\r\nFormulas=1,7:=IBM[Last]*2;2,7:=(1[Last]+MSFT[Bid])/2;5,7:=3[Last];\r\n"}},
        // The last item ends inside a character of several bytes (the first
        // two of a UTF-8 euro sign): the complete note stays UTF-8.
        {"CutInsideAMultibyteCharacter",
         "Columns=Symbol:1000;\r\nSymbols=IBM:1,;\r\nNotes=2:caf\xC3\xA9 \xE2\x82\xAC;5:\xE2\x82\xAC\xE2\x82",
         {QStringLiteral("\"Notes\", which is cut short")},
         {"\r\nNotes=2:caf\xC3\xA9 \xE2\x82\xAC;\r\n"}},
        {"CutInsideAKey", FullList() + "Formu",
         {QStringLiteral("1 line(s) not understood")}, {"\r\nFormu\r\n"}},
        {"AnAlertWithADecimalComma",
         "Columns=Symbol:1000;Last:800;\r\nSymbols=IBM:1,;MSFT:2,;\r\nAlerts=" + commaAlert
             + ";MSFT:Last,<,1.5,TRUE,FALSE,0,FALSE,,FALSE,FALSE,;IBM:Last,>=,high,TRUE;\r\n",
         {QStringLiteral("2 alert(s)"), QString::fromLatin1(commaAlert), QStringLiteral("IBM:Last,>=,high,TRUE")},
         {"Alerts=MSFT:Last,<,1.500000,TRUE,FALSE,0,FALSE,,FALSE,FALSE,;" + commaAlert + ";IBM:Last,>=,high,TRUE;\r\n"}},
        {"ALineEndingInALatin1Accent", "Columns=Symbol:1000;\r\nSymbols=IBM:1,;\r\nNote=Caf\xE9\r\n",
         {QStringLiteral("1 line(s) not understood")}, {"\r\nNote=Caf\xE9\r\n"}},
        // Lines the list does not use, in a file whose list lines are UTF-8
        // (a euro sign): each goes back as its bytes, even one cut inside a
        // character or one in Latin-1.
        {"AKeptLastLineCutInsideACharacter",
         "Columns=Symbol:1000;\r\nSymbols=IBM:1,;\r\nNotes=1:\xE2\x82\xAC;\r\nZzz=\xC3\x9Cnknown \xE2\x82",
         {QStringLiteral("1 line(s) not understood")},
         {"Notes=1:\xE2\x82\xAC;\r\n", "\r\nZzz=\xC3\x9Cnknown \xE2\x82\r\n"}},
        {"AKeptCommentCutInsideACharacter",
         "Columns=Symbol:1000;\r\nSymbols=IBM:1,;\r\nNotes=1:\xE2\x82\xAC;\r\n; \xC3\x9C \xE2\x82",
         {QStringLiteral("1 line(s) not understood")}, {"\r\n; \xC3\x9C \xE2\x82\r\n"}},
        {"AKeptLatin1LineBesideUtf8",
         "Columns=Symbol:1000;\r\nSymbols=IBM:1,;\r\nNote=Caf\xE9\r\nNotes=1:\xE2\x82\xAC;\r\n",
         {QStringLiteral("1 line(s) not understood")}, {"Notes=1:\xE2\x82\xAC;\r\n", "\r\nNote=Caf\xE9\r\n"}},
        {"FourUnknownLines",
         "Columns=Symbol:1000;\r\nSymbols=IBM:1,;\r\nMyKey=1\r\n[Section]\r\nfoo=bar\r\n; comment\r\nNotes=1:x;\r\n",
         {QStringLiteral("4 line(s) not understood")},
         {"Notes=1:x;\r\n", "\r\nMyKey=1\r\n[Section]\r\nfoo=bar\r\n; comment\r\n"}},
    };
}

void CheckCases()
{
    for (const LossCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.isEmpty());
        List list;
        list.Read(c.file);
        const QString told = list.files.LossText(QStringLiteral("in.wat"));
        for (const QString& part : c.told)
            EXPECT_TRUE(told.contains(part)) << told.toStdString();
        const QByteArray written = list.Text();
        for (const QByteArray& part : c.saved)
            EXPECT_TRUE(written.contains(part)) << written.constData();
        // Read again, the list says the same of what it keeps and writes the same.
        List again;
        again.Read(written);
        EXPECT_EQ(again.Text().toStdString(), written.toStdString());
        if (!c.told.front().contains(QStringLiteral("cut short")))
            EXPECT_EQ(again.files.LossText(QStringLiteral("in.wat")), told);
    }
}

} // namespace

TEST(ListFileLosses, ToldAndNothingCompleteLost)
{
    CheckCases();
}

TEST(ListFileLosses, ToldAndNothingCompleteLostUnderACommaLocale)
{
    halvtest::CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << comma.Why();
    CheckCases();
}

TEST(ListFileLosses, AWholeListWithoutItsLastLineEndLosesNothing)
{
    QByteArray full = FullList();
    ASSERT_TRUE(full.endsWith("\r\n"));
    full.chop(2);
    List list;
    list.Read(full);
    EXPECT_FALSE(list.files.LastRead().HasLosses()) << list.files.LossText(QString()).toStdString();
    EXPECT_EQ(list.Text(), FullList());
}

namespace {

QByteArray OlderList()
{
    QFile file(QStringLiteral(HALV_QUOTEBOARD_TEST_DATA "/older_list.wat"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The older list with lines of its own no import knows: an unknown key, a
// comment, an alert that cannot be converted, a key of the current form and
// a section of another program.
QByteArray OlderListWithForeignLines()
{
    QByteArray text = OlderList();
    text.replace("IsItalic=FALSE\r\n", "IsItalic=FALSE\r\nTheme=dark\r\n; from 1999\r\n");
    text.replace("AlwaysOnTop=TRUE\r\n", "AlertNumber2=MSFT^Enabled^no condition\r\nAlwaysOnTop=TRUE\r\n"
                                         "Columns=Last:80;\r\n[Other]\r\nX=1\r\n");
    return text;
}

void CheckOlderForms()
{
    QByteArray lf = OlderListWithForeignLines();
    lf.replace("\r\n", "\n");
    QByteArray cr = OlderListWithForeignLines();
    cr.replace("\r\n", "\r");
    // Kept as comment lines: no reader takes them for the list's lines, its
    // name or a sign of the older form.
    const QByteArray keptAsComments = "\r\n;[QuoteboardName]\r\n;QuoteboardName=Tech\r\n;[Tech]\r\n;Font=Courier\r\n"
                                      ";IsBold=TRUE\r\n;IsItalic=FALSE\r\n;Theme=dark\r\n; from 1999\r\n;FontSize=14\r\n";
    const QByteArray keptAfter = "\r\n;ShowDecimal=TRUE\r\n;Alerts=2\r\n;AlertNumber2=MSFT^Enabled^no condition\r\n"
                                 ";Columns=Last:80;\r\n;[Other]\r\n;X=1\r\n";
    const struct {
        const char* name;
        QByteArray file;
        int notUnderstood;
        QList<QByteArray> saved;
    } cases[] = {
        {"TheOlderFormsOwnKeys", OlderList(), 0, {"\r\n;ColumnWidths=1.625,5.875,", "\r\n;ShowDecimal=TRUE\r\n;Alerts=2\r\n"}},
        {"ForeignLinesToo", OlderListWithForeignLines(), 6, {keptAsComments, keptAfter}},
        {"ForeignLinesEndedByLf", lf, 6, {keptAsComments, keptAfter}},
        {"ForeignLinesEndedByCr", cr, 6, {keptAsComments, keptAfter}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.isEmpty());
        List list;
        list.Read(c.file);
        // What the import used is in the list's lines.
        EXPECT_EQ(list.doc.tables.symbols.GetSymbolAt(3), QStringLiteral("MSFT"));
        EXPECT_EQ(list.doc.alerts.WriteAlerts().count(QLatin1Char(';')), 2);
        const QString told = list.files.LossText(QStringLiteral("in.wat"));
        EXPECT_EQ(list.files.LastRead().linesNotUnderstood, c.notUnderstood) << told.toStdString();
        EXPECT_EQ(list.files.LastRead().olderLinesKept, 17);
        if (c.notUnderstood == 0)
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
        else
            EXPECT_TRUE(told.contains(QStringLiteral("%1 line(s) not understood").arg(c.notUnderstood))) << told.toStdString();
        const QByteArray written = list.Text();
        EXPECT_EQ(written.count("\r\n"), 19 + 17 + c.notUnderstood);
        EXPECT_TRUE(written.contains("\r\nColumns=RowNumbers:300;News:1000;")) << written.constData();
        for (const QByteArray& part : c.saved)
            EXPECT_TRUE(written.contains(part)) << part.constData() << "\n" << written.constData();
        const QList<QByteArray> lines = written.split('\n');
        for (const QByteArray& kept : lines.mid(19, lines.size() - 20))
            EXPECT_TRUE(kept.startsWith(';')) << kept.constData();
        // Read again in the current form: the same lines kept and told, and
        // the same text at the next save.
        List again;
        again.Read(written);
        EXPECT_EQ(again.doc.keptLines, list.doc.keptLines);
        EXPECT_EQ(again.files.LastRead().linesNotUnderstood, c.notUnderstood);
        EXPECT_EQ(again.files.LastRead().olderLinesKept, 17);
        EXPECT_EQ(again.Text().toStdString(), written.toStdString());
    }
}

} // namespace

TEST(ListFileLosses, TheOlderFormsKeysWithoutAPlaceAreKeptAsComments)
{
    halvtest::InEachLocale(CheckOlderForms);
}
