#pragma once

// One watch list as the programs other than the watch list program see it:
// what the older INI form of a ".wat" file holds. CQuoteboardReg reads and
// writes it.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// A colour as the files store it: 0x00BBGGRR.
using ColorRef = quint32;

class ListFileInfo {
public:
    ListFileInfo() { SetDefaults(); }

    // Every field except alwaysOnTop to its default.
    void SetDefaults();
    void SetDefaultColumns();

    QString listName;
    QString fontName;
    int fontSize = 8;
    bool underline = false;
    bool strikeOut = false;
    bool bold = false;
    bool italic = false;
    ColorRef upTickColor = 0x00C000;
    ColorRef downTickColor = 0x0000C0;
    ColorRef annoTextColor = 0;
    ColorRef annoBackColor = 0xC0C0C0;
    ColorRef backColor = 0;
    ColorRef textColor = 0xFFFFFF;
    int lockedColumns = 0;
    QRect windowRect; // left, top, width, height as stored
    bool maximized = false;
    QStringList columnNames;
    QStringList columnWidths; // decimal texts
    QStringList symbols;
    QStringList annotations;
    QList<quint32> symbolNumbers;
    QList<quint32> annoNumbers;
    bool showHighlight = false;
    bool showDecimal = true;
    QStringList alerts;
    int alertCount = 0;
    bool alwaysOnTop = false; // kept by SetDefaults
};
