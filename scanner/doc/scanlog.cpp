/*
 * Defines the logging category declared in the header, under the name "scanner".
 */
#include "scanner/doc/scanlog.h"

HALV_LOG_CATEGORY(lcScanner, "scanner")
