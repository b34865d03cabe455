/*
 * Keeps the views unowned and without duplicates, and passes changes on to them.
 */
#include "controls/depth/window/depthdocument.h"

#include "controls/depth/window/baseview.h"

#include <algorithm>

namespace halv::depth {

void CDepthDocument::AddView(CBaseView* view)
{
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CDepthDocument::RemoveView(CBaseView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CDepthDocument::UpdateAllViews(CBaseView* sender, int hint)
{
    // A view may rebuild others while it updates; work on a copy.
    const std::vector<CBaseView*> views = m_views;
    // The second test skips a view removed by an earlier update; the pointer is only compared,
    // never followed, until it is found. A null sender excludes nobody.
    for (CBaseView* v : views)
        if (v != sender && std::find(m_views.begin(), m_views.end(), v) != m_views.end())
            v->OnUpdate(sender, hint);
}

} // namespace halv::depth
