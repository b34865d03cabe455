#pragma once

// One option alert as its stored text of comma-separated fields: the flag,
// the type, the watched option and column, and by type the operator, the
// other option and column and the percent or value. Built in the stored
// layout; read through the field positions.

#include "controls/optionchains/engine/alertfieldpositions.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace halv::optionchains {

class OptionAlertRecord {
public:
    bool enabled = true;
    QChar type = u'1';
    QString watchedOption; // "Call " or "Put " and the option symbol
    QString watchedColumn;
    QString op;
    QString otherOption;
    QString otherColumn;
    QString amount; // type 2 the percent, types 3 and 4 the value, as typed

    // Fields a record of the type has; 0 for an unknown type.
    static int FieldCount(QChar type);
    // false (out untouched) for a record too short for its type, of an
    // unknown type, or naming an option of neither grid.
    static bool Parse(const QString& text, const AlertFieldPositions& at, OptionAlertRecord& out);

    // The whole stored record.
    QString Text() const;
    // The record from its type on, cut off after the type: "When the value
    // of ,..." as the list's third column shows it.
    QString AlertText() const;
    // What the notice shows: the record from its fifth character on with
    // every comma a blank.
    static QString Sentence(const QString& record);
    // The alert text (the record from its third field on) as words with
    // one blank between them: "When the value of Call X Last is < the value 1".
    static QString Words(const QString& alertText);

    // The grid ('C' or 'P', else 0) and the symbol of a stored option.
    static QChar Grid(const QString& option);
    static QString OptionSymbol(const QString& option);

    // The first pair of different entries equal past their flags.
    static std::optional<std::pair<int, int>> FindDuplicate(const QStringList& records);

    bool operator==(const OptionAlertRecord&) const = default;
};

} // namespace halv::optionchains
