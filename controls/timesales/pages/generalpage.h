#pragma once

// "General", the first page of the time-and-sales settings: font, display
// switches and the request settings of the five data types. The logic is
// GeneralPageModel's; the page copies its widgets to and from the model.

#include "controls/history/pages/requestsettingspage.h"

class QCheckBox;
class QLabel;

namespace halv::timesales {

class CGeneralPage : public history::CRequestSettingsPage {
    Q_OBJECT
public:
    explicit CGeneralPage(QWidget* parent = nullptr);
    ~CGeneralPage() override;

    void OnInitPage() override;
    void OnChooseFont();

protected:
    void PullMore(history::GeneralPageControls& c) override;
    void PushMore(const history::GeneralPageControls& c) override;

private:
    QLabel* m_fontDescription;
    QCheckBox* m_quotes;
};

} // namespace halv::timesales
