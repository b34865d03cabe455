#pragma once

// The snap quote's symbol bar: the trend button, the symbol box with the
// recent symbols, and the status text.

#include <QWidget>

class QComboBox;
class QLabel;
class QToolButton;

namespace halv::snapquote {

class CChildDlgBar : public QWidget {
    Q_OBJECT
public:
    explicit CChildDlgBar(QWidget* parent = nullptr);

    QComboBox* SymbolBox() const { return m_symbolBox; }
    QLabel* StatusText() const { return m_status; }
    // 209 down, 210 up, 216 unchanged.
    void SetTrendBitmap(int bitmap);
    int TrendBitmap() const { return m_trendBitmap; }

signals:
    // A symbol chosen from the list.
    void symbolChosen();

private:
    void OnSelChange(int index);

    QToolButton* m_trend;
    QComboBox* m_symbolBox;
    QLabel* m_status;
    int m_trendBitmap = 0;
};

} // namespace halv::snapquote
