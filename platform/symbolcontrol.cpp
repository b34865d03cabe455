/*
 * Routes a property put to the derived control: a symbol is stored before its change hook runs,
 * the flag goes straight to its setter, and other ids are refused.
 */
#include "platform/symbolcontrol.h"

namespace halv {

SymbolControl::SymbolControl(QWidget* host, DispId resizeDispId) : HostedControl(host), m_resizeDispId(resizeDispId)
{
}

HResult SymbolControl::putProperty(DispId id, const QVariant& value)
{
    if (id == kDispStockSymbol) {
        if (!value.canConvert<QString>())
            return DISP_E_TYPEMISMATCH;
        m_stockSymbol = value.toString();
        OnStockSymbolChanged();
        return S_OK;
    }
    if (id == m_resizeDispId) {
        SetResizeParentWindow(value.toBool());
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

} // namespace halv
