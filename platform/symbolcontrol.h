#pragma once

// A hosted control with the suite's two symbol properties: StockSymbol, and
// the flag that lets the control retitle and resize its host. The control
// says what a new symbol or flag does; the property puts are the same for all.

#include "platform/hostedcontrol.h"

#include <QString>

namespace halv {

class SymbolControl : public HostedControl {
    Q_OBJECT
public:
    // resizeDispId: the resize flag's dispatch id (2, the ticker's 5).
    explicit SymbolControl(QWidget* host, DispId resizeDispId = kDispResizeParentWindow);

    HResult putProperty(DispId id, const QVariant& value) override;

    const QString& StockSymbol() const { return m_stockSymbol; }
    virtual void SetResizeParentWindow(bool on) = 0;

protected:
    // After StockSymbol was put.
    virtual void OnStockSymbolChanged() = 0;
    // A control that rewrites the symbol it was given (into capitals) keeps
    // the rewritten text as the property's value.
    void SetStockSymbolValue(const QString& symbol) { m_stockSymbol = symbol; }

private:
    DispId m_resizeDispId;
    QString m_stockSymbol;
};

} // namespace halv
