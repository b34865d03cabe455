// The portfolio window's files: the portfolios it reopens, Add New, Open,
// Save and Save As, and the question at the close.

#include "controls/portfolio/window/mainpopup.h"

#include "common/halvregbase.h"
#include "common/recoverycopy.h"
#include "controls/portfolio/engine/portfiledialog.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "controls/portfolio/engine/portfoliolog.h"
#include "controls/portfolio/window/addportdlg.h"
#include "controls/portfolio/window/mainpopupshared.h"
#include "controls/portfolio/window/porttreectrl.h"
#include "platform/dialogs.h"

#include <QFileInfo>
#include <QTreeWidgetItem>
#include <algorithm>

namespace halv::portfolio {

// ---------------------------------------------------------------- files

std::vector<CPortfolio*> MainPopUp::AllPortfolioList() const
{
    // The pointers are borrowed: m_portfolios keeps ownership, and they hold only while the entry
    // exists. Closed portfolios are included, as m_open is not tested.
    std::vector<CPortfolio*> all;
    for (const auto& p : m_portfolios)
        all.push_back(p.get());
    return all;
}

// Null is accepted and counts as not open.
bool MainPopUp::IsOpen(const CPortfolio* portfolio) const
{
    return portfolio && portfolio->m_open;
}

int MainPopUp::OpenCount() const
{
    return int(std::count_if(m_portfolios.begin(), m_portfolios.end(), [](const auto& p) { return p->m_open; }));
}

// Only fills m_portfolios; ShowOpenedPortfolios puts them in the tree. A file that gives no
// portfolio is skipped and the rest still load. The list passed to the reader is rebuilt for each
// path, so it includes the portfolios read earlier in this loop.
void MainPopUp::OpenListedFiles()
{
    for (const QString& path : m_files.Files()) {
        auto portfolio = ReadPortfolioFile(path, AllPortfolioList(), nullptr);
        if (!portfolio)
            continue;
        portfolio->m_fileInfo->SetModified(false);
        m_portfolios.push_back(std::move(portfolio));
    }
}

void MainPopUp::ShowOpenedPortfolios()
{
    if (m_portfolios.empty()) {
        BuildColumns(false, kBoth, nullptr);
        return;
    }
    EnablePortfolioButtons(true);
    for (const auto& p : m_portfolios) {
        p->RecalcTotals();
        // Cleared after RecalcTotals, so whatever the recalculation did to the flag, a freshly
        // read portfolio does not raise the save question at the close.
        p->m_fileInfo->SetModified(false);
        AddPortfolioToTree(p.get());
        AddInvestmentsToTree(p.get());
    }
    // Counts portfolios and their investments together. One portfolio without investments gives 1
    // and nothing is expanded; one with three gives 1 + 3 = 4 and is expanded.
    int items = 0;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        items += 1 + m_tree->topLevelItem(i)->childCount();
    if (items >= 2)
        ExpandPortfoliosWithInvestments();
    // The cast relies on m_treeItem, so the portfolios must be in the tree before this point.
    auto* first = static_cast<QTreeWidgetItem*>(m_portfolios.front()->m_treeItem);
    if (m_tree->currentItem() != first)
        m_tree->setCurrentItem(first);
}

void MainPopUp::ExpandPortfoliosWithInvestments()
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->childCount() > 0)
            m_tree->topLevelItem(i)->setExpanded(true);
}

void MainPopUp::AddNewPortfolio()
{
    if (m_settings.m_useWizard) {
        RunNewPortfolioWizard({}, {});
        return;
    }
    AddPortDlg dialog(AllPortfolioList(), this);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    if (dialog.RunWizard()) {
        // Choosing the wizard in the dialog also changes the setting, so the next Add New goes
        // straight to the wizard, with no name or balance filled in.
        m_settings.m_useWizard = true;
        RunNewPortfolioWizard(dialog.Name(), dialog.BalanceText());
        return;
    }
    std::unique_ptr<CPortfolio> created = dialog.TakeCreated();
    if (!created)
        return;
    // The raw pointer is taken first because the move below leaves created null.
    CPortfolio* p = created.get();
    m_portfolios.push_back(std::move(created));
    p->RecalcTotals();
    // Unlike a portfolio read from a file, a new one starts out as changed, since its contents are
    // not on disk yet.
    p->m_fileInfo->MarkChanged();
    AddPortfolioToTree(p);
    m_tree->setCurrentItem(static_cast<QTreeWidgetItem*>(p->m_treeItem));
    EnablePortfolioButtons(true);
}

void MainPopUp::OpenPortfolios()
{
    FileDialogOptions options;
    options.title = kOpenTitle;
    options.filter = kFileFilter;
    options.defaultExt = kExtension;
    options.initialDir = CHalvRegBase().GetBaseFolder();
    options.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    std::vector<CPortfolio*> read;
    for (const QString& path : Dialogs::getOpenFileNames(this, options)) {
        auto portfolio = ReadPortfolioFile(path, AllPortfolioList(), nullptr);
        if (!portfolio)
            continue;
        CPortfolio* p = portfolio.get();
        p->RecalcTotals();
        p->m_fileInfo->SetModified(false);
        m_portfolios.push_back(std::move(portfolio));
        AddPortfolioToTree(p);
        AddInvestmentsToTree(p);
        read.push_back(p);
    }
    // After several files the topmost tree item is selected, whichever portfolio that is; after a
    // single file, the one just read.
    if (read.size() > 1) {
        ExpandPortfoliosWithInvestments();
        if (m_tree->topLevelItemCount() > 0)
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
    } else if (read.size() == 1) {
        auto* item = static_cast<QTreeWidgetItem*>(read.front()->m_treeItem);
        if (item->childCount() > 0)
            item->setExpanded(true);
        m_tree->setCurrentItem(item);
    }
    if (!m_portfolios.empty())
        EnablePortfolioButtons(true);
    // The result is ignored: without a live link the portfolios still open, only without new
    // quotes.
    if (!read.empty())
        RequestQuotes();
}

bool MainPopUp::SavePortfolio()
{
    // Refreshes m_current before it is used; Save itself deals with null, so no check is needed
    // here.
    GetCurrentSelection();
    return Save(m_current);
}

bool MainPopUp::SavePortfolioAs()
{
    GetCurrentSelection();
    if (!m_current) {
        messageBox(this, kSelectToSaveText, kCaption, MB_OK);
        return false;
    }
    return SaveAs(m_current);
}

bool MainPopUp::Save(CPortfolio* p)
{
    if (!p) {
        messageBox(this, kSelectToSaveText, kCaption, MB_OK);
        return false;
    }
    // A portfolio with no file, or one renamed, needs a path chosen by the user; otherwise its own
    // file is rewritten.
    if (p->m_filePath.isEmpty() || p->m_nameChanged)
        return SaveAs(p);
    return WriteTo(p, p->m_filePath);
}

bool MainPopUp::SaveAs(CPortfolio* p)
{
    // A renamed portfolio is still proposed under its old file name.
    const QFileInfo file(p->m_filePath);
    // With no path, the name "Growth" is proposed as "Growth." plus kExtension, in the base
    // folder. With a path, both the file name and the folder come from it.
    const QString proposed = p->m_filePath.isEmpty() ? p->m_name + QLatin1Char('.') + kExtension : file.fileName();
    CPortFileDialog dialog(proposed, OpenPortfolioList(), p, this);
    dialog.SetTitle(kSaveTitle);
    dialog.SetInitialFolder(p->m_filePath.isEmpty() ? CHalvRegBase().GetBaseFolder() : file.absolutePath());
    if (!dialog.DoModal())
        return false;
    return WriteTo(p, dialog.ChosenPath());
}

// The last step of both Save and SaveAs. A declined overwrite and a failed write both return
// false, so AskToSaveChanges treats either as unsaved.
bool MainPopUp::WriteTo(CPortfolio* p, const QString& path)
{
    // The whole file is written anew and renamed over the old one, so a
    // rewrite never deletes the old file first, and a failed write leaves it
    // and the portfolio's changed state as they were.
    // Another window or program saved the file since it was read here.
    if (PortfolioFile::ChangedSinceRead(*p, path)
        && messageBox(this, kChangedOnDiskText.arg(path), kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    QString error;
    if (!p->Save(path, &error)) {
        qCWarning(lcPortfolio) << "cannot save" << path << error;
        messageBox(this, error, kCaption, MB_OK | MB_ICONSTOP);
        return false;
    }
    return true;
}

// Returns true when no edits are left undecided; a No counts as decided, while a Yes followed by a
// cancelled Save As does not. With A, B and C modified, if A is saved and B's question is ended, C
// is not asked: unsaved receives B and C, and the result is false.
bool MainPopUp::AskToSaveChanges(std::vector<CPortfolio*>* unsaved)
{
    if (m_askedToSave)
        return true;
    // Set before the first question, so a call that arrives while a box is up returns at once
    // instead of asking again.
    m_askedToSave = true;
    bool saved = true;
    bool ended = false;
    for (const auto& p : m_portfolios) {
        if (!p->m_open || !p->m_fileInfo->IsModified())
            continue;
        // A question a close ended is no answer, and the ones after it are
        // not asked: each keeps its edits as a failed save does.
        const int answer =
            ended ? IDENDED : messageBox(this, kSaveOnCloseText.arg(p->m_name), kCaption, MB_YESNO | MB_ICONQUESTION);
        ended = Dialogs::ended(answer);
        if (ended || (answer == IDYES && !Save(p.get()))) {
            saved = false;
            if (unsaved)
                unsaved->push_back(p.get());
        }
    }
    // A save the user asked for did not happen, or nobody answered: the
    // edits stay, and the next close asks again (or keeps a recovery copy).
    if (!saved) {
        qCInfo(lcPortfolio) << (ended ? "the close question was ended unanswered; the edits stay"
                                      : "a save asked for at the close failed; the window stays");
        m_askedToSave = false;
    }
    return saved;
}

void MainPopUp::AskAtAForcedClose()
{
    std::vector<CPortfolio*> unsaved;
    if (AskToSaveChanges(&unsaved))
        return;
    KeepRecoveryCopies(unsaved);
    // AskToSaveChanges reset this flag when it returned false. It is set again because the
    // recovery step has now dealt with the edits, and a later call must not repeat the questions.
    m_askedToSave = true;
}

void MainPopUp::KeepRecoveryCopies(const std::vector<CPortfolio*>& unsaved)
{
    for (CPortfolio* p : unsaved) {
        const QFileInfo own(p->m_filePath);
        // The file's own folder is listed ahead of the base folder; a portfolio never saved has
        // only the base folder.
        QStringList folders;
        if (!p->m_filePath.isEmpty())
            folders << own.absolutePath();
        folders << CHalvRegBase().GetBaseFolder();
        // Comes before Keep because the callback writes *p as it stands when called.
        p->UpdateTexts();
        // The copy is named after the file without its last suffix, so "my.fund.x" gives
        // "my.fund", or after the portfolio if it has no file. Writing bypasses WriteTo, so its
        // overwrite question is not asked.
        const RecoveryCopy::Outcome copy = RecoveryCopy::Keep(
            folders, p->m_filePath.isEmpty() ? p->m_name : own.completeBaseName(), kExtension, p->m_filePath,
            [p](const QString& path, QString* why) { return PortfolioFile::Write(*p, path, why); });
        // An empty kept path means no copy was made. The user is told why, and the loop goes on to
        // the remaining portfolios.
        if (copy.kept.isEmpty()) {
            qCWarning(lcPortfolio) << "the unsaved changes of" << p->m_name << "were lost:" << copy.why;
            messageBox(this, kRecoveryLostText.arg(p->m_name, copy.why), kCaption, MB_OK | MB_ICONSTOP);
            continue;
        }
        qCWarning(lcPortfolio) << "the unsaved changes of" << p->m_name << "were kept in" << copy.kept;
        messageBox(this, kRecoveryKeptText.arg(p->m_name, copy.kept), kCaption, MB_OK | MB_ICONEXCLAMATION);
    }
}

} // namespace halv::portfolio
