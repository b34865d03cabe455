/*
 * Builds the symbol entry of the chart and turns what the user does there into window messages.
 * Typing passes through OnEditUpdate, which rewrites the text in upper case before the chart
 * window hears of it, and a pick from the list sends the same message. Enter is caught in the
 * event filter and goes to the control instead. The messages carry no text, so Text() has to be
 * asked for the symbol.
 */
#include "controls/chart/window/mainchilddlgbar.h"

#include "controls/chart/window/chartwindowconstants.h"
#include "platform/hostedcontrol.h"
#include "platform/windowhandle.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace halv::chart {

CMainChildDlgBar::CMainChildDlgBar(QWidget* parent, Hwnd chartWindow, Hwnd control)
    : QWidget(parent), m_chartWindow(chartWindow), m_control(control)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box = new QComboBox(this);
    m_box->setObjectName(QString::fromLatin1(kSymbolBoxName));
    m_box->setEditable(true);
    // Text typed and confirmed by the user never adds itself to the list.
    m_box->setInsertPolicy(QComboBox::NoInsert);
    // What is typed is the symbol: no completion from the list ("AA" is no "AAPL").
    m_box->setCompleter(nullptr);
    m_box->setMinimumWidth(150);
    m_box->setMaxVisibleItems(kRecentSymbols);
    layout->addWidget(m_box);
    // The box's own limit would refuse a longer paste: the cut below keeps its start.
    m_box->lineEdit()->setMaxLength(32767);
    // The key events arrive at the inner line edit, not at the combo box, so the filter has to sit
    // there.
    m_box->lineEdit()->installEventFilter(this);
    connect(m_box->lineEdit(), &QLineEdit::textEdited, this, &CMainChildDlgBar::OnEditUpdate);
    connect(m_box, &QComboBox::activated, this, [this](int) { sendMessage(m_chartWindow, WM_CHART_SYMBOL_EDITED); });
}

QString CMainChildDlgBar::Text() const
{
    return m_box->currentText();
}

// Runs on textEdited, which Qt emits for user edits but not for setText, so the rewrite below does
// not call this method again.
void CMainChildDlgBar::OnEditUpdate(const QString& text)
{
    QLineEdit* edit = m_box->lineEdit();
    int caret = edit->cursorPosition();
    QString upper = text.toUpper();
    // Counts characters after upper-casing, since that can lengthen a text: "ß" becomes "SS".
    if (!edit->hasSelectedText() && upper.size() > kSymbolBoxChars) {
        upper.truncate(kSymbolBoxChars);
        caret = std::min(caret, int(kSymbolBoxChars));
    }
    // setText puts the caret at the end, so it is restored; typing "x" after the first letter of
    // "ABC" leaves the caret at 2. Text already in upper case and short enough is not touched.
    if (upper != text) {
        edit->setText(upper);
        edit->setCursorPosition(caret);
    }
    sendMessage(m_chartWindow, WM_CHART_SYMBOL_EDITED);
}

bool CMainChildDlgBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box->lineEdit() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Press and release are both swallowed, so the box never acts on Enter itself, but
            // only the press sends the message.
            if (event->type() == QEvent::KeyPress)
                sendMessage(m_control, WM_POPUP_RETURN_KEY);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace halv::chart
