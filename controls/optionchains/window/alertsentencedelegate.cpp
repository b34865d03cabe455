/*
 * Turns an alert cell's stored text into a readable sentence while painting, so the model's value
 * stays untouched.
 */
#include "controls/optionchains/window/alertsentencedelegate.h"

#include "controls/optionchains/engine/optionalertrecord.h"

namespace halv::optionchains {

QString CAlertSentenceDelegate::displayText(const QVariant& value, const QLocale&) const
{
    return OptionAlertRecord::Words(value.toString());
}

} // namespace halv::optionchains
