#pragma once

// A pane of the depth window: one list (on the cell cache unless the view
// makes its own), its columns' order and widths kept under the view's own
// key, the settings' font and Open colours, column auto-size on request and
// the window's context menu.

#include "controls/depth/window/quicklistctrl.h"

#include <QString>
#include <QWidget>

namespace halv::depth {

class CDepthDocument;
class CL2Frame;
class CL2Settings;

class CBaseView : public QWidget {
    Q_OBJECT
public:
    // frame may be null (no context menu then).
    CBaseView(CL2Settings* settings, CDepthDocument* document, CL2Frame* frame, QWidget* parent = nullptr);
    ~CBaseView() override;

    // Builds the list: columns, fonts, colours, stored columns, first fill.
    virtual void Create();

    virtual QString GetViewName() const { return QStringLiteral("BaseView"); }
    virtual void SaveColumns();
    virtual void LoadColumns();
    virtual void ApplyColors();
    // A change the document or a command reports; hint 0 refills.
    virtual void OnUpdate(CBaseView* sender, int hint);
    // Fills the list from the document's data.
    virtual void Refill() {}

    CL2Settings* GetSettings() const { return m_settings; }
    CDepthDocument* GetDocument() const { return m_document; }
    // The list on the cell cache; null for a view with a list of its own.
    CQuickListCtrl* List() const { return m_list; }
    // The view's list, whatever its model.
    CNBEListCtrl* ListCtrl() const { return m_listCtrl; }
    void ShowContextMenu(const QPoint& local);
    // The registry key of this view's columns.
    QString ColumnsKey() const;
    // Forgets the document (the frame tears the panes down).
    void Detach() { m_document = nullptr; }

protected:
    // The columns: header texts and alignments, in creation order.
    virtual QStringList Headers() const { return {}; }
    virtual std::vector<Qt::Alignment> Alignments() const { return {}; }
    // A typical text of the column, so that a new view's column shows its
    // values whole; empty: the header alone sets the width.
    virtual QString WidthSample(int /*column*/) const { return {}; }
    // Makes the list with the view's columns; by default one on the cell
    // cache, kept in m_list too.
    virtual CNBEListCtrl* CreateList();
    void InitList();
    void CreateFonts();
    // Where the list goes inside the view.
    virtual void LayoutList();
    void resizeEvent(QResizeEvent* event) override;

    CQuickListCtrl* m_list = nullptr;
    CNBEListCtrl* m_listCtrl = nullptr;
    CL2Settings* m_settings;
    CDepthDocument* m_document;
    CL2Frame* m_frame;
};

} // namespace halv::depth
