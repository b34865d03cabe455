#pragma once

// The snap quote control: one snap quote window as its only child, kept the
// control's size. The process's windows are listed in creation order; the
// shared level-1 link closes with the last of them.

#include "platform/symbolcontrol.h"

#include <QString>
#include <vector>

namespace halv::snapquote {

class CSnapQuoteDlg;

class CBkSnapQuoteCtrl : public SymbolControl {
    Q_OBJECT
public:
    explicit CBkSnapQuoteCtrl(QWidget* host);
    ~CBkSnapQuoteCtrl() override;

    bool GetResizeParentWindow() const;
    void SetResizeParentWindow(bool value) override;
    // The window, when it is still in the list.
    CSnapQuoteDlg* Child() const;

    static const std::vector<CSnapQuoteDlg*>& SnapQuoteWindowList();
    // "SNAP QUOTE CHANGE SYMBOL MSG", registered when the library loads.
    static MsgId ChangeSymbolMessage();

protected:
    LResult controlMessage(MsgId msg, WParam wParam, LParam lParam) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnStockSymbolChanged() override;
    void DestroyChild();

    CSnapQuoteDlg* m_child = nullptr;
};

} // namespace halv::snapquote
