#pragma once

// "Insert": whether rows or a column go in, when the selection does not say.

#include <QDialog>

class QRadioButton;

namespace halv {

class CInsertDeleteChoiceDlg : public QDialog {
    Q_OBJECT
public:
    enum Choice { kRows = 0, kColumn = 1, kCancel = -1 };
    explicit CInsertDeleteChoiceDlg(QWidget* parent = nullptr);
    int Choice() const;
    // Runs the dialog: kRows, kColumn or kCancel.
    static int Ask(QWidget* parent);

private:
    QRadioButton* m_rows;
};

} // namespace halv
