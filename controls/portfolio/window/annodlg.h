#pragma once

// The annotation of one transaction: a caption-less strip with one edit and
// small OK and Cancel buttons, laid over the detail list just below the
// transaction's row.

#include <QDialog>

class QLineEdit;
class QRect;

namespace halv::portfolio {

class CTrans;

class CAnnoDlg : public QDialog {
    Q_OBJECT
public:
    // rowRect: the row in the list's viewport; nextRow: whether a row follows.
    CAnnoDlg(CTrans* trans, QWidget* list, const QRect& rowRect, bool nextRow, QWidget* parent = nullptr);

    QLineEdit* TextBox() const { return m_text; }
    // OK stores the text, an empty one too, giving the transaction a note
    // when it had none.
    void accept() override;

private:
    CTrans* m_trans;
    QLineEdit* m_text = nullptr;
};

} // namespace halv::portfolio
