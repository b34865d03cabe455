// Every test program runs inside a QApplication on the offscreen platform,
// with a registry file and documents folder of its own, so that tests never
// touch the user's settings and never see each other's.
#include "testenv.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    const QString root = halvtest::tempRoot();
    qputenv("HALV_REGISTRY", (root + QStringLiteral("/registry.db")).toLocal8Bit());
    qputenv("HALV_DOCUMENTS", (root + QStringLiteral("/Documents")).toLocal8Bit());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
