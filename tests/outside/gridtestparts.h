#pragma once

// What the grid tests share: a filled grid, a shown widget, the notices a
// grid sent, a PDF's page count.

#include "outside/grid/gridctrl.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <vector>

namespace gridtest {

using namespace halv;

// A grid of rows x cols with "r,c" texts, one fixed row and column, shown.
inline void fill(CGridCtrl& grid, int rows, int cols)
{
    grid.SetRowCount(rows);
    grid.SetColumnCount(cols);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid.SetItemText(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
}

struct Shown {
    explicit Shown(QWidget& w, QSize size = {400, 300})
    {
        w.resize(size);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
};

// Every notification the grid sent.
struct Recorder {
    std::vector<GridNotifyRecord> records;
    explicit Recorder(CGridCtrl& grid)
    {
        QObject::connect(&grid, &CGridCtrl::notify, [this](GridNotifyRecord& r) { records.push_back(r); });
    }
    int count(int code) const
    {
        return int(std::count_if(records.begin(), records.end(), [code](const auto& r) { return r.code == code; }));
    }
    const GridNotifyRecord* last(int code) const
    {
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }
};

// Keeps what the end-of-edit hook was given.
class HookGrid : public CGridCtrl {
public:
    int row = -1, col = -1;
    QString text;

protected:
    void OnEndEditCell(int r, int c, const QString& t) override
    {
        row = r;
        col = c;
        text = t;
        CGridCtrl::OnEndEditCell(r, c, t);
    }
};

inline QPoint centre(CGridCtrl& grid, int row, int col)
{
    return grid.GetCellRect(row, col).center();
}

inline int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    return int(QString::fromLatin1(data).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

} // namespace gridtest
