/*
 * Parses a history tool's arguments in one pass and checks the symbol in a second step. Read
 * matches each argument against the numbers, words and flags in that order, and takes one that is
 * left over as the symbol unless it starts with a dash. An empty optional means go on; a value is
 * the status to exit with. Values read before an error stay written.
 */
#include "controls/history/historytoolarguments.h"

#include "feedwire/feedsymbol.h"
#include "platform/commandline.h"
#include "platform/leadingnumber.h"

#include <cctype>
#include <cstdlib>

namespace halv {

namespace {

// The whole text must be a number within lo and hi, both included: "12x" uses 2 of its 3
// characters and is refused. out changes only on success.
bool ToInt(const char* text, long lo, long hi, long& out)
{
    const std::string_view digits(text);
    size_t used = 0;
    const long v = Strtol(digits, 10, &used);
    if (digits.empty() || used != digits.size() || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

int Fail(const CommandLine& commandLine, const std::string& message)
{
    return commandLine.fail(QString::fromStdString(message));
}

} // namespace

std::optional<int> HistoryToolArguments::Read(const CommandLine& commandLine, int argc, char** argv,
                                              std::initializer_list<Number> numbers,
                                              std::initializer_list<Word> words, std::string& symbol,
                                              std::initializer_list<Flag> flags)
{
    if (const auto status = commandLine.answerHelpOrVersion())
        return status;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool matched = false;
        for (const Number& o : numbers) {
            if (arg != o.name)
                continue;
            matched = true;
            if (i + 1 >= argc || !ToInt(argv[i + 1], o.lo, o.hi, *o.value))
                return Fail(commandLine, arg + " needs a number " + std::to_string(o.lo) + "-" + std::to_string(o.hi));
            ++i;
        }
        for (const Word& o : words) {
            if (matched || arg != o.name)
                continue;
            matched = true;
            // The next argument is taken whatever it looks like, so a word may itself begin with a
            // dash.
            if (i + 1 >= argc)
                return Fail(commandLine, o.missing);
            *o.value = argv[++i];
        }
        for (const Flag& o : flags) {
            if (matched || arg != o.name)
                continue;
            matched = true;
            *o.value = true;
        }
        if (matched)
            continue;
        if (arg.rfind("-", 0) == 0)
            return commandLine.unknownOption(QString::fromStdString(arg));
        // This tests the caller's string, so it must come in empty, or the first symbol is refused
        // as a second one.
        if (!symbol.empty())
            return Fail(commandLine, "one symbol only");
        symbol = arg;
    }
    return std::nullopt;
}

std::optional<int> HistoryToolArguments::CheckSymbol(const CommandLine& commandLine, std::string& symbol)
{
    if (symbol.empty())
        return Fail(commandLine, "no symbol given");
    // The cast matters because toupper is undefined for a negative char. The caller's string is
    // changed even when the check below fails.
    for (char& c : symbol)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!IsSafeFeedSymbol(symbol))
        return Fail(commandLine, "the symbol holds a character no feed command may carry");
    return std::nullopt;
}

} // namespace halv
