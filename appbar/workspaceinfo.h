#pragma once

// A workspace: a named set of applications, each with its parameter, kept
// under HKEY_CURRENT_USER "Software\Halv\HalvNyro\Interface\Workspaces" as
// one sub-key per workspace with two comma lists:
//   "Applications" = every code in decimal followed by "," ("81,6,83,")
//   "Params"       = every parameter followed by ",", a single blank for none
// The lists are parallel and in launch order.

#include <QList>
#include <QString>
#include <QStringList>

class WorkspaceInfo {
public:
    static const QString& WorkspacesKey();

    QString name;
    QList<int> applications; // application codes
    QStringList params;

    // Empties the lists and reads the workspace; the number of applications,
    // 0 when it is missing or empty.
    int Load(const QString& workspaceName);
    // Sets the name and rebuilds both lists from editor entries
    // ("Chart - IBM", "Portfolio") and their codes.
    void AddApplication(const QString& workspaceName, const QStringList& entries,
                        const QList<int>& codes);
    // Writes both values. Nothing for an empty name; false when the name or a
    // parameter cannot be stored (see NameProblem, ParameterProblem) or the
    // write fails.
    bool Save() const;

    // The parameter of application i, without the blank that stands for none.
    QString Parameter(int index) const;

    static bool DeleteWorkspaceKey(const QString& workspaceName);
    // Names of the stored workspaces, in the store's order.
    static QStringList WorkspaceNames();

    // "Chart - IBM", or the display name alone without a parameter.
    static QString EntryText(int code, const QString& parameter);
    // The text after the first " - ", or a single blank when there is none.
    static QString EntryParameter(const QString& entry);

    // What is wrong with a name or a parameter the user gave, as a message
    // for them; empty when it can be stored. A "\" in a name would make
    // nested keys, a "," in a parameter would shift every later one.
    static QString NameProblem(const QString& workspaceName);
    static QString ParameterProblem(const QString& parameter);
};
