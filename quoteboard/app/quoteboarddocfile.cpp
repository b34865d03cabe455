// The list document's file: new, open, save, close.

#include "quoteboard/app/quoteboarddoc.h"

#include "common/quoteboardreg.h"
#include "common/recoverycopy.h"
#include "platform/dialogs.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboardview.h"
#include "quoteboard/app/wiznewqbstart.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/valuetext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <mutex>

#include <sys/stat.h>

namespace halv {

using namespace qbapp;
using qb::Text;

QString CQuoteboardDoc::TitleOf(const QString& path)
{
    // The file's own name, not a link's: the window holding a list is found
    // by its caption, whichever name the list was opened by.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The canonical path is empty for a file that does not exist, and then the name is taken from
    // the path as given.
    QString name = QFileInfo(canonical.isEmpty() ? path : canonical).fileName();
    // The case is ignored, so an extension typed in capitals is taken off the title as well.
    if (name.endsWith(Text(kListExtension), Qt::CaseInsensitive))
        name.chop(qsizetype(kListExtension.size()));
    return name;
}

// Makes a number that stands for the file itself, whichever path names it. 0 is kept for "no
// path". A file's key changes once it exists, because its identity then moves from the path to the
// inode.
WParam CQuoteboardDoc::FileKey(const QString& path)
{
    if (path.isEmpty())
        return 0;
    // The device and the inode: a hard link of another name is the same
    // file, which no name shows. A file not there yet goes by its path.
    QByteArray identity;
    struct stat st {};
    // stat follows symbolic links, so a link and its target give the same key.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        // The leading words "inode" and "path" keep the two kinds of identity from ever being the
        // same text.
        identity = "inode " + QByteArray::number(qulonglong(st.st_dev)) + ' ' + QByteArray::number(qulonglong(st.st_ino));
    } else {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        identity = "path " + (canonical.isEmpty() ? info.absoluteFilePath() : canonical).toUtf8();
    }
    const QByteArray digest = QCryptographicHash::hash(identity, QCryptographicHash::Sha1);
    WParam key = 0;
    // Takes as many leading bytes of the 20-byte digest as a WParam holds. Should they all be
    // zero, 1 is returned, so that 0 still means only an empty path.
    std::memcpy(&key, digest.constData(), sizeof key);
    return key == 0 ? 1 : key;
}

// A relative name is taken from the lists folder, not from the current directory. An empty path
// stays empty, since joining it would give the folder itself.
QString CQuoteboardDoc::ResolveListPath(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isAbsolute())
        return path;
    QString folder;
    CQuoteboardReg().GetMyListsFolder(folder);
    return QDir(folder).absoluteFilePath(path);
}

// Clears the way for a new or an opened list. The unwatching comes before Reset because it needs
// the symbols that are still in the tables.
void CQuoteboardDoc::ResetDocument()
{
    UnwatchAllSymbols();
    auto& settings = m_files.GetSettings();
    // Each reset counts as one event towards the automatic backup. The answer is kept until the
    // old list has been cleared away, and the backup is made further down.
    const bool backupDue = m_backup.CountEvent(settings.runCounts, settings.autoBackup != 0,
                                               settings.backupInterval);
    Reset();
    news.RemoveAll();
    tables.columns.Initialise();
    {
        // Hashes still queued belong to the old list and would be refreshed against the new one.
        std::lock_guard lock(updateMap);
        for (long hash : updateMap.Keys())
            updateMap.RemoveKey(hash);
    }
    if (m_view)
        m_view->ResetView();
    alwaysOnTop = 0;
    useDefaultAlignment = true;
    if (backupDue)
        BackupAllLists(false);
    if (m_view)
        m_view->SetShowShading(m_files.GetSettings().showShading != 0);
    // Left to the end, so that nothing done during the reset leaves the document marked as
    // changed.
    m_modified = false;
}

// Builds an empty list with the default columns, or a filled one when the wizard is completed. It
// returns true in both cases, even if saving the wizard's list fails.
bool CQuoteboardDoc::OnNewDocument()
{
    SetStatus(Text(kCreating), 0);
    QString folder;
    CQuoteboardReg().GetMyListsFolder(folder);
    QDir::setCurrent(folder);
    ResetDocument();
    // The first new list of a process (the one made at start-up) never
    // shows the wizard; a cancelled wizard leaves the default columns.
    const bool finished = m_newDocuments > 0 && m_files.GetSettings().useWizard != 0 && RunNewListWizard();
    // RunNewListWizard sets the columns, title and path itself, so the defaults are applied only
    // when it did not run or was cancelled.
    if (!finished) {
        tables.columns.ApplyNameList(m_files.GetSettings().defaultColumnNames);
        m_title = Text(kUntitled);
        m_path.clear();
    }
    ++m_newDocuments;
    showStatusBar = showToolBar = showRowNumbers = true;
    if (m_frame) {
        m_frame->ApplyDocumentPlacement();
        m_frame->ShowToolBars(true);
        m_frame->ShowStatusBar(true);
        m_frame->UpdateCaption();
    }
    SetStatus(Text(kReady), 0);
    if (m_view) {
        m_view->RebuildGrid();
        m_view->AutoSizeColumns(true);
    }
    // The wizard has only filled the tables, so its symbols are watched here, after the grid is
    // rebuilt. If the save is declined or fails, control falls through and the list stays marked
    // as changed.
    if (finished) {
        WatchAllSymbols();
        if (m_view)
            m_view->RefreshAllSymbols();
        // Saved at once under its name in the lists folder.
        if (OnSaveDocument(m_path))
            return true;
    }
    // A new list counts as changed: its columns were just sized.
    m_modified = true;
    return true;
}

bool CQuoteboardDoc::RunNewListWizard()
{
    QString folder;
    CQuoteboardReg().GetMyListsFolder(folder);
    CWizNewQBStart start(folder, tables.columns, m_frame);
    if (!m_sponsorLibrary.isEmpty())
        start.SetSponsorLibrary(m_sponsorLibrary);
    start.ColumnNames() = m_files.GetSettings().defaultColumnNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Cancelling leaves before the wizard's answers are applied to the document.
    if (start.DoModal() != IDOK)
        return false;
    // Rebuilds the form that ApplyNameList takes, with a semicolon after each name: Last and Bid
    // become "Last;Bid;".
    QString names;
    for (const QString& name : start.ColumnNames())
        names += name + QLatin1Char(';');
    tables.columns.ApplyNameList(names);
    // Items take rows from 1 upward, and an annotation uses up a row just as a symbol does: a
    // symbol, an annotation and a symbol land in rows 1, 2 and 3.
    int row = 1;
    for (const QString& item : start.Items().Items()) {
        if (item.startsWith(QLatin1Char(qb::kAnnotationMark)))
            tables.annotations.SetText(row, item);
        else
            tables.symbols.AddSymbol(item, row, true);
        ++row;
    }
    m_title = start.Name();
    QDir::setCurrent(folder);
    // Only the path is set here; OnNewDocument writes the file once the grid has been built.
    m_path = QDir(folder).absoluteFilePath(start.Name() + Text(kListExtension));
    return true;
}

// Checks the file, clears the old list, reads the new one, then watches its symbols. The two
// refusals above ResetDocument leave the open list as it was; a failure in ReadListFile comes
// after the old list has been cleared.
bool CQuoteboardDoc::OnOpenDocument(const QString& given)
{
    const QString path = ResolveListPath(given);
    if (!QFileInfo(path).isFile()) {
        qCWarning(lcQuoteboard, "no list file %s", qUtf8Printable(path));
        messageBox(m_frame, Text(kOpenFailed).arg(path), Text(kAppTitle), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // A file that is no list is refused before the open list is touched, so
    // no save can put an empty list in its place.
    QString why;
    if (!CQuoteboardFileManager::IsListFile(path, why)) {
        qCWarning(lcQuoteboard, "%s refused: %s", qUtf8Printable(path), qUtf8Printable(why));
        messageBox(m_frame, Text(kOpenRefused).arg(path, why), Text(kAppTitle), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Set for the whole load, so each way out from here on has to clear it again.
    m_loading = true;
    SetStatus(Text(kOpening), 0);
    ResetDocument();
    if (!m_files.ReadListFile(path, &why)) {
        m_loading = false;
        SetStatus(Text(kReady), 0);
        messageBox(m_frame, Text(kOpenRefused).arg(path, why), Text(kAppTitle), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_path = QFileInfo(path).absoluteFilePath();
    m_title = TitleOf(path);
    if (m_frame) {
        m_frame->AddRecentFile(m_path);
        m_frame->ShowToolBars(showToolBar);
        m_frame->ShowStatusBar(showStatusBar);
        m_frame->UpdateCaption();
    }
    // Applies the file's flag to the row-number column.
    showRowNumbers = !showRowNumbers;
    OnRowNumbers();
    if (m_view)
        m_view->RebuildGrid();
    WatchAllSymbols();
    SetStatus(Text(kReady), 0);
    m_loading = false;
    // Has to come after OnRowNumbers, which marks the document as changed.
    m_modified = false;
    if (m_view)
        m_view->RefreshAllSymbols();
    // Asked for last, so the message about what could not be kept appears over the loaded list.
    const QString losses = m_files.LossText(path);
    if (!losses.isEmpty())
        messageBox(m_frame, losses, Text(kAppTitle), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

// Returns true only once the file is written. A declined question or a failed write leaves the
// path, title and changed mark as they were, so the edits still count as unsaved.
bool CQuoteboardDoc::OnSaveDocument(const QString& path)
{
    if (m_files.ChangedOnDisk(path)
        && messageBox(m_frame, Text(kChangedOnDisk).arg(path), Text(kAppTitle), MB_YESNO | MB_ICONEXCLAMATION)
               != IDYES)
        return false;
    // Moved or deleted: the list is written there again only when the user
    // says so; a moved copy is never touched.
    if (m_files.GoneFromDisk(path)
        && messageBox(m_frame, Text(kGoneFromDisk).arg(path), Text(kAppTitle), MB_YESNO | MB_ICONEXCLAMATION)
               != IDYES)
        return false;
    SetStatus(Text(kSaving).arg(m_title), 0);
    // The window's placement is put into the document before the write, so that the file carries
    // it.
    if (m_frame)
        m_frame->StorePlacement(*this);
    const bool saved = m_files.SaveListFile(path);
    SetStatus(Text(kReady), 0);
    if (!saved) {
        messageBox(m_frame, Text(kSaveFailed).arg(path, m_files.LastError()), Text(kAppTitle),
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The document takes over the path it was saved to, which is how a first save gives an
    // untitled list its name.
    m_path = QFileInfo(path).absoluteFilePath();
    m_title = TitleOf(path);
    m_modified = false;
    if (m_frame) {
        m_frame->AddRecentFile(m_path);
        m_frame->UpdateCaption();
    }
    return true;
}

bool CQuoteboardDoc::DoFileSave()
{
    QString path = m_path;
    if (path.isEmpty()) {
        FileDialogOptions options;
        options.filter = Text(kListFilter);
        // The dialog takes the extension without its dot, so the first character is dropped.
        options.defaultExt = Text(kListExtension).mid(1);
        options.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        options.fileName = m_title;
        CQuoteboardReg().GetMyListsFolder(options.initialDir);
        const auto chosen = Dialogs::getSaveFileName(m_frame, options);
        // A cancelled dialog counts as not saved, which makes SaveModified return false too.
        if (!chosen)
            return false;
        path = *chosen;
    }
    return OnSaveDocument(path);
}

// True tells the caller that the list may be dropped: nothing was changed, the save succeeded, or
// the user said No. After a Yes the result of the save decides, so a failed one keeps the list
// open.
bool CQuoteboardDoc::SaveModified()
{
    if (!m_modified)
        return true;
    const int answer = messageBox(m_frame, Text(kSaveChanges).arg(m_title), Text(kAppTitle),
                                  MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDYES)
        return DoFileSave();
    // Only the user's No lets the edits go: Cancel, or a question a close
    // ended unanswered, keeps them.
    return answer == IDNO;
}

// Returns the path of the copy, or an empty string both when there was nothing to keep and when
// the copy failed; the user is told in the second case.
QString CQuoteboardDoc::KeepRecoveryCopy()
{
    if (!m_modified)
        return {};
    QStringList folders;
    // The list's own folder is put ahead of the lists folder; an untitled list has only the
    // latter.
    if (!m_path.isEmpty())
        folders << QFileInfo(m_path).absolutePath();
    QString listsFolder;
    CQuoteboardReg().GetMyListsFolder(listsFolder);
    folders << listsFolder;
    const QString base = m_title.isEmpty() ? Text(kUntitled) : m_title;
    if (m_frame)
        m_frame->StorePlacement(*this);
    // The callback writes with WriteListFile and hands on the error text on failure. The
    // document's path and changed mark are not touched, so a kept copy does not count as a save.
    const RecoveryCopy::Outcome copy =
        RecoveryCopy::Keep(folders, base, Text(kListExtension).mid(1), m_path, [this](const QString& path, QString* why) {
            if (m_files.WriteListFile(path))
                return true;
            *why = m_files.LastError();
            return false;
        });
    if (!copy.kept.isEmpty()) {
        qCWarning(lcQuoteboard, "the unsaved changes of %s were kept in %s", qUtf8Printable(base),
                  qUtf8Printable(copy.kept));
        messageBox(m_frame, Text(kRecoveryKept).arg(base, copy.kept), Text(kAppTitle), MB_OK | MB_ICONEXCLAMATION);
        return copy.kept;
    }
    qCWarning(lcQuoteboard, "the unsaved changes of %s were lost: %s", qUtf8Printable(base), qUtf8Printable(copy.why));
    messageBox(m_frame, Text(kRecoveryLost).arg(base, copy.tried, copy.why), Text(kAppTitle), MB_OK | MB_ICONEXCLAMATION);
    return {};
}

void CQuoteboardDoc::OnCloseDocument()
{
    // Comes first because it walks the symbol map, which is emptied below.
    UnwatchAllSymbols();
    tables.columns.Initialise();
    tables.settings.SetDefaults();
    alerts.ClearAlerts(0);
    alerts.ClearAlerts(1);
    if (m_view)
        m_view->ClearGrid();
    tables.symbols.RemoveAll();
    // The row index is built from the symbols, so it is renewed once they are gone and holds no
    // row of the closed list.
    tables.symbols.RebuildRowIndex();
}

} // namespace halv
