#pragma once

// The symbol box: typed text turns upper case with the caret at the end;
// Enter asks for the symbol once (the key goes no further), and picking a
// listed symbol asks for it without Enter.

#include <QComboBox>

namespace halv::depth {

class CL2ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CL2ComboBox(QWidget* parent = nullptr);

signals:
    // Get Data.
    void getData();

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEditUpdate(const QString& text);

    // Typed into since the last symbol was asked for: a focus that comes
    // back in the middle of typing (a popup closing) selects nothing.
    bool m_typed = false;
};

} // namespace halv::depth
