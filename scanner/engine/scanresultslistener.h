#pragma once

#include <QString>

namespace halv::scan {

// What the result list tells its owner: the symbols to watch or drop on the
// level-1 link, and what the grid must repaint.
class ScanResultsListener {
public:
    virtual ~ScanResultsListener() = default;
    virtual void Watch(const QString& symbol) = 0;
    virtual void Unwatch(const QString& symbol) = 0;
    virtual void RowChanged(const QString& symbol) = 0;  // one row
    virtual void AllChanged() = 0;                       // the row count or the whole content
    virtual void FitColumns() = 0;                       // a batch of fundamental lines is in
};

} // namespace halv::scan
