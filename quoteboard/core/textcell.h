/*
 * Gives a reference text the shape of a cell: it reports itself as not numeric and its value as
 * 0.0, so what it holds comes only through GetText.
 */
#pragma once

#include "quoteboard/core/basecell.h"

#include <utility>

namespace halv {

// A resolved reference, "IBM[Last]" or "3[Last]".
class CTextCell : public CBaseCell {
public:
    explicit CTextCell(QString reference) : m_reference(std::move(reference)) {}
    bool IsNumeric() const override { return false; }
    double GetValue() const override { return 0.0; }
    QString GetText() const override { return m_reference; }
    void SetText(QString reference) { m_reference = std::move(reference); }

private:
    QString m_reference;
};

} // namespace halv
