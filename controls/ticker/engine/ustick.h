#pragma once

// One ticker item: a symbol's latest trade as the strip shows it.

#include "controls/ticker/engine/tickerconstants.h"

#include <QString>

namespace halv::ticker {

struct USTick {
    QString symbol;
    QString size = QStringLiteral("0");  // digits grouped by thousands
    QString price = QStringLiteral("0"); // as FormatPrice wrote it
    QString sizeDirection = ticker::kSame;
    QString priceDirection = ticker::kSame;
    QString change = ticker::kUnchanged;
    QString changeDirection = ticker::kSame;
    QString time; // the trade's HH:MM:SS
    qint64 queuedAt = 0; // while queued: when it came, on the tape's clock

    bool operator==(const USTick&) const = default;
};

} // namespace halv::ticker
