/*
 * Runs the list of one pane from creation to saved columns. The constructor only registers the
 * view with its document; Create must follow to make the list, because it relies on virtual
 * methods of the finished class. Fonts, colours and column layout are then applied in that order,
 * and later document updates lead to Refill. Methods that touch the list do nothing while it is
 * still null.
 */
#include "controls/depth/window/baseview.h"

#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/window/depthdocument.h"
#include "controls/depth/window/l2frame.h"
#include "controls/depth/engine/l2settings.h"
#include "platform/registrystore.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <set>

namespace halv::depth {

CBaseView::CBaseView(CL2Settings* settings, CDepthDocument* document, CL2Frame* frame, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_document(document), m_frame(frame)
{
    if (m_document)
        m_document->AddView(this);
}

// Detach clears m_document, so a pane that outlives its document does not call back into it here.
CBaseView::~CBaseView()
{
    if (m_document)
        m_document->RemoveView(this);
}

// An override that makes another kind of list leaves m_list null, so shared code works through
// m_listCtrl.
CNBEListCtrl* CBaseView::CreateList()
{
    m_list = new CQuickListCtrl(this);
    m_list->Model()->SetColumns(Headers(), Alignments());
    m_list->Model()->SetSettings(m_settings);
    return m_list;
}

void CBaseView::Create()
{
    m_listCtrl = CreateList();
    m_listCtrl->setObjectName(QStringLiteral("list%1").arg(depth::kListControlId));
    m_listCtrl->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list reports the point in viewport coordinates, which leave out the header, so it is
    // mapped to the view before ShowContextMenu turns it into a screen position.
    connect(m_listCtrl, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowContextMenu(m_listCtrl->viewport()->mapTo(this, p)); });
    InitList();
    LayoutList();
}

QString CBaseView::ColumnsKey() const
{
    return depth::kSettingsKey + u'\\' + GetViewName();
}

// Fonts come before columns because LoadColumns measures sample texts in the list's font.
void CBaseView::InitList()
{
    CreateFonts();
    ApplyColors();
    LoadColumns();
}

void CBaseView::CreateFonts()
{
    if (!m_listCtrl || !m_settings)
        return;
    const QFont font = m_settings->m_font.toQFont();
    m_listCtrl->setFont(font);
    const int rowHeight = QFontMetrics(font).height() + 2;
    m_listCtrl->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The minimum is set as well, or the header could hold rows above the height a small font asks
    // for.
    m_listCtrl->verticalHeader()->setMinimumSectionSize(rowHeight);
}

void CBaseView::ApplyColors()
{
    if (!m_listCtrl || !m_settings)
        return;
    QPalette p = m_listCtrl->palette();
    p.setColor(QPalette::Base, m_settings->Background(kColorOpen));
    p.setColor(QPalette::Window, m_settings->Background(kColorOpen));
    p.setColor(QPalette::Text, m_settings->Foreground(kColorOpen));
    m_listCtrl->setPalette(p);
    // The header gets the view's own palette back, so the Open colours stay on the rows.
    m_listCtrl->horizontalHeader()->setPalette(palette());
}

// Value i names the column at position i, and width i belongs to that position, not to column i. A
// missing or mistyped column value falls back to i, and a width outside 0 to 9999 stays -1,
// meaning it is to be measured.
void CBaseView::LoadColumns()
{
    if (!m_listCtrl)
        return;
    QHeaderView* header = m_listCtrl->horizontalHeader();
    const int n = header->count();
    const QString key = ColumnsKey();
    std::vector<int> order(static_cast<size_t>(n));
    std::vector<int> widths(static_cast<size_t>(n), -1);
    std::set<int> seen;
    for (int i = 0; i < n; ++i) {
        const auto column = RegistryStore::value(RegRoot::CurrentUser, key, QString::asprintf(depth::kColumnValue, i));
        const auto width =
            RegistryStore::value(RegRoot::CurrentUser, key, QString::asprintf(depth::kColumnWidthValue, i));
        order[size_t(i)] = column && column->type == REG_DWORD_T && column->dword() ? int(*column->dword()) : i;
        seen.insert(order[size_t(i)]);
        if (width && width->type == REG_DWORD_T && width->dword() && int(*width->dword()) >= 0 &&
            *width->dword() < 10000)
            widths[size_t(i)] = int(*width->dword());
    }
    // Only a true arrangement of the columns is taken.
    const bool permutation = int(seen.size()) == n && (n == 0 || (*seen.begin() == 0 && *seen.rbegin() == n - 1));
    // With three columns, 2,0,1 is accepted, but 0,0,2 has only two distinct values and gives way
    // to creation order.
    if (!permutation)
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = i;
    // Filling positions from the left never disturbs those already set, since each column still to
    // be placed stands at i or further right. For 2,0,1 the first move turns 0,1,2 into 2,0,1 and
    // the others stay.
    for (int i = 0; i < n; ++i)
        header->moveSection(header->visualIndex(order[size_t(i)]), i);
    const QFontMetrics fm(header->font());
    for (int i = 0; i < n; ++i) {
        const int logical = order[size_t(i)];
        int w = widths[size_t(i)];
        if (w < 0) {
            const QString text = m_listCtrl->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
            // Without a stored width the column fits its title plus room for dots and a margin, or
            // the sample text if that is wider.
            w = fm.horizontalAdvance(text) + fm.horizontalAdvance(QStringLiteral("...")) + 12;
            const QString sample = WidthSample(logical);
            if (!sample.isEmpty())
                w = std::max(w, QFontMetrics(m_listCtrl->font()).horizontalAdvance(sample) + 8);
        }
        header->resizeSection(logical, w);
    }
}

// Writes by visual position, the same layout LoadColumns reads, so a dragged order comes back.
void CBaseView::SaveColumns()
{
    if (!m_listCtrl)
        return;
    QHeaderView* header = m_listCtrl->horizontalHeader();
    const QString key = ColumnsKey();
    for (int i = 0; i < header->count(); ++i) {
        const int logical = header->logicalIndex(i);
        RegistryStore::writeDword(RegRoot::CurrentUser, key, QString::asprintf(depth::kColumnValue, i),
                                  uint32_t(logical));
        RegistryStore::writeDword(RegRoot::CurrentUser, key, QString::asprintf(depth::kColumnWidthValue, i),
                                  uint32_t(header->sectionSize(logical)));
    }
}

// Every hint ends in a refill; the auto-size request first fits the columns to the rows already
// there.
void CBaseView::OnUpdate(CBaseView* /*sender*/, int hint)
{
    if (hint == depth::ID_AUTOSIZE && m_listCtrl && m_listCtrl->isVisible())
        m_listCtrl->AutoSizeColumns();
    Refill();
}

void CBaseView::ShowContextMenu(const QPoint& local)
{
    if (m_frame)
        m_frame->ShowContextMenu(mapToGlobal(local));
}

void CBaseView::LayoutList()
{
    if (m_listCtrl)
        m_listCtrl->setGeometry(rect());
}

// A resize may arrive before Create, which is why LayoutList checks for the list.
void CBaseView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutList();
}

} // namespace halv::depth
