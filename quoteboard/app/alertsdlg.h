#pragma once

// "Symbol Alerts": the list's alerts, one checkable line each, added,
// edited, deleted and enabled on the alert table's working copy. A letter
// typed in the list jumps to the next alert of a symbol with that letter.

#include "quoteboard/core/alertsmap.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace halv {

class CAlertsDlg : public QDialog {
    Q_OBJECT
public:
    CAlertsDlg(CAlertsMap& alerts, const std::vector<int>& fieldIds, const QStringList& fieldNames,
               const QStringList& symbols, QWidget* parent = nullptr);

    // The line of one alert.
    static QString ItemText(const QString& symbol, const CAlertsMap::A_INFO& alert, const std::vector<int>& fieldIds,
                            const QStringList& fieldNames);
    QListWidget* List() const { return m_list; }

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnEnableAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void Select(int row);
    void SelectText(const QString& text);
    void EnableButtons();
    // The selected line's symbol and the index of its alert; false when none.
    bool Selected(QString* symbol, int* index) const;
    // Runs the alert dialog; true with the result added to the working copy.
    bool RunNewAlert(const QString& symbol, const CAlertsMap::A_INFO& alert, bool hasField, QString* text);

    CAlertsMap& m_alerts;
    std::vector<int> m_fieldIds;
    QStringList m_fieldNames;
    QStringList m_symbols;
    QListWidget* m_list;
    QPushButton* m_edit;
    QPushButton* m_delete;
    QPushButton* m_enableAll;
    bool m_filling = false;
};

} // namespace halv
