#pragma once

// What the column chooser does to its two lists, without a window: the
// available names on the left, the shown names on the right, each move
// taking the selected indexes and giving the selection after it.

#include <QList>
#include <QStringList>

namespace halv {

class CColumnChoice {
public:
    // Shown names leave the available list (case-insensitive).
    void Init(const QStringList& available, const QStringList& shown);

    const QStringList& Available() const { return m_left; }
    const QStringList& Shown() const { return m_right; }

    // Each returns the new selection of the list the names went to (Add,
    // Remove) or moved in (Up, Down).
    QList<int> Add(QList<int> leftSelection);
    QList<int> Remove(QList<int> rightSelection);
    // Up on the top entry moves it to the bottom and ends the walk; others
    // swap with the entry above. Down is the mirror image.
    QList<int> Up(QList<int> rightSelection);
    QList<int> Down(QList<int> rightSelection);

private:
    static QList<int> Move(QStringList& from, QStringList& to, QList<int> selection);

    QStringList m_left, m_right;
};

} // namespace halv
