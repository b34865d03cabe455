#pragma once

// The command line of the history tools (tnshistory, charthist): options
// with a number in a range, options with a word, and one symbol.

#include <initializer_list>
#include <optional>
#include <string>

namespace halv {

class CommandLine;

class HistoryToolArguments {
public:
    struct Number {
        const char* name;
        long* value;
        long lo, hi;
    };
    struct Word {
        const char* name;
        std::string* value;
        const char* missing; // the message when no word follows
    };
    struct Flag {
        const char* name;
        bool* value;
    };

    // Reads every argument after the program's name; help and version are
    // answered first. Returns the status to end with (0 for help or version,
    // CommandLine::kUsageStatus with one line for a bad argument), or
    // nullopt to go on.
    static std::optional<int> Read(const CommandLine& commandLine, int argc, char** argv,
                                   std::initializer_list<Number> numbers, std::initializer_list<Word> words,
                                   std::string& symbol, std::initializer_list<Flag> flags = {});
    // The symbol given, upper-cased; a missing one, or one no feed command
    // may carry, ends the tool as Read does.
    static std::optional<int> CheckSymbol(const CommandLine& commandLine, std::string& symbol);
};

} // namespace halv
