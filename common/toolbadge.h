#pragma once

// A toolbar button face drawn here: a 16 x 15 rounded badge with a short
// text ("L1", "Q", a sign). For commands that no standard icon names, so a
// button shows what its tooltip says.

#include <QColor>
#include <QIcon>
#include <QString>

namespace halv {

class CToolBadge {
public:
    static QIcon Make(const QString& text, const QColor& fill, const QColor& ink = Qt::white);
};

} // namespace halv
