// In-place editing: the edit box over a cell, its keys and its end.

#include "outside/grid/gridctrl.h"
#include "outside/grid/gridctrlparts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace halv {

using namespace gridparts;

// --- editing ----------------------------------------------------------------

bool CGridCtrl::EditCell(int row, int col, const QString& initialText)
{
    // Any edit still open is committed first, so at most one edit box exists and its text is
    // stored before the new cell is looked at.
    if (m_edit)
        EndEditing();
    if (!IsCellEditable(row, col))
        return false;
    // Scrolling comes before the rectangle is taken, since GetCellRect must give the place where
    // the cell ends up. An empty rectangle, or a missing cell, then refuses the edit before any
    // state has changed.
    EnsureVisible(row, col);
    EnsureRow(row);
    CGridCell* cell = StoredCell(row, col);
    const QRect rect = GetCellRect(row, col);
    if (!cell || rect.isEmpty())
        return false;
    m_editCell = {row, col};
    m_focus = m_editCell;
    auto* edit = new QLineEdit(viewport());
    edit->setObjectName(QStringLiteral("InPlaceEdit"));
    edit->setFrame(false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(highlight); padding: 0 1px; }"));
    edit->setFont(CellFont(*cell, row, col).drawFont);
    const unsigned format = CellFormat(*cell, row, col);
    edit->setAlignment((format & DT_RIGHT) ? Qt::AlignRight : (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
    // A null string means edit the existing text, all of it selected. Any other string, such as
    // the first typed character, replaces the text and is left unselected so that typing goes on
    // after it.
    edit->setText(initialText.isNull() ? cell->GetText() : initialText);
    if (initialText.isNull())
        edit->selectAll();
    edit->setGeometry(rect.adjusted(0, 0, -1, -1));
    edit->installEventFilter(this);
    cell->SetState(cell->GetState() | GVIS_EDITING);
    m_edit = edit;
    edit->show();
    edit->setFocus();
    return true;
}

void CGridCtrl::EndEditing()
{
    FinishEdit(true);
}

void CGridCtrl::CancelEditing()
{
    FinishEdit(false);
}

// Both ways of ending meet here: keep stores the text, otherwise it is dropped. The text and cell
// are copied out and the members cleared before the box is hidden, because hiding it can move the
// focus and lead back here. m_ending also stops a nested call while the text is being stored.
void CGridCtrl::FinishEdit(bool keep)
{
    if (!m_edit || m_ending)
        return;
    m_ending = true;
    QLineEdit* edit = m_edit;
    const QString text = edit->text();
    const CCellID at = m_editCell;
    m_edit = nullptr;
    m_editCell = {};
    edit->removeEventFilter(this);
    edit->hide();
    // The call may come from the box's own key or focus event, so deletion has to wait until that
    // event has been delivered.
    edit->deleteLater();
    if (CGridCell* cell = StoredCell(at.row, at.col)) {
        if (keep)
            OnEndEditCell(at.row, at.col, text);
        else
            cell->SetState(cell->GetState() & ~GVIS_EDITING);
    }
    // The cell is looked up again after OnEndEditCell instead of trusting the earlier pointer.
    if (CGridCell* cell = StoredCell(at.row, at.col))
        cell->SetState(cell->GetState() & ~GVIS_EDITING);
    m_ending = false;
    // Focus returns to the grid unless another widget holds it, so a click elsewhere keeps its
    // focus.
    if (hasFocus() || !QApplication::focusWidget())
        setFocus();
    Invalidate();
}

void CGridCtrl::OnEndEditCell(int row, int col, const QString& text)
{
    if (CGridCell* cell = StoredCell(row, col)) {
        cell->OnEndEdit();
        cell->SetText(text);
    }
    RedrawCell(row, col);
}

bool CGridCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                EndEditing();
                return true;
            case Qt::Key_Escape:
                CancelEditing();
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Tab:
                EndEditing();
                // EditCell made the edited cell the focus, so the move starts there: Up gives (-1,
                // 0), Down (1, 0) and Tab (0, 1). Returning true keeps Tab from moving on to the
                // next widget.
                MoveFocus(key->key() == Qt::Key_Up ? -1 : key->key() == Qt::Key_Down ? 1 : 0,
                          key->key() == Qt::Key_Tab ? 1 : 0, false);
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            EndEditing();
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace halv
