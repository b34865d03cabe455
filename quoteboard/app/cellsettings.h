#pragma once

// The "Cell" page of the "Settings" sheet: colours, font, alignment and
// precision of the whole list, whole columns, whole rows or a block.

#include "common/propertypage.h"
#include "quoteboard/core/cellsettingstarget.h"
#include "quoteboard/core/settings.h"

#include <array>

class CColorSwatch;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace halv {

class CQuoteboardDoc;

class CCellSettings : public PropertyPage {
    Q_OBJECT
public:
    enum ControlId {
        kTemplateId = 219,
        kFontId = 213,
        kChangeFontId = 214,
        kAlignmentId = 1006,
        kExchangeId = 1007,
        kPrecisionLabelId = 1071,
        kPrecisionId = 1012,
        kRestoreId = 5,
    };
    // The swatches' ids in the order of the entry's colours.
    static constexpr std::array<int, 8> kSwatchIds{242, 244, 247, 250, 248, 251, 252, 255};

    CCellSettings(CQuoteboardDoc& document, const CCellSettingsTarget& target, int gridLastColumn,
                  QWidget* parent = nullptr);

    void LoadFromTable();
    bool OnApply() override;
    void OnRestoreDefaults();
    void OnChangeFont();
    // "%s; %s; %i pt." of face, style and size.
    static QString FontDescription(const CSettings::SETTINGS& entry);
    bool OffersCellTypeDefaults() const;

private:
    void ShowValues();
    void OnAlignment(int index);
    CSettings::SETTINGS Current() const;

    CQuoteboardDoc& m_document;
    CCellSettingsTarget m_target;
    int m_gridLastColumn;
    CSettings::SETTINGS m_opening;
    CSettings::SETTINGS m_current;
    int m_precision = 0;
    int m_referencePrecision = 0;
    bool m_useDefaultAlignment = false;
    std::array<CColorSwatch*, 8> m_swatches{};
    QLineEdit* m_font = nullptr;
    QComboBox* m_alignment = nullptr;
    QCheckBox* m_exchange = nullptr;
    QLabel* m_precisionLabel = nullptr;
    QComboBox* m_precisionCombo = nullptr;
};

} // namespace halv
