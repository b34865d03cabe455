#pragma once

// What typed and pasted text must pass before it becomes a row's symbol, and
// the cleaning both get first. A symbol that fails never reaches the feed.

#include <QString>

namespace halv {

class CSymbolCheck {
public:
    // Trims the text; two or more blanks or a comma fail; a text without an
    // upper-case letter is turned into upper case.
    static bool Check(QString& text);
    // A typed text without the file's entry separator.
    static QString TypedText(QString text);
    // One pasted line: tabs, line ends and the file's separators become
    // blanks, and the line is cut to the longest text a row takes.
    static QString PasteLine(QString line);
};

} // namespace halv
