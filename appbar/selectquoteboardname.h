#pragma once

// "Select a Watch List": chooses one of the watch lists of the My Watch Lists
// folder.

#include <QDialog>

class QComboBox;

class CSelectQuoteboardName : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IDC_LIST = 251 };

    explicit CSelectQuoteboardName(QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    // The chosen list's name on OK.
    QString Name() const { return m_name; }

    QComboBox* combo() const { return m_combo; }

    void accept() override;

private:
    QComboBox* m_combo = nullptr;
    QString m_name;
};
