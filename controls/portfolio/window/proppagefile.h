#pragma once

// "File Properties": the portfolio's name, file and time stamps, read only.

#include "common/propertypage.h"

namespace halv::portfolio {

class CPortfolio;

class CPropPageFile : public PropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 167;
    static constexpr int kNameId = 291;
    static constexpr int kPathId = 292;
    static constexpr int kCreatedId = 293;
    static constexpr int kModifiedId = 294;
    static constexpr int kSavedId = 295;

    explicit CPropPageFile(const CPortfolio& portfolio, QWidget* parent = nullptr);

    static QString NotSavedText();
};

} // namespace halv::portfolio
