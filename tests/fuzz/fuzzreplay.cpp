// Without libFuzzer: runs the fuzz target once over each file named on the
// command line (a corpus or a crash file), so the target keeps building and
// its findings can be replayed under the debugger of a normal build.
#include "platform/commandline.h"
#include "feedwire/suiteconstants.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size);

namespace {

// The input a failed check stopped on, told before the abort ends the run.
char g_running[512];

void TellInput(int signal)
{
    const ssize_t written = ::write(STDERR_FILENO, g_running, std::strlen(g_running));
    (void)written;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int main(int argc, char** argv)
{
    const halv::CommandLine commandLine(
        argc, argv,
        QStringLiteral("Usage: %1 [--every-cut] FILE...\n"
                       "Runs the fuzz target once over each file (a corpus or a crash file).\n"
                       "  --every-cut  also over each file cut short at every byte, as a full disk\n"
                       "               or a crash cuts a file off\n")
            .arg(argc > 0 ? QString::fromLocal8Bit(argv[0]).section(QLatin1Char('/'), -1) : QString()),
        QString::fromLatin1(halv::kSuiteVersion));
    if (const auto status = commandLine.answerHelpOrVersion())
        return *status;
    bool everyCut = false;
    std::vector<std::string> files;
    for (const QString& argument : commandLine.arguments()) {
        if (argument == QLatin1String("--every-cut"))
            everyCut = true;
        else if (argument.startsWith(QLatin1Char('-')))
            return commandLine.unknownOption(argument);
        else
            files.push_back(argument.toLocal8Bit().toStdString());
    }
    std::signal(SIGABRT, TellInput);
    std::signal(SIGSEGV, TellInput);
    long runs = 0;
    for (const std::string& name : files) {
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", name.c_str());
            return 1;
        }
        const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each cut in a buffer of its own size, so that a read past its end
        // is seen by the sanitizers.
        for (size_t size = everyCut ? 0 : data.size(); size <= data.size(); ++size) {
            const std::vector<char> cut(data.begin(), data.begin() + std::ptrdiff_t(size));
            std::snprintf(g_running, sizeof g_running, "stopped on %s cut to %zu of %zu bytes\n", name.c_str(), size,
                          data.size());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
            ++runs;
        }
    }
    std::printf("%ld inputs ran\n", runs);
    return 0;
}
