#include "quoteboard/app/quoteboarddoc.h"

#include "common/feedlinkstate.h"
#include "common/bkpropertysheet.h"
#include "common/popupdialog.h"
#include "common/quoteboardreg.h"
#include "common/symbolsearch.h"
#include "datalayer/helppage.h"
#include "datalayer/l1datastore.h"
#include "feedwire/suitecontrols.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/windowbus.h"
#include "quoteboard/app/alertsdlg.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/cellsettings.h"
#include "quoteboard/app/directorydlg.h"
#include "quoteboard/app/gridsettings.h"
#include "quoteboard/app/insertcolumns.h"
#include "quoteboard/app/insertdeletechoicedlg.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/notedlg.h"
#include "quoteboard/core/newslookupthread.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/app/quoteboardview.h"
#include "quoteboard/app/quotedata.h"
#include "quoteboard/app/warningdlg.h"
#include "quoteboard/app/wiznewqbstart.h"
#include "quoteboard/core/celltext.h"
#include "quoteboard/core/columncatalog.h"
#include "quoteboard/core/listexporter.h"
#include "quoteboard/core/symbolcheck.h"
#include "outside/grid/gridprintdialog.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/valuetext.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include <mutex>

namespace halv {

using namespace qbapp;
using qb::Text;

namespace {

constexpr unsigned kSnapQuotePopupCommandId = 232;

// The number a catalogue member holds; 0 for texts and dates.
template <class Rec>
double MemberValue(const Rec& rec, const sColumnDef<Rec>& def)
{
    return std::visit(
        [&](auto member) -> double {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, std::monostate>) {
                return 0.0;
            } else {
                const auto& field = rec.*member;
                using F = std::decay_t<decltype(field)>;
                if constexpr (std::is_same_v<F, sQuoteInt> || std::is_same_v<F, sQuoteCount>
                              || std::is_same_v<F, sQuoteValue>)
                    return double(field.value);
                else if constexpr (std::is_same_v<F, sQuoteRatioDate>)
                    return field.ratio;
                else
                    return 0.0;
            }
        },
        def.member);
}

} // namespace

CQuoteboardDoc::CQuoteboardDoc(bool withRegistry) : m_files(withRegistry)
{
    m_sort.SetDocument(this);
    m_files.ApplyToDocument(*this);
    m_title = Text(kUntitled);
}

CQuoteboardDoc::~CQuoteboardDoc()
{
    feedActive = false;
}

void CQuoteboardDoc::SetWindows(CMainFrame* frame, CQuoteboardView* view)
{
    m_frame = frame;
    m_view = view;
    alerts.SetFrameWindow(FrameHwnd());
}

Hwnd CQuoteboardDoc::FrameHwnd() const
{
    return m_frame ? m_frame->GetSafeHwnd() : kNoWindow;
}

void CQuoteboardDoc::SetStatus(const QString& text, int pane)
{
    if (!m_frame)
        return;
    // Ready is no word for a list whose symbols are not watched.
    if (pane == 0 && m_noFeed && text == Text(kReady))
        m_frame->SetStatusText(FeedLinkState::AbsentText() + Text(kNotWatchedTail), pane);
    else
        m_frame->SetStatusText(text, pane);
}

void CQuoteboardDoc::ShowSymbolCount()
{
    SetStatus(Text(kSymbolCount).arg(tables.symbols.GetSymbolCount()), 1);
}

QString CQuoteboardDoc::TitleOf(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(Text(kListExtension), Qt::CaseInsensitive))
        name.chop(qsizetype(kListExtension.size()));
    return name;
}

QString CQuoteboardDoc::ResolveListPath(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isAbsolute())
        return path;
    QString folder;
    CQuoteboardReg().GetMyListsFolder(folder);
    return QDir(folder).absoluteFilePath(path);
}

void CQuoteboardDoc::ResetDocument()
{
    UnwatchAllSymbols();
    auto& settings = m_files.GetSettings();
    const bool backupDue = m_backup.CountEvent(settings.runCounts, settings.autoBackup != 0,
                                               settings.backupInterval);
    Reset();
    news.RemoveAll();
    tables.columns.Initialise();
    {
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
    m_modified = false;
}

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
        m_view->AutoSizeColumns();
    }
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
    if (start.DoModal() != IDOK)
        return false;
    QString names;
    for (const QString& name : start.ColumnNames())
        names += name + QLatin1Char(';');
    tables.columns.ApplyNameList(names);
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
    m_path = QDir(folder).absoluteFilePath(start.Name() + Text(kListExtension));
    return true;
}

bool CQuoteboardDoc::OnOpenDocument(const QString& given)
{
    const QString path = ResolveListPath(given);
    if (!QFileInfo(path).isFile()) {
        qCWarning(lcQuoteboard, "no list file %s", qUtf8Printable(path));
        messageBox(nullptr, Text(kOpenFailed).arg(path), Text(kAppTitle), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // A file that is no list is refused before the open list is touched, so
    // no save can put an empty list in its place.
    QString why;
    if (!CQuoteboardFileManager::IsListFile(path, why)) {
        qCWarning(lcQuoteboard, "%s refused: %s", qUtf8Printable(path), qUtf8Printable(why));
        messageBox(nullptr, Text(kOpenRefused).arg(path, why), Text(kAppTitle), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_loading = true;
    SetStatus(Text(kOpening), 0);
    ResetDocument();
    if (!m_files.ReadListFile(path, &why)) {
        m_loading = false;
        SetStatus(Text(kReady), 0);
        messageBox(nullptr, Text(kOpenRefused).arg(path, why), Text(kAppTitle), MB_OK | MB_ICONEXCLAMATION);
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
    m_modified = false;
    if (m_view)
        m_view->RefreshAllSymbols();
    const QString losses = m_files.LossText(path);
    if (!losses.isEmpty())
        messageBox(m_frame, losses, Text(kAppTitle), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

bool CQuoteboardDoc::OnSaveDocument(const QString& path)
{
    if (m_files.ChangedOnDisk(path)
        && messageBox(m_frame, Text(kChangedOnDisk).arg(path), Text(kAppTitle), MB_YESNO | MB_ICONEXCLAMATION)
               != IDYES)
        return false;
    SetStatus(Text(kSaving).arg(m_title), 0);
    if (m_frame)
        m_frame->StorePlacement(*this);
    const bool saved = m_files.SaveListFile(path);
    SetStatus(Text(kReady), 0);
    if (!saved) {
        messageBox(m_frame, Text(kSaveFailed).arg(path, m_files.LastError()), Text(kAppTitle),
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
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
        options.defaultExt = Text(kListExtension).mid(1);
        options.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        options.fileName = m_title;
        CQuoteboardReg().GetMyListsFolder(options.initialDir);
        const auto chosen = Dialogs::getSaveFileName(m_frame, options);
        if (!chosen)
            return false;
        path = *chosen;
    }
    return OnSaveDocument(path);
}

bool CQuoteboardDoc::SaveModified()
{
    if (!m_modified)
        return true;
    const int answer = messageBox(m_frame, Text(kSaveChanges).arg(m_title), Text(kAppTitle),
                                  MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        return DoFileSave();
    return true;
}

void CQuoteboardDoc::OnCloseDocument()
{
    UnwatchAllSymbols();
    tables.columns.Initialise();
    tables.settings.SetDefaults();
    alerts.ClearAlerts(0);
    alerts.ClearAlerts(1);
    if (m_view)
        m_view->ClearGrid();
    tables.symbols.RemoveAll();
    tables.symbols.RebuildRowIndex();
}

// --- feed

void CQuoteboardDoc::WatchSymbol(const QString& symbol)
{
    // Regional symbols have no news of their own.
    if (!symbol.contains(QLatin1String("--")))
        news.AddNewsSymbol(symbol);
    CL1DataStore& store = CL1DataStore::Instance();
    if (feedThreadId == 0) {
        // One try per pass over the list: a feed that is down costs no wait per symbol.
        feedThreadId = m_connectTried ? 0 : store.Connect();
        if (feedThreadId == 0) {
            m_connectTried = m_watchingAll;
            qCWarning(lcQuoteboard, "no level-1 link; %s stays unwatched", qUtf8Printable(symbol));
            m_noFeed = true;
            SetStatus(Text(kReady), 0);
            return;
        }
        store.Socket().SetClientName(std::string(kClientName));
        feedActive = true;
        m_noFeed = false;
    }
    if (!store.Watch(symbol.toStdString(), FrameHwnd())) {
        // A symbol the store refuses never reaches the feed: it is invalid.
        std::vector<int> rows;
        tables.symbols.GetRows(CSymbolMap::Hash(symbol), symbol, rows);
        MarkInvalid(symbol, rows);
        return;
    }
    ShowSymbolCount();
}

void CQuoteboardDoc::UnwatchSymbol(const QString& symbol)
{
    if (symbol.isEmpty())
        return;
    if (feedThreadId != 0)
        CL1DataStore::Instance().Unwatch(symbol.toStdString(), FrameHwnd());
    ShowSymbolCount();
}

void CQuoteboardDoc::WatchAllSymbols()
{
    // Every symbol of every bucket: two symbols of one hash are both watched.
    std::vector<QString> symbols;
    for (const auto& [hash, bucket] : tables.symbols.BucketMap()) {
        QString symbol;
        while (tables.symbols.GetNextInBucket(hash, symbol))
            symbols.push_back(symbol);
    }
    // One write for the lot once the link is up, not one per symbol.
    CL1DataSocket& socket = CL1DataStore::Instance().Socket();
    socket.BeginBatch();
    m_watchingAll = true;
    m_connectTried = false;
    for (const QString& symbol : symbols)
        WatchSymbol(symbol);
    m_watchingAll = false;
    m_connectTried = false;
    socket.EndBatch();
    LookupStoryCounts(symbols);
}

void CQuoteboardDoc::LookupStoryCounts(const std::vector<QString>& symbols)
{
    QStringList named;
    for (const QString& symbol : symbols)
        if (!symbol.contains(QLatin1String("--")))
            named << symbol;
    if (named.isEmpty() || FrameHwnd() == kNoWindow)
        return;
    StartNewsLookup(named.join(QLatin1Char(':')), FrameHwnd());
}

QString CQuoteboardDoc::ApplyHeadline(const QString& line)
{
    const QString matched = news.ApplyHeadline(line);
    for (const QString& symbol : matched.split(QLatin1Char(','), Qt::SkipEmptyParts))
        RefreshSymbolRows(symbol);
    return matched;
}

void CQuoteboardDoc::RefreshSymbolRows(const QString& symbol)
{
    if (!m_view)
        return;
    const uint32_t hash = CSymbolMap::Hash(symbol);
    if (alertsId >= 0) {
        std::vector<int> rows;
        tables.symbols.GetRows(hash, symbol, rows);
        for (int row : rows)
            m_view->ForceCellState(row, tables.columns.GetPosition(alertsId));
    }
    RefreshSymbol(hash);
}

void CQuoteboardDoc::ApplyAlertReset(const QString& text)
{
    const QString symbol = alerts.ResetAlert(text);
    if (symbol.isEmpty())
        return;
    RefreshSymbolRows(symbol);
    SetModifiedFlag();
}

void CQuoteboardDoc::UnwatchAllSymbols()
{
    for (const auto& [hash, bucket] : tables.symbols.BucketMap()) {
        QString symbol;
        while (tables.symbols.GetNextInBucket(hash, symbol))
            UnwatchSymbol(symbol);
    }
    SetStatus(Text(kSymbolCount).arg(0), 1);
}

bool CQuoteboardDoc::QueueSymbol(uint32_t hash)
{
    std::lock_guard lock(updateMap);
    return updateMap.SetAt(long(hash));
}

void CQuoteboardDoc::RefreshDirtySymbols()
{
    if (!feedActive)
        return;
    std::lock_guard lock(updateMap);
    for (long hash : updateMap.Keys()) {
        RefreshSymbol(uint32_t(hash));
        updateMap.RemoveKey(hash);
    }
}

void CQuoteboardDoc::MarkInvalid(const QString& symbol, const std::vector<int>& rows)
{
    if (feedThreadId != 0)
        CL1DataStore::Instance().Unwatch(symbol.toStdString(), FrameHwnd());
    tables.invalidSymbols.MarkSymbolInvalid(symbol, rows);
    if (m_view)
        for (int row : rows) {
            m_view->ClearRowCells(row);
            m_view->ShowAnnotationRow(row, tables.annotations.GetText(row));
        }
    ShowSymbolCount();
}

void CQuoteboardDoc::InvalidateRefreshCache()
{
    m_lastSeen.clear();
    m_shownQuoteColumns.clear();
    m_shownFundamentalColumns.clear();
    const CColumnMap& columns = tables.columns;
    for (int index = 0; index < qb::kQuoteCatalogRows; ++index) {
        const int position = columns.GetPosition(index + qb::kFirstQuoteId);
        if (position >= 0 && columns.GetWidthAt(position) > 0)
            m_shownQuoteColumns.push_back({index, position});
    }
    for (int index = 0; index < qb::kFundamentalCatalogRows; ++index) {
        const int position = columns.GetPosition(index + qb::kFirstFundamentalId);
        if (position >= 0 && columns.GetWidthAt(position) > 0)
            m_shownFundamentalColumns.push_back({index, position});
    }
}

namespace {

// Whether a catalogue member is as it was at the last refresh, state included.
template <class Rec>
bool SameMember(const Rec& now, const Rec& before, const sColumnDef<Rec>& def)
{
    return std::visit(
        [&](auto member) -> bool {
            if constexpr (std::is_same_v<decltype(member), std::monostate>)
                return true;
            else
                return now.*member == before.*member;
        },
        def.member);
}

} // namespace

void CQuoteboardDoc::RefreshSymbol(uint32_t hash)
{
    if (!m_view)
        return;
    CL1DataStore& store = CL1DataStore::Instance();
    const CColumnMap& columns = tables.columns;
    const CSettings& settings = tables.settings;
    QString symbol;
    std::vector<QString> bucket;
    while (tables.symbols.GetNextInBucket(hash, symbol))
        bucket.push_back(symbol);
    for (const QString& s : bucket) {
        std::vector<int> rows;
        if (!tables.symbols.GetRows(hash, s, rows) || rows.empty())
            continue;
        const std::string key = s.toStdString();
        CL1SymbolRec* record = nullptr;
        if (!store.LookupSymbol(key, record) || !record || !record->HasData())
            continue;
        const sQuoteRec& quote = record->Quote();
        if (quote.statusText.value == qb::kNotFound) {
            MarkInvalid(s, rows);
            continue;
        }
        // Members that did not change since the last refresh keep their
        // cells: only the others are formatted again.
        LastSeen& last = m_lastSeen[key];
        const bool known = last.valid;
        for (const auto& [index, position] : m_shownQuoteColumns) {
            const sQuoteColumnDef& def = ColumnCatalog[size_t(index)];
            if (known && SameMember(quote, last.quote, def))
                continue;
            const bool symbolColumn = index + qb::kFirstQuoteId == symbolId;
            for (int row : rows) {
                int state = kStateSame;
                const QString text =
                    QuoteCellText(quote, index, settings.GetPrecision(row, position), &state,
                                  settings.GetUseExchangeFormatting(row, position));
                if (text.isEmpty() && symbolColumn)
                    continue;
                m_view->SetCellText(row, position, text, state);
            }
        }
        const sFundamentalRec& fundamentals = record->Fundamentals();
        for (const auto& [index, position] : m_shownFundamentalColumns) {
            const sFundamentalColumnDef& def = FundamentalColumnCatalog[size_t(index)];
            if (known && SameMember(fundamentals, last.fundamentals, def))
                continue;
            for (int row : rows) {
                int state = kStateSame;
                const QString text =
                    FundamentalCellText(fundamentals, index, settings.GetPrecision(row, position), &state,
                                        settings.GetUseExchangeFormatting(row, position));
                m_view->SetCellText(row, position, text, state);
            }
        }
        last.quote = quote;
        if (!m_shownFundamentalColumns.empty())
            last.fundamentals = fundamentals;
        last.valid = true;
        // The story count and the latest headline, marked while unread.
        if (const CNewsMap::NEWS* entry = news.Find(s)) {
            const int state = entry->newHeadline ? 1 : 2;
            const int newsPosition = newsId >= 0 ? columns.GetPosition(newsId) : -1;
            if (newsPosition >= 0 && columns.GetWidthAt(newsPosition) > 0 && entry->storyCount > 0)
                for (int row : rows)
                    m_view->SetCellText(row, newsPosition, QString::number(entry->storyCount), state);
            const int headlinePosition = headlineId >= 0 ? columns.GetPosition(headlineId) : -1;
            if (headlinePosition >= 0 && columns.GetWidthAt(headlinePosition) > 0 && !entry->headline.isEmpty())
                for (int row : rows)
                    m_view->SetCellText(row, headlinePosition, entry->headline, state);
        }
        const int alertsPosition = alertsId >= 0 ? columns.GetPosition(alertsId) : -1;
        if (alertsPosition >= 0 && columns.GetWidthAt(alertsPosition) > 0
            && alerts.GetAlertCount(s, CAlertsMap::kLive) > 0) {
            for (int row : rows)
                m_view->SetCellText(row, alertsPosition, QStringLiteral("!"), kStateSame);
            EvaluateSymbolAlerts(s);
        }
        const auto dependants = formulas.Dependencies().find(s);
        if (dependants != formulas.Dependencies().end()) {
            for (FormulaKey key : dependants->second) {
                const int row = FormulaKeyRow(key);
                const int column = FormulaKeyColumn(key);
                if (m_view->IsEditingCell(row, column))
                    continue;
                m_view->SetCellText(row, column,
                                    formulas.GetFormulaCellText(row, column, settings.GetPrecision(row, column)),
                                    kStateSame);
            }
        }
    }
}

void CQuoteboardDoc::EvaluateSymbolAlerts(const QString& symbol)
{
    std::lock_guard lock(updateMap);
    if (updateMap.IsEmpty())
        return;
    auto value = [&](int id) {
        return feedActive && id > 0 && id <= qb::kQuoteCatalogRows ? GetQuoteValue(symbol, id - 1) : 0.0;
    };
    const double last = value(lastId), ask = value(askId), bid = value(bidId);
    const int count = alerts.GetAlertCount(symbol, CAlertsMap::kLive);
    for (int i = 0; i < count; ++i) {
        const CAlertsMap::A_INFO* alert = alerts.Alert(symbol, i, CAlertsMap::kLive);
        // A news alert's field is the News column id, beyond the catalogue.
        if (!alert || !alert->enabled || alert->field < 0 || alert->field >= qb::kQuoteCatalogRows)
            continue;
        if (!IsNumericKind(ColumnCatalog[size_t(alert->field)].kind))
            continue;
        if (alerts.CheckAlert(symbol, i, GetQuoteValue(symbol, alert->field), last, bid, ask)
            && m_view) {
            const int position = tables.columns.GetPosition(alertsId);
            std::vector<int> rows;
            tables.symbols.GetRows(CSymbolMap::Hash(symbol), symbol, rows);
            for (int row : rows) {
                m_view->ForceCellState(row, position);
                m_view->SetCellState(row, position, kStateSame);
            }
        }
    }
}

double CQuoteboardDoc::GetQuoteValue(const QString& symbol, int catalogRow) const
{
    if (catalogRow < 0 || catalogRow >= qb::kQuoteCatalogRows)
        return 0.0;
    const sQuoteColumnDef& def = ColumnCatalog[size_t(catalogRow)];
    if (!IsNumericKind(def.kind))
        return 0.0;
    CL1SymbolRec* record = nullptr;
    if (!CL1DataStore::Instance().LookupSymbol(symbol.toStdString(), record) || !record || !record->HasData())
        return 0.0;
    return MemberValue(record->Quote(), def);
}

double CQuoteboardDoc::GetFundamentalValue(const QString& symbol, int catalogRow) const
{
    if (catalogRow < 0 || catalogRow >= qb::kFundamentalCatalogRows)
        return 0.0;
    CL1SymbolRec* record = nullptr;
    if (!CL1DataStore::Instance().LookupSymbol(symbol.toStdString(), record) || !record || !record->HasData())
        return 0.0;
    return MemberValue(record->Fundamentals(), FundamentalColumnCatalog[size_t(catalogRow)]);
}

CQuoteboardDoc::NumericColumns CQuoteboardDoc::GetNumericColumns() const
{
    NumericColumns out;
    for (int row = 0; row < qb::kQuoteCatalogRows; ++row) {
        if (!IsNumericKind(ColumnCatalog[size_t(row)].kind))
            continue;
        out.ids.push_back(row);
        out.names << tables.columns.GetName(row + qb::kFirstQuoteId);
    }
    out.ids.push_back(qb::kNewsId);
    out.names << Text(qb::kNewsName);
    // Every symbol, also a second one of a hash.
    for (const auto& [hash, bucket] : tables.symbols.BucketMap()) {
        QString symbol;
        while (tables.symbols.GetNextInBucket(hash, symbol))
            out.symbols << symbol;
    }
    return out;
}

void CQuoteboardDoc::ResizeCellStates(int rows, int columns)
{
    cellStates.assign(size_t(qMax(0, rows)), std::vector<int>(size_t(qMax(0, columns)), kStateForce));
    cellTexts.assign(size_t(qMax(0, rows)), std::vector<QString>(size_t(qMax(0, columns))));
}

QString CQuoteboardDoc::FocusSymbol() const
{
    if (!m_view)
        return QString();
    CQuoteboardGrid& grid = m_view->Grid();
    const int row = grid.GetFocusCell().row;
    if (row < 1 || row > grid.GetRowCount() - 2)
        return QString();
    return tables.symbols.GetSymbolAt(row);
}

CPopupDialog* CQuoteboardDoc::Popup(int command) const
{
    const QPointer<CPopupDialog>* popup = command == kChartsCommand      ? &m_chart
                                          : command == kTimeSalesCommand ? &m_timeSales
                                          : command == kSnapQuoteCommand ? &m_snapQuote
                                                                         : nullptr;
    if (!popup || !*popup || (*popup)->isDestroyed())
        return nullptr;
    return popup->data();
}

void CQuoteboardDoc::OnLaunch(int command)
{
    const QString symbol = FocusSymbol();
    if (command == kNewsCommand) {
        if (m_frame)
            WindowBus::instance().postText(m_frame->GetSafeHwnd(), WM_QB_LAUNCH_NEWS, symbol);
        if (!symbol.isEmpty())
            news.ClearNewHeadline(symbol);
        if (!symbol.isEmpty() && m_view && alertsId >= 0) {
            std::vector<int> rows;
            const uint32_t hash = CSymbolMap::Hash(symbol);
            tables.symbols.GetRows(hash, symbol, rows);
            for (int row : rows)
                m_view->ForceCellState(row, tables.columns.GetPosition(alertsId));
            RefreshSymbol(hash);
        }
        return;
    }
    struct Launch {
        const char* caption;
        SuiteControl control;
        bool ownedByView;
        bool resize;
        QPointer<CPopupDialog>* popup;
    };
    const Launch table[] = {
        {"Chart (Watch List)", SuiteControl::Chart, true, true, &m_chart},
        {"Time & Sales (Watch List)", SuiteControl::TimeAndSales, true, false, &m_timeSales},
        {"Snap Quote (Watch List)", SuiteControl::SnapQuote, false, false, &m_snapQuote},
    };
    const int index = command == kChartsCommand ? 0 : command == kTimeSalesCommand ? 1 : command == kSnapQuoteCommand ? 2 : -1;
    if (index < 0)
        return;
    const Launch& l = table[index];
    const bool snap = command == kSnapQuoteCommand;
    if (CPopupDialog* open = Popup(command); open && snap) {
        // The snap quote takes its symbol as a message, by value.
        WindowBus::instance().postText(open->GetSafeHwnd(), CPopupDialog::ChangeSymbolMessage(), symbol);
        return;
    }
    WorkspacePopup request = CPopupDialog::LinkedRequest(l.control, QString::fromUtf8(l.caption),
                                                         symbol.isEmpty() && !snap ? Text(kNoSymbol) : symbol);
    // The watch list's snap quote is opened under a command of its own, so
    // it keeps its place under its caption.
    if (snap)
        request.commandId = kSnapQuotePopupCommandId;
    request.resize = l.resize;
    const Hwnd owner = l.ownedByView ? (m_view ? m_view->GetSafeHwnd() : kNoWindow) : FrameHwnd();
    CPopupDialog* popup = CPopupDialog::OpenOrRetarget(*l.popup, request, owner);
    if (!popup)
        return;
    popup->show();
    if (command == kTimeSalesCommand)
        popup->showNormal();
}

void CQuoteboardDoc::OnRowNumbers()
{
    m_modified = true;
    showRowNumbers = !showRowNumbers;
    tables.columns.SetWidthAt(qb::kRowNumbersId, showRowNumbers ? -1 : 0);
    if (m_view) {
        m_view->Grid().SetColumnWidth(qb::kRowNumbersId, tables.columns.GetWidthAt(qb::kRowNumbersId));
        m_view->Grid().Invalidate();
    }
}

void CQuoteboardDoc::OnHelp()
{
    OpenHelpPage(kHelpTopic.data());
}

void CQuoteboardDoc::OnAlerts()
{
    if (!EditAlerts())
        return;
    if (m_view)
        m_view->RefreshAllSymbols();
    SetModifiedFlag();
}

bool CQuoteboardDoc::EditAlerts()
{
    // The dialog works on a copy: Cancel leaves the live alerts as they were.
    alerts.CopyAlerts(CAlertsMap::kEdit);
    const NumericColumns columns = GetNumericColumns();
    CAlertsDlg dialog(alerts, columns.ids, columns.names, columns.symbols, m_frame);
    if (dialog.exec() != QDialog::Accepted) {
        alerts.ClearAlerts(CAlertsMap::kEdit);
        return false;
    }
    alerts.CopyAlerts(CAlertsMap::kLive);
    return true;
}

void CQuoteboardDoc::OnSettings()
{
    QWidget* parent = m_view ? static_cast<QWidget*>(m_view) : m_frame;
    CBkPropertySheet sheet(Text(kSettingsTitle), parent);
    sheet.ShowApplyButton(false);
    sheet.AddPage(std::make_unique<CCellSettings>(*this, SettingsTarget(), tables.columns.GetLastShownPosition()));
    sheet.AddPage(std::make_unique<CGridSettings>(*this));
    if (sheet.DoModal() != IDOK)
        return;
    if (m_view)
        m_view->SetShowShading(m_files.GetSettings().showShading != 0);
    RedrawCells();
    SetModifiedFlag();
}

CCellSettingsTarget CQuoteboardDoc::SettingsTarget() const
{
    CCellSettingsTarget target;
    if (!m_view)
        return target;
    CQuoteboardGrid& grid = m_view->Grid();
    const CCellRange s = grid.GetSelectedCellRange();
    const int last = tables.columns.GetLastShownPosition();
    const bool rows = grid.IsWholeRowsSelected();
    const bool columns = grid.IsWholeColumnsSelected();
    if (s.minRow < 0 || s.minCol < 0 || (rows && columns))
        return target;
    if (columns) {
        target.firstColumn = qMax(1, s.minCol);
        target.lastColumn = qMax(target.firstColumn, s.maxCol);
        return target;
    }
    target.firstRow = qMax(1, s.minRow);
    target.lastRow = qMax(target.firstRow, s.maxRow);
    target.firstColumn = rows ? 1 : qMax(1, s.minCol);
    target.lastColumn = rows ? last : qMax(target.firstColumn, s.maxCol);
    return target;
}

void CQuoteboardDoc::RedrawCells()
{
    if (!m_view)
        return;
    m_view->RebuildGrid();
    m_view->RefreshAllSymbols();
    m_view->Grid().Invalidate();
}

void CQuoteboardDoc::OnBackup()
{
    SetStatus(Text(kBackingUp), 0);
    if (!m_path.isEmpty())
        OnSaveDocument(m_path);
    BackupAllLists(true);
    SetStatus(Text(kReady), 0);
}

bool CQuoteboardDoc::BackupAllLists(bool onRequest)
{
    auto& settings = m_files.GetSettings();
    settings.runCounts = 0;
    QWidget* parent = m_view ? static_cast<QWidget*>(m_view) : m_frame;
    if (!onRequest && settings.autoBackup && settings.showTips) {
        CWarningDlg reminder(m_files, parent);
        if (reminder.exec() != QDialog::Accepted)
            return false;
    } else {
        CDirectoryDlg folder(m_files, parent);
        if (folder.exec() != QDialog::Accepted)
            return false;
    }
    QString error;
    if (!CListBackup::CopyLists(settings.myListsFolder, settings.backupsFolder, &error)) {
        messageBox(parent, Text(kBackupFailed).arg(settings.backupsFolder, error), Text(kAppTitle),
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CQuoteboardDoc::OnExportToFile()
{
    if (!m_view)
        return;
    QStringList names;
    QStringList userColumns;
    QString text;
    m_view->GetExportData(names, userColumns, text);
    ExportList(names, userColumns, text);
}

bool CQuoteboardDoc::ExportList(const QStringList& names, const QStringList& formulaColumns, const QString& text)
{
    QWidget* parent = m_view ? static_cast<QWidget*>(m_view) : m_frame;
    CQuoteData options(parent);
    if (options.exec() != QDialog::Accepted)
        return false;
    const CListExporter::Options chosen = options.Options();
    const QString lines = CListExporter::BuildText(names, formulaColumns, text, chosen);
    FileDialogOptions file;
    file.defaultExt = CListExporter::Extension(chosen.delimiter);
    file.filter = CListExporter::Filter(chosen.delimiter);
    file.flags = OFN_HIDEREADONLY;
    const auto path = Dialogs::getSaveFileName(parent, file);
    if (!path)
        return false;
    QString error;
    if (!CListExporter::WriteFile(*path, lines, chosen.fileMode == 0, &error)) {
        messageBox(parent, Text(kExportFailed).arg(*path, error), Text(kAppTitle), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

int CQuoteboardDoc::RowCount() const
{
    return m_view ? m_view->Grid().GetRowCount() : 0;
}

int CQuoteboardDoc::ColumnCount() const
{
    return m_view ? m_view->Grid().GetColumnCount() : 0;
}

CCellRange CQuoteboardDoc::Selection() const
{
    return m_view ? m_view->Grid().GetSelectedCellRange() : CCellRange{};
}

void CQuoteboardDoc::SaveSelection()
{
    m_savedSelection = Selection();
    m_savedFocus = m_view ? m_view->Grid().GetFocusCell() : CCellID{};
}

void CQuoteboardDoc::RestoreSelection()
{
    if (!m_view)
        return;
    CQuoteboardGrid& grid = m_view->Grid();
    CCellRange s = m_savedSelection;
    if (!s.IsValid() || s.maxRow >= grid.GetRowCount() || s.maxCol >= grid.GetColumnCount())
        s = {1, 1, 1, 1};
    if (m_savedFocus.IsValid() && m_savedFocus.row < grid.GetRowCount() && m_savedFocus.col < grid.GetColumnCount())
        grid.SetRememberedFocus(m_savedFocus.row, m_savedFocus.col);
    grid.SetSelectedRange(s);
}

int CQuoteboardDoc::EditStructure(int first, int second, int action)
{
    if (!m_view)
        return first;
    CColumnMap& columns = tables.columns;
    const int columnCount = ColumnCount();
    const int rowCount = RowCount();
    switch (action) {
    case kMoveColumnLeft:
        for (int p = second - 1; p >= 1; --p) {
            if (columns.GetWidthAt(p - 1) > 0) {
                m_view->MoveRowOrColumn(first, p, true);
                return p;
            }
        }
        return first;
    case kMoveColumnRight:
        if (first >= columnCount)
            return first;
        for (int p = second + 1; p < columnCount; ++p) {
            if (columns.GetWidthAt(p) > 0) {
                m_view->MoveRowOrColumn(first, p, true);
                return p;
            }
        }
        return first;
    case kMoveRowUp: {
        const int to = second - 1 > 0 ? second - 1 : second;
        m_view->MoveRowOrColumn(first, to, false);
        return to;
    }
    case kMoveRowDown: {
        const int to = second + 1 < rowCount - 1 ? second + 1 : second;
        m_view->MoveRowOrColumn(first, to, false);
        return to;
    }
    case kInsertColumn:
        if (sortColumn >= 0 && first <= sortColumn)
            ++sortColumn;
        tables.settings.ShiftColumns(first, true);
        formulas.ShiftFormulaColumns(first, true);
        break;
    case kDeleteColumn: {
        if (first == sortColumn) {
            sortColumn = -1;
            autoSort = false;
            m_view->KillAutoSortTimer();
        } else if (first < sortColumn) {
            --sortColumn;
        }
        const int id = columns.GetIdAt(first);
        if (id == notesId)
            tables.notes.RemoveAll();
        if (id == alertsId)
            alerts.ClearAlerts(CAlertsMap::kLive);
        if (id > columns.GetLastBuiltInId()) {
            // A user column goes: the columns after it close up.
            formulas.ShiftFormulaColumns(first, false);
            tables.settings.ShiftColumns(first, false);
        } else {
            // A built-in column only hides in its place.
            for (int r = 1; r <= formulas.GetLastFormulaRow(); ++r)
                formulas.RemoveFormula(r, first);
        }
        columns.HideAt(first);
        break;
    }
    case kInsertRow:
        InsertRows(first, 1);
        break;
    case kDeleteRow: {
        const QString symbol = tables.symbols.GetSymbolAt(first);
        if (!symbol.isEmpty() && tables.symbols.GetRowCount(symbol) == 1)
            alerts.RemoveSymbolAlerts(symbol, CAlertsMap::kLive);
        DeleteRow(first);
        break;
    }
    default:
        return first;
    }
    SetModifiedFlag();
    return first;
}

void CQuoteboardDoc::OnInsert()
{
    if (!m_view)
        return;
    CQuoteboardGrid& grid = m_view->Grid();
    SaveSelection();
    const CCellRange s = Selection();
    const bool rows = grid.IsWholeRowsSelected();
    const bool columns = grid.IsWholeColumnsSelected();
    if (rows && columns)
        return;
    bool insertRows = rows;
    if (!rows && !columns) {
        const int choice = CInsertDeleteChoiceDlg::Ask(m_view);
        if (choice == CInsertDeleteChoiceDlg::kCancel)
            return;
        insertRows = choice == CInsertDeleteChoiceDlg::kRows;
    }
    if (insertRows) {
        const int at = s.IsValid() ? s.minRow : 1;
        const int count = s.IsValid() ? s.maxRow - s.minRow + 1 : 1;
        for (int i = 0; i < count; ++i) {
            EditStructure(at, 0, kInsertRow);
            m_view->AppendRow(false);
        }
        m_view->RebuildGrid();
        m_view->RefreshAllSymbols();
    } else {
        const int at = s.IsValid() ? s.minCol : ColumnCount();
        const int symbolPosition = symbolId >= 0 ? tables.columns.GetPosition(symbolId) : -1;
        CInsertColumns dialog(tables.columns, at != symbolPosition, m_view);
        if (dialog.exec() != QDialog::Accepted)
            return;
        m_view->InsertColumnNamed(at, dialog.ChosenName(), dialog.ReplaceSelected());
        m_view->RefreshAllSymbols();
    }
    RestoreSelection();
    SetModifiedFlag();
}

void CQuoteboardDoc::OnDelete()
{
    if (!m_view)
        return;
    CQuoteboardGrid& grid = m_view->Grid();
    if (autoSort) {
        if (Dialogs::messageBox(m_view, Text(kDeleteWithAutoSort), Text(kTurnOffAutoSort), MB_YESNO | MB_ICONSTOP)
            != IDYES)
            return;
        autoSort = false;
        m_view->KillAutoSortTimer();
        grid.SetSortColumn(-1);
    }
    SaveSelection();
    const CCellRange s = Selection();
    if (!s.IsValid())
        return;
    if (grid.IsWholeRowsSelected()) {
        for (int r = s.maxRow; r >= s.minRow; --r) {
            m_view->ClearRow(r);
            if (r <= LastUsedRow())
                EditStructure(r, 0, kDeleteRow);
            if (grid.GetRowCount() > kMinRows)
                grid.SetRowCount(grid.GetRowCount() - 1);
        }
        m_view->RebuildGrid();
        m_view->RefreshAllSymbols();
    } else if (grid.IsWholeColumnsSelected()) {
        for (int c = s.maxCol; c >= s.minCol; --c)
            m_view->DeleteColumn(c);
        m_view->RefreshAllSymbols();
    } else {
        for (int r = s.minRow; r <= s.maxRow; ++r) {
            const bool symbolRow = tables.symbols.IsSymbolRow(r);
            for (int c = s.minCol; c <= s.maxCol; ++c) {
                const int id = tables.columns.GetIdAt(c);
                // Quote cells are refilled by the next quote.
                if (symbolRow && id > symbolId && id <= tables.columns.GetLastBuiltInId())
                    continue;
                m_view->ClearCell(r, c);
            }
        }
    }
    RestoreSelection();
    SetModifiedFlag();
}

void CQuoteboardDoc::OnInsertRegionals()
{
    if (!m_view)
        return;
    SaveSelection();
    const CCellRange s = Selection();
    if (!s.IsValid())
        return;
    CL1DataStore& store = CL1DataStore::Instance();
    std::vector<QString> added;
    for (int row = s.maxRow; row >= s.minRow; --row) {
        const QString symbol = tables.symbols.GetSymbolAt(row);
        if (symbol.isEmpty())
            continue;
        std::vector<std::string> regionals;
        if (!store.GetRegionalSymbols(symbol.toStdString(), regionals) || regionals.empty())
            continue;
        const int n = int(regionals.size());
        InsertRows(row + 1, n);
        for (int i = 0; i < n; ++i) {
            const QString regional = QString::fromStdString(regionals[size_t(i)]);
            tables.symbols.AddSymbol(regional, row + 1 + i, true);
            if (tables.symbols.GetRowCount(regional) == 1)
                added.push_back(regional);
        }
        for (int i = 0; i < n; ++i)
            m_view->AppendRow(false);
    }
    for (const QString& regional : added)
        WatchSymbol(regional);
    m_view->RebuildGrid();
    m_view->RefreshAllSymbols();
    RestoreSelection();
    if (!added.empty())
        SetModifiedFlag();
}

void CQuoteboardDoc::OnSymbolLookup()
{
    if (!m_view)
        return;
    CSymbolSearch search;
    if (search.DoModal() != IDOK)
        return;
    QString symbol = search.ChosenSymbol().trimmed();
    if (symbol.isEmpty() || !CSymbolCheck::Check(symbol))
        return;
    const CCellRange s = Selection();
    const int row = s.IsValid() ? qMax(1, s.minRow) : 1;
    if (tables.symbols.IsSymbolRow(row) || tables.annotations.HasText(row) || formulas.HasFormulaInRow(row)) {
        if (Dialogs::messageBox(m_view, Text(kReplaceRowText).arg(symbol), Text(kReplaceRowCaption),
                                MB_YESNO | MB_ICONQUESTION)
            != IDYES)
            return;
        m_view->ClearRow(row);
    }
    const bool known = tables.symbols.HasSymbol(symbol);
    tables.symbols.AddSymbol(symbol, row, true);
    if (!known)
        WatchSymbol(symbol);
    m_view->RebuildGrid();
    m_view->RefreshAllSymbols();
    m_view->Grid().SelectWholeRow(row);
    SetModifiedFlag();
}

bool CQuoteboardDoc::CanSortSelection() const
{
    const CCellRange s = Selection();
    return !autoSort && s.IsValid() && s.maxRow > s.minRow;
}

void CQuoteboardDoc::OnSortSelection(bool fromDoubleClick)
{
    if (!m_view)
        return;
    CQuoteboardGrid& grid = m_view->Grid();
    const CColumnMap& columns = tables.columns;
    const int column = grid.GetFocusCell().col;
    if (autoSort) {
        const QString sortName = columns.GetNameAt(sortColumn);
        const QString text = fromDoubleClick ? Text(kAutoSortSetClicked).arg(columns.GetNameAt(column), sortName)
                                             : Text(kAutoSortSet).arg(sortName);
        Dialogs::messageBox(m_view, text, QString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (column < 1)
        return;
    if (Dialogs::messageBox(m_view, Text(kManualSortQuestion).arg(columns.GetNameAt(column)), QString(),
                            MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    SaveSelection();
    if (column == sortColumn) {
        sortAscending = !sortAscending;
    } else {
        sortColumn = column;
        sortAscending = true;
    }
    const CCellRange s = Selection();
    if (s.minRow <= 1 && s.maxRow >= grid.GetRowCount() - 1) {
        m_sort.Sort(-1, -1);
    } else {
        const QString now = Text(sortAscending ? kAscending : kDescending);
        const QString other = Text(sortAscending ? kDescending : kAscending);
        if (Dialogs::messageBox(m_view, Text(kManualSortOrder).arg(now, other), QString(), MB_YESNO | MB_ICONQUESTION)
            == IDNO)
            sortAscending = !sortAscending;
        m_sort.Sort(qMax(1, s.minRow), s.maxRow);
    }
    RestoreSelection();
    SetModifiedFlag();
}

void CQuoteboardDoc::StartAutoSortTimer()
{
    if (m_view)
        m_view->SetAutoSortTimer(unsigned(qMax(kMinSortSeconds * 1000, autoSortIntervalMs)));
}

void CQuoteboardDoc::OnAutoSort()
{
    if (!m_view || !m_sort.DoModal(m_view))
        return;
    if (autoSort) {
        SaveSelection();
        m_sort.Sort(-1, -1);
        RestoreSelection();
        m_view->Grid().SetSortColumn(sortColumn);
        m_view->Grid().SetSortAscending(sortAscending);
        StartAutoSortTimer();
    } else {
        m_view->Grid().SetSortColumn(-1);
        m_view->KillAutoSortTimer();
    }
    SetModifiedFlag();
}

void CQuoteboardDoc::OnAutoSortTick()
{
    if (!m_view)
        return;
    m_view->KillAutoSortTimer();
    if (autoSort && sortColumn >= 1 && sortColumn <= tables.columns.GetLastShownPosition()) {
        SaveSelection();
        m_sort.Sort(-1, -1);
        RestoreSelection();
        StartAutoSortTimer();
        return;
    }
    autoSort = false;
    autoSortIntervalMs = kDefaultSortMs;
}

void CQuoteboardDoc::OnAutoSizeColumns()
{
    if (!m_view)
        return;
    CQuoteboardGrid& grid = m_view->Grid();
    const CCellRange s = Selection();
    if (grid.IsWholeColumnsSelected() && !grid.IsWholeRowsSelected()) {
        for (int c = s.minCol; c <= s.maxCol; ++c) {
            grid.AutoSizeColumn(c);
            tables.columns.SetWidthAt(c, qMax(kMinColumnWidth, grid.GetColumnWidth(c)));
        }
    } else {
        m_view->AutoSizeColumns();
    }
    grid.Invalidate();
    SetModifiedFlag();
}

void CQuoteboardDoc::OnMovementOnReturn()
{
    movementOnReturnKey = movementOnReturnKey ? 0 : 1;
    SetModifiedFlag();
}

void CQuoteboardDoc::OnShowEllipsis()
{
    showEllipsis = !showEllipsis;
    if (m_view)
        m_view->RebuildGrid();
    SetModifiedFlag();
}

void CQuoteboardDoc::OnShowGridLines()
{
    showGridLines = !showGridLines;
    if (m_view)
        m_view->Grid().SetGridLines(showGridLines ? GVL_BOTH : GVL_NONE);
    SetModifiedFlag();
}

void CQuoteboardDoc::OnEditCopy()
{
    if (m_view)
        Clipboard::setText(m_view->GetSelectionText());
}

void CQuoteboardDoc::OnCopyQuote()
{
    if (m_view)
        Clipboard::setText(m_view->GetRowQuoteText());
}

void CQuoteboardDoc::OnEditPaste()
{
    const QString text = Clipboard::text();
    if (!m_view || text.isEmpty())
        return;
    m_view->PasteText(text);
    SetModifiedFlag();
}

void CQuoteboardDoc::OnPrint()
{
    if (!m_view)
        return;
    CQuoteboardGrid& grid = m_view->Grid();
    QPrinter printer(QPrinter::HighResolution);
    CGridPrintDialog dialog(m_view);
    if (dialog.DoModal(printer) != IDOK)
        return;
    dialog.ApplyScaling(grid);
    grid.SetPrintColours(m_view->ShowShading());
    grid.SetPrintTitle(m_title);
    if (!grid.Print(&printer))
        qCWarning(lcQuoteboard, "the list could not be printed");
}

void CQuoteboardDoc::OnEditNote(int row)
{
    if (!m_view || row < 1)
        return;
    CNoteDlg dialog(tables.notes.GetNote(row), m_view);
    if (dialog.exec() != QDialog::Accepted)
        return;
    tables.notes.SetNote(row, dialog.Note());
    m_view->RebuildGrid();
    m_view->RefreshAllSymbols();
    SetModifiedFlag();
}

} // namespace halv
