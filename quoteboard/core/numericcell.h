/*
 * A cell whose number is set at construction and read back as a value or as text.
 */
#pragma once

#include "quoteboard/core/basecell.h"

namespace halv {

class CNumericCell : public CBaseCell {
public:
    explicit CNumericCell(double number) : m_number(number) {}
    bool IsNumeric() const override { return true; }
    double GetValue() const override { return m_number; }
    // Rounds to six decimals, so 2.5 gives "2.500000" and 0.0000001 gives "0.000000", while
    // GetValue keeps the full number.
    QString GetText() const override { return QString::asprintf("%0.06lf", m_number); }

private:
    double m_number;
};

} // namespace halv
