/*
 * Declares the page as a dialog that edits data held by the start page. The handlers are public,
 * so they can be called without a click.
 */
#pragma once

// The new-list wizard's content page: the rows of the list (symbols and "#"
// annotations), their order, and the column chooser.

#include "quoteboard/app/wiznewqbpage.h"

class QLineEdit;
class QListWidget;
class QRadioButton;

namespace halv {

class CWizNewQBStart;

class CWizNewQBContent : public CWizNewQBPage {
    Q_OBJECT
public:
    // These numbers become the object names of the controls, so a control can be looked up by its
    // number.
    enum ControlId {
        kTemplateId = 10102,
        kListId = 231,
        kSymbolKindId = 270,
        kAnnotationKindId = 248,
        kTextId = 245,
        kSearchId = 234,
        kAddId = 221,
        kUpId = 216,
        kDownId = 218,
        kRemoveId = 232,
        kModifyId = 223,
        kBackId = 3,
    };

    explicit CWizNewQBContent(CWizNewQBStart& start, QWidget* parent = nullptr);

    void OnAdd();
    void OnUp();
    void OnDown();
    void OnRemove();
    void OnSearch();
    void OnModify();
    void OnBack();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refill(int selected);

    // In the wizard the start page holds this page in a unique_ptr, so the reference stays valid
    // as long as the page exists.
    CWizNewQBStart& m_start;
    QListWidget* m_list = nullptr;
    QRadioButton* m_symbolKind = nullptr;
    QRadioButton* m_annotationKind = nullptr;
    QLineEdit* m_text = nullptr;
};

} // namespace halv
