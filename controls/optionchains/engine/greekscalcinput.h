#pragma once

// The greeks calculator's inputs and outputs without a window: the six
// typed texts read into values the model can take, or the first one that
// is missing or out of its range; and the seven output texts, in which a
// result code or an impossible value shows as "NA", never as a number.

#include <QString>

#include <variant>

namespace halv::optionchains {

class CGreeksCalcInput {
public:
    // In the order they are checked.
    enum Field { Days, Rate, OptionPrice, StockPrice, Strike, Volatility };

    struct Texts {
        QString days;
        QString rate;        // percent
        QString optionPrice; // prices may be fractions
        QString stockPrice;
        QString strike;
        QString volatility;  // percent
    };
    struct Values {
        int days = 0;
        double r = 0;     // a fraction
        double market = 0;
        double S = 0;
        double K = 0;
        double sigma = 0; // a fraction
    };
    struct Refusal {
        Field field;
        QString message;
    };

    // Whole days, one day to a hundred years: a longer tree is no price.
    static constexpr int kMaxDays = 36500;
    static constexpr double kMaxRatePercent = 100.0;
    static constexpr double kMaxVolatilityPercent = 1000.0;

    static std::variant<Values, Refusal> Read(const Texts& texts);

    struct Outputs {
        QString fairValue, delta, gamma, theta, vega, rho, impliedVolatility;
    };
    // Annual theta, as the calculator shows it.
    static Outputs Calculate(const Values& values, double daysInYear, int optionType, bool american);
};

} // namespace halv::optionchains
