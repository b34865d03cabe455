#pragma once

// A list header whose section images (the sort marks) sit at the right end
// of their section, with the text beside them in its own alignment, so a
// mark reads as belonging to its own column and not to the next one's.

#include <QHeaderView>

namespace halv::depth {

class ImageRightHeader : public QHeaderView {
public:
    explicit ImageRightHeader(QWidget* parent = nullptr);

    // Where a section's image goes, in the header's coordinates.
    QRect ImageRect(const QRect& section) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    static constexpr int kImageSide = 8;
    static constexpr int kImageMargin = 4;
};

} // namespace halv::depth
