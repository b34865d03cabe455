#pragma once

// A ".wat" list of a name and its symbols, written into the lists folder as
// the watch list program writes it.

#include "common/quoteboardreg.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tickertest {

inline void WriteList(const QString& name, const QStringList& symbols)
{
    QString folder;
    CQuoteboardReg().GetListsFolder(folder);
    QDir().mkpath(folder);
    ListFileInfo info;
    info.listName = name;
    info.symbols = symbols;
    ASSERT_TRUE(CQuoteboardReg::WriteListFile(folder + name + QStringLiteral(".wat"), info));
}

} // namespace tickertest
