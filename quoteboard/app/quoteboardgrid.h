#pragma once

// The watch list's grid: the grid control with the typing state the view
// needs, so that a refresh never overwrites a cell the user is typing in.
// Editing the list through the grid comes with the editing commands.

#include "outside/grid/gridctrl.h"

namespace halv {

class CQuoteboardView;

class CQuoteboardGrid : public CGridCtrl {
    Q_OBJECT
public:
    explicit CQuoteboardGrid(CQuoteboardView* view, QWidget* parent = nullptr);

    bool IsTyping() const { return m_typing; }
    void SetTyping(bool typing) { m_typing = typing; }
    CCellID RememberedCell() const { return m_remembered; }
    // Sets the focus cell and remembers it.
    void SetRememberedFocus(int row, int col);

protected:
    void OnEndEditCell(int row, int col, const QString& text) override;

private:
    CQuoteboardView* m_view;
    bool m_typing = false;
    CCellID m_remembered;
};

} // namespace halv
