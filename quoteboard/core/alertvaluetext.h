#pragma once

// An alert value as typed: a number, a fraction ("3/4") or a whole number
// and a fraction ("12 3/8"). The fraction takes the whole part's sign, as
// the suite writes negative mixed prices ("-12 3/8" is -12.375).

#include <QString>

#include <optional>

namespace halv {

std::optional<double> AlertValueText(const QString& text);

} // namespace halv
