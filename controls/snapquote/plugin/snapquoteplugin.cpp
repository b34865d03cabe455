// The entry points of the snap quote's library.
#include "controls/snapquote/bksnapquotectrl.h"
#include "controls/snapquote/snapquoteconstants.h"
#include "platform/controlplugin.h"

using namespace halv;

namespace {

const ControlEntry kControls[] = {
    {snapquote::kProgId, snapquote::kClsid, snapquote::kDescription, kSafeCategories, &makeControl<snapquote::CBkSnapQuoteCtrl>},
};

} // namespace

HALV_CONTROL_PLUGIN(kControls)
