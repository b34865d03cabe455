#pragma once

// The operands of a formula: a number or a reference "X[Y]" to a live value.

#include <QString>

namespace halv {

class CBaseCell {
public:
    virtual ~CBaseCell() = default;
    virtual bool IsNumeric() const = 0;
    virtual double GetValue() const = 0;
    virtual QString GetText() const = 0;
};

} // namespace halv
