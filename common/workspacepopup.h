#pragma once

// One host popup to open: what a workspace or a bar command asks of a
// CPopupDialog before it is created.

#include <QString>

// One host popup to open for a workspace application.
struct WorkspacePopup {
    QString caption;
    unsigned commandId = 0; // 20000 + application code
    QString progId;
    QString helpTopic;
    bool resize = true;
    bool onTop = false; // the bar's always-on-top flag, or false for the ticker
    QString symbol;     // empty: none
};
