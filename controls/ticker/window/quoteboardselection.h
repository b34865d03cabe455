#pragma once

// "Open a Watch List": the names the caller fills in, sorted; OK (or a
// double click) gives the chosen one.

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace halv::ticker {

class CQuoteboardSelection : public QDialog {
    Q_OBJECT
public:
    explicit CQuoteboardSelection(QWidget* parent = nullptr);

    QStringList m_names;   // in
    QString m_chosenName;  // out, after OK

    // Fills the list and selects its first name; exec() calls it.
    void OnInitDialog();
    int exec() override;
    QListWidget* List() const { return m_list; }

private:
    void OnOK();

    QListWidget* m_list = nullptr;
};

} // namespace halv::ticker
