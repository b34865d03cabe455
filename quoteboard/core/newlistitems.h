#pragma once

// What the new-list wizard collects, without its windows: the list's name,
// kept to a plain file name, and its rows (symbols and "#" annotations) with
// the moves the wizard's buttons make.

#include <QString>
#include <QStringList>

namespace halv {

class CNewListItems {
public:
    enum Kind { kSymbol = 0, kAnnotation = 1 };

    // The name without \ / : * ? " < > |, so it stays a file name inside the
    // lists folder. caret, when given, is moved left by the characters
    // removed before it.
    static QString FilterName(const QString& name, int* caret = nullptr);
    // True for an empty name and for one whose ".wat" (in any case) is in
    // the folder already.
    static bool NameRefused(const QString& folder, const QString& name);
    // The row a typed text becomes: a symbol loses a leading "#" and is
    // upper-cased when it has no capitals; an annotation gets its "#".
    static QString ItemText(const QString& text, Kind kind);

    // Each returns the index to select afterwards, or -1.
    int Add(const QString& text, Kind kind);
    // Up from the first row goes to the end; down from the last to the front.
    int MoveUp(int index);
    int MoveDown(int index);
    int Remove(int index);

    const QStringList& Items() const { return m_items; }
    void SetItems(const QStringList& items) { m_items = items; }

private:
    QStringList m_items;
};

} // namespace halv
