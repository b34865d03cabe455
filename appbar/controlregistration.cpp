/*
 * Reads two start-up values from the registry and, if the flag asks for it, has each control
 * library in a folder register itself while a progress window shows the steps. ReadStartupValues
 * is the conditional way in, and RegisterControls can also be called directly to repeat the work.
 * Progress lines go both to the window and to m_lines, where they stay readable after the window
 * has gone.
 */
#include "appbar/controlregistration.h"

#include "appbar/registeringcontrols.h"
#include "feedwire/suiteconstants.h"
#include "platform/controlhost.h"
#include "platform/registrystore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace halv;

namespace {
const QString kRegister = QStringLiteral("Register");
const QString kSponsorValue = QStringLiteral("DefaultSponsor");
} // namespace

const QString& CControlRegistration::LoginKey()
{
    static const QString key = halv::kLoginKey;
    return key;
}

bool CControlRegistration::ReadStartupValues(QWidget* parent)
{
    // The defaults are set first, so a missing key or value means registering and sponsor 9.
    m_register = true;
    m_sponsor = kDefaultSponsor;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, LoginKey(), KeyRead, &key) == kRegSuccess) {
        uint32_t number = 0;
        uint32_t type = 0;
        uint32_t size = sizeof(number);
        // A value of another length is ignored and the default stands. Of the readable values only
        // 1 sets the flag; 0 and 2 both clear it.
        if (RegQueryValueEx(key, kRegister, &type, &number, &size) == kRegSuccess && size == sizeof(number))
            m_register = number == 1;
        // The query writes the stored length into size, so it must be reset before the second
        // call.
        size = sizeof(number);
        if (RegQueryValueEx(key, kSponsorValue, &type, &number, &size) == kRegSuccess
            && size == sizeof(number))
            m_sponsor = number;
        RegCloseKey(key);
    }
    if (!m_register)
        return false;
    // A refused write is logged by the registry store; registering again next start does no harm.
    RegistryStore::writeDword(RegRoot::CurrentUser, LoginKey(), kRegister, 0);
    // The stored flag is written before the work starts, so a run that breaks off is not repeated
    // at each start. m_register keeps the value that was read and stays true.
    RegisterControls(parent);
    return true;
}

QString CControlRegistration::ControlsFolder()
{
    // The ".." is folded in the text alone: a program in /opt/suite/bin gives
    // /opt/suite/lib/halv/controls.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/halv/controls"));
}

QStringList CControlRegistration::ControlFiles(const QString& folder)
{
    // A folder that does not exist gives an empty list, and RegisterControls then reports no
    // lines.
    return QDir(folder).entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
}

QString CControlRegistration::WaitText(const QString& productName)
{
    if (productName.isEmpty())
        return QStringLiteral("Please wait while we configure Halv.Nyro for optimal performance...");
    return QStringLiteral("Please wait while we configure %1 for optimal performance...").arg(productName);
}

void CControlRegistration::RegisterControls(QWidget* parent, const QString& folder)
{
    // Lines of an earlier run are dropped, so m_lines describes the latest one only.
    m_lines.clear();
    const QString dir = folder.isEmpty() ? ControlsFolder() : folder;

    // The branding library is optional; without it the suite's own name shows.
    CRegisteringControls progress(parent);
    progress.SetWaitText(WaitText());
    progress.show();
    progress.raise();

    auto report = [&](const QString& line) {
        m_lines.append(line);
        progress.SetProgress(line);
    };
    // Each library yields two lines, a start and an outcome. A failure is reported and the loop
    // goes on to the next file.
    for (const QString& file : ControlFiles(dir)) {
        report(QStringLiteral("Registering %1...").arg(file));
        // The result of the library's own registration is not examined.
        if (ControlHost::registerServer(QFileInfo(QDir(dir), file).absoluteFilePath()))
            report(QStringLiteral("Registration complete: %1").arg(file));
        else
            report(QStringLiteral("Registration failed: %1").arg(file));
    }
}
