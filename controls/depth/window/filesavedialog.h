#pragma once

// The depth window's "CSV Options": the suite's options dialog, whose OK
// asks where to save and writes the shown symbol's book and trades straight
// from the stores; the dialog closes whatever happened.

#include "controls/listdialogs/csvoptionsdlg.h"

#include <QString>

namespace halv::depth {

class CFileSaveDialog : public CCSVOptionsDlg {
    Q_OBJECT
public:
    CFileSaveDialog(const QString& symbol, QWidget* parent = nullptr);

    int IncludeNames() const { return m_includeNames; }
    int Delimiter() const { return m_delimiter; }
    int WriteMode() const { return m_writeMode; }

    // The export to a chosen path with the chosen options; false (after its
    // message) on a failure.
    bool Export(const QString& path);

    static QString ProposedName(const QString& symbol, int delimiter);

    void accept() override;

private:
    QString m_symbol;
};

} // namespace halv::depth
