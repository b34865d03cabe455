#pragma once

// The portfolio window's settings in the registry: the wizard switch, the
// pane sizes, the last client rectangle, the default columns and the files
// to reopen. A value that is missing, or of the wrong type or size, keeps
// its default.

#include "controls/portfolio/engine/fileaccess.h"

#include <QRect>
#include <QString>

namespace halv::portfolio {

class CLedgeraSettings {
public:
    CLedgeraSettings();

    // Reads every value; files that still exist go into files, the values
    // of the others are deleted, and so are the numbered values after the
    // count.
    void Load(CFileAccess& files);
    // Writes every value; "# of Files" and its list only when files holds
    // some. With allClosed, "# of Files" is deleted instead.
    void Save(const CFileAccess& files, bool allClosed) const;

    bool m_useWizard;
    int m_treeWidth;
    int m_topHeight;
    QRect m_windowRect; // client rectangle at the last close; null when none
    QString m_topColumns, m_btmColumns;
};

} // namespace halv::portfolio
