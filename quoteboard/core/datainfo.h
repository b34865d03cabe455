#pragma once

// Default precision of a column by its name (case-sensitive): the decimals
// used when no cell setting gives any.

#include <QHash>
#include <QString>

#include <optional>

namespace halv {

class CDataInfo {
public:
    CDataInfo();
    std::optional<int> Lookup(const QString& name) const;
    // The entry for the name without trailing blanks, else the default.
    int PrecisionOf(const QString& name) const;

private:
    QHash<QString, int> m_precision;
};

} // namespace halv
