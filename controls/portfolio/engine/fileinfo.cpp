/*
 * Keeps the time stamps and the modified flag in step: MarkChanged() and MarkSaved() each set a
 * stamp, copy its text to the portfolio if there is one, and end in SetModified().
 */
#include "controls/portfolio/engine/fileinfo.h"

#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"

namespace halv::portfolio {

// m_opened and m_touched copy m_created, which works because it is declared first.
CFileInfo::CFileInfo(CPortfolio* portfolio)
    : m_created(OleDateTime::GetCurrentTime()),
      m_changed(1971, 12, 3, 0, 0, 0),
      m_saved(1971, 12, 3, 0, 0, 0),
      m_opened(m_created),
      m_touched(m_created),
      m_portfolio(portfolio)
{
}

void CFileInfo::MarkChanged()
{
    m_changed = OleDateTime::GetCurrentTime();
    if (m_portfolio)
        m_portfolio->m_changed = m_changed.FormatQ(portfolio::kStampFormat);
    SetModified(true);
}

void CFileInfo::MarkSaved(const OleDateTime& when)
{
    m_saved = when;
    if (m_portfolio)
        m_portfolio->m_saved = m_saved.FormatQ(portfolio::kStampFormat);
    SetModified(false);
}

// Moves m_touched on every call, even when the flag stays the same.
void CFileInfo::SetModified(bool modified)
{
    m_touched = OleDateTime::GetCurrentTime();
    m_modified = modified;
}

} // namespace halv::portfolio
