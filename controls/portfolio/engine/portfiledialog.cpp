/*
 * Asks for a save path and holds it to the portfolio name rules. DoModal hands the system dialog
 * its options and AcceptName as a callback, which can turn a name down or replace it. The rules
 * themselves come from CheckPortfolioSaveName; here its verdict becomes a message or a question.
 * AskSaveFileName wraps the whole sequence for the save command.
 */
#include "controls/portfolio/engine/portfiledialog.h"

#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliosavename.h"
#include "platform/dialogs.h"

namespace halv::portfolio {

// The list of portfolios is copied, but the portfolios themselves are not owned. They and except
// must live until DoModal returns.
CPortFileDialog::CPortFileDialog(const QString& initialName, const std::vector<CPortfolio*>& portfolios,
                                 const CPortfolio* except, QWidget* parent)
    : m_initialName(initialName), m_portfolios(portfolios), m_except(except), m_parent(parent)
{
}

bool CPortFileDialog::AcceptName(QString& path)
{
    // The verdict has three outcomes here: a refusal shows its text and fails, a question needs a
    // Yes, and any other verdict accepts the name without a message.
    const PortfolioSaveName check = CheckPortfolioSaveName(path, m_portfolios, m_except);
    if (check.verdict == PortfolioSaveName::Refuse) {
        Dialogs::messageBox(m_parent, check.text, check.caption, check.flags);
        return false;
    }
    if (check.verdict == PortfolioSaveName::AskOverwrite
        && Dialogs::messageBox(m_parent, check.text, check.caption, check.flags) != IDYES)
        return false;
    // The caller's path becomes the checked one on acceptance. On the two failing ways out it is
    // left as typed.
    path = check.path;
    return true;
}

bool CPortFileDialog::DoModal()
{
    FileDialogOptions options;
    options.title = m_title;
    options.filter = kFileFilter;
    options.defaultExt = kExtension;
    options.initialDir = m_folder;
    options.fileName = m_initialName;
    // OFN_OVERWRITEPROMPT is not set, because AcceptName puts the overwrite question itself.
    // OFN_NOCHANGEDIR keeps browsing from moving the process's current directory.
    options.flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_SHAREAWARE | OFN_EXPLORER;
    options.acceptName = [this](QString& path) { return AcceptName(path); };
    // A cancelled dialog gives no value, which is stored as an empty path. This also clears the
    // choice of an earlier DoModal.
    m_chosen = Dialogs::getSaveFileName(m_parent, options).value_or(QString());
    return !m_chosen.isEmpty();
}

QString CPortFileDialog::AskSaveFileName(const QString& name, const QString& folder,
                                         const std::vector<CPortfolio*>& portfolios, QWidget* parent)
{
    // The dot is added here, so kExtension must not have one. The null pointer excepts no
    // portfolio from the name check.
    CPortFileDialog dialog(name + QLatin1Char('.') + kExtension, portfolios, nullptr, parent);
    dialog.SetTitle(kSaveTitle);
    dialog.SetInitialFolder(folder);
    return dialog.DoModal() ? dialog.ChosenPath() : QString();
}

} // namespace halv::portfolio
