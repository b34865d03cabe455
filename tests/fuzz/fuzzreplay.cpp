// Without libFuzzer: runs the fuzz target once over each file named on the
// command line (a corpus or a crash file), so the target keeps building and
// its findings can be replayed under the debugger of a normal build.
#include "platform/commandline.h"
#include "feedwire/suiteconstants.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size);

int main(int argc, char** argv)
{
    const halv::CommandLine commandLine(
        argc, argv,
        QStringLiteral("Usage: %1 FILE...\n"
                       "Runs the fuzz target once over each file (a corpus or a crash file).\n")
            .arg(argc > 0 ? QString::fromLocal8Bit(argv[0]).section(QLatin1Char('/'), -1) : QString()),
        QString::fromLatin1(halv::kSuiteVersion));
    if (const auto status = commandLine.answerHelpOrVersion())
        return *status;
    for (const QString& argument : commandLine.arguments())
        if (argument.startsWith(QLatin1Char('-')))
            return commandLine.unknownOption(argument);
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    std::printf("%d inputs ran\n", argc - 1);
    return 0;
}
