#include "common/quoteboardreg.h"

namespace {
const QString kMyListsValue =
    QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Quoteboard\\My Watch Lists");
}

QString& CQuoteboardReg::GetMyListsFolder(QString& out) const
{
    out = GetFolderSetting(kMyListsValue, QString()).trimmed();
    if (!out.endsWith(QLatin1Char('/')))
        out.append(QLatin1Char('/'));
    WriteRegString(kMyListsValue, out);
    return out;
}
