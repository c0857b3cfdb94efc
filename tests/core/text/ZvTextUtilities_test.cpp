/*
 * Pins down a bounded C string copy with its numbered modes, the packing of four characters into a
 * 32-bit code and back, and the parameter ids built from names.
 */
#include "core/text/ZvTextUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(CopyCString, KeepsTheStartAndZeroFillsInModes023)
{
    for (int mode : {0, 2, 3})
    {
        char buffer[8];
        // Filled with 'x' so that bytes the copy failed to zero would show.
        std::memset(buffer, 'x', sizeof buffer);
        copyCString(buffer, "abc", sizeof buffer, mode);
        EXPECT_STREQ(buffer, "abc") << "mode " << mode;
        for (int i = 3; i < 8; ++i)
            EXPECT_EQ(buffer[i], '\0') << "mode " << mode << " byte " << i;

        // Eight bytes hold the first seven characters and the terminator.
        copyCString(buffer, "abcdefghijk", sizeof buffer, mode);
        EXPECT_STREQ(buffer, "abcdefg") << "mode " << mode;
    }
}

TEST(CopyCString, SizeOneWritesOnlyTheTerminator)
{
    char buffer[2] = {'x', 'y'};
    copyCString(buffer, "hello", 1, 3);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'y');
}

TEST(CopyCString, ModeOneKeepsTheEnd)
{
    char buffer[5];
    // The last four characters fit in front of the terminator.
    copyCString(buffer, "0123456789", sizeof buffer, 1);
    EXPECT_STREQ(buffer, "6789");
    copyCString(buffer, "ab", sizeof buffer, 1);
    EXPECT_STREQ(buffer, "ab");
}

TEST(CopyCString, UnknownModeLeavesTheDestination)
{
    char buffer[4] = {'q', 'r', 's', '\0'};
    copyCString(buffer, "abc", sizeof buffer, 7);
    EXPECT_STREQ(buffer, "qrs");
}

TEST(FourCC, TextRoundTripsAndKeepsTrailingSpace)
{
    char text[5];
    EXPECT_STREQ(fourCCToText(fourCC("mbyp"), text), "mbyp");
    EXPECT_STREQ(fourCCToText(fourCC("ZVL "), text), "ZVL ");
    EXPECT_EQ(std::strlen(text), 4u);
    // The first character lands in the top byte: 'm' is 0x6d.
    EXPECT_EQ(fourCC("mbyp"), 0x6d627970u);
}

TEST(ParameterIdFromName, PacksTheFirstFourCharactersExceptMasterBypass)
{
    struct Case { const char* text; std::uint32_t expected; };
    // Only the full "MasterBypassID" gets its own code; other names starting with "Master" share
    // "Mast".
    const Case cases[] = {
        {"MasterBypassID", fourCC("mbyp")},
        {"MasterGain", fourCC("Mast")},
        {"Master", fourCC("Mast")},
        {"afre", fourCC("afre")},
        {"gainXYZ", fourCC("gain")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parameterIdFromName(c.text), c.expected) << c.text;
}
