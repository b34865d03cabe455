#include "feedwire/suiteconstants.h"
#include "platform/productversion.h"

// The program file carries this build's version, as the bar reads it.
HALV_EMBED_PRODUCT_VERSION(HALV_SUITE_VERSION);
