#pragma once

// The market depth control ("Halv.LevelTwo.1"): a container sets its
// StockSymbol (1) and ResizeParentWindow (2); the control holds the depth
// frame, places and titles its host, and passes Enter and help on.

#include "platform/symbolcontrol.h"

#include <QRect>

#include <optional>

namespace halv::depth {

class CDepthStores;
class CL2Frame;

class CL2Ctrl : public SymbolControl {
    Q_OBJECT
public:
    explicit CL2Ctrl(QWidget* host, CDepthStores* stores = nullptr);
    ~CL2Ctrl() override;

    void OnStockSymbolChanged() override;
    bool GetResizeParentWindow() const { return false; }
    void SetResizeParentWindow(bool on) override;
    CL2Frame* Frame() const { return m_frame; }

    // The host's stored rectangle for the symbol, kept on the screen; none
    // when nothing is stored (the host then takes 620 x 460 and is cascaded).
    static std::optional<QRect> LoadWindowRect(const QString& symbol);
    // Opens the help page; says so when it cannot.
    void OnHelp();

protected:
    LResult controlMessage(MsgId msg, WParam wParam, LParam lParam) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CL2Frame* m_frame = nullptr;
};

} // namespace halv::depth
