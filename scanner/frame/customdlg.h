#pragma once

#include "scanner/engine/customcriteria.h"
#include "scanner/frame/settingsdialog.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace halv::scan {

// The "Custom" page: a query of up to three criteria, started and stopped
// with one button. Only one criterion may rank ("largest" or "smallest").
class CCustomDlg : public CSettingsDialog {
    Q_OBJECT
public:
    explicit CCustomDlg(CMarketScanDoc* doc, QWidget* parent = nullptr);
    ~CCustomDlg() override;

    void LoadSettings() override;
    void SaveSettings() override;

    // Starts the query, or stops the one that runs.
    void OnRunQuery();
    bool IsRunning() const { return m_bRunning; }
    // Builds the criteria text from the three rows; "0,0,0,0" when unusable.
    QString BuildCriteria();
    void RemoveAddedColumns();
    void ShowAddedColumns();

private:
    struct Row {
        QComboBox* field;
        QComboBox* condition;
        QLineEdit* value1;
        QLineEdit* value2;
        QLabel* andLabel;
    };

    void OnFieldChanged(int k);
    void OnConditionChanged(int k);
    void UpdateRow(int k);
    void SetFieldNone(int k);
    // Ranking exclusivity after criterion k's condition changed.
    void KeepRankingExclusive(int k);
    void RemoveRanking(QComboBox* list);
    void RestoreRanking();
    void EnableControls(bool enable);
    CriterionInput Input(int k) const;

    std::array<Row, 3> m_rows{};
    QComboBox* m_exchange;
    QSlider* m_rowsSlider;
    QLabel* m_rowsText;
    QPushButton* m_run;
    QCheckBox* m_filterPreferreds;
    QString m_builtCriteria;
    bool m_bRunning = false;
    // The grid columns the last built query added.
    std::vector<int> m_addedColumns;
};

} // namespace halv::scan
