#pragma once

// Feed quote lines for the ticker's tests: the default layout's positions
// the ticker reads (1 symbol, 3 price, 4 change, 7 size, 17 time with its
// letter, 46 display code, 47 decimals), every other field empty.

#include <QString>
#include <QStringList>

namespace tickertest {

struct Trade {
    QString symbol = QStringLiteral("IBM");
    QString price = QStringLiteral("121.5");
    QString change = QStringLiteral("0.25");
    QString size = QStringLiteral("1000");
    QString time = QStringLiteral("14:30:05t");
    QString code;
    QString decimals = QStringLiteral("2");
    int fields = 49;
};

inline QString QuoteLine(const Trade& t)
{
    QStringList f(t.fields);
    f[0] = QStringLiteral("Q");
    auto put = [&f](int i, const QString& v) {
        if (i < f.size())
            f[i] = v;
    };
    put(1, t.symbol);
    put(3, t.price);
    put(4, t.change);
    put(7, t.size);
    put(17, t.time);
    put(46, t.code);
    put(47, t.decimals);
    // A last field that is not empty, so the line cuts into exactly t.fields.
    f.back() = QStringLiteral("x");
    return f.join(QLatin1Char(','));
}

} // namespace tickertest
