#pragma once

// "CSV Options": delimiter, column-name line and write mode of a delimited
// export, asked before the file dialog. Every export starts from comma,
// overwrite and no names, whatever was chosen the last time.

#include <QDialog>

class QButtonGroup;
class QCheckBox;

namespace halv {

class CCSVOptionsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kComma = 0;
    static constexpr int kTab = 1;
    static constexpr int kAppend = 0;
    static constexpr int kOverwrite = 1;

    // caption: the window title; "CSV Options" unless a program names it otherwise.
    explicit CCSVOptionsDlg(QWidget* parent = nullptr, const QString& caption = QStringLiteral("CSV Options"));

    // Shows the defaults, runs modally; IDOK or IDCANCEL.
    int DoModal();

    int m_writeMode = -1;    // kAppend, kOverwrite
    int m_includeNames = 0;  // 0 or 1
    int m_delimiter = -1;    // kComma, kTab

    // The defaults into the members and the controls, as every opening does.
    void OnInitDialog();

    void accept() override;

private:
    QButtonGroup* m_delimiterGroup;
    QButtonGroup* m_writeGroup;
    QCheckBox* m_namesBox;
};

} // namespace halv
