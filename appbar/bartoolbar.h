#pragma once

// The bar's rebar band with its toolbar: a gripper and a row (or column, or
// wrapped rows) of image buttons, each known by its command id. Buttons
// report their command; the tool tip of each is the bar's to give.

#include <QList>
#include <QToolButton>
#include <QWidget>

class CBarToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonPitch = 31;   // a button and its spacing
    static constexpr int kHeaderWidth = 10;   // the band's gripper
    static constexpr QSize kButtonSize{29, 30};

    explicit CBarToolBar(QWidget* parent = nullptr);

    void DeleteAllButtons();
    // Inserts before index (at the end when out of range).
    void InsertButton(int index, int image, unsigned command, bool enabled, bool checkable = false);
    // -1 when no button has the command.
    int CommandToIndex(unsigned command) const;
    int ButtonCount() const { return int(m_buttons.size()); }
    QList<unsigned> Commands() const;
    QToolButton* Button(unsigned command) const;
    void EnableButton(unsigned command, bool enable);
    bool IsButtonEnabled(unsigned command) const;
    void SetToolTip(unsigned command, const QString& text);

    // Vertical: one column; floating: rows wrapped to the width, with the
    // static edge.
    void SetLayout(bool vertical, bool floating);
    bool IsVertical() const { return m_vertical; }

signals:
    void commandTriggered(unsigned command);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceButtons();

    QList<QToolButton*> m_buttons;
    bool m_vertical = false;
    bool m_floating = true;
};
