#pragma once

// The list's sort: the "Auto Sort" dialog with its settings, and the sort
// itself, which gathers a text per row of the sort column, orders the rows
// and hands the order to every row table before the grid is rebuilt.

#include <QString>

class QWidget;

namespace halv {

class CQuoteboardDoc;

class CSort {
public:
    void SetDocument(CQuoteboardDoc* document);

    // The "Auto Sort" dialog; true when it ended with OK.
    bool DoModal(QWidget* parent);

    // Rows firstRow to lastRow by the sort column; -1 for either: the whole
    // list. False when the sort column cannot be sorted.
    bool Sort(int firstRow, int lastRow);

    // Seconds shown as hours (2), minutes (1) or seconds (0), clamped to the
    // allowed interval: the amount and its unit.
    static std::pair<int, int> ShownInterval(int seconds);
    // The typed amount in its unit as seconds; 0 when it is no number.
    static int Seconds(int amount, int unit);

private:
    CQuoteboardDoc* m_document = nullptr;
    bool m_enable = false;
    int m_interval = 5;
};

} // namespace halv
