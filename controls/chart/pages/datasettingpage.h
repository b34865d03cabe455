#pragma once

// "Data", the chart's request settings for each of the five data types:
// the same steps as time and sales' page (GeneralPageModel), with the
// chart's own range message and its daily filter open to every request form.

#include "controls/history/pages/requestsettingspage.h"

class QLabel;

namespace halv::chart {

class CDataSettingPage : public history::CRequestSettingsPage {
    Q_OBJECT
public:
    explicit CDataSettingPage(QWidget* parent = nullptr);

protected:
    void PushMore(const history::GeneralPageControls& c) override;

private:
    QLabel* m_streamingNote;
};

} // namespace halv::chart
