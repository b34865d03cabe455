/*
 * Shows the quote and fundamentals of the document's symbol in a one-row list. Create prepares the
 * list, its fonts and its starting colours and ends with a first fill; later refills enter through
 * FillList. That method finds the level-1 record and passes its data, or two nulls when there is
 * none, to FillRowFrom, which writes the cells. Column numbers are indexes into the columns of
 * CLevel1Table, which also supplies headers, alignments and cell text.
 */
#include "controls/depth/window/level1view.h"

#include "common/listedmarkets.h"
#include "controls/depth/window/celldelegate.h"
#include "controls/depth/window/depthdocument.h"
#include "controls/depth/engine/l2settings.h"
#include "controls/depth/engine/level1table.h"
#include "controls/depth/window/lookuponce.h"
#include "datalayer/l1datastore.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QRawFont>

namespace halv::depth {

namespace {

constexpr char32_t kArrowGlyphs[] = {U'\u2191', U'\u2193', U'\u2022'};

// Asks the raw font, because a QFont would silently borrow a missing glyph from another family.
// One missing glyph is enough to reject the font.
bool HasArrows(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return false;
    for (char32_t c : kArrowGlyphs)
        if (!raw.supportsCharacter(c))
            return false;
    return true;
}

} // namespace

QFont CLevel1View::ArrowFont(const QFont& listFont)
{
    if (HasArrows(listFont))
        return listFont;
    // The first family with all three glyphs, looked for once.
    static const QString family = [] {
        for (const QString& f : QFontDatabase::families())
            if (HasArrows(QFont(f)))
                return f;
        return QString();
    }();
    QFont font = listFont;
    // When no installed family has the glyphs, the list's own font is returned unchanged.
    if (!family.isEmpty())
        font.setFamilies({family});
    return font;
}

void CLevel1View::Create()
{
    // The view's listed markets: nothing reads them, so they are asked for
    // once per process and not at every rebuild.
    RequestLookupTableOnce<CListedMarkets>();
    // The base call has to come first, as the lines below already use m_list.
    CBaseView::Create();
    m_list->SetGridLines(m_settings && m_settings->DisplayLevel1Grid);
    m_list->setItemDelegate(new CCellDelegate(m_list));
    m_list->horizontalHeader()->setSectionsClickable(false);
    CQuickListModel* model = m_list->Model();
    // Colours are set per column, which amounts to per cell here because the list has a single
    // row.
    for (int c = 0; c < CLevel1Table::kColumns; ++c)
        model->SetColumnAttribute(c, kColorOpen);
    model->SetColumnFont(CLevel1Table::kTickColumn, ArrowFont(m_list->font()));
    m_list->SetItemCount(1);
    // FillList below overwrites this text, with an empty cell if there is no data yet.
    m_list->SetCellText(0, 0, QStringLiteral("<<empty>>"));
    FillList();
}

QStringList CLevel1View::Headers() const
{
    QStringList headers;
    for (const Level1Column& c : CLevel1Table::Columns())
        headers.append(QString::fromLatin1(c.header));
    return headers;
}

std::vector<Qt::Alignment> CLevel1View::Alignments() const
{
    std::vector<Qt::Alignment> out;
    for (const Level1Column& c : CLevel1Table::Columns())
        out.push_back(CLevel1Table::LeftAligned(c.kind) ? Qt::AlignLeft : Qt::AlignRight);
    return out;
}

// Sample text as wide as the values a column of this kind is expected to hold; an empty string
// means that the kind has no sample.
QString CLevel1View::WidthSample(int column) const
{
    if (column < 0 || column >= CLevel1Table::kColumns)
        return {};
    switch (CLevel1Table::Columns()[size_t(column)].kind) {
    case Level1Kind::Price: return QStringLiteral("0000.0000");
    case Level1Kind::Count:
    case Level1Kind::Number: return QStringLiteral("00000000");
    case Level1Kind::Date: return QStringLiteral("00/00/00");
    case Level1Kind::Message: return QStringLiteral("HIGH/TRADE");
    case Level1Kind::Tick: return QStringLiteral("0000000000");
    default: return {};
    }
}

void CLevel1View::FillList()
{
    if (!m_list)
        return;
    const QString symbol = m_document ? m_document->GetSymbol() : QString();
    const std::string name = symbol.toStdString();
    CL1SymbolRec* record = nullptr;
    // The tests run from left to right, so the store is not asked about an empty symbol, and the
    // record is touched only once it is known to exist.
    if (symbol.isEmpty() || !CL1DataStore::Instance().LookupSymbol(name, record) || !record || !record->HasData()) {
        FillRowFrom(nullptr, nullptr);
        return;
    }
    sQuoteRec quote;
    record->GetQuote(quote, name);
    FillRowFrom(&quote, &record->Fundamentals());
}

void CLevel1View::FillRowFrom(const sQuoteRec* quote, const sFundamentalRec* fundamentals)
{
    if (!m_list)
        return;
    CQuickListModel* model = m_list->Model();
    if (!quote || !fundamentals) {
        for (int c = 0; c < CLevel1Table::kColumns; ++c) {
            model->SetCellText(0, c, QString());
            // The colour is reset with the text, so that the next symbol does not start with the
            // colours of the previous one.
            model->SetColumnAttribute(c, kColorOpen);
        }
        return;
    }
    for (int c = 0; c < CLevel1Table::kColumns; ++c) {
        const Level1Cell cell = CLevel1Table::Format(c, *quote, *fundamentals);
        model->SetCellText(0, c, cell.text);
        // kKeepColor is a marker and not a colour: the column then stays in the colour it got from
        // an earlier fill.
        if (cell.color != CLevel1Table::kKeepColor)
            model->SetColumnAttribute(c, cell.color);
    }
}

} // namespace halv::depth
