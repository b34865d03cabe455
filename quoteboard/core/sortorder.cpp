#include "quoteboard/core/sortorder.h"
#include "platform/leadingnumber.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace halv {

double CSortOrder::Number(const QString& text)
{
    const double value = Atof(text);
    // "nan" would make the order depend on where it was met.
    return std::isnan(value) ? 0.0 : value;
}

bool CSortOrder::GoesFirst(const Key& a, const Key& b, bool numeric, bool ascending)
{
    if (numeric) {
        if (a.number == 0.0 && b.number == 0.0)
            return true;
        return ascending ? a.number < b.number : a.number > b.number;
    }
    if (a.text.isEmpty() && b.text.isEmpty())
        return true;
    const int folded = a.text.compare(b.text, Qt::CaseInsensitive);
    if (folded != 0)
        return ascending ? folded < 0 : folded > 0;
    const int exact = a.text.compare(b.text, Qt::CaseSensitive);
    return ascending ? exact <= 0 : exact >= 0;
}

std::vector<int> CSortOrder::Order(const Input& in, bool linear)
{
    const int first = in.firstRow < 1 ? 1 : in.firstRow;
    const int last = in.lastRow;
    // Keys are made once per row; the order holds their indices, so an
    // insertion moves ints only.
    std::vector<Key> keys;
    std::vector<int> sorted;
    std::vector<int> annotations;
    std::vector<int> blanks;
    keys.reserve(in.texts.size());
    sorted.reserve(in.texts.size());
    for (int row = first; row <= last; ++row) {
        if (const auto it = in.texts.find(row); it != in.texts.end()) {
            keys.push_back({row, in.numeric ? Number(it->second) : 0.0, it->second});
            const Key& key = keys.back();
            const auto goesFirst = [&](int b) { return GoesFirst(key, keys[size_t(b)], in.numeric, in.ascending); };
            auto at = sorted.end();
            if (linear) {
                at = std::find_if(sorted.begin(), sorted.end(), goesFirst);
            } else {
                // "Goes first" is false and then true along the ordered part.
                at = std::partition_point(sorted.begin(), sorted.end(), [&](int b) { return !goesFirst(b); });
            }
            sorted.insert(at, int(keys.size()) - 1);
        } else if (in.annotationRows.count(row)) {
            annotations.push_back(row);
        } else {
            blanks.push_back(row);
        }
    }
    const bool wholeList = first <= 1 && last >= in.lastUsedRow;
    std::reverse(blanks.begin(), blanks.end());

    std::vector<int> order;
    for (int row = 1; row < first; ++row)
        order.push_back(row);
    if (!wholeList && in.ascending)
        order.insert(order.end(), blanks.begin(), blanks.end());
    if (!in.ascending)
        order.insert(order.end(), annotations.begin(), annotations.end());
    for (int index : sorted)
        order.push_back(keys[size_t(index)].row);
    if (in.ascending)
        order.insert(order.end(), annotations.begin(), annotations.end());
    if (!wholeList && !in.ascending)
        order.insert(order.end(), blanks.begin(), blanks.end());
    for (int row = last + 1; row <= in.lastUsedRow; ++row)
        order.push_back(row);
    return order;
}

} // namespace halv
