/*
 * Converts an option alert between its comma-separated record and its members. Parse takes fields
 * by the positions it is given, while Text and AlertText write the layout in a fixed order, so
 * both sides must describe the same layout. No field is quoted or escaped: a comma inside one
 * would shift those behind it. Sentence and FindDuplicate cut by character count and rely on a
 * flag of one character.
 */
#include "controls/optionchains/engine/optionalertrecord.h"

#include "controls/optionchains/engine/alertconstants.h"

#include "common/splitcommalist.h"

#include <QStringList>

namespace halv::optionchains {

namespace {

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// The counts include the fixed wording. Type 4 has flag, type, opening words, option, column,
// "is", operator, "the value" and amount: 9.
int OptionAlertRecord::FieldCount(QChar type)
{
    switch (type.unicode()) {
    case u'1':
        return 10;
    case u'2':
        return 11;
    case u'3':
        return 12;
    case u'4':
        return 9;
    default:
        return 0;
    }
}

// The first letter alone decides, and case counts.
QChar OptionAlertRecord::Grid(const QString& option)
{
    if (option.startsWith(u'C'))
        return u'C';
    if (option.startsWith(u'P'))
        return u'P';
    return QChar();
}

QString OptionAlertRecord::OptionSymbol(const QString& option)
{
    // "Call " and "Put " are cut by length, as stored.
    const QChar grid = Grid(option);
    // sizeof less the closing null gives the prefix length, so the prefixes must stay arrays:
    // "Call X" gives "X".
    if (grid == u'C')
        return option.mid(qsizetype(sizeof(kAlertCallPrefix) - 1));
    if (grid == u'P')
        return option.mid(qsizetype(sizeof(kAlertPutPrefix) - 1));
    return QString();
}

// The positions used for a type must lie below its FieldCount, as they index the list unchecked.
bool OptionAlertRecord::Parse(const QString& text, const AlertFieldPositions& at, OptionAlertRecord& out)
{
    QStringList f;
    SplitCommaList(text, f);
    if (f.size() <= std::max(at.enabled, at.type) || f[at.type].isEmpty())
        return false;
    OptionAlertRecord r;
    r.type = f[at.type].front();
    const int count = FieldCount(r.type);
    // The last field may be an empty value cut off by the splitter.
    if (count == 0 || f.size() < count - 1)
        return false;
    // A type 4 record of 8 fields gets an empty ninth, so reading its last field stays in range.
    while (f.size() < count)
        f.append(QString());
    // Any flag not starting with N counts as enabled, even an empty one.
    r.enabled = !f[at.enabled].startsWith(u'N');
    r.watchedOption = f[at.watchedOption];
    r.watchedColumn = f[at.watchedColumn];
    switch (r.type.unicode()) {
    case u'1':
        r.op = f[at.type1Operator];
        r.otherOption = f[at.type1OtherOption];
        r.otherColumn = f[at.type1OtherColumn];
        break;
    case u'2':
        r.op = f[at.type2Operator];
        r.otherOption = f[at.type2OtherOption];
        r.otherColumn = f[at.type2OtherColumn];
        r.amount = f[at.type2Percent];
        break;
    case u'3':
        r.op = f[at.type3Operator];
        r.otherOption = f[at.type3OtherOption];
        r.otherColumn = f[at.type3OtherColumn];
        r.amount = f[at.type3Value];
        break;
    default:
        r.op = f[at.type4Operator];
        r.amount = f[at.type4Value];
        break;
    }
    // Type 4 compares with a typed value and has no other option to check.
    if (Grid(r.watchedOption).isNull() || (r.type != u'4' && Grid(r.otherOption).isNull()))
        return false;
    // Assigned last, so a refusal leaves the caller's record as it was.
    out = r;
    return true;
}

QString OptionAlertRecord::AlertText() const
{
    QStringList f{latin(kAlertWhenValueOf), watchedOption, watchedColumn};
    switch (type.unicode()) {
    case u'1':
        f << latin(kAlertIs) << op << latin(kAlertTheValueOf) << otherOption << otherColumn;
        break;
    case u'2':
        f << latin(kAlertIs) << amount << op << latin(kAlertTheValueOf) << otherOption << otherColumn;
        break;
    case u'3':
        f << latin(kAlertIsTheValue) << amount << latin(kAlertAndIs) << op << latin(kAlertTheValueOf) << otherOption
          << otherColumn;
        break;
    default:
        f << latin(kAlertIs) << op << latin(kAlertTheValue) << amount;
        break;
    }
    return f.join(u',');
}

QString OptionAlertRecord::Text() const
{
    return latin(enabled ? kAlertEnabled : kAlertDisabled) + u',' + type + u',' + AlertText();
}

QString OptionAlertRecord::Sentence(const QString& record)
{
    // Four characters are the flag, a comma, the type and a comma.
    QString text = record.mid(4);
    text.replace(u',', u' ');
    return text;
}

QString OptionAlertRecord::Words(const QString& alertText)
{
    QStringList words;
    for (const QString& field : alertText.split(u','))
        if (const QString word = field.trimmed(); !word.isEmpty())
            words << word;
    return words.join(u' ');
}

// Compares each pair once, the lower index first in the result; records differing just in their
// flag are duplicates.
std::optional<std::pair<int, int>> OptionAlertRecord::FindDuplicate(const QStringList& records)
{
    for (int i = 0; i < records.size(); ++i)
        for (int j = i + 1; j < records.size(); ++j)
            if (QStringView(records[i]).mid(1) == QStringView(records[j]).mid(1))
                return std::make_pair(i, j);
    return std::nullopt;
}

} // namespace halv::optionchains
