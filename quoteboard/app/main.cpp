// Quoteboard: the watch list program. One list per process, filled live from
// the local feed client.

#include "outside/corewell/corewell.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/quoteboardapp.h"
#include "platform/application.h"
#include "platform/endsignals.h"

#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kExitUsage = 2;

const char* const kUsage =
    "Usage: quoteboard [LIST]\n"
    "Shows one watch list with live quotes from the local feed client. Runs only while the\n"
    "suite's main program runs.\n"
    "LIST: a \".wat\" file; a relative path is taken from the \"My Watch Lists\" folder. The\n"
    "window's caption is then \"Workspace - <name> - Watch List\". Without LIST the open\n"
    "dialog asks for a list.\n"
    "  -h, --help     Show this help and exit.\n"
    "  -v, --version  Show the version and exit.\n";

} // namespace

int main(int argc, char** argv)
{
    QStringList list;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            std::printf("%s", kUsage);
            return 0;
        }
        if (!std::strcmp(a, "--version") || !std::strcmp(a, "-v")) {
            std::printf("quoteboard %s\n", qPrintable(Corewell::GetSuiteVersion()));
            return 0;
        }
        if (a[0] == '-' && a[1] != '\0') {
            std::fprintf(stderr, "quoteboard: unknown option '%s' (see --help)\n", a);
            return kExitUsage;
        }
        list << QString::fromLocal8Bit(a);
    }

    halv::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quoteboard"));
    QApplication::setApplicationVersion(Corewell::GetSuiteVersion());
    halv::CQuoteboardApp quoteboard(list);
    // The list's end is the program's: a window left showing must not keep it.
    QObject::connect(&quoteboard, &halv::CQuoteboardApp::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // A session's end, a closed terminal or Ctrl+C ends the list as the main
    // program's close does, with nobody there to answer. The signals stay
    // caught while the application lives: a second one while the list saves
    // is no default end that kills it.
    new halv::EndSignals(
        [list = QPointer<halv::CQuoteboardApp>(&quoteboard)](int signal) {
            if (list)
                list->OnEndSignal(signal);
        },
        &app);
    if (!quoteboard.InitInstance()) {
        quoteboard.ExitInstance();
        return 0;
    }
    const int code = quoteboard.Frame() && !quoteboard.HasEnded() ? QApplication::exec() : 0;
    quoteboard.ExitInstance();
    return code;
}
