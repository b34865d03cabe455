/*
 * Stores a workspace as two parallel comma lists in its own registry key and converts between
 * those lists and the editor's entry lines. AddApplication fills the object from the editor and
 * Save writes it, while Load fills only the lists. NameProblem and ParameterProblem guard the
 * format, because a name becomes part of a key path and a parameter becomes one piece of a comma
 * list.
 */
#include "appbar/workspaceinfo.h"

#include "appbar/workspaceapplications.h"
#include "common/splitcommalist.h"
#include "feedwire/suiteconstants.h"
#include "platform/profilefile.h"
#include "platform/registrystore.h"

using namespace halv;

namespace {

const QString kApplications = QStringLiteral("Applications");
const QString kParams = QStringLiteral("Params");
const QString kSeparator = QStringLiteral(" - ");
const QString kNoParameter = QStringLiteral(" ");
// The codes were read into a buffer of this size; a longer value counts as missing.
constexpr qsizetype kMaxApplicationsBytes = 512;

QString keyOf(const QString& workspaceName)
{
    return WorkspaceInfo::WorkspacesKey() + QLatin1Char('\\') + workspaceName;
}

} // namespace

const QString& WorkspaceInfo::WorkspacesKey()
{
    static const QString key = halv::kSuiteInterfaceKey + QStringLiteral("\\Workspaces");
    return key;
}

// The name member is left as it was, and Save goes by that member, not by the name loaded here.
int WorkspaceInfo::Load(const QString& workspaceName)
{
    applications.clear();
    params.clear();
    if (workspaceName.isEmpty() || !NameProblem(workspaceName).isEmpty())
        return 0;

    // Opened only to learn whether the key exists; the reads below address it by path, so the
    // handle is closed at once.
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyOf(workspaceName), KeyRead, &key) != kRegSuccess)
        return 0;
    RegCloseKey(key);

    const auto codes = RegistryStore::value(RegRoot::CurrentUser, keyOf(workspaceName), kApplications);
    // When the codes are missing or too long, the list stays empty and the result is 0, even if
    // parameters are read below.
    if (codes && codes->data.size() <= kMaxApplicationsBytes) {
        QStringList pieces;
        SplitCommaList(codes->text(), pieces);
        for (const QString& piece : pieces)
            applications.append(ProfileFile::parseInt(piece));
    }
    const auto stored = RegistryStore::value(RegRoot::CurrentUser, keyOf(workspaceName), kParams);
    if (stored)
        SplitCommaList(stored->text(), params);
    return int(applications.size());
}

void WorkspaceInfo::AddApplication(const QString& workspaceName, const QStringList& entries,
                                   const QList<int>& codes)
{
    name = workspaceName;
    applications.clear();
    params.clear();
    // Stops at the shorter of the two lists, so each code added has its parameter at the same
    // index.
    for (qsizetype i = 0; i < entries.size() && i < codes.size(); ++i) {
        applications.append(codes[i]);
        params.append(EntryParameter(entries[i]));
    }
}

bool WorkspaceInfo::Save() const
{
    if (name.isEmpty())
        return true;
    if (!NameProblem(name).isEmpty())
        return false;
    QString codes, texts;
    // Both texts are complete before anything is written, so a refused parameter leaves the stored
    // workspace untouched. Codes 81 and 6 with "IBM" and "Tech" give "81,6," and "IBM,Tech,"; a
    // missing parameter is written as the blank, which keeps the lists parallel.
    for (qsizetype i = 0; i < applications.size(); ++i) {
        const QString param = i < params.size() ? params[i] : kNoParameter;
        if (!ParameterProblem(param).isEmpty())
            return false;
        codes += QString::number(applications[i]) + QLatin1Char(',');
        texts += param + QLatin1Char(',');
    }
    // Params is not written when writing Applications fails.
    return RegistryStore::writeString(RegRoot::CurrentUser, keyOf(name), kApplications, codes) == kRegSuccess
        && RegistryStore::writeString(RegRoot::CurrentUser, keyOf(name), kParams, texts) == kRegSuccess;
}

QString WorkspaceInfo::Parameter(int index) const
{
    // The params list can be shorter than applications after Load, so an index past its end means
    // no parameter.
    if (index < 0 || index >= params.size() || params[index] == kNoParameter)
        return {};
    return params[index];
}

bool WorkspaceInfo::DeleteWorkspaceKey(const QString& workspaceName)
{
    // An empty name or one with "\" would address the list key itself or a
    // key below another workspace.
    if (workspaceName.isEmpty() || !NameProblem(workspaceName).isEmpty())
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, WorkspacesKey(), KeyAllAccess, &key) != kRegSuccess)
        return false;
    // The result is kept so that the list key is closed whether or not the deletion worked.
    const bool deleted = RegDeleteKey(key, workspaceName) == kRegSuccess;
    RegCloseKey(key);
    return deleted;
}

QStringList WorkspaceInfo::WorkspaceNames()
{
    return RegistryStore::subKeys(RegRoot::CurrentUser, WorkspacesKey());
}

QString WorkspaceInfo::EntryText(int code, const QString& parameter)
{
    const QString name = WorkspaceApplications::DisplayName(code);
    return parameter.isEmpty() || parameter == kNoParameter ? name : name + kSeparator + parameter;
}

// Reverses EntryText: in "Chart - IBM" the separator is at 5 and the parameter starts at 8. The
// first separator counts, so a parameter may contain " - " itself, but a display name in the
// application table must not.
QString WorkspaceInfo::EntryParameter(const QString& entry)
{
    const qsizetype at = entry.indexOf(kSeparator);
    return at < 0 ? kNoParameter : entry.mid(at + kSeparator.size());
}

// An empty name passes here; Load, Save and DeleteWorkspaceKey test for it themselves.
QString WorkspaceInfo::NameProblem(const QString& workspaceName)
{
    if (workspaceName.contains(QLatin1Char('\\')))
        return QStringLiteral("A Workspace name cannot contain a backslash (\\).\n\n"
                              "Please enter a different name.");
    return {};
}

QString WorkspaceInfo::ParameterProblem(const QString& parameter)
{
    if (parameter.contains(QLatin1Char(',')))
        return QStringLiteral("\"%1\" cannot be used in a Workspace because it contains a comma (,).\n\n"
                              "Please enter a different one.")
            .arg(parameter);
    return {};
}
