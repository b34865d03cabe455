#pragma once

// The depth window's "CSV Options" dialog: delimiter, column names, append
// or overwrite; its OK asks where to save and writes the shown symbol's
// book and trades straight from the stores, then closes whatever happened.

#include "controls/depth/delimitedexport.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QRadioButton;

namespace halv {

class CFileSaveDialog : public QDialog {
    Q_OBJECT
public:
    CFileSaveDialog(const QString& symbol, QWidget* parent = nullptr);

    int IncludeNames() const { return m_includeNames; }
    int Delimiter() const { return m_delimiter; }
    int WriteMode() const { return m_writeMode; }

    // The export to a chosen path; false (after its message) on a failure.
    bool Export(const QString& path);

    static QString ProposedName(const QString& symbol, int delimiter);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    int m_includeNames = 0;
    int m_delimiter = -1;
    int m_writeMode = -1;
    QString m_symbol;

    QRadioButton* m_comma = nullptr;
    QRadioButton* m_tab = nullptr;
    QCheckBox* m_names = nullptr;
    QRadioButton* m_append = nullptr;
    QRadioButton* m_overwrite = nullptr;
    bool m_initialised = false;
};

} // namespace halv
