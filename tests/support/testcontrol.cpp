/*
 * Maps any given ProgID to the same class id and library.
 */
#include "support/testcontrol.h"

#include "platform/controlregistry.h"

#include <gtest/gtest.h>

namespace halvtest {

namespace {
const QString kTestControlClsid = QStringLiteral("{6A1C2F40-3B7D-4E55-9A61-0D4C1B2E7F11}");
const QString kLibrary = QStringLiteral(HALV_TEST_CONTROLS_DIR "/halv_testcontrol.so");
} // namespace

void registerAs(const QString& progId)
{
    // ASSERT_EQ leaves only this function, so the calling test runs on after a failure.
    ASSERT_EQ(halv::ControlRegistry::registerClass({progId, kTestControlClsid, progId}, kLibrary), halv::S_OK);
}

} // namespace halvtest
