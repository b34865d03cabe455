#pragma once

// The chain window's band bar: bands of a given width, each with a gripper,
// laid out left to right and wrapped into further rows when the bar is too
// narrow. The bar does not size its own height: it tells its owner when the
// height its rows need has changed.

#include <QWidget>

#include <vector>

namespace halv::optionchains {

class CChainReBar : public QWidget {
    Q_OBJECT
public:
    explicit CChainReBar(QWidget* parent = nullptr);

    // Appends a band; the last band of a row takes what its row leaves.
    void InsertBand(QWidget* child, int width, int minChildHeight);
    int BandCount() const { return int(m_bands.size()); }
    QWidget* BandChild(int band) const { return m_bands[size_t(band)].child; }
    // Header width of the last band (its gripper's room).
    void SetLastBandHeaderWidth(int width);

    int GetRowCount() const { return int(m_rows.size()); }
    int GetRowHeight(int row) const { return m_rows[size_t(row)].height; }

    // Lays the bands out for the bar's width now.
    void RecalcLayout() { Layout(); }

    static constexpr int kGripperWidth = 8;

signals:
    // The rows or their heights changed.
    void heightChange();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Band {
        QWidget* child;
        int width;
        int minHeight;
        int headerWidth;
    };
    struct Row {
        int first;
        int last;
        int height;
    };
    void Layout();

    std::vector<Band> m_bands;
    std::vector<Row> m_rows;
};

} // namespace halv::optionchains
