// Every test program runs inside a QApplication on the offscreen platform,
// and every test case with a registry file and documents folder of its own,
// so that tests never touch the user's settings and never see each other's,
// also when the program runs all its cases in one process.
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace {

void useCaseFolder(const QString& folder)
{
    QDir().mkpath(folder);
    qputenv("HALV_REGISTRY", (folder + QStringLiteral("/registry.db")).toLocal8Bit());
    qputenv("HALV_DOCUMENTS", (folder + QStringLiteral("/Documents")).toLocal8Bit());
}

class FreshCaseFolders : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // The first case keeps the folder set before the application started.
        if (m_cases++ > 0)
            useCaseFolder(halvtest::tempRoot() + QStringLiteral("/case%1").arg(m_cases));
    }
    int m_cases = 0;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    useCaseFolder(halvtest::tempRoot());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshCaseFolders);
    return RUN_ALL_TESTS();
}
