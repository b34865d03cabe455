#pragma once

#include "nyrolink/fieldlayout.h"

#include <memory>
#include <string>
#include <vector>

namespace nyro {

class MarketEngine;
class YearRanges;

// Builds the level-1 lines of an instrument. Every field is followed by ",",
// lines end with LF only, and no field ever holds a "," or a line end.
//
// A P or Q line is written from a template of its instrument and layout: the
// text of the fields that cannot change in a session (the symbol, the terms,
// the days to expiration, fields the instrument never has) is kept ready, and
// only the quote's values are written per line. An instance keeps the
// templates of the update lines it writes, as the feed writes those
// continuously.
class LineFormatter {
public:
    LineFormatter();
    ~LineFormatter();
    LineFormatter(const LineFormatter&) = delete;
    LineFormatter& operator=(const LineFormatter&) = delete;

    // The 'Q' line of an instrument; layoutId names the layout for the
    // formatter's life, and the engine is always the same one.
    void appendUpdate(std::string& out, MarketEngine& engine, int index, int layoutId, const FieldLayout& layout);
    // Lets the kept templates go: they hold the session's day, so a new
    // day makes its own.
    void dropTemplates();
    // Lets the templates of a layout no one uses go; its id may name another one next.
    void forgetLayout(int layoutId);

    // 'P' (summary) or 'Q' (update) in the given layout.
    static void appendQuote(std::string& out, char kind, MarketEngine& engine, int index, const FieldLayout& layout);
    // 'F': the 57 fundamental positions counted from the symbol; an
    // equity's year ranges are those of its daily history.
    static void appendFundamentals(std::string& out, MarketEngine& engine, int index, const YearRanges& ranges);
    // 'R': one regional quote of a base symbol, from its regional listing.
    static void appendRegional(std::string& out, MarketEngine& engine, int regionalIndex);

    static void appendPrice(std::string& out, double value, int decimals);
    static void appendInt(std::string& out, int64_t value);

    // The most bytes a field's text can take in a P or Q line of any
    // instrument, its comma not counted: what a field selection may make.
    static size_t widest(Field f);

private:
    class Template;
    struct Written { // a field written anew in the line being written
        uint32_t field;
        uint32_t at;
    };
    std::vector<std::vector<std::unique_ptr<Template>>> templates_; // [layout id][instrument]
    std::vector<char> scratch_;
    std::vector<Written> written_;
};

} // namespace nyro
