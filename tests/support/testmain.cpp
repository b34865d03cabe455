// Every test program runs inside a QApplication on the offscreen platform,
// and every test case with a registry file and documents folder of its own,
// so that tests never touch the user's settings and never see each other's,
// also when the program runs all its cases in one process. A question asked
// outside the one modal path fails the case that asks it.
#include "sessionbus.h"
#include "testenv.h"

#include "platform/registrystore.h"
#include "platform/application.h"
#include "platform/processend.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void useTestFolders()
{
    const QString root = halvtest::tempRoot();
    qputenv("HALV_REGISTRY", (root + QStringLiteral("/registry.db")).toLocal8Bit());
    qputenv("HALV_DOCUMENTS", (root + QStringLiteral("/Documents")).toLocal8Bit());
}

// Each case starts from a new, empty registry file and documents folder at
// the same paths: the paths name the suite on the bus, which this process
// and the peers it starts must keep sharing.
class FreshCaseFolders : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // An end a case before began (the bar's Exit run in this process).
        halv::ProcessEnd::ResetForTest();
        if (m_cases++ == 0)
            return; // nothing written yet
        // A quit a case before left behind would end every later loop at
        // once; an application run clears it, and runs what is still queued.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        useTestFolders(); // a case before may have pointed them elsewhere
        halv::RegistryStore::close();
        const QString registry = QString::fromLocal8Bit(qgetenv("HALV_REGISTRY"));
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(registry + QLatin1String(suffix));
        QDir(QString::fromLocal8Bit(qgetenv("HALV_DOCUMENTS"))).removeRecursively();
    }
    int m_cases = 0;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    useTestFolders();

    halv::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A dialog or menu that runs its own loop escapes the modal path: the
    // test that shows it fails, and the question ends as cancelled.
    halv::Application::setStrayQuestionHook([](const QString& what) {
        ADD_FAILURE() << "asked outside the modal path: " << what.toStdString();
    });
    // GoogleTest's own options (--gtest_list_tests, --help) need no bus.
    if (!GTEST_FLAG_GET(list_tests) && !halvtest::requireSessionBus(argv[0]))
        return 1;
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshCaseFolders);
    return RUN_ALL_TESTS();
}
