#include "quoteboard/app/quoteboardgrid.h"

namespace halv {

CQuoteboardGrid::CQuoteboardGrid(CQuoteboardView* view, QWidget* parent) : CGridCtrl(parent), m_view(view)
{
    setObjectName(QStringLiteral("quoteboardGrid"));
}

void CQuoteboardGrid::SetRememberedFocus(int row, int col)
{
    m_remembered = CCellID{row, col};
    SetFocusCell(row, col);
}

void CQuoteboardGrid::OnEndEditCell(int row, int col, const QString& text)
{
    CGridCtrl::OnEndEditCell(row, col, text);
    m_typing = false;
}

} // namespace halv
