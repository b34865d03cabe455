#pragma once

// The book views' base: sort arrows in the header, sorting by header click
// (the other book views follow at once), followed market makers, and for the
// bid and ask views the price tiers with their 10-pixel price and size bars.

#include "controls/depth/window/baseview.h"
#include "controls/depth/engine/tierlayout.h"

#include <QIcon>
#include <cstdint>
#include <vector>

namespace halv {
class CL2SymbolRec;
} // namespace halv

namespace halv::depth {


class CTierView : public CBaseView {
    Q_OBJECT
public:
    enum Side { Ask, Bid, Both };

    CTierView(Side side, CL2Settings* settings, CDepthDocument* document, CL2Frame* frame,
              QWidget* parent = nullptr);

    void Create() override;
    void LoadColumns() override;
    void SaveColumns() override;
    void OnUpdate(CBaseView* sender, int hint) override;
    void Refill() override;

    // Chooses the book list and the header arrows from the settings.
    virtual void FillList();
    // Fills the rows from a book (null: none) at the level-2 server time.
    virtual void FillRowsFrom(const CL2SymbolRec* record, int64_t serverTime, bool marketOpen) = 0;

    int BookList() const { return m_bookList; }
    Side GetSide() const { return m_side; }
    const std::vector<QString>& Followed() const { return m_followed; }
    // Marks the market maker, or unmarks one already marked.
    void ToggleFollowed(const QString& mmid);
    // The tiers of the last fill (bid and ask views).
    const TierLayout& Layout() const { return m_layout; }

    // The header images: 0 diamond, 1 up arrow, 2 down arrow.
    static QIcon HeaderImage(int image);

protected:
    // The ask or bid rows: the makers quoting the side, best price first.
    void FillSideRows(const CL2SymbolRec* record, int64_t serverTime, bool marketOpen);
    // A click on a market maker's id marks or unmarks it.
    void OnItemClick(const QModelIndex& index);

    QString WidthSample(int column) const override;

    // The registry value of the followed market makers; empty: none kept.
    virtual QString FollowValueName() const { return {}; }
    void OnHeaderClick(int column);
    void SetHeaderImage(int column, int image);
    void LayoutList() override;
    void paintEvent(QPaintEvent* event) override;

    Side m_side;
    int m_bookList = 0;
    std::vector<QString> m_followed;
    TierLayout m_layout;

    // What a row was last filled from: an unchanged row is not formatted again.
    struct RowSource {
        double price = 0;
        double change = 0;
        int64_t time = 0;
        int64_t serverTime = 0;
        int64_t size = 0;
        int date = 0;
        const void* entry = nullptr;
        char condition = 0;
        // The ask of a market-maker row.
        double price2 = 0;
        double change2 = 0;
        int64_t time2 = 0;
        int64_t size2 = 0;
        bool operator==(const RowSource&) const = default;
    };
    std::vector<RowSource> m_sources;
    std::vector<TierEntry> m_tierEntries;
};

} // namespace halv::depth
