/*
 * Pins down the binary layout of a record and the ways damaged records are refused. Two byte
 * images written by hand, one in each byte order, serve as the reference, and records from create
 * or copyToNative are compared with them byte by byte. Swapping, time stamps and tails are then
 * exercised on records that change in place, so the order of statements within a test matters.
 * Later tests damage lengths, counts and tails: validation and copying answer with false or null,
 * while readTail throws a parse error.
 */
#include "core/parameters/VekPlugInSnapshot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;
using Record = std::unique_ptr<VekPlugInSnapshot>;

// Overwrites bytes from offset onwards and never grows the vector, so the caller must have sized
// it first. The offset is a by-value copy and can be stepped forward freely.
void put(Bytes& bytes, std::size_t offset, std::initializer_list<std::uint8_t> values)
{
    for (std::uint8_t v : values)
        bytes[offset++] = v;
}

Bytes bytesOf(const VekPlugInSnapshot* record, std::size_t length)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(record);
    return Bytes(p, p + length);
}

// Two values (1.0 and -2.5) of product 'GRT1' by 'ZVL ', version 0, time stamp 0x8000000000000001,
// written out byte by byte in this machine's (little-endian) order.
Bytes nativeFixture(std::size_t tailLength)
{
    // The header takes 280 bytes and the two doubles 16, hence 296. Whatever is not written below
    // stays zero, so a full comparison also demands zeros in the version, the byte order flag and
    // the unused header bytes.
    Bytes b(296 + tailLength, 0);
    const std::uint32_t total = std::uint32_t(296 + tailLength);
    put(b, 0, {std::uint8_t(total), std::uint8_t(total >> 8), 0x00, 0x00});
    put(b, 8, {0x31, 0x54, 0x52, 0x47});                           // 'GRT1'
    put(b, 12, {0x20, 0x4C, 0x56, 0x5A});                          // 'ZVL '
    put(b, 264, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}); // time stamp
    put(b, 276, {0x02, 0x00, 0x00, 0x00});                         // count
    put(b, 280, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}); // 1.0
    put(b, 288, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}); // -2.5
    return b;
}

// The same record in the other byte order, flag bytes 00 00 00 01.
Bytes foreignFixture(std::size_t tailLength)
{
    Bytes b(296 + tailLength, 0);
    const std::uint32_t total = std::uint32_t(296 + tailLength);
    put(b, 0, {0x00, 0x00, std::uint8_t(total >> 8), std::uint8_t(total)});
    put(b, 8, {0x47, 0x52, 0x54, 0x31});
    put(b, 12, {0x5A, 0x56, 0x4C, 0x20});
    // A native record holds zero here, and zero reads the same in both orders. Reversing bytes
    // therefore cannot produce this flag: the swap has to set it, and clear it on the way back.
    put(b, 16, {0x00, 0x00, 0x00, 0x01});
    put(b, 264, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01});
    put(b, 276, {0x00, 0x00, 0x00, 0x02});
    put(b, 280, {0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    put(b, 288, {0xC0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    return b;
}

// Fills room that the fixture already reserved. The stored total is not adjusted here, so the tail
// must have the length the fixture was built with.
void withTail(Bytes& b, std::initializer_list<std::uint8_t> tail)
{
    b[7] = 1;
    put(b, 296, tail);
}

// A record made by create with the fixture's header and values.
Record makeRecord(const nlohmann::json* tail)
{
    Record r(VekPlugInSnapshot::create(2, tail));
    if (r)
    {
        r->productId = 0x47525431u;
        r->manufacturerId = 0x5A564C20u;
        VekPlugInSnapshot::setTimestamp(r.get(), 0x8000000000000001ull);
        r->values()[0] = 1.0;
        r->values()[1] = -2.5;
    }
    return r;
}
}

TEST(VekPlugInSnapshot, CreateLaysOutTheHeaderValuesAndTail)
{
    Record plain = makeRecord(nullptr);
    ASSERT_TRUE(plain);
    EXPECT_EQ(bytesOf(plain.get(), 296), nativeFixture(0));

    const nlohmann::json object = {{"a", 1}};
    Record tailed = makeRecord(&object);
    ASSERT_TRUE(tailed);
    Bytes expected = nativeFixture(4);
    withTail(expected, {0x81, 0xA1, 0x61, 0x01}); // {"a": 1}
    EXPECT_EQ(bytesOf(tailed.get(), 300), expected);
    EXPECT_EQ(VekPlugInSnapshot::readTail(tailed.get()), object);

    // A null value still makes a one-byte tail.
    const nlohmann::json null;
    // A null pointer means no tail, but a pointer to a JSON null is encoded as the single byte
    // 0xC0, giving 296 + 1 = 297. readTail returns null either way, so hasTail is what tells the
    // two apart.
    Record nullTail = makeRecord(&null);
    ASSERT_TRUE(nullTail);
    EXPECT_EQ(VekPlugInSnapshot::getTotalLength(nullTail.get()), 297u);
    EXPECT_EQ(nullTail->hasTail, 1);
    EXPECT_EQ(bytesOf(nullTail.get(), 297)[296], 0xC0);
    EXPECT_TRUE(VekPlugInSnapshot::readTail(nullTail.get()).is_null());
}

TEST(VekPlugInSnapshot, SixteenValuesWithoutTailIs408Bytes)
{
    Record r(VekPlugInSnapshot::create(16));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->totalLength, 408u);
    EXPECT_EQ(r->hasTail, 0);
    EXPECT_EQ(r->count, 16u);
    EXPECT_EQ(r->byteOrder, 0u);
    EXPECT_TRUE(VekPlugInSnapshot::readTail(r.get()).is_null());
}

TEST(VekPlugInSnapshot, SwapGivesTheOtherByteOrderAndBack)
{
    struct Case { std::size_t tailLength; std::initializer_list<std::uint8_t> tail; };
    const Case cases[] = {{0, {}}, {4, {0x81, 0xA1, 0x61, 0x01}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tailLength);
        Bytes native = nativeFixture(c.tailLength);
        Bytes foreign = foreignFixture(c.tailLength);
        if (c.tailLength > 0)
        {
            withTail(native, c.tail);
            withTail(foreign, c.tail); // the tail and its flag keep their bytes
        }

        Record r(VekPlugInSnapshot::copyToNative(native.data(), native.size()));
        ASSERT_TRUE(r);
        ASSERT_TRUE(VekPlugInSnapshot::swap(r.get()));
        EXPECT_EQ(bytesOf(r.get(), foreign.size()), foreign);
        EXPECT_TRUE(VekPlugInSnapshot::isForeign(r.get()));
        // The accessors must undo the foreign order. Read directly on this machine, the count
        // bytes 00 00 00 02 would give 0x02000000, or 33554432.
        EXPECT_EQ(VekPlugInSnapshot::getTimestamp(r.get()), 0x8000000000000001ull);
        EXPECT_EQ(VekPlugInSnapshot::getCount(r.get()), 2u);
        EXPECT_EQ(VekPlugInSnapshot::getTotalLength(r.get()), foreign.size());
        if (c.tailLength > 0)
        {
            EXPECT_EQ(VekPlugInSnapshot::readTail(r.get()), nlohmann::json({{"a", 1}}));
        }

        // This overload is given no size, so the length has to come from the record's own total,
        // read in its own order. Taken the wrong way round, 296 would become 0x28010000.
        Record back(VekPlugInSnapshot::copyToNative(r.get()));
        ASSERT_TRUE(back);
        EXPECT_EQ(bytesOf(back.get(), native.size()), native);

        ASSERT_TRUE(VekPlugInSnapshot::swapIfForeign(r.get()));
        EXPECT_EQ(bytesOf(r.get(), native.size()), native);
        ASSERT_TRUE(VekPlugInSnapshot::swapIfForeign(r.get())); // already native: unchanged
        EXPECT_EQ(bytesOf(r.get(), native.size()), native);

        Record fromForeign(VekPlugInSnapshot::copyToNative(foreign.data(), foreign.size()));
        ASSERT_TRUE(fromForeign);
        EXPECT_EQ(bytesOf(fromForeign.get(), native.size()), native);
    }
}

TEST(VekPlugInSnapshot, TimestampsKeepTheRecordsByteOrder)
{
    Bytes foreign = foreignFixture(0);
    Record r(VekPlugInSnapshot::copyToNative(nativeFixture(0).data(), 296));
    ASSERT_TRUE(r);
    ASSERT_TRUE(VekPlugInSnapshot::swap(r.get()));
    VekPlugInSnapshot::setTimestamp(r.get(), 0x8000000000000203ull);
    put(foreign, 264, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03});
    EXPECT_EQ(bytesOf(r.get(), 296), foreign);

    const auto microseconds = [] {
        return std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count());
    };
    // Reading the clock on both sides of stampNow brackets the stamp. The bounds are inclusive
    // because all three readings may fall in the same microsecond, and the flag is masked off
    // first since it is not part of the time.
    const std::uint64_t before = microseconds();
    VekPlugInSnapshot::stampNow(r.get());
    const std::uint64_t after = microseconds();
    const std::uint64_t stamp = VekPlugInSnapshot::getTimestamp(r.get());
    EXPECT_NE(stamp & VekPlugInSnapshot::kTimestampFlag, 0u);
    EXPECT_GE(stamp & ~VekPlugInSnapshot::kTimestampFlag, before);
    EXPECT_LE(stamp & ~VekPlugInSnapshot::kTimestampFlag, after);
}

TEST(VekPlugInSnapshot, DamagedRecordsAreRefusedBeforeAnythingIsReadOrAllocated)
{
    struct Case { const char* what; Bytes bytes; std::size_t size; };
    const auto native = [](auto edit) { Bytes b = nativeFixture(0); edit(b); return b; };
    // The values must end within the total. A count of 3 needs 280 + 24 = 304 bytes, more than
    // 296. The huge count 0x3FFFFFFF would wrap in 32-bit arithmetic: times 8 plus 280 gives 272,
    // which seems to fit. The foreign count is 256 in its own order and needs 2328 bytes. A set
    // tail flag demands at least one byte after the values, yet here they end exactly at the
    // total.
    const Case cases[] = {
        {"shorter than a header", Bytes(100, 0), 100},
        {"total below the header", native([](Bytes& b) { put(b, 0, {0x10, 0x00, 0x00, 0x00}); }), 296},
        {"total beyond the bytes", native([](Bytes& b) { put(b, 0, {0xF0, 0xFF, 0xFF, 0xFF}); }), 296},
        {"count beyond the total", native([](Bytes& b) { put(b, 276, {0x03, 0x00, 0x00, 0x00}); }), 296},
        {"huge count", native([](Bytes& b) { put(b, 276, {0xFF, 0xFF, 0xFF, 0x3F}); }), 296},
        {"tail flag without tail", native([](Bytes& b) { b[7] = 1; }), 296},
        {"foreign count beyond the total",
         [] { Bytes b = foreignFixture(0); put(b, 276, {0x00, 0x00, 0x01, 0x00}); return b; }(), 296},
        {"size short of the total", nativeFixture(0), 295},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(VekPlugInSnapshot::isWellFormed(c.bytes.data(), c.size));
        EXPECT_EQ(VekPlugInSnapshot::copyToNative(c.bytes.data(), c.size), nullptr);
    }
    EXPECT_EQ(VekPlugInSnapshot::copyToNative(nullptr, 296), nullptr);
    EXPECT_TRUE(VekPlugInSnapshot::isWellFormed(nativeFixture(0).data(), 296));
    EXPECT_TRUE(VekPlugInSnapshot::isWellFormed(foreignFixture(0).data(), 400)); // spare bytes are fine
}

TEST(VekPlugInSnapshot, DamagedRecordsAreNeverHalfSwapped)
{
    Record r(VekPlugInSnapshot::copyToNative(nativeFixture(0).data(), 296));
    ASSERT_TRUE(r);
    // Forty values would need 280 + 320 = 600 bytes. The snapshot is taken after this damage, so
    // the comparison shows that a refused swap changes nothing at all.
    r->count = 40; // values would run past the record
    const Bytes before = bytesOf(r.get(), 296);
    EXPECT_FALSE(VekPlugInSnapshot::swap(r.get()));
    EXPECT_EQ(bytesOf(r.get(), 296), before);
    EXPECT_EQ(VekPlugInSnapshot::copyToNative(r.get()), nullptr);
    // readTail reports the bad layout by exception, where swap returns false and copyToNative
    // null. The flag is set first so that there is a tail to look for.
    EXPECT_THROW(
        {
            r->hasTail = 1;
            (void)VekPlugInSnapshot::readTail(r.get());
        },
        nlohmann::json::parse_error);
}

// copyToNative accepts these records because their lengths, count and flag agree. It does not
// judge what the tail contains; that comes to light in readTail.
TEST(VekPlugInSnapshot, MalformedTailsRaiseTheParseError)
{
    struct Case { const char* what; std::initializer_list<std::uint8_t> tail; };
    // 0x93 announces three elements and 0xA5 five characters, but two follow in each case. 0xC0 is
    // a complete value, so a second one is left over: a tail must be one value that ends at the
    // last byte.
    const Case cases[] = {
        {"reserved byte", {0xC1}},
        {"array shorter than it says", {0x93, 0x01, 0x02}},
        {"string past the end", {0xA5, 0x61, 0x62}},
        {"trailing byte", {0xC0, 0xC0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes b = nativeFixture(c.tail.size());
        withTail(b, c.tail);
        Record r(VekPlugInSnapshot::copyToNative(b.data(), b.size()));
        ASSERT_TRUE(r);
        EXPECT_THROW((void)VekPlugInSnapshot::readTail(r.get()), nlohmann::json::parse_error);
    }
}

TEST(VekPlugInSnapshot, CreateRefusesCountsThatDoNotFit)
{
    // In 32 bits, 0x7FFFFFFF times 8 plus 280 would wrap to 272 and look like a small record, so
    // the limit has to be tested on a wider result. Zero values are valid and leave just the
    // header.
    EXPECT_EQ(VekPlugInSnapshot::create(-1), nullptr);
    EXPECT_EQ(VekPlugInSnapshot::create(0x7FFFFFFF), nullptr); // beyond 4 GiB
    Record empty(VekPlugInSnapshot::create(0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->totalLength, 280u);
}

TEST(VekPlugInSnapshot, MessagePackScreenAcceptsWhatTheEncoderWritesAndRefusesTheRest)
{
    const nlohmann::json samples[] = {
        nullptr, true, 7, -7, 200, -200, 70000, -70000, 5000000000LL, -5000000000LL, 18446744073709551615ULL,
        0.5, "text", std::string(300, 'x'), std::string(70000, 'y'), nlohmann::json::array(),
        nlohmann::json(std::vector<int>(70000, 1)), nlohmann::json::binary({1, 2, 3}, 9),
        nlohmann::json::binary(std::vector<std::uint8_t>(300, 4)),
        {{"mSnapshots", {{1.0, 2.0}, {3.0, 4.0}}}, {"mActiveSnapshot", -2}, {"j_parameterMap", {{"a", {1, 2}}}}},
    };
    for (const nlohmann::json& sample : samples)
    {
        const std::vector<std::uint8_t> packed = nlohmann::json::to_msgpack(sample);
        EXPECT_TRUE(VekPlugInSnapshot::isWellFormedMessagePack(packed.data(), packed.size())) << sample.dump();
        // A proper prefix of one encoded value is never complete, so each cut must be refused,
        // starting with empty input at cut 0. The cap of 64 avoids tens of thousands of passes
        // over the large samples.
        for (std::size_t cut = 0; cut < packed.size() && cut < 64; ++cut)
            EXPECT_FALSE(VekPlugInSnapshot::isWellFormedMessagePack(packed.data(), cut))
                << sample.dump().substr(0, 40) << " cut at " << cut;
    }

    struct Case { const char* what; std::vector<std::uint8_t> bytes; bool ok; };
    // Each 0x91 is an array of one element and the final 0xC0 fills the innermost, so both inputs
    // are complete MessagePack. They differ just in depth: the screen accepts 64 levels and
    // refuses 65.
    std::vector<std::uint8_t> nested64(64, 0x91), nested65(65, 0x91);
    nested64.push_back(0xC0);
    nested65.push_back(0xC0);
    // The array32 case claims 4294967295 elements with one byte left. The ext8 case is length 2,
    // type 5 and two data bytes, while fixext4 needs a type and four data bytes but gets two.
    const Case cases[] = {
        {"never-used byte", {0xC1}, false},
        {"two values", {0xC0, 0xC0}, false},
        {"map missing its value", {0x81, 0xA1, 0x61}, false},
        {"array32 claiming more than there is", {0xDD, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0}, false},
        {"ext8", {0xC7, 0x02, 0x05, 0xAA, 0xBB}, true},
        {"fixext4 short", {0xD6, 0x05, 0x01, 0x02}, false},
        {"64 levels", nested64, true},
        {"65 levels", nested65, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VekPlugInSnapshot::isWellFormedMessagePack(c.bytes.data(), c.bytes.size()), c.ok) << c.what;
}

TEST(VekPlugInSnapshot, DeeplyNestedTailIsRefusedWithoutExhaustingTheStack)
{
    // Each 0x91 opens one more array; a recursive decoder would need a frame per byte.
    const std::size_t depth = 200000;
    Bytes b = nativeFixture(depth + 1);
    b[7] = 1;
    std::memset(b.data() + 296, 0x91, depth);
    b[296 + depth] = 0xC0;
    Record r(VekPlugInSnapshot::copyToNative(b.data(), b.size()));
    ASSERT_TRUE(r);
    EXPECT_THROW((void)VekPlugInSnapshot::readTail(r.get()), nlohmann::json::parse_error);

    // Damage that follows the deep part is refused the same way.
    b[296 + depth] = 0xC1;
    Record r2(VekPlugInSnapshot::copyToNative(b.data(), b.size()));
    ASSERT_TRUE(r2);
    EXPECT_THROW((void)VekPlugInSnapshot::readTail(r2.get()), nlohmann::json::parse_error);
}
