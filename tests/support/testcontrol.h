#pragma once

#include <QString>

namespace halvtest {

// Registers the test control (halv_testcontrol) under a suite ProgID, so that
// whatever creates that control gets the test control instead.
void registerAs(const QString& progId);

} // namespace halvtest
