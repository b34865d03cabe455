/*
 * Builds depth books and trades from short literal rows and checks output against stored files.
 * MakeBook turns each Quote into a market maker record and feeds it to the book in list order,
 * with fixed changes, date and stepped times so that output can repeat from run to run.
 * ExpectGolden either compares the bytes or, in update mode, replaces the stored file.
 */
#pragma once

// Small books and trade lists for the export and report tests, and golden
// files: compared byte for byte, rewritten when HALV_UPDATE_GOLDEN is set.

#include "datalayer/l2symbolrec.h"
#include "datalayer/timeandsalesrec.h"

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace depthtest {

struct Quote {
    const char* mmid;
    double bid;
    int bidSize;
    double ask; // 0 with askSize 0: not quoting the ask
    int askSize;
    char condition = 0;
    const char* reason = "";
    const char* description = "";
};

inline std::unique_ptr<halv::CL2SymbolRec> MakeBook(const std::vector<Quote>& quotes)
{
    auto book = std::make_unique<halv::CL2SymbolRec>("IBM", false);
    const halv::MarketMakerNames names;
    int64_t time = 93005000000;
    for (const Quote& q : quotes) {
        halv::CL2MMIDRec e;
        e.SetMMID(q.mmid);
        e.bid = q.bid;
        e.bidSize = q.bidSize;
        e.ask = q.ask;
        e.askSize = q.askSize;
        // A positive size or price is enough: a bid of 10.5 with size 0 still counts as quoted.
        e.bidQuoted = q.bidSize > 0 || q.bid > 0;
        e.askQuoted = q.askSize > 0 || q.ask > 0;
        e.bidChange = 0.05;
        e.askChange = -0.1;
        e.bidTime = time;
        e.askTime = time + 250000;
        time += 1000000;
        e.date = 45296; // 01/05/24
        if (q.condition)
            e.SetCondition(q.condition);
        e.SetMark(q.reason);
        e.SetName(q.description);
        book->UpdateEntry(e, names);
    }
    return book;
}

inline halv::sTimeAndSalesRec Trade(const char* time, double price, int size, double bid, double ask)
{
    halv::sTimeAndSalesRec t;
    t.SetTime(time);
    t.price = price;
    t.size = size;
    t.bid = bid;
    t.ask = ask;
    return t;
}

// HALV_DEPTH_GOLDEN must be a string literal, since it is joined to the slash at compile time.
inline QString GoldenPath(const QString& name) { return QStringLiteral(HALV_DEPTH_GOLDEN "/") + name; }

inline void ExpectGolden(const QString& name, const QByteArray& actual)
{
    QFile file(GoldenPath(name));
    // An empty value counts as set too, and such a run compares nothing.
    if (qEnvironmentVariableIsSet("HALV_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual);
        return;
    }
    // A failed open leaves only this function; the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(file.readAll().toStdString(), actual.toStdString()) << name.toStdString();
}

} // namespace depthtest
