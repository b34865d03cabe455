#pragma once

// The new-list wizard's first page, which runs the whole wizard: the list's
// name, then the content page, then the closing page. "< &Back" on a later
// page returns one page; Cancel anywhere ends the wizard.

#include "quoteboard/app/wiznewqbpage.h"
#include "quoteboard/core/newlistitems.h"

#include <QStringList>
#include <memory>

class QLineEdit;

namespace halv {

class CColumnMap;
class CWizNewQBContent;
class CWizNewQBFinish;

class CWizNewQBStart : public CWizNewQBPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 237;
    static constexpr int kNameId = 284;
    static constexpr int kMaxName = 255;

    // listsFolder: where the list will be saved; columns: the column map
    // whose names the column chooser offers.
    CWizNewQBStart(const QString& listsFolder, const CColumnMap& columns, QWidget* parent = nullptr);
    ~CWizNewQBStart() override;

    // IDOK when "&Finished" ended the wizard, else IDCANCEL.
    int DoModal();

    QString Name() const { return m_name; }
    CNewListItems& Items() { return m_items; }
    QStringList& ColumnNames() { return m_columnNames; }
    const CColumnMap& Columns() const { return m_columns; }
    void SetBack() { m_back = true; }
    void SetSponsorLibrary(const QString& path) { m_sponsorLibrary = path; }
    QString SponsorLibrary() const { return m_sponsorLibrary; }
    CWizNewQBContent* ContentPage() const { return m_content.get(); }
    CWizNewQBFinish* FinishPage() const { return m_finish.get(); }

    void OnNext();

private:
    void OnNameChanged(const QString& text);

    bool m_back = false;
    CNewListItems m_items;
    QStringList m_columnNames;
    QLineEdit* m_nameEdit = nullptr;
    QString m_name;
    QString m_listsFolder;
    QString m_sponsorLibrary;
    const CColumnMap& m_columns;
    std::unique_ptr<CWizNewQBContent> m_content;
    std::unique_ptr<CWizNewQBFinish> m_finish;
};

} // namespace halv
