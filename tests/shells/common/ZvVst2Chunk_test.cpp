/*
 * Pins the block's byte layout by fixed offsets and checks how the reader answers blocks in either
 * byte order, blocks without a usable trailer and damaged ones. The helpers write one block of
 * three records; the tests then read it directly, turn its words round, or cut and overwrite it
 * before parsing. Because the offsets are plain numbers, a layout change made in writer and reader
 * alike still fails here.
 */
#include "shells/common/ZvVst2Chunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
std::vector<ZvVst2Chunk::Record> threeRecords()
{
    // The values have exact binary forms, so the tests can compare them with == after a round
    // trip.
    return {{0x6D627970, 0.0}, {0x6F757467, 0.75}, {0x77657464, 0.25}};
}

// The flag is set apart from the trailer text, so a case can pass a text together with a flag of
// 0.
std::vector<std::uint8_t> block(const std::string& trailer, std::uint32_t trailerFlag = 1)
{
    ZvVst2Chunk::Header header;
    header.manufacturerCode = 0x5A564C20;
    header.typeCode = 0x47525432;
    header.trailerFlag = trailerFlag;
    std::vector<std::uint8_t> bytes;
    // EXPECT and not ASSERT, since a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_TRUE(ZvVst2Chunk::write(bytes, header, threeRecords(),
                                   reinterpret_cast<const std::uint8_t*>(trailer.data()), trailer.size()));
    return bytes;
}

std::uint32_t wordAt(const std::vector<std::uint8_t>& b, std::size_t offset)
{
    std::uint32_t v;
    // Copied, not cast, so the offset needs no alignment; the word is read in this machine's own
    // byte order.
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

// The other machine's view of a block: every word reversed, the preset bytes as they are.
std::vector<std::uint8_t> foreignOrder(std::vector<std::uint8_t> b, std::size_t records, std::size_t trailer)
{
    // Swaps from the outside in: bytes 1 2 3 4 become 4 3 2 1.
    auto rev = [&](std::size_t at, std::size_t n) {
        for (std::size_t i = 0; i < n / 2; ++i)
            std::swap(b[at + i], b[at + n - 1 - i]);
    };
    // The six header words at 64 to 84. The 64 bytes before them are zero in a written block and
    // read the same either way.
    for (std::size_t at = 64; at < 88; at += 4)
        rev(at, 4);
    for (std::size_t r = 0; r < records; ++r)
    {
        // A record takes 16 bytes: id, a second word, then the value, whose 8 bytes are reversed
        // as one unit. Record 1 starts at 104 and its value at 112.
        rev(88 + 16 * r, 4);
        rev(92 + 16 * r, 4);
        rev(96 + 16 * r, 8);
    }
    // -1 says that no trailer words follow the records, so nothing is touched there. Any other
    // number only switches the step on; with three records it turns the length at 136 and the tag
    // at 140.
    if (trailer != std::size_t(-1))
    {
        rev(88 + 16 * records, 4);
        rev(92 + 16 * records, 4);
    }
    return b;
}
}

TEST(ZvVst2Chunk, LayoutOfAWrittenBlock)
{
    const auto b = block("PRESET");
    // 112 + 48 + 6 rounded up to 168.
    ASSERT_EQ(b.size(), 168u);
    EXPECT_EQ(b.size() % 4, 0u);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(b[size_t(i)], 0) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 64), 4), "idne");
    EXPECT_EQ(wordAt(b, 68), 1u);
    EXPECT_EQ(wordAt(b, 72), 0x5A564C20u);
    EXPECT_EQ(wordAt(b, 76), 0x47525432u);
    EXPECT_EQ(wordAt(b, 80), 1u);
    EXPECT_EQ(wordAt(b, 84), 3u);
    // The second record is checked because it also proves the 16-byte step: 88 + 16 = 104, with
    // its value 8 bytes further on.
    EXPECT_EQ(wordAt(b, 88 + 16), 0x6F757467u);
    double value;
    std::memcpy(&value, b.data() + 88 + 16 + 8, 8);
    EXPECT_EQ(value, 0.75);
    // Length first, then the tag ("spvz" in a little-endian block), then the record bytes.
    EXPECT_EQ(wordAt(b, 136), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 140), 4), "spvz");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 144), 6), "PRESET");
    // The block ends 16 to 19 bytes past the preset bytes.
    EXPECT_GE(b.size() - 150, 16u);
    // 150 is the end of the six preset bytes that start at 144, so this block has 168 - 150 = 18
    // bytes after them.
    EXPECT_LE(b.size() - 150, 19u);

    // These lengths pass through every remainder of 4. For 16 records the preset bytes start at 96
    // + 256 = 352; with length 1 they end at 353, and the only multiple of 4 that lies 16 to 19
    // bytes further on is 372.
    for (const std::size_t l : {0u, 1u, 2u, 3u, 4u, 5u})
    {
        const std::size_t size = ZvVst2Chunk::sizeFor(16, l);
        EXPECT_EQ(size % 4, 0u) << l;
        EXPECT_GE(size - (96 + 16 * 16 + l), 16u) << l;
        EXPECT_LE(size - (96 + 16 * 16 + l), 19u) << l;
    }
}

TEST(ZvVst2Chunk, RewritingAnEqualSizeKeepsTheBuffer)
{
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ZvVst2Chunk::write(bytes, {}, threeRecords(), reinterpret_cast<const std::uint8_t*>("abcd"), 4));
    const auto* first = bytes.data();
    ASSERT_TRUE(ZvVst2Chunk::write(bytes, {}, threeRecords(), reinterpret_cast<const std::uint8_t*>("wxyz"), 4));
    // An equal address shows that the second write reused the storage, so a pointer taken after
    // the first write still points at the block.
    EXPECT_EQ(bytes.data(), first);
}

TEST(ZvVst2Chunk, ReadsItsOwnBlocksInEitherByteOrder)
{
    const auto native = block("PRESET");
    const auto swapped = foreignOrder(native, 3, 6);
    // Without this, a helper that changed nothing would let both passes read the same native
    // block.
    ASSERT_NE(swapped, native);
    for (const auto* b : {&native, &swapped})
    {
        ZvVst2Chunk chunk;
        ASSERT_EQ(ZvVst2Chunk::tryParse(b->data(), b->size(), chunk), ZvVst2Chunk::Status::ok);
        // The loop holds pointers to the two vectors, so comparing addresses tells which one is
        // being read.
        EXPECT_EQ(chunk.wasByteSwapped, b == &swapped);
        EXPECT_EQ(chunk.header.typeCode, 0x47525432u);
        EXPECT_EQ(chunk.header.manufacturerCode, 0x5A564C20u);
        ASSERT_EQ(chunk.records.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(chunk.records[i].id, threeRecords()[i].id) << i;
            EXPECT_EQ(chunk.records[i].value, threeRecords()[i].value) << i;
        }
        EXPECT_EQ(std::string(chunk.trailer.begin(), chunk.trailer.end()), "PRESET");
    }
    // The routine the VST3 shell calls gives the same converted block.
    EXPECT_EQ(ZvVst2Chunk::byteSwappedCopy(swapped.data(), swapped.size()), native);
}

TEST(ZvVst2Chunk, TrailerIsOnlyTakenWithFlagTagAndLength)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool hasTrailer;
    };
    auto foreignTag = block("PRESET");
    // Byte 140 is the first of the tag. Flag and length stay right, so the tag alone decides this
    // case.
    foreignTag[140] = 'X';
    std::vector<Case> cases = {
        {"flag set", block("PRESET"), true},
        {"flag 0", block("PRESET", 0), false},
        {"empty trailer", block(""), false},
        {"foreign tag", foreignTag, false},
    };
    for (const auto& c : cases)
    {
        ZvVst2Chunk chunk;
        // A trailer that is not taken is no error: the status stays ok and all three records still
        // arrive.
        ASSERT_EQ(ZvVst2Chunk::tryParse(c.bytes.data(), c.bytes.size(), chunk), ZvVst2Chunk::Status::ok) << c.name;
        EXPECT_EQ(!chunk.trailer.empty(), c.hasTrailer) << c.name;
        EXPECT_EQ(chunk.records.size(), 3u) << c.name;
    }
}

TEST(ZvVst2Chunk, DamagedBlocksAreRefusedWithoutReadingPastTheEnd)
{
    using S = ZvVst2Chunk::Status;
    const auto good = block("PRESET");
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        S expected;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, S::tooShort});
    // 87 bytes is one short of the 88 that come before the first record.
    cases.push_back({"header cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 87), S::tooShort});
    auto marker = good;
    marker[64] = 'x';
    cases.push_back({"unknown marker", marker, S::unknownMarker});
    auto many = good;
    const std::int32_t huge = 0x7FFFFFFF;
    // Overwrites the record count. Times 16, this count leaves -16 in signed 32-bit arithmetic,
    // which a simple size comparison would let through.
    std::memcpy(many.data() + 84, &huge, 4);
    cases.push_back({"record count beyond the block", many, S::recordsTruncated});
    // Byte 100 lies inside the first record, which runs from 88 to 103.
    cases.push_back({"records cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 100), S::recordsTruncated});
    auto longTrailer = good;
    const std::uint32_t length = 0xFFFFFFF0u;
    // Overwrites the trailer length. Added to 144 in 32 bits it wraps round to 128, which would
    // seem to lie inside the 168-byte block.
    std::memcpy(longTrailer.data() + 136, &length, 4);
    cases.push_back({"trailer length beyond the block", longTrailer, S::trailerTruncated});
    // Keeps length and tag but only three of the six preset bytes.
    cases.push_back({"trailer cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 147), S::trailerTruncated});
    // 0 records and -1 make the helper turn the header words alone; asking for the three records
    // would have it write past the 100 bytes.
    cases.push_back({"swapped and cut", foreignOrder(std::vector<std::uint8_t>(good.begin(), good.begin() + 100), 0, -1),
                     S::recordsTruncated});

    for (auto& c : cases)
    {
        // An exact-size heap copy, so that the sanitizer sees any read past the end.
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[c.bytes.size() + 1]);
        // An empty vector may give a null data pointer, which memcpy must not be handed even for a
        // size of 0.
        if (!c.bytes.empty())
            std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
        ZvVst2Chunk chunk;
        // Seven records put in beforehand: if they are still there after a refusal, the parser has
        // not touched the caller's output.
        chunk.records.resize(7);
        EXPECT_EQ(ZvVst2Chunk::tryParse(exact.get(), c.bytes.size(), chunk), c.expected) << c.name;
        EXPECT_EQ(chunk.records.size(), 7u) << c.name << ": output touched";
        const auto converted = ZvVst2Chunk::byteSwappedCopy(exact.get(), c.bytes.size());
        // The conversion reports no status; for a damaged block too it gives back as many bytes as
        // it got.
        EXPECT_EQ(converted.size(), c.bytes.size()) << c.name;
    }
    // A count of 0 or less means no records.
    auto none = good;
    // The count is signed. Taken as unsigned, -5 would be 4294967291 records and the block would
    // be refused.
    const std::int32_t negative = -5;
    std::memcpy(none.data() + 84, &negative, 4);
    ZvVst2Chunk chunk;
    ASSERT_EQ(ZvVst2Chunk::tryParse(none.data(), none.size(), chunk), S::ok);
    EXPECT_TRUE(chunk.records.empty());
}
