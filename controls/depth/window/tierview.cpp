/*
 * Lists the market makers of a symbol's book with sortable columns and, on a one-sided view, bars
 * that show the price tiers. Refill looks up the document's symbol and hands the record to
 * FillRowsFrom; FillSideRows does the work for a one-sided view, writing the changed cells and
 * computing m_layout, from which both the row colours and the bars in paintEvent come. FillList
 * turns the sort settings into m_bookList, so it must run before the rows are filled whenever
 * those settings change. The settings are shared with the other views, which hear of a new sort
 * order through kHintRefill.
 */
#include "controls/depth/window/tierview.h"

#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/engine/depthtimes.h"
#include "controls/depth/window/depthdocument.h"
#include "controls/depth/engine/l2settings.h"
#include "controls/depth/engine/registrytext.h"
#include "datalayer/formatshortdate.h"
#include "datalayer/l2datastore.h"
#include "platform/registrystore.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace halv::depth {

CTierView::CTierView(Side side, CL2Settings* settings, CDepthDocument* document, CL2Frame* frame, QWidget* parent)
    : CBaseView(settings, document, frame, parent), m_side(side)
{
    // paintEvent covers the whole widget itself, so Qt need not fill the background first.
    setAutoFillBackground(false);
}

QIcon CTierView::HeaderImage(int image)
{
    QPixmap pm(8, 8);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    QPainterPath path;
    // The points lie on the 8 by 8 pixmap with y growing downwards, so the up arrow has its tip at
    // y 1 and its base at y 7.
    if (image == 0) {
        path.moveTo(4, 1);
        path.lineTo(7, 4);
        path.lineTo(4, 7);
        path.lineTo(1, 4);
    } else if (image == 1) {
        path.moveTo(4, 1);
        path.lineTo(8, 7);
        path.lineTo(0, 7);
    } else {
        path.moveTo(0, 1);
        path.lineTo(8, 1);
        path.lineTo(4, 7);
    }
    path.closeSubpath();
    p.drawPath(path);
    return QIcon(pm);
}

void CTierView::Create()
{
    CBaseView::Create();
    m_list->SetGridLines(m_settings && m_settings->DisplayLevel2Grid);
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &CTierView::OnHeaderClick);
    // The both-sides view gets no click handler here, so marking a maker by click belongs to the
    // one-sided views.
    if (m_side != Both)
        connect(m_list, &QAbstractItemView::clicked, this, &CTierView::OnItemClick);
    // The list number has to be known before the first fill reads the book through it.
    FillList();
    Refill();
}

QString CTierView::WidthSample(int column) const
{
    if (m_side == Both)
        return {};
    // The samples stand for the widest usual text of a column; an empty string means this class
    // has no sample for it.
    switch (column) {
    case 1:
    case 3: return QStringLiteral("0000.0000");
    case 2: return QStringLiteral("000000");
    case 5: return QStringLiteral("00:00:00");
    case 6: return QStringLiteral("00:00:00.000000");
    case 7: return QStringLiteral("00/00/00");
    default: return {};
    }
}

void CTierView::SetHeaderImage(int column, int image) { m_list->Model()->SetHeaderIcon(column, HeaderImage(image)); }

void CTierView::FillList()
{
    if (!m_list || !m_settings || m_side == Both)
        return;
    const bool byTime = m_settings->TierSortType;
    const bool ascending = m_settings->TierSortOrder;
    // The four lists of a side are numbered in a row from its first one. A bid view sorted by
    // time, descending, takes kL2BidBySizeUp + 2 + 1, the fourth.
    const int first = m_side == Ask ? kL2AskBySizeUp : kL2BidBySizeUp;
    // size asc, size desc, time asc, time desc
    m_bookList = first + (byTime ? 2 : 0) + (ascending ? 0 : 1);
    // The column that does not sort gets the diamond, so exactly one of the two shows an arrow.
    SetHeaderImage(2, byTime ? 0 : ascending ? 1 : 2);
    SetHeaderImage(6, !byTime ? 0 : ascending ? 1 : 2);
}

void CTierView::OnHeaderClick(int column)
{
    if (!m_settings)
        return;
    if (m_settings->DisplayBidAsk) {
        if (column != 2 && column != 6)
            return;
        // A click flips the order even when it also switches the column: from size ascending, a
        // click on column 6 gives time descending.
        m_settings->TierSortType = column == 6;
        m_settings->TierSortOrder = !m_settings->TierSortOrder;
    } else {
        if (column != 0)
            return;
        // Without the bid and ask display the sort is by market maker id, so column 0 is the one
        // that reacts.
        m_settings->MMIDSortOrder = !m_settings->MMIDSortOrder;
    }
    FillList();
    Refill();
    // This view has already refilled and names itself as the sender; the others still hold the old
    // list number.
    if (m_document)
        m_document->UpdateAllViews(this, depth::kHintRefill);
}

void CTierView::OnUpdate(CBaseView* sender, int hint)
{
    // The bars take their height from the list, so switching one on or off moves the list's edges.
    if (hint == depth::ID_TOGGLE_PRICEBAR || hint == depth::ID_TOGGLE_SIZEBAR)
        LayoutList();
    if (hint == depth::kHintRefill) {
        // Another view changed the shared sort settings. The list number and arrows are renewed
        // here, before the base handles the update as a plain one.
        FillList();
        hint = depth::kHintNone;
    }
    CBaseView::OnUpdate(sender, hint);
}

void CTierView::Refill()
{
    if (!m_list)
        return;
    const QString symbol = m_document ? m_document->GetSymbol() : QString();
    // Stays null when there is no symbol, and a null record makes FillSideRows empty the list, so
    // an old symbol's rows do not linger.
    CL2SymbolRec* record = nullptr;
    CL2DataStore& store = CL2DataStore::Instance();
    if (!symbol.isEmpty())
        store.LookupSymbol(symbol.toStdString(), record);
    FillRowsFrom(record, store.GetServerTime(), store.IsMarketOpen());
}

void CTierView::ToggleFollowed(const QString& mmid)
{
    // Ids are kept trimmed, so that padding does not make the same maker count as two.
    const QString id = mmid.trimmed();
    if (id.isEmpty())
        return;
    const auto it = std::find(m_followed.begin(), m_followed.end(), id);
    if (it == m_followed.end())
        m_followed.push_back(id);
    else
        m_followed.erase(it);
}

void CTierView::LoadColumns()
{
    CBaseView::LoadColumns();
    const QString name = FollowValueName();
    if (name.isEmpty())
        return;
    const auto text = ReadRegistryText(depth::kSettingsKey, name, depth::kListTextBytes);
    if (!text)
        return;
    // Ids already marked are skipped, so loading adds to the list without duplicates: "AB, CD,,AB"
    // gives AB and CD.
    for (const QString& piece : text->split(u','))
        if (!piece.trimmed().isEmpty() &&
            std::find(m_followed.begin(), m_followed.end(), piece.trimmed()) == m_followed.end())
            m_followed.push_back(piece.trimmed());
}

void CTierView::SaveColumns()
{
    CBaseView::SaveColumns();
    const QString name = FollowValueName();
    if (name.isEmpty())
        return;
    QStringList ids;
    for (const QString& id : m_followed)
        if (!id.trimmed().isEmpty())
            ids.append(id.trimmed());
    // A longer text would not be read back; keep the ids that fit.
    RegistryStore::writeString(RegRoot::CurrentUser, depth::kSettingsKey, name,
                               CapCommaList(ids.join(u','), depth::kListTextBytes));
}

void CTierView::LayoutList()
{
    if (!m_list)
        return;
    if (m_side == Both) {
        // One pixel stays free above and below for the background that paintEvent draws.
        m_list->setGeometry(0, 1, width(), std::max(0, height() - 2));
        return;
    }
    const bool priceBar = m_settings && m_settings->DisplayPriceBar;
    const bool sizeBar = m_settings && m_settings->DisplaySizeBar;
    const int top = priceBar ? depth::kBarHeight : 1;
    const int bottom = sizeBar ? depth::kBarHeight : 1;
    // A bar that is off still leaves a one-pixel edge. With 10-pixel bars, a height of 200 and
    // just the price bar on, the list starts at 10 and is 200 - 10 - 1 = 189 high. A very low
    // window gives height 0, not a negative one.
    m_list->setGeometry(0, top, width(), std::max(0, height() - top - bottom));
    update();
}

void CTierView::paintEvent(QPaintEvent*)
{
    if (!m_settings)
        return;
    QPainter p(this);
    const QColor open = m_settings->Background(kColorOpen);
    p.fillRect(rect(), open);
    if (m_side == Both)
        return;
    // Bid segments are laid out from the right edge and ask segments from the left, mirroring each
    // other.
    const bool fromRight = m_side == Bid;
    auto bar = [&](bool on, int y, const std::array<int64_t, depth::kTierCount>& values, int64_t total) {
        if (!on) {
            p.fillRect(QRect(0, y == 0 ? 0 : height() - 1, width(), 1), open);
            return;
        }
        for (const BarSegment& s : BarSegments(values, total, width(), fromRight))
            p.fillRect(QRect(s.x, y, s.width, depth::kBarHeight), m_settings->Background(s.color));
    };
    bar(m_settings->DisplayPriceBar, 0, m_layout.counts, m_layout.totalCount);
    bar(m_settings->DisplaySizeBar, height() - depth::kBarHeight, m_layout.sizes, m_layout.totalSize);
}

} // namespace halv::depth

namespace halv::depth {

namespace {

QString Price(double v) { return QString::number(v, 'f', 4); }

QString DateText(int day)
{
    std::string text;
    FormatShortDate(day, text);
    return QString::fromStdString(text);
}

} // namespace

void CTierView::FillSideRows(const CL2SymbolRec* record, int64_t serverTime, bool marketOpen)
{
    // Clearing the sources and the layout along with the rows keeps later fills from comparing
    // with old values and removes the bars at the next paint.
    if (!record || record->GetCount(m_bookList) == 0) {
        m_list->SetItemCount(0);
        m_sources.clear();
        m_layout = TierLayout();
        update();
        return;
    }
    const bool bid = m_side == Bid;
    // Only the makers quoting this side have rows; they come first in the list.
    const int n = record->CountQuoted(bid);
    if (n != m_list->ItemCount()) {
        m_list->SetItemCount(n);
        // A changed row count forgets what the rows held. The new sources have a null entry, which
        // no real entry equals, so every row filled next is written in full.
        m_sources.clear();
    }
    m_sources.resize(size_t(n));
    m_tierEntries.resize(size_t(n));
    CQuickListModel* model = m_list->Model();
    for (int row = 0; row < n; ++row) {
        const CL2MMIDRec* e = record->GetEntry(m_bookList, row);
        if (!e) {
            // The list ended early: the tiers are computed from the rows filled so far. With row 3
            // missing, entries 0 to 2 remain.
            m_tierEntries.resize(size_t(row));
            break;
        }
        // The server time is part of the comparison because the elapsed time in column 5 moves on
        // even when the quote does not. The entry's address is part of it too, so another maker
        // with equal numbers still rewrites the row.
        const RowSource source{bid ? e->bid : e->ask, bid ? e->bidChange : e->askChange,
                               bid ? e->bidTime : e->askTime, serverTime,
                               bid ? e->bidSize : e->askSize, e->date, e, e->condition[0]};
        TierEntry& t = m_tierEntries[size_t(row)];
        t.price = source.price;
        t.size = source.size;
        t.closed = e->IsClosed();
        t.followed = !m_followed.empty() &&
                     std::find(m_followed.begin(), m_followed.end(), QLatin1String(e->mmid)) != m_followed.end();
        // The same entry with the same values: every cell already holds its text,
        // except the texts that only the entry knows, compared below.
        RowSource& last = m_sources[size_t(row)];
        const bool unchanged = last == source;
        if (!unchanged) {
            model->SetCellText(row, 0, QString::fromLatin1(e->mmid));
            model->SetCellText(row, 1, Price(source.price));
            model->SetCellText(row, 2, QString::number(source.size));
            model->SetCellText(row, 3, Price(source.change));
            // One character at most is shown; a condition that starts with a null gives an empty
            // cell.
            model->SetCellText(row, 4, QString::fromLatin1(e->condition, e->condition[0] ? 1 : 0));
            model->SetCellText(row, 5, FormatElapsedTime(serverTime, source.time));
            model->SetCellText(row, 6, FormatQuoteTime(source.time));
            model->SetCellText(row, 7, DateText(e->date));
            last = source;
        } else if (model->GetCellText(row, 0) != QLatin1String(e->mmid)) {
            model->SetCellText(row, 0, QString::fromLatin1(e->mmid));
        }
        // Names arrive after the quote; compared in place, without a copy.
        if (model->GetCellText(row, 8) != QLatin1String(e->name))
            model->SetCellText(row, 8, QString::fromLatin1(e->name));
        if (model->GetCellText(row, 9) != QLatin1String(e->marketCentreName))
            model->SetCellText(row, 9, QString::fromLatin1(e->marketCentreName));
    }
    TierOptions options;
    options.spread = record->IsSpread();
    options.highlight = m_settings->DisplayMMIDHighlight;
    options.marketOpen = marketOpen;
    options.grayOut = m_settings->GrayOut;
    // The tiers depend on the rows together and on the options, so they are computed anew even
    // when no cell changed, for example after a maker was marked.
    m_layout = TierLayout::Compute(m_tierEntries, options);
    for (size_t row = 0; row < m_layout.colors.size(); ++row)
        model->SetRowAttribute(int(row), m_layout.colors[row]);
    update();
}

void CTierView::OnItemClick(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Marking works while highlighting is on; otherwise a click on an id just updates the view.
    if (index.column() == 0 && m_settings && m_settings->DisplayMMIDHighlight) {
        QString id;
        m_list->CopyCellText(index.row(), 0, id);
        ToggleFollowed(id);
    }
    // Runs the update on this view directly, so that a new mark can show without waiting for the
    // next quote.
    OnUpdate(nullptr, depth::kHintNone);
}

} // namespace halv::depth
