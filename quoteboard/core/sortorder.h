#pragma once

// The row order of a sort: rows with a sort text in order, annotation rows
// kept together at one end, blank rows inside a partial range at the other,
// the rows outside the range unchanged. Pure: the sort texts come from the
// caller.

#include <QString>

#include <map>
#include <set>
#include <vector>

namespace halv {

class CSortOrder {
public:
    struct Input {
        int firstRow = 1;
        int lastRow = 0;
        int lastUsedRow = 0;
        std::map<int, QString> texts; // row -> sort text
        std::set<int> annotationRows;
        bool numeric = false;
        bool ascending = true;
    };

    // Entry k is the old row that becomes row k + 1. linear: each row is
    // inserted after a scan from the front, as the list always did; the
    // default finds the same place by a binary search over keys made once.
    static std::vector<int> Order(const Input& input, bool linear = false);

    // The leading number of a text, as the C library reads it; 0 for none.
    static double Number(const QString& text);

private:
    struct Key {
        int row;
        double number;
        QString text;
    };
    static bool GoesFirst(const Key& a, const Key& b, bool numeric, bool ascending);
};

} // namespace halv
