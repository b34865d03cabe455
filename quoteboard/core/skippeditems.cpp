#include "quoteboard/core/skippeditems.h"

namespace halv {

namespace {
thread_local CSkippedItems* t_current = nullptr;
}

CSkippedItems::CSkippedItems() : m_outer(t_current)
{
    t_current = this;
}

CSkippedItems::~CSkippedItems()
{
    t_current = m_outer;
}

void CSkippedItems::Add(int count)
{
    if (t_current && count > 0)
        t_current->m_count += count;
}

} // namespace halv
