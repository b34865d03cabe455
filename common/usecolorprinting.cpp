#include "common/usecolorprinting.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

using namespace halv;

namespace {
const QString kValueName = QStringLiteral("UseColorPrinting");
} // namespace

bool ReadUseColorPrinting()
{
    const auto value = RegistryStore::value(RegRoot::CurrentUser, halv::kLoginKey, kValueName);
    // The option chains' alert list stores and reads it as the text "1".
    if (value && (value->type == REG_SZ_T || value->type == REG_EXPAND_SZ_T))
        return value->text() == QLatin1String("1");
    if (value && value->data.size() == 4) {
        // Four bytes are taken as a number whatever type they were stored as.
        const auto* b = reinterpret_cast<const unsigned char*>(value->data.constData());
        return (b[0] | b[1] | b[2] | b[3]) != 0;
    }
    WriteUseColorPrinting(false);
    return false;
}

void WriteUseColorPrinting(bool on)
{
    // A refused write is logged by the registry store; the printout is unaffected.
    RegistryStore::writeDword(RegRoot::CurrentUser, halv::kLoginKey, kValueName, on ? 1 : 0);
}
