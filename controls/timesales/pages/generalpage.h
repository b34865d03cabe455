#pragma once

// "General", the first page of the time-and-sales settings: font, display
// switches and the request settings of the five data types. The logic is
// GeneralPageModel's; the page copies its widgets to and from the model.

#include "common/propertypage.h"
#include "controls/timesales/pages/generalpagemodel.h"
#include "controls/timesales/pages/requestoptionsbox.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace halv::timesales {

class CGeneralPage : public halv::PropertyPage {
    Q_OBJECT
public:
    explicit CGeneralPage(QWidget* parent = nullptr);
    ~CGeneralPage() override;

    // The window fills these before the sheet opens and reads them after OK.
    GeneralPageValues& values() { return m_model.values; }
    const GeneralPageModel& model() const { return m_model; }

    void OnInitPage() override;
    bool OnApply() override;

    void OnChooseFont();
    void OnClear();

private:
    void Pull();
    void Push();
    template <typename Step> void Run(Step step);

    GeneralPageModel m_model;
    bool m_pushing = false;

    QLabel* m_fontDescription;
    QComboBox* m_dataType;
    QComboBox* m_interval;
    CRequestOptionsBox* m_load;
    QCheckBox* m_saveAsDefault;
    QCheckBox* m_exchangeFormat;
    QCheckBox* m_extended;
    QCheckBox* m_quotes;
};

} // namespace halv::timesales
