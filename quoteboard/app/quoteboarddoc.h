#pragma once

// The one document of a Quoteboard process: a watch list's tables (from the
// list document), its file, and the data road from the level-1 store to the
// view's cells. The frame queues the hashes the store reports; the view's
// timer makes the document refresh each queued symbol once.

#include "datalayer/fundamentalrec.h"
#include "datalayer/quoterec.h"
#include "outside/grid/griddefs.h"
#include "platform/windowmessages.h"
#include "quoteboard/app/celltable.h"
#include "quoteboard/core/cellsettingstarget.h"
#include "quoteboard/core/listbackup.h"
#include "quoteboard/core/listdocument.h"
#include "quoteboard/core/newsmap.h"
#include "quoteboard/core/quoteboardfilemanager.h"
#include "quoteboard/app/sort.h"
#include "quoteboard/core/symbolupdatemap.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace halv {

class CMainFrame;
class CPopupDialog;
class FeedLinkState;
class CQuoteboardView;

class CQuoteboardDoc : public CListDocument {
public:
    // withRegistry false: the built-in program settings (benchmarks).
    explicit CQuoteboardDoc(bool withRegistry = true);
    ~CQuoteboardDoc() override;

    void SetWindows(CMainFrame* frame, CQuoteboardView* view);
    // The frame's headline link, which the status bar and the "News" and
    // "Latest Headline" columns follow; null when there is none.
    void SetHeadlineLink(const FeedLinkState* link) { m_headlineLink = link; }
    // While the headline link is down or does not answer the counts and
    // headlines stand still.
    bool HeadlinesStale() const;
    // Shows the headline link as it is now: in the status bar when it is
    // stale, and the headline columns greyed.
    void ShowHeadlineLink();
    // The level-1 link of the quotes; null when there is none. The list
    // closes itself when it is lost; while the feed does not answer, the
    // status bar says so and the values are greyed, the list kept.
    void SetQuoteLink(const FeedLinkState* link) { m_quoteLink = link; }
    // The feed of the quotes does not answer.
    bool QuotesStale() const;
    void ShowQuoteLink();
    CQuoteboardView* View() const { return m_view; }
    CMainFrame* Frame() const { return m_frame; }
    CQuoteboardFileManager& Files() { return m_files; }

    // --- file
    bool OnNewDocument();
    // A relative path is taken from the "My Watch Lists" folder.
    bool OnOpenDocument(const QString& path);
    bool OnSaveDocument(const QString& path);
    // Save, or Save As without a path.
    bool DoFileSave();
    // The save question for a modified list; false when the user cancels.
    bool SaveModified();
    // For a close that goes on whatever the answer: when the list still has
    // changes no save took, writes them to a new file beside the list (or
    // in the lists folder), never over it, and names it in a message.
    // Returns that file, empty when none was written.
    QString KeepRecoveryCopy();
    void OnCloseDocument();
    void ResetDocument();

    QString GetTitle() const { return m_title; }
    QString GetPathName() const { return m_path; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    bool IsLoading() const { return m_loading; }
    void SetLoading(bool loading) { m_loading = loading; }
    // A list's title is its file name without ".wat"; through links, the
    // name of the file they lead to.
    static QString TitleOf(const QString& path);
    // The same number for every name of one file, hard links included (its
    // device and inode; for a file not there, its canonical path, else its
    // absolute one); 0 for no path.
    static WParam FileKey(const QString& path);
    static QString ResolveListPath(const QString& path);

    // --- feed
    void WatchSymbol(const QString& symbol);
    void UnwatchSymbol(const QString& symbol);
    void WatchAllSymbols();
    // Asks the lookup port for the story counts of the symbols (one request).
    void LookupStoryCounts(const std::vector<QString>& symbols);
    // A headline line from the frame's news stream: the rows of its symbols
    // are refreshed; returns the symbols ("IBM,MSFT,") for the news alerts.
    QString ApplyHeadline(const QString& line);
    // A fired alert's new value from its notice.
    void ApplyAlertReset(const QString& text);
    // Marks the Alerts cells of the symbol's rows for repainting and refreshes them.
    void RefreshSymbolRows(const QString& symbol);
    void UnwatchAllSymbols();
    // The frame's paint handler: true when the hash was not queued yet.
    bool QueueSymbol(uint32_t hash);
    // True when its time ran out with symbols still queued.
    bool RefreshDirtySymbols();
    void RefreshSymbol(uint32_t hash);
    void EvaluateSymbolAlerts(const QString& symbol);

    double GetQuoteValue(const QString& symbol, int catalogRow) const override;
    double GetFundamentalValue(const QString& symbol, int catalogRow) const override;
    // For the alert editor: the catalogue rows whose values read as numbers
    // with their names, then the News column, and every symbol of the list.
    struct NumericColumns {
        std::vector<int> ids;
        QStringList names;
        QStringList symbols;
    };
    NumericColumns GetNumericColumns() const;

    // The text and state cache of every grid cell, sized with the grid.
    void ResizeCellStates(int rows, int columns);
    // After the grid was laid out again: every cell is written anew at its
    // symbol's next refresh.
    void InvalidateRefreshCache();

    // Charts, Time & Sales, Snap Quote and News for the focus row's symbol.
    void OnLaunch(int command);
    // The symbol of the grid's focus row when it is a data row; else empty.
    QString FocusSymbol() const;
    // The open popup of a launch command, if any.
    CPopupDialog* Popup(int command) const;
    // Closes the popups the list opened, each with its own close; true once
    // none is left. One inside a question of its own goes once its code has
    // returned, so a later call may still find it.
    bool ClosePopups();
    // Shows or hides the row-number column.
    void OnRowNumbers();
    void OnHelp();

    // Commands of the alert, settings, backup and export parts; they do
    // nothing until those parts fill them in.
    void OnAlerts();
    // Runs "Symbol Alerts" on a copy of the live alerts; true when accepted.
    bool EditAlerts();
    void OnSettings();
    void OnBackup();
    void OnExportToFile();
    // Copies every list into the backup folder after the reminder (only
    // when not asked for and reminders are on) and the folder dialog.
    bool BackupAllLists(bool onRequest);
    // Where the "Cell" page applies: the grid's selection, or the whole list.
    CCellSettingsTarget SettingsTarget() const;
    // The grid again after its formatting changed.
    void RedrawCells();
    // The options dialog, then the save dialog, then the file.
    bool ExportList(const QStringList& names, const QStringList& formulaColumns, const QString& text);
    // The folder new lists are saved into; the wizard's sponsor library.
    void SetSponsorLibrary(const QString& path) { m_sponsorLibrary = path; }

    // --- editing
    enum StructureAction {
        kMoveColumnLeft = 0,
        kMoveColumnRight = 1,
        kMoveRowUp = 2,
        kMoveRowDown = 3,
        kInsertColumn = 4,
        kDeleteColumn = 5,
        kInsertRow = 6,
        kDeleteRow = 7,
    };
    // Moves a column or row (first: what moves, second: where the search
    // starts) and returns where it went; or inserts or deletes at first,
    // keeping every row- and column-keyed table in step.
    int EditStructure(int first, int second, int action);
    void OnInsert();
    void OnDelete();
    void OnInsertRegionals();
    void OnSymbolLookup();
    // fromDoubleClick: started by a double click on a selected column.
    void OnSortSelection(bool fromDoubleClick = false);
    void OnAutoSort();
    // The auto-sort timer's tick.
    void OnAutoSortTick();
    void OnAutoSizeColumns();
    void OnMovementOnReturn();
    void OnShowEllipsis();
    void OnShowGridLines();
    void OnEditCopy();
    void OnCopyQuote();
    void OnEditPaste();
    void OnPrint();
    // The note editor for a row; shows the note when it ends with OK.
    void OnEditNote(int row);
    CSort& Sorter() { return m_sort; }
    // Whether the context menu's "Sort Selection" applies.
    bool CanSortSelection() const;

    CCellTable<int> cellStates;
    CCellTable<QString> cellTexts;
    bool feedActive = false;
    LParam feedThreadId = 0;
    CSymbolUpdateMap updateMap;
    CNewsMap news;

    // Ids of the columns the view treats apart; -1 when absent.
    int symbolId = -1;
    int alertsId = -1;
    int notesId = -1;
    int tickTrendId = -1;
    int bidTickId = -1;
    int newsId = -1;
    int headlineId = -1;
    int lastId = -1;
    int askId = -1;
    int bidId = -1;

private:
    // A symbol's records as the last refresh wrote them.
    struct LastSeen {
        sQuoteRec quote;
        sFundamentalRec fundamentals;
        bool valid = false;
    };
    struct ShownColumn {
        int index;    // catalogue row
        int position; // grid column
    };

    void SetStatus(const QString& text, int pane);
    // The new-list wizard; true when it finished and the list was made.
    bool RunNewListWizard();
    // Shown at once, or at the end of a pass that holds the count.
    void ShowSymbolCount();
    // A pass over many symbols shows their count once, when it ends.
    void HoldSymbolCount();
    void ReleaseSymbolCount();
    void MarkInvalid(const QString& symbol, const std::vector<int>& rows);
    Hwnd FrameHwnd() const;

    void SaveSelection();
    void RestoreSelection();
    void StartAutoSortTimer();
    int RowCount() const;
    int ColumnCount() const;
    CCellRange Selection() const;

    CQuoteboardFileManager m_files;
    CSort m_sort;
    CCellRange m_savedSelection;
    CCellID m_savedFocus;
    CMainFrame* m_frame = nullptr;
    CQuoteboardView* m_view = nullptr;
    QString m_title;
    QString m_path;
    bool m_modified = false;
    bool m_loading = false;
    bool m_noFeed = false;      // symbols stay unwatched for want of a link
    const FeedLinkState* m_headlineLink = nullptr;
    const FeedLinkState* m_quoteLink = nullptr;
    QString m_message; // what pane 0 was last given; none yet is "Ready"
    bool m_watchingAll = false;
    bool m_connectTried = false; // this pass over the symbols tried the link once
    int m_countHolds = 0;
    bool m_countDue = false; // a held count changed
    int m_newDocuments = 0;
    CListBackup m_backup;
    QString m_sponsorLibrary;
    std::unordered_map<std::string, LastSeen> m_lastSeen;
    QPointer<CPopupDialog> m_chart;
    QPointer<CPopupDialog> m_timeSales;
    QPointer<CPopupDialog> m_snapQuote;
    std::vector<ShownColumn> m_shownQuoteColumns;
    std::vector<ShownColumn> m_shownFundamentalColumns;
};

} // namespace halv
