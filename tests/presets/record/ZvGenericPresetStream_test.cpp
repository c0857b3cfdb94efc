/*
 * Fixes the contract that the record code relies on in its two streams, one in memory and one over
 * a C file. Calls that transfer bytes return 0 on success, and a stream made from a null file is
 * closed but can still be asked. The memory stream appends its writes at the end and keeps a
 * separate position for reads.
 */
#include "presets/record/ZvGenericPresetStream.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

TEST(MemoryStream, WritesAppendReadsStopAtTheEndSeeksClamp)
{
    MemoryStream s(4);
    ASSERT_TRUE(s.isOpen());
    EXPECT_EQ(0, s.write(3, "abc"));
    s.seek(1);
    EXPECT_EQ(0, s.write(3, "def"));    // appends at the end, not at the read position
    EXPECT_EQ(6u, s.length());
    EXPECT_EQ(0, std::memcmp(s.getBuffer(), "abcdef", 6));
    EXPECT_EQ(1u, s.tell());

    char out[8] = "-------";
    // A read is all or nothing: when too few bytes remain, neither the buffer nor the position
    // changes.
    EXPECT_NE(0, s.read(6, out));    // only 5 remain
    EXPECT_STREQ("-------", out);
    EXPECT_EQ(1u, s.tell());
    EXPECT_EQ(0, s.read(5, out));
    EXPECT_EQ(0, std::memcmp(out, "bcdef", 5));
    EXPECT_NE(0, s.read(1, out));

    EXPECT_EQ(6u, s.seek(1000));
    EXPECT_EQ(0u, s.seek(0));
}

TEST(MemoryStream, GrowsByDoublingOrByWhatIsNeeded)
{
    MemoryStream s(4);
    EXPECT_EQ(0, s.write(3, "abc"));
    EXPECT_EQ(4, s.getCapacity());
    EXPECT_EQ(0, s.write(3, "def"));
    EXPECT_EQ(8, s.getCapacity());
    const std::string big(100, 'x');
    EXPECT_EQ(0, s.write(big.size(), big.data()));
    // 106 bytes are needed and doubling 8 gives just 16, so the capacity becomes the need plus
    // 128: 234.
    EXPECT_EQ(6 + 100 + 128, s.getCapacity());
    EXPECT_EQ(0, std::memcmp(s.getBuffer(), "abcdef", 6));
    EXPECT_EQ(0, std::memcmp(s.getBuffer() + 6, big.data(), big.size()));

    // Doubling 0 would stay 0, so an empty start depends on growth by need.
    MemoryStream empty(0);
    EXPECT_TRUE(empty.isOpen());
    EXPECT_EQ(0, empty.write(1, "z"));
    EXPECT_EQ(1u, empty.length());
}

TEST(MemoryStream, ReadingStreamOwnsACopy)
{
    char source[] = "record";
    MemoryStream s(source, 6);
    source[0] = 'X';
    char out[6];
    ASSERT_EQ(0, s.read(6, out));
    EXPECT_EQ(0, std::memcmp(out, "record", 6));

    MemoryStream none(nullptr, 0);
    EXPECT_TRUE(none.isOpen());
    EXPECT_EQ(0u, none.length());
}

TEST(StdFileStream, PositionLengthAndSeekOverAFile)
{
    zvtest::TempFolder folder;
    const auto path = folder.path() / "f.bin";
    {
        StdFileStream s(std::fopen(path.c_str(), "w+b"));
        ASSERT_TRUE(s.isOpen());
        EXPECT_EQ(0, s.write(5, "01234"));
        EXPECT_EQ(5u, s.tell());
        EXPECT_EQ(5u, s.seek(5));
        // C streams need a seek or flush between a write and a following read, so this one also
        // makes the read below valid.
        s.seek(2);
        EXPECT_EQ(5u, s.length());
        EXPECT_EQ(2u, s.tell());    // length() keeps the position
        char out[3];
        EXPECT_EQ(0, s.read(3, out));
        EXPECT_EQ(0, std::memcmp(out, "234", 3));
        EXPECT_NE(0, s.read(1, out));
        EXPECT_EQ(0, s.close());
        EXPECT_FALSE(s.isOpen());
    }
    StdFileStream none(nullptr);
    EXPECT_FALSE(none.isOpen());
    EXPECT_NE(0, none.write(1, "x"));
    EXPECT_EQ(0u, none.length());
}
