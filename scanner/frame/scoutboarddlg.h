#pragma once

#include "scanner/frame/settingsdialog.h"

#include <array>

class QLabel;
class QRadioButton;
class QSlider;

namespace halv::scan {

// The "Scout Board" page: six predefined scans, the exchanges and the number
// of rows. Every change sends the scan at once.
class CScoutboardDlg : public CSettingsDialog {
    Q_OBJECT
public:
    explicit CScoutboardDlg(CMarketScanDoc* doc, QWidget* parent = nullptr);
    ~CScoutboardDlg() override;

    void LoadSettings() override;
    void SaveSettings() override;

    void ShowPercentChangeColumn();
    void HidePercentChangeColumn();

private:
    struct Scan {
        int id;
        const char* caption;
        bool percentChange;
        int direction;
        int fieldCode;
    };
    static const std::array<Scan, 6> kScans;

    void OnScan(const Scan& scan);
    void OnRowsReleased();
    void CheckExchange(int mask);

    std::array<QRadioButton*, 6> m_scans{};
    std::array<QRadioButton*, 4> m_exchanges{};
    QSlider* m_rows;
    QLabel* m_rowsText;
};

} // namespace halv::scan
