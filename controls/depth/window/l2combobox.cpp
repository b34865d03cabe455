#include "controls/depth/window/l2combobox.h"

#include "controls/depth/engine/depthconstants.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace halv::depth {

CL2ComboBox::CL2ComboBox(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("combo%1").arg(depth::ID_SYMBOL_COMBO));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // What is typed is the symbol: no completion from the list ("AA" is no "AAPL").
    setCompleter(nullptr);
    setDuplicatesEnabled(false);
    setMaxVisibleItems(16);
    setMinimumContentsLength(8);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CL2ComboBox::OnEditUpdate);
    // A pick from the list, after the box has taken the picked text.
    connect(this, &QComboBox::activated, this, [this] {
        m_typed = false;
        QMetaObject::invokeMethod(this, &CL2ComboBox::getData, Qt::QueuedConnection);
    });
}

void CL2ComboBox::OnEditUpdate(const QString& text)
{
    m_typed = true;
    const QString upper = text.toUpper();
    if (upper == text)
        return;
    lineEdit()->setText(upper);
    lineEdit()->setCursorPosition(int(upper.size()));
}

void CL2ComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason || event->reason() == Qt::PopupFocusReason || m_typed)
        return;
    // The remembered symbol is selected, so that what is typed replaces it;
    // after the edit's own handling of the focus, which places the caret.
    QMetaObject::invokeMethod(this, [this] {
        if (hasFocus() && lineEdit() && !m_typed)
            lineEdit()->selectAll();
    }, Qt::QueuedConnection);
}

bool CL2ComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Handled here alone: the box's own Enter would pick the listed
            // entry and ask a second time.
            m_typed = false;
            emit getData();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace halv::depth
