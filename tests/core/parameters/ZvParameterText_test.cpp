/*
 * Pins down how parameter values become display text and how text with a prefix becomes a number
 * again. Tables of value and expected text run through small helpers that own the buffer and
 * return a std::string, so one case takes one entry. Later tests cover the limits: short, empty
 * and null buffers, the two-byte micro sign at the cut, and a locale with a decimal comma. The
 * locale test changes state of the whole process and has to put it back.
 */
#include "core/parameters/ZvParameterText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// Answers a fixed unit for every index, like a plug-in type would.
class FixedUnit : public IVekParameterTextContext
{
public:
    explicit FixedUnit(const char* u) : unit(u) {}
    void getParameterUnitText(int, char* buffer, int length) const override
    {
        std::strncpy(buffer, unit, std::size_t(length));
        // strncpy writes no terminator when the unit fills the buffer, so the last byte is set by
        // hand; length has to be at least 1.
        buffer[length - 1] = '\0';
    }

private:
    const char* unit;
};

std::string si(double v)
{
    char buffer[32];
    // With this fill a forgotten terminator shows up as trailing x characters instead of being
    // hidden by a zero left on the stack.
    std::memset(buffer, 'x', sizeof buffer);
    formatSiValue(nullptr, 0, v, buffer, sizeof buffer);
    return buffer;
}

std::string siWithUnit(double v, const char* unit)
{
    FixedUnit context(unit);
    char buffer[48];
    formatSiValueWithUnit(&context, 0, v, buffer, sizeof buffer);
    return buffer;
}
}

TEST(FormatSiValue, PrefixThresholds)
{
    struct Case { double value; const char* text; };
    // A prefix starts exactly at its threshold: 1000 reads 1k but 999.5 stays plain, and 0.001
    // reads 1m but 0.0015 stays plain. 0.000002 is still above the micro threshold, hence 0.002m.
    const Case cases[] = {
        {0.0, "0"},           {-0.0, "0"},          {1500.0, "1.5k"},     {1000.0, "1k"},
        {-2500.0, "-2.5k"},   {999.5, "999.5"},     {100.0, "100"},       {0.0015, "0.0015"},
        {0.001, "1m"},        {0.0005, "0.5m"},     {0.000002, "0.002m"}, {0.000001, "1\xC2\xB5"},
        {0.0000005, "0.5\xC2\xB5"}, {-0.0000005, "-0.5\xC2\xB5"}, {-12.0, "-12"}, {123456.0, "123.456k"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(si(c.value), c.text) << "value " << c.value;
}

TEST(FormatSiValue, MicroSignIsTwoUtf8Bytes)
{
    const std::string text = si(0.0000005);
    ASSERT_EQ(text.size(), 5u);
    // char may be signed, and 0xC2 would then compare as -62; the cast makes it 194.
    EXPECT_EQ(std::uint8_t(text[3]), 0xC2);
    EXPECT_EQ(std::uint8_t(text[4]), 0xB5);
}

TEST(FormatSiValueWithUnit, PrefixesAndSpacing)
{
    struct Case { double value; const char* unit; const char* text; };
    // The space stands before the prefix, but the micro sign is written without one. An empty unit
    // still leaves the space behind.
    const Case cases[] = {
        {100.0, "Hz", "100 Hz"},   {1500.0, "Hz", "1.5 kHz"}, {0.0, "dB", "0 dB"},   {-12.0, "dB", "-12 dB"},
        {0.0005, "s", "0.5 ms"},   {0.0000005, "s", "0.5\xC2\xB5s"}, {2.0, "ms", "2 ms"}, {50.0, "", "50 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(siWithUnit(c.value, c.unit), c.text) << "value " << c.value << " unit " << c.unit;
}

TEST(FormatSiValueWithUnit, UnitIsCutTo19BytesAndMissingContextMeansNoUnit)
{
    // The 48-byte result buffer has room for all 26 letters, so the cut after s, the 19th, is the
    // unit's own limit.
    EXPECT_EQ(siWithUnit(1.0, "abcdefghijklmnopqrstuvwxyz"), "1 abcdefghijklmnopqrs");

    char buffer[16];
    formatSiValueWithUnit(nullptr, 0, 3.0, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "3 ");
}

TEST(FormatBypassValue, OnBelowOneOffFromOne)
{
    struct Case { double value; const char* text; };
    // The value is not rounded, so 0.6 is still On. NaN is not at or above 1 and reads On too.
    const Case cases[] = {
        {0.0, "On"}, {1.0, "Off"}, {0.6, "On"}, {-3.0, "On"}, {7.0, "Off"},
        {std::numeric_limits<double>::quiet_NaN(), "On"}, {std::numeric_limits<double>::infinity(), "Off"},
    };
    for (const Case& c : cases)
    {
        char buffer[8];
        formatBypassValue(nullptr, 0, c.value, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text) << "value " << c.value;
    }

    char small[3];
    formatBypassValue(nullptr, 0, 1.0, small, sizeof small);
    EXPECT_STREQ(small, "Of");
}

TEST(FormatPlainValue, PrecisionByMagnitude)
{
    struct Case { double value; const char* text; };
    // Two decimals below 1000 and one with the k, trailing zeros dropped: 12.3456 gives 12.35,
    // 123456 gives 123.5k.
    const Case cases[] = {
        {1500.0, "1.5k"}, {-12.0, "-12"}, {12.3456, "12.35"}, {1.23456, "1.23"}, {0.0, "0"}, {123456.0, "123.5k"},
    };
    for (const Case& c : cases)
    {
        char buffer[16];
        formatPlainValue(c.value, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text) << "value " << c.value;
    }
}

TEST(FormatFixedValue, RoundsAsPrintfAndNeverShowsANegativeZero)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case { double value; int decimals; const char* text; };
    // The float nearest to 0.005 lies just below it and rounds to 0.00, while the nearest double
    // lies just above and rounds to 0.01.
    const Case cases[] = {
        {0.0, 2, "0.00"},       {-0.0, 2, "0.00"},       {-1e-9, 2, "0.00"},       {-0.004, 2, "0.00"},
        {-0.0049999, 2, "0.00"}, {double(-0.005f), 2, "0.00"}, {-0.005, 2, "-0.01"}, {0.005, 2, "0.01"},
        {-0.006, 2, "-0.01"},   {-12.5, 2, "-12.50"},    {100.0, 2, "100.00"},     {-0.4, 0, "0"},
        {-0.6, 0, "-1"},        {-inf, 2, "-inf"},       {inf, 2, "inf"},
    };
    for (const Case& c : cases)
    {
        char buffer[16];
        formatFixedValue(c.value, c.decimals, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text) << "value " << c.value << ", " << c.decimals << " decimals";
    }
}

TEST(ValueTexts, TruncateWithoutSplittingTheMicroSignOrTouchingBeyondLength)
{
    // "0.5µ" is 5 bytes; a 5-byte buffer holds 4, which would cut the sign in half.
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    formatSiValue(nullptr, 0, 0.0000005, buffer, 5);
    EXPECT_STREQ(buffer, "0.5");
    EXPECT_EQ(buffer[5], 'x');

    std::memset(buffer, 'x', sizeof buffer);
    formatSiValue(nullptr, 0, 1234.0, buffer, 0);
    formatSiValue(nullptr, 0, 1234.0, nullptr, 8);
    EXPECT_EQ(buffer[0], 'x');
}

TEST(ValueTexts, NumbersIgnoreTheProcessLocale)
{
    // A host may switch the C library to a locale with a decimal comma; our texts must not follow it.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE locale on this machine";
    const std::string text = si(0.25);
    double parsed = 0.0;
    parseValueTextWithPrefix("2.5 kHz", &parsed);
    // Restored before the checks, so that nothing after this point runs under the comma locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "0.25");
    EXPECT_DOUBLE_EQ(parsed, 2500.0);
}

TEST(ParseValueTextWithPrefix, LeadingNumberScaledByEveryPrefixLetter)
{
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"5 ms", 0.005},   {"2 kHz", 2000.0}, {"2K", 2000.0},   {"3u", 0.000003}, {"1.5M", 1500000.0},
        {"-12 dB", -12.0}, {"  +7", 7.0},     {"abc", 0.0},     {"", 0.0},        {"100 Hz", 100.0},
        {"1 mm", 0.000001}, // every letter scales, units included
    };
    for (const Case& c : cases)
    {
        // Starting at -1 shows that text without a number still writes 0 to the output.
        double value = -1.0;
        EXPECT_EQ(parseValueTextWithPrefix(c.text, &value), 0);
        EXPECT_NEAR(value, c.value, std::fabs(c.value) * 1e-12) << "text \"" << c.text << "\"";
    }
    double value = -1.0;
    EXPECT_EQ(parseValueTextWithPrefix(nullptr, &value), 0);
    EXPECT_EQ(value, 0.0);
}
