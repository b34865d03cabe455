#pragma once

// A price as text and back: decimals (12.375), fractions of US securities
// (12 3/8, denominators 2 to 256) and sixteenths (12+6 is 12 6/16). Typed
// text is checked first; a refusal leaves no value and says why.

#include <QString>

#include <climits>
#include <string>
#include <string_view>

namespace halv {

class CPriceText {
public:
    static constexpr double kNoValue = -2147483648.0; // -2^31
    static constexpr int kFraction = 1;
    static constexpr int kDecimal = 2;
    static constexpr int kWholeNumber = 4;
    static constexpr int kInvalid = INT_MIN;

    CPriceText() = default;
    explicit CPriceText(QStringView text) { Parse(text); }

    // Sets the value from the text: exactly the value the check accepted.
    void Parse(QStringView text);
    // The kind of text (kFraction for sixteenths too), or kInvalid with
    // Message() set. The text passed is not changed.
    int Classify(QStringView text);

    // True when FormatDecimal of the text's value gives the text back
    // ("-12.25", "0.1234"); such a text needs no conversion. False says
    // nothing.
    static bool IsDecimalForm(QStringView text);

    // "" without a value.
    QString FormatDecimal() const;
    QString FormatFraction() const;

    double Value() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    bool HasValue() const { return m_value != kNoValue; }
    // Why the last text was refused; empty until a refusal.
    const QString& Message() const { return m_message; }
    int LargestDenominator() const { return m_largestDenominator; }

    // The number must be a power of two from 2 up to the largest denominator.
    bool CheckDenominator(const QString& text);
    static bool IsOddNumber(const QString& text);
    static int CountChar(const QString& text, QChar c);

private:
    struct Examined {
        int kind = kInvalid;
        double value = kNoValue;
    };
    static Examined ExaminePlain(std::string_view text);
    Examined Examine(QStringView text);
    Examined Examine(std::string_view text);
    Examined ExamineFraction(std::string_view text);
    Examined ExamineWhole(std::string_view text);
    Examined ExamineDecimal(std::string_view text);
    bool CheckDenominatorNumber(long long denominator);
    Examined Refuse(const char* message);

    double m_value = kNoValue;
    QString m_message;
    int m_largestDenominator = 256;
};

} // namespace halv
