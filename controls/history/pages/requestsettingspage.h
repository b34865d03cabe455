#pragma once

// What the pages built on GeneralPageModel share: the data type and minute
// interval lists, the "Load Data Options" box, the extended trades and
// exchange formatting switches, "Save settings as default" with "Clear
// Saved Settings", and the copy of those widgets to and from the model
// around each of its steps. A page makes its widgets in its own order
// (through the Make steps) and lays them out itself.

#include "common/propertypage.h"
#include "controls/history/pages/generalpagemodel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;

namespace halv::history {

class CRequestOptionsBox;

class CRequestSettingsPage : public halv::PropertyPage {
    Q_OBJECT
public:
    // The window fills these before the sheet opens and reads them after OK.
    GeneralPageValues& values() { return m_model.values; }
    const GeneralPageModel& model() const { return m_model; }

    void OnInitPage() override;
    bool OnApply() override;
    void OnClear();

protected:
    CRequestSettingsPage(const QString& caption, GeneralPageRules rules, QWidget* parent);

    // "Data Type": the data type list (229) and the minute interval list (243).
    QGroupBox* MakeTypeBox();
    // The "Load Data Options" box; daysText: the unit beside the days spin.
    CRequestOptionsBox* MakeLoadBox(const QString& daysText);
    // "Save settings as default" (223) and "Clear Saved Settings" (248) in a row.
    QHBoxLayout* MakeSaveRow();

    // What a page adds to the copy, for the widgets only it has.
    virtual void PullMore(GeneralPageControls&) {}
    virtual void PushMore(const GeneralPageControls&) {}

    void Pull();
    void Push();
    template <typename Step> void Run(Step step)
    {
        Pull();
        step();
        Push();
    }

    GeneralPageModel m_model;
    bool m_pushing = false;

    QComboBox* m_dataType = nullptr;
    QComboBox* m_interval = nullptr;
    CRequestOptionsBox* m_load = nullptr;
    // The page makes these two in its own display box, with its own ids.
    QCheckBox* m_extended = nullptr;
    QCheckBox* m_exchangeFormat = nullptr;
    QCheckBox* m_saveAsDefault = nullptr;
};

} // namespace halv::history
