#pragma once

// "Notes": the editor of one row's note. The text loses the file's
// separators on OK; Clear empties the edit and keeps the dialog open.

#include <QDialog>

class QPlainTextEdit;

namespace halv {

class CNoteDlg : public QDialog {
    Q_OBJECT
public:
    explicit CNoteDlg(const QString& note, QWidget* parent = nullptr);
    // The edited note without separators, with CR LF line breaks.
    QString Note() const;

private:
    QPlainTextEdit* m_edit;
};

} // namespace halv
