/*
 * Edits the note of one transaction in a frameless strip placed by screen coordinates under the
 * transaction's row. The constructor fills the edit and works out the position. Nothing reaches
 * the transaction before accept(), so Cancel leaves it untouched.
 */
#include "controls/portfolio/window/annodlg.h"

#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/trans.h"
#include "controls/portfolio/window/ledgeradialogparts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>

namespace halv::portfolio {

namespace {
// A strip of 376 x 14 dialog units: one line of text and its two buttons.
constexpr int kStripWidth = 560;
constexpr int kBelowRow = 2;
} // namespace

CAnnoDlg::CAnnoDlg(CTrans* trans, QWidget* list, const QRect& rowRect, bool nextRow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_trans(trans)
{
    setObjectName(QStringLiteral("274"));
    setWindowTitle(tr("Annotation"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("282"));
    ShowAnnotation(m_text, trans->AnnotationText());
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    for (QPushButton* b : {ok, cancel})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(4);
    row->addWidget(m_text, 1);
    row->addWidget(ok);
    row->addWidget(cancel);
    setStyleSheet(QStringLiteral("CAnnoDlg { border: 1px solid palette(dark); }"));
    resize(kStripWidth, sizeHint().height());

    // Over the next row, else one row height below this one.
    const int top = nextRow ? rowRect.bottom() + 1 : rowRect.bottom() + 1 + rowRect.height();
    // The row's rectangle is in viewport coordinates, so the height is mapped through the
    // viewport; the left edge comes from the list itself. For a row at 20 with a height of 20,
    // bottom() is 39, so top is 40 when a row follows and 60 when none does.
    QWidget* viewport = list->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"));
    const QWidget* base = viewport ? viewport : list;
    move(list->mapToGlobal(QPoint(0, 0)).x(), base->mapToGlobal(QPoint(0, top + kBelowRow)).y());
    if (!m_text->text().isEmpty())
        m_text->setCursorPosition(int(m_text->text().size()));
}

void CAnnoDlg::accept()
{
    // The note is created only on OK, and a new one needs its pointer back to the transaction; an
    // existing note keeps its object and gets new text.
    if (!m_trans->m_anno) {
        m_trans->m_anno = std::make_unique<CAnno>();
        m_trans->m_anno->m_trans = m_trans;
    }
    m_trans->m_anno->m_text = m_text->text();
    QDialog::accept();
}

} // namespace halv::portfolio
