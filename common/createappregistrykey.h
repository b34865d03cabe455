#pragma once

// Creates or opens a deliverable's own key below HKEY_CURRENT_USER with all
// access; the caller closes it. Every deliverable passes its own key and the
// word its "... Registry key unknown error" message starts with.

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QString>

bool CreateAppRegistryKey(
    halv::HKEY* key,
    const QString& keyPath = halv::kApplicationsKey + QStringLiteral("\\Quoteboards"),
    const QString& errorWord = QStringLiteral("Quoteboards"));
