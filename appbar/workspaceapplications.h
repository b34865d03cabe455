#pragma once

// The applications a workspace can hold, by application code: the names the
// workspace editor shows and what parameter each one takes. Codes and display
// names are those of the bar's application table.

#include <QList>
#include <QString>

enum class WorkspaceParameter {
    None,      // opened without a parameter
    Symbol,    // asked for with the symbol prompt
    WatchList, // chosen with the watch-list chooser
};

struct WorkspaceApplication {
    int code = 0;
    QString displayName;
    WorkspaceParameter parameter = WorkspaceParameter::None;
    QString prompt;     // symbol prompt caption
    int recentKind = 0; // which recent-symbol history the prompt uses
};

class WorkspaceApplications {
public:
    // Every application of the table, in code order.
    static const QList<WorkspaceApplication>& All();
    // nullptr for a code the table does not have.
    static const WorkspaceApplication* Find(int code);
    static const WorkspaceApplication* FindByName(const QString& displayName);
    // The display name, or the code in decimal for an unknown one.
    static QString DisplayName(int code);
};
