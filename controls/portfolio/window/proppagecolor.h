#pragma once

// "Text Preferences": the text colours of the tree and of the two lists, as
// swatches that open the colour chooser, and the price display (whose radios
// stay hidden).

#include "common/propertypage.h"

class CColorSwatch;
class QRadioButton;

namespace halv::portfolio {

class CLedgeraProperties;

class CPropPageColor : public PropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 168;
    static constexpr int kTreeId = 121;
    static constexpr int kSummaryId = 124;
    static constexpr int kDetailId = 126;
    static constexpr int kRestoreId = 127;
    static constexpr int kFractionalId = 65;
    static constexpr int kDecimalId = 66;

    // The page edits values in place; the caller applies them on OK.
    explicit CPropPageColor(CLedgeraProperties& values, QWidget* parent = nullptr);

    CColorSwatch* TreeSwatch() const { return m_tree; }
    CColorSwatch* SummarySwatch() const { return m_summary; }
    CColorSwatch* DetailSwatch() const { return m_detail; }

    void OnRestoreDefaults();

    void OnCancel() override;

private:
    CLedgeraProperties& m_values;
    unsigned m_openTree, m_openSummary, m_openDetail;
    bool m_openFractional;
    CColorSwatch* m_tree = nullptr;
    CColorSwatch* m_summary = nullptr;
    CColorSwatch* m_detail = nullptr;
    QRadioButton* m_fractional = nullptr;
    QRadioButton* m_decimal = nullptr;
};

} // namespace halv::portfolio
