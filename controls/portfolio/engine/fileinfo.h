#pragma once

// A portfolio's time stamps and whether it has unsaved changes.

#include "platform/oledatetime.h"

namespace halv::portfolio {

class CPortfolio;

class CFileInfo {
public:
    explicit CFileInfo(CPortfolio* portfolio);
    virtual ~CFileInfo() = default;

    // changed = now, the portfolio's "Changed" text with it, modified.
    void MarkChanged();
    // saved = when, the portfolio's "Saved" text with it, not modified.
    void MarkSaved(const OleDateTime& when = OleDateTime::GetCurrentTime());
    void SetModified(bool modified);
    bool IsModified() const { return m_modified; }

    OleDateTime m_created, m_changed, m_saved, m_opened, m_touched;
    bool m_modified = true;
    // The next save starts the file afresh instead of updating it in place.
    bool m_rewrite = false;
    CPortfolio* m_portfolio;
};

} // namespace halv::portfolio
