/*
 * Pins the binary layout of a preset record, byte by byte, and what happens to input that breaks
 * it. Records spelled out in hex are compared with what the writer produces and fed to the reader
 * through memory streams, in full or header-only reads. The damaged-input tests start from a
 * record that already holds data and expect a refusal to leave it as it was. The last tests cover
 * the tolerant comparison and the two kinds of id, one hashed from the content and one taken from
 * the clock. Log output is redirected for the whole run, which lets a test look up the reason of a
 * refusal.
 */
#include "core/log/ZvDebugLog.h"
#include "presets/record/ZvGenericPreset.h"
#include "tests/presets/PresetTestBytes.h"
#include "tests/support/TestSupport.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

using namespace presettest;
using json = nlohmann::json;

namespace
{
// Refused records are logged: the log of this binary goes to a temporary folder, not the user's.
class PresetLogFolder final : public testing::Environment
{
public:
    void SetUp() override { redirectLogForTesting(folder.path().c_str()); }
    std::string contents() const
    {
        std::ifstream in(folder.path() / "ZvShell" / "ZvShell.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    zvtest::TempFolder folder;
};
// Registered while statics are set up, before main runs, so SetUp redirects the log ahead of the
// first test. Google Test owns and deletes the object; nothing here may delete it.
PresetLogFolder* const logFolder = static_cast<PresetLogFolder*>(testing::AddGlobalTestEnvironment(new PresetLogFolder));

// Empty name, no values, null payload, no unique id.
const char* const kMinimalRecord =
    "70 62 76 7A"    // magic: 'zvbp' little-endian, "pbvz" on disk
    "02 00 00 00"    // version 2
    "00 00 00 00"    // header word 0
    "00 00 00 00"    // manufacturer
    "00 00 00 00"    // product
    "00 00 00 00"    // type
    "00 00 00 00"    // name length
    "00 00 00 00"    // value count
    "C0"             // payload: MessagePack null
    "70 67 73 6D"    // 'msgp'
    "01 00 00 00"    // payload length
    "00 00 00 00 00 00 00 00";    // unique id

// 96 bytes: 24 of fixed fields, 8 for the name with its length, 4 for the count, three pairs of
// 12, 8 of payload and a 16-byte trailer. The payload's place follows from the end: 96 - 16 - 8 =
// 72, right after the last pair.
const char* const kFullRecord =
    "70 62 76 7A  02 00 00 00"
    "00 00 00 00"    // header word 0
    "72 66 6E 4D"    // 'Mnfr'
    "64 6F 72 50"    // 'Prod'
    "2A 2A 2A 2A"    // '****'
    "04 00 00 00  44 65 65 70"    // "Deep"
    "03 00 00 00"
    "65 72 66 61  00 00 00 00 00 80 4B 40"    // 'afre' 55.0
    "6E 69 61 67  00 00 00 00 00 00 18 C0"    // 'gain' -6.0
    "64 74 65 77  00 00 00 00 00 00 E0 3F"    // 'wetd' 0.5
    "81 A2 61 62 92 01 A1 78"                 // {"ab": [1, "x"]}
    "70 67 73 6D  08 00 00 00"
    "E6 D5 C4 B3 A2 F1 05 80";                // 0x8005F1A2B3C4D5E6

// 55 bytes; no payload and no tag, just the 8-byte id after the pairs.
const char* const kVersion1Record =
    "70 62 76 7A  01 00 00 00  00 00 00 00  72 66 6E 4D  64 6F 72 50  2A 2A 2A 2A"
    "03 00 00 00  50 61 64"                   // "Pad"
    "01 00 00 00"
    "65 72 66 61  00 00 00 00 00 80 4B 40"    // 'afre' 55.0
    "11 22 33 44 55 66 77 88";                // 0x8877665544332211

// 47 bytes, ending with the last pair: there is no id, and so no trailer to look for.
const char* const kVersion0Record =
    "70 62 76 7A  00 00 00 00  00 00 00 00  72 66 6E 4D  64 6F 72 50  2A 2A 2A 2A"
    "03 00 00 00  4F 6C 64"                   // "Old"
    "01 00 00 00"
    "64 74 65 77  00 00 00 00 00 00 E0 3F";   // 'wetd' 0.5

ZvGenericPreset fullPreset()
{
    ZvGenericPreset p;
    p.setName("Deep");
    p.setManufacturerCode(fourCC("Mnfr"));
    p.setProductCode(fourCC("Prod"));
    p.setTypeCode(fourCC("****"));
    // Set out of order: the record lists them by ascending id.
    p.setValue(fourCC("wetd"), 0.5);
    p.setValue(fourCC("afre"), 55.0);
    p.setValue(fourCC("gain"), -6.0);
    p.setPayload(json { { "ab", json::array({ 1, "x" }) } });
    p.setUID(0x8005F1A2B3C4D5E6ull);
    return p;
}

ZvGenericPreset readBytes(const Bytes& bytes, bool expectAccepted = true)
{
    ZvGenericPreset p;
    MemoryStream stream(bytes.data(), bytes.size());
    EXPECT_EQ(expectAccepted, p.readFromStream(stream));
    return p;
}
}

TEST(GenericPresetFormat, EmptyRecordIsFortyNineBytesStartingWithTheMagic)
{
    const Bytes written = bytesWritten(ZvGenericPreset());
    EXPECT_EQ(fromHex(kMinimalRecord), written);
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ("pbvz", std::string(written.begin(), written.begin() + 4));
}

TEST(GenericPresetFormat, WritesFieldsValuesInIdOrderAndPayload)
{
    EXPECT_EQ(fromHex(kFullRecord), bytesWritten(fullPreset()));
}

TEST(GenericPresetFormat, ReadsEveryFieldOfAVersion2Record)
{
    const ZvGenericPreset p = readBytes(fromHex(kFullRecord));
    expectSameRecord(fullPreset(), p);
    EXPECT_EQ(ZvGenericPreset::kTag, p.getTag());
    EXPECT_EQ(3u, p.getValueCount());
}

TEST(GenericPresetFormat, HeaderReadStopsAtTheFirstPair)
{
    const Bytes bytes = fromHex(kFullRecord);
    MemoryStream stream(bytes.data(), bytes.size());
    ZvGenericPreset p;
    ASSERT_TRUE(p.readHeaderFromStream(stream));
    // 24 bytes of fixed fields, 4 of name length, 4 of name and 4 of count: the stream is left at
    // the first pair, although payload and id were fetched from beyond the pairs.
    EXPECT_EQ(36u, stream.tell());
    EXPECT_EQ("Deep", p.getName());
    // The count is the one announced in the record; no pair has been read, as the next check
    // shows.
    EXPECT_EQ(3u, p.getValueCount());
    EXPECT_EQ(valuesOf(ZvGenericPreset()), valuesOf(p));
    EXPECT_EQ(0x8005F1A2B3C4D5E6ull, p.getUID());
    EXPECT_EQ(fullPreset().getPayload(), p.getPayload());
}

// One record and what a full read must give. A null payload stands both for no payload and for one
// left undecoded.
struct ReadCase
{
    const char* label;
    std::string hex;
    std::string name;
    std::map<uint32_t, double> values;
    uint64_t uid;
    json payload;
};

TEST(GenericPresetFormat, ReadsEveryVersionAndPayloadForm)
{
    // The name case announces 5 bytes and keeps 2; all 5 must still be skipped, or the value count
    // would be read from inside the name.
    const ReadCase cases[] = {
        { "version 0: pairs are the end", kVersion0Record, "Old", { { fourCC("wetd"), 0.5 } }, 0, json() },
        { "version 1: unique id in the last 8 bytes", kVersion1Record, "Pad", { { fourCC("afre"), 55.0 } },
          0x8877665544332211ull, json() },
        { "version 7 reads like version 2",
          "70 62 76 7A  07 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
          "C3  70 67 73 6D  01 00 00 00  01 00 00 00 00 00 00 80",
          "", {}, 0x8000000000000001ull, json(true) },
        { "payload tagged json holds JSON text",
          "70 62 76 7A  02 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
          "7B 22 6B 22 3A 31 7D  6E 6F 73 6A  07 00 00 00  00 00 00 00 00 00 00 00",    // {"k":1}, 'json'
          "", {}, 0, json { { "k", 1 } } },
        { "payload with an unknown tag is left alone",
          "70 62 76 7A  02 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
          "C3  64 63 62 61  01 00 00 00  05 00 00 00 00 00 00 80",    // 'abcd'
          "", {}, 0x8000000000000005ull, json() },
        { "name is cut at an embedded zero",
          "70 62 76 7A  02 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
          "05 00 00 00  61 62 00 63 64  00 00 00 00"
          "C0  70 67 73 6D  01 00 00 00  00 00 00 00 00 00 00 00",
          "ab", {}, 0, json() },
        { "a repeated id keeps the last value",
          "70 62 76 7A  02 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
          "03 00 00 00"
          "65 72 66 61  00 00 00 00 00 00 F0 3F"    // 'afre' 1.0
          "6E 69 61 67  00 00 00 00 00 00 08 40"    // 'gain' 3.0
          "65 72 66 61  00 00 00 00 00 00 00 40"    // 'afre' 2.0
          "C0  70 67 73 6D  01 00 00 00  00 00 00 00 00 00 00 00",
          "", { { fourCC("afre"), 2.0 }, { fourCC("gain"), 3.0 } }, 0, json() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const ZvGenericPreset p = readBytes(fromHex(c.hex));
        EXPECT_EQ(c.name, p.getName());
        EXPECT_EQ(c.values, valuesOf(p));
        // After a full read the count is that of distinct ids: the case with a repeated 'afre'
        // announces three pairs and leaves 2, with 2.0 replacing 1.0.
        EXPECT_EQ(c.values.size(), p.getValueCount());
        EXPECT_EQ(c.uid, p.getUID());
        EXPECT_EQ(c.payload, p.getPayload());
    }
}

TEST(GenericPresetFormat, RoundTripKeepsValueBitsAndPayload)
{
    ZvGenericPreset p = fullPreset();
    p.setName("Ré \xF0\x9F\x8E\xB5");
    p.setHeaderWord0(3);
    // -0.0 equals 0.0 and a NaN equals nothing, so an ordinary comparison would miss a lost sign
    // or reject an intact NaN; the bits tell.
    const double odd[] = { -0.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
                           std::bit_cast<double>(0x7FF800000000ABCDull), 1e308 };
    for (uint32_t i = 0; i < std::size(odd); ++i)
        p.setValue(0xFFFFFFF0u + i, odd[i]);
    // The big number, 2^64 - 1, fits neither a signed 64-bit integer nor, exactly, a double, and
    // the text holds a zero character that must not cut it as it cuts a name.
    p.setPayload(json::parse(R"({"snapshots": {"A": [0.1, 2, -3], "B": null}, "blend": 0.37,
                                 "properties": {"parameterMap": [], "text": "é\u0000x", "big": 18446744073709551615}})"));
    p.assignNewUID();

    MemoryStream stream(16);
    ASSERT_TRUE(p.writeToStream(stream));
    ZvGenericPreset back;
    MemoryStream in(stream.getBuffer(), stream.length());
    ASSERT_TRUE(back.readFromStream(in));
    expectSameRecord(p, back);    // values compared by their bits
}

TEST(GenericPresetFormat, ValuesAndCount)
{
    ZvGenericPreset p;
    p.setValue(7, 1.0);
    p.setValue(7, 2.0);
    p.setValue(3, 4.0);
    EXPECT_EQ(2u, p.getValueCount());
    EXPECT_DOUBLE_EQ(2.0, p.getValue(7));
    EXPECT_TRUE(p.hasValue(3));
    EXPECT_FALSE(p.hasValue(4));
    EXPECT_THROW(p.getValue(4), std::out_of_range);
}

TEST(GenericPresetFormat, WriteToAClosedStreamWritesNothing)
{
    StdFileStream closed(nullptr);
    EXPECT_FALSE(fullPreset().writeToStream(closed));
    ZvGenericPreset p;
    EXPECT_FALSE(p.readFromStream(closed));
}

// ---- damaged input ----

TEST(GenericPresetDamaged, EveryTruncationIsRefusedAndChangesNothing)
{
    for (const char* hex : { kFullRecord, kVersion1Record, kVersion0Record, kMinimalRecord })
    {
        const Bytes whole = fromHex(hex);
        // The header read must refuse as well: version 0 cut to 46 bytes has all its header, but
        // after those 35 bytes the announced pair needs 12 and 11 are left.
        for (std::size_t size = 0; size < whole.size(); ++size)
        {
            SCOPED_TRACE("prefix of " + std::to_string(size) + " of " + std::to_string(whole.size()) + " bytes");
            for (const bool headerOnly : { false, true })
            {
                ZvGenericPreset p = sentinelRecord();
                MemoryStream stream(whole.data(), size);
                EXPECT_FALSE(headerOnly ? p.readHeaderFromStream(stream) : p.readFromStream(stream));
                expectSameRecord(sentinelRecord(), p);
                EXPECT_EQ(0u, stream.tell());
            }
        }
    }
}

TEST(GenericPresetDamaged, RefusalIsLoggedWithItsReason)
{
    Bytes bytes = fromHex(kMinimalRecord);
    // This is the low byte of the count at offset 28: 64 pairs would take 768 bytes, and 17 follow
    // the count.
    bytes[28] = 0x40;    // 64 value pairs announced, none there
    ZvGenericPreset p;
    MemoryStream stream(bytes.data(), bytes.size());
    EXPECT_FALSE(p.readFromStream(stream));
    EXPECT_NE(std::string::npos, logFolder->contents().find("Preset record refused: value count beyond the end"));
}

TEST(GenericPresetDamaged, TrailingBytesAfterARecordWithTrailerAreRefused)
{
    // The trailer is found from the end: a stale tail would be read as the record's payload and id.
    for (const char* hex : { kFullRecord, kVersion1Record })
    {
        Bytes longer = fromHex(hex);
        // One byte shifts the trailer: in the full record the payload length is then read from 00
        // 00 00 E6, that is 0xE6000000, far more than the record holds. In version 1 one byte is
        // left between the last pair and the id.
        longer.push_back(0);
        ZvGenericPreset p = sentinelRecord();
        MemoryStream stream(longer.data(), longer.size());
        EXPECT_FALSE(p.readFromStream(stream));
        expectSameRecord(sentinelRecord(), p);
    }
}

TEST(GenericPresetDamaged, ForeignBytesAreNotARecord)
{
    Bytes textMagic = fromHex(kMinimalRecord);    // the magic spelled "pbzv" instead of "pbvz"
    textMagic[2] = 0x7A;
    textMagic[3] = 0x76;
    const Bytes cases[] = { textMagic, fromHex("00 00 00 00 01 00 00 00"), fromHex("70 62 76"), {} };
    for (const Bytes& bytes : cases)
    {
        ZvGenericPreset p = sentinelRecord();
        MemoryStream stream(bytes.data(), bytes.size());
        EXPECT_FALSE(p.readFromStream(stream));
        expectSameRecord(sentinelRecord(), p);
    }
}

TEST(GenericPresetDamaged, PayloadThatDoesNotDecodeIsRefused)
{
    // Both deep payloads are well formed and, with some 200000 bytes, below the record size limit;
    // it is the depth that must be refused, since a decoder that recursed per level could exhaust
    // the stack.
    const Bytes deepArrays(200000, 0x91);    // 200000 nested one-element arrays
    Bytes deepText(100000, '[');
    deepText.insert(deepText.end(), 100000, ']');
    struct Case
    {
        const char* label;
        Bytes payload;
        std::string tag;
    } cases[] = {
        { "reserved MessagePack byte", fromHex("C1"), "70 67 73 6D" },
        { "bytes after the value", fromHex("C0 C0"), "70 67 73 6D" },
        { "array missing its element", fromHex("92 01"), "70 67 73 6D" },
        { "empty MessagePack", {}, "70 67 73 6D" },
        { "nesting beyond any real payload", concat(deepArrays, fromHex("C0")), "70 67 73 6D" },
        { "JSON text cut short", fromHex("7B 22 6B"), "6E 6F 73 6A" },
        { "JSON with a comment", Bytes { '/', '*', 'x', '*', '/', '1' }, "6E 6F 73 6A" },
        { "JSON nested beyond any real payload", deepText, "6E 6F 73 6A" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const Bytes bytes = emptyRecordWithPayload(c.payload, c.tag);
        for (const bool headerOnly : { false, true })
        {
            ZvGenericPreset p = sentinelRecord();
            MemoryStream stream(bytes.data(), bytes.size());
            EXPECT_FALSE(headerOnly ? p.readHeaderFromStream(stream) : p.readFromStream(stream));
            expectSameRecord(sentinelRecord(), p);
        }
    }
}

// ---- comparison and ids ----

TEST(GenericPresetEquals, ToleranceExclusionsAndHeaderWord)
{
    // The bound is 1e-5 times the sum of both values, but at least 1e-5: near 1000 that is about
    // 0.02, so 0.009 apart passes and 0.03 doesn't. A NaN differs even from itself.
    struct Case
    {
        double a, b;
        bool equal;
    } cases[] = {
        { 1000.0, 1000.009, true },    // within 2000.009 * 1e-5
        { 1000.0, 1000.03, false },
        { 0.25, 0.250009, true },      // sum below 1: 1e-5 absolute
        { 0.25, 0.250011, false },
        { -3.0, -3.0, true },
        { 0.0, 0.0, true },
        { std::nan(""), std::nan(""), false },
    };
    const uint32_t id = fourCC("gain");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
        ZvGenericPreset a, b;
        a.setValue(id, c.a);
        b.setValue(id, c.b);
        EXPECT_EQ(c.equal, a.equals(b));
        // With the sole id excluded nothing is left to compare, so even the NaN pair counts as
        // equal.
        const std::set<uint32_t> excluded { id };
        EXPECT_TRUE(a.equals(b, &excluded));
    }

    // Name, id, payload and type code don't take part; header word 0 does. The comparison goes by
    // the values of a, so an extra one in b has no effect.
    ZvGenericPreset a = fullPreset(), b = fullPreset();
    b.setName("Other");
    b.setUID(1);
    b.setPayload(json(5));
    b.setTypeCode(0);
    b.setValue(fourCC("xtra"), 9.0);    // only in the other record: ignored
    EXPECT_TRUE(a.equals(b));
    b.setHeaderWord0(1);
    EXPECT_FALSE(a.equals(b));
}

TEST(GenericPresetIds, ContentIdHashesValuesThenNameAsSignedBytes)
{
    ZvGenericPreset p;
    // Set out of id order: the hash takes 'afre' first all the same, so the order of the calls
    // doesn't matter.
    p.setValue(fourCC("gain"), 1.0);
    p.setValue(fourCC("afre"), 55.0);
    p.setName("R\xC3\xA9");    // "Ré": the bytes 0xC3 and 0xA9 count as -61 and -87
    // h = 0; h = (h + bits(55.0)) * 37; h = (h + bits(1.0)) * 37; then (h + 'R') * 37, (h - 61) * 37,
    // (h - 87) * 37, all mod 2^64; then bit 63.
    EXPECT_EQ(0xDAC18000003E0E02ull, p.makeContentUID());
    // makeContentUID only computes; the record's own id stays 0.
    EXPECT_EQ(0u, p.getUID());

    // With no values and no name the hash stays 0, and the flag bit alone is left.
    ZvGenericPreset empty;
    EXPECT_EQ(ZvGenericPreset::kUIDFlag, empty.makeContentUID());
}

TEST(GenericPresetIds, NewIdsAreTimeStampsAndStrictlyIncrease)
{
    const auto before = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    ZvGenericPreset p;
    const uint64_t first = p.assignNewUID();
    EXPECT_EQ(first, p.getUID());
    EXPECT_NE(0u, first & ZvGenericPreset::kUIDFlag);
    // With the flag bit cleared, the rest counts microseconds since 1970. The upper bound leaves a
    // minute for a slow run.
    EXPECT_GE(int64_t(first & ~ZvGenericPreset::kUIDFlag), before);
    EXPECT_LT(int64_t(first & ~ZvGenericPreset::kUIDFlag), before + 60'000'000);

    uint64_t previous = first;
    // Many of these calls can fall into the same microsecond, where the clock alone would repeat
    // an id; the maker has to step past the last one given out.
    for (int i = 0; i < 100000; ++i)
    {
        const uint64_t next = ZvGenericPreset::makeNewUID();
        ASSERT_GT(next, previous);
        previous = next;
    }
}

TEST(GenericPresetIds, LocatorOfAUniqueId)
{
    const uint64_t id = 0x8005F1A2B3C4D5E6ull;
    const SettingLocator l = SettingLocator::fromUID(id);
    EXPECT_TRUE(l.isUID());
    EXPECT_TRUE(l.valid);
    // This part is the low 32 bits of the id; toUID must still give back all 64.
    EXPECT_EQ(0xB3C4D5E6u, l.second);
    EXPECT_EQ(id, l.toUID());
    // 0 is what a record without an id holds, so it gives no valid locator.
    EXPECT_FALSE(SettingLocator::fromUID(0).valid);
}
