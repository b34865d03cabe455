// news: the stand-in for the outside news program. One window per process,
// for the symbol and window name of its command line ("-s SYM -n NAME").
#include "outside/news/newsoptions.h"
#include "outside/news/newswindow.h"
#include "platform/commandline.h"
#include "platform/dialogs.h"
#include "platform/endsignals.h"
#include "platform/processend.h"
#include "platform/registrystore.h"
#include "feedwire/suiteconstants.h"
#include "platform/application.h"

#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const halv::CommandLine commandLine(argc, argv, NewsOptions::usageText(), QString::fromLatin1(halv::kSuiteVersion));
    auto answer = [&commandLine](const NewsOptions& options) {
        return options.helpAsked ? commandLine.printHelp() : commandLine.printVersion();
    };
    // Before the application object, so that neither a help request nor a
    // wrong option needs a display.
    QString error;
    const auto options = NewsOptions::parse(commandLine.programArguments(), &error);
    if (!options)
        return commandLine.fail(error);
    if (options->helpAsked || options->versionAsked)
        return answer(*options);

    halv::Application app(argc, argv);
    QString problem;
    if (!halv::RegistryStore::check(&problem)) {
        halv::messageBox(nullptr, QStringLiteral("News cannot use its settings.\n\n%1.\n\n%2")
                                      .arg(problem, halv::RegistryStore::problemAdvice()),
                         QStringLiteral("Error"), halv::MB_ICONERROR | halv::MB_OK);
        return 1;
    }
    NewsWindow window(*options);
    // A session's end, a closed terminal or Ctrl+C closes the window as its
    // close message does; it holds nothing of the user's to keep. The
    // signals stay caught while the application lives.
    new halv::EndSignals(
        [news = QPointer<NewsWindow>(&window)](int signal) {
            if (!news)
                return;
            std::printf("news: SIG%s received: end\n", sigabbrev_np(signal));
            std::fflush(stdout);
            halv::ProcessEnd::Begin(halv::ProcessEnd::Kind::Unattended);
            news->closeNews();
            QCoreApplication::exit(0);
        },
        &app);
    window.show();
    return app.exec();
}
