#pragma once

// A watch list as the older releases kept it in the registry, one key per
// list under "Software\Halv\HalvNyro\Applications\Quoteboards".

#include "common/listfileinfo.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

struct OldListInfo {
    OldListInfo();

    QString name;
    QStringList columnNames;
    QStringList columnWidths;
    QStringList symbols;
    QStringList annotations;
    QList<quint32> symbolRows;
    QList<quint32> annotationRows;
    ColorRef gridBackColor = 0;
    ColorRef gridForeColor = 0;
    int verticalGridLines = 0;
    int horizontalGridLines = 0;
    QString fontName = QStringLiteral("Arial");
    int fontSize = 8;
    int underline = 0;
    int strikeOut = 0;
    int bold = 0;
    int italic = 0;
    ColorRef upTickColor = 0x00C000;
    ColorRef downTickColor = 0x0000C0;
    ColorRef annoForeColor = 0;
    ColorRef annoBackColor = 0xC0C0C0;
    ColorRef backColor = 0;
    ColorRef foreColor = 0xFFFFFF;
    int lockedColumns = 0;
    QRect windowRect{0, 0, 500, 384};   // left, top, width, height
    QRect newsRect{0, 0, 500, 384};
    bool maximized = false;
    QStringList alerts;
};
