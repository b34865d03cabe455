#pragma once

// The bar's interface settings under "Software\Halv\HalvNyro\Interface":
// logo and shading, the two colours with their indexes in the colour list,
// the workspace to launch at connect, and the last Properties page.

#include "platform/registrystore.h"

#include <QColor>
#include <QList>
#include <QString>

struct TallybarSettings {
    bool showLogo = true;
    bool showShading = true;
    quint32 bkColor = 0xC0C0C0;  // COLORREF (0x00BBGGRR)
    quint32 bkIndex = 13;
    quint32 capColor = 0x800000; // the gradient's end colour
    quint32 capIndex = 10;
    QString workspace;
    bool launchWorkspace = false;
    quint32 curPropPage = 0;

    static QString InterfaceKey();
    // Defaults for every value that is missing or unreadable.
    static TallybarSettings Read();
    // The values as they are written, one each; installedTo goes to
    // "InstalledTo".
    QList<halv::RegValue> Values(const QString& installedTo) const;

    static QColor ToColor(quint32 colorRef);
};
