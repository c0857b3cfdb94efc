// The AAX shell's pieces in-process: the framework's delegates, the value compares, the adapter's host
// accessors and analysis blocks, the category map, the typed parameter list and the legacy record.

#include "core/text/ZvTextUtilities.h"
#include "platform/aax/AAX_CChunkDataParser.h"
#include "shells/aax/Tez_AAX_Delegates.h"
#include "shells/aax/VekAdapter_AAX_CEffectParameters.h"
#include "shells/aax/ZvAaxLegacyRecord.h"
#include "shells/aax/ZvShell_Describe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Pins both directions of the taper: the real value is min + (max - min) * n^(1/power), and the
// inverse raises the normalized distance to the power. With range 1 to 100 and power 3, 0.5 gives
// 1 + 99 * 0.7937 = 79.58, which maps back to 0.5.
TEST(AaxDelegates, ExponentialTaper)
{
    const Tez_AAX_ExpTaperDelegate<float, -1> taper(1.0f, 100.0f, 3.0f);
    const float half = taper.NormalizedToReal(0.5);
    EXPECT_NEAR(half, 1.0 + 99.0 * std::cbrt(0.5), 1e-4);
    EXPECT_NEAR(taper.RealToNormalized(half), 0.5, 1e-6);
    // Input outside the range is clamped in both directions, so 1.5 acts as 1.0 and 200 reads as
    // the maximum.
    EXPECT_EQ(taper.NormalizedToReal(1.5), 100.0f);
    EXPECT_EQ(taper.RealToNormalized(0.0f), 0.0);
    EXPECT_EQ(taper.RealToNormalized(200.0f), 1.0);
    // Clone hands over a new object that the caller must delete. The copy has to carry the range
    // and the power, or it would miss the value the original gave.
    std::unique_ptr<AAX_ITaperDelegate<float>> copy(taper.Clone());
    EXPECT_EQ(copy->NormalizedToReal(0.5), half);
    // A degenerate range or power gives the minimum, never NaN.
    EXPECT_EQ((Tez_AAX_ExpTaperDelegate<float, -1>(5.0f, 5.0f, 2.0f).RealToNormalized(5.0f)), 0.0);
    // The curve needs 1/power, which power 0 cannot supply, so the minimum 1.0 stands in even for
    // a mid-range input.
    EXPECT_EQ((Tez_AAX_ExpTaperDelegate<float, -1>(1.0f, 9.0f, 0.0f).NormalizedToReal(0.5)), 1.0f);
}

TEST(AaxDelegates, ScaledNumberDisplay)
{
    // The first template argument gives the decimals and the constructor argument the scale:
    // 0.0125 * 1000 prints as 12.50 with the suffix m, while scale 1 prints no suffix.
    const Tez_AAX_ScaledNumberDisplayDelegate<float, 2, 0> milli(1000.0f), plain(1.0f), none(0.0f);
    AAX_CString text;
    struct Case
    {
        const Tez_AAX_ScaledNumberDisplayDelegate<float, 2, 0>* display;
        float value;
        int limit; // -1: no limit
        const char* expected;
    };
    // A limit counts characters, suffix included. "12.50m" needs 6 and stays whole at 6. At 4 the
    // digits fill the room and the m is lost. At 3 the cut would leave "12.", so the point goes
    // and the m fits again. At 2, "3." likewise becomes "3".
    const Case cases[] = {
        {&milli, 0.0125f, -1, "12.50m"}, {&plain, 3.14159f, -1, "3.14"}, {&milli, 0.0125f, 4, "12.5"},
        {&milli, 0.0125f, 3, "12m"},     {&milli, 0.0125f, 6, "12.50m"}, {&plain, 3.14159f, 2, "3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        ASSERT_TRUE(c.limit < 0 ? c.display->ValueToString(c.value, &text)
                                : c.display->ValueToString(c.value, c.limit, &text));
        EXPECT_STREQ(text.Get(), c.expected);
    }
    float value = -1.0f;
    EXPECT_TRUE(milli.StringToValue(AAX_CString("12.5"), &value));
    EXPECT_FLOAT_EQ(value, 0.0125f);
    // A failed parse also overwrites the output: value held 0.0125 from the call before and must
    // now be 0.
    EXPECT_FALSE(milli.StringToValue(AAX_CString("abc"), &value));
    EXPECT_EQ(value, 0.0f);
    // Parsing divides by the scale, so scale 0 has no inverse and the call reports failure.
    EXPECT_FALSE(none.StringToValue(AAX_CString("1"), &value));
}

namespace
{
// Stands in for the host. The stem formats differ, stereo in and mono out, so an adapter that
// swapped them would fail the channel checks.
struct FakeController final : AAX_IController
{
    double rate = 0.0;
    std::vector<std::pair<AAX_CFieldIndex, std::uint32_t>> posts;
    AAX_Result GetSampleRate(double* r) const override { *r = rate; return AAX_SUCCESS; }
    AAX_Result GetInputStemFormat(AAX_EStemFormat* f) const override { *f = AAX_eStemFormat_Stereo; return AAX_SUCCESS; }
    AAX_Result GetOutputStemFormat(AAX_EStemFormat* f) const override { *f = AAX_eStemFormat_Mono; return AAX_SUCCESS; }
    AAX_Result SetSignalLatency(std::int32_t) override { return AAX_SUCCESS; }
    AAX_Result PostPacket(AAX_CFieldIndex field, const void*, std::uint32_t size) override
    {
        // Only the field index and the size are kept; the packet's content is not checked.
        posts.push_back({field, size});
        return AAX_SUCCESS;
    }
};

struct Adapter final : VekAdapter_AAX_CEffectParameters
{
};
}

TEST(AaxAdapter, HostAccessorsComparesAndAnalysisBlocks)
{
    FakeController controller;
    Adapter adapter;
    EXPECT_EQ(adapter.getSampleRate(), 44100.0); // no controller
    ASSERT_EQ(adapter.Initialize(&controller, nullptr, nullptr), AAX_SUCCESS);
    EXPECT_EQ(adapter.getSampleRate(), 44100.0); // the controller reports 0
    controller.rate = 96000.0;
    // The rate changed after Initialize, so this passes only if the adapter asks the controller
    // again instead of keeping an earlier answer.
    EXPECT_EQ(adapter.getSampleRate(), 96000.0);
    EXPECT_EQ(adapter.getNumInputChannels(), 2);
    EXPECT_EQ(adapter.getNumOutputChannels(), 1);
    const std::uint8_t packet[72] = {};
    EXPECT_EQ(adapter.postPacket(packet, 72), AAX_SUCCESS);
    // The adapter picks the field itself: one call must give exactly one post, to field 4, with
    // the size passed through.
    EXPECT_EQ(controller.posts, (std::vector<std::pair<AAX_CFieldIndex, std::uint32_t>>{{4, 72}}));
    EXPECT_EQ(adapter.getParameterValue(fourCC("gain")), 0.0);
    EXPECT_EQ(adapter.getParameterValue(fourCC("mbyp")), 0.0);

    // Floats compare with a tolerance that lies between 0.004 and 0.006, while bools and integers
    // must match exactly.
    EXPECT_TRUE(adapter.compareValue(1.000f, 1.004f));
    EXPECT_FALSE(adapter.compareValue(1.000f, 1.006f));
    EXPECT_TRUE(adapter.compareValue(true, true));
    EXPECT_FALSE(adapter.compareValue(true, false));
    EXPECT_TRUE(adapter.compareValue(std::int32_t(3), std::int32_t(3)));
    // The string overload takes one argument and tests for the master bypass by its long id; the
    // four-character form "mbyp" is not accepted.
    EXPECT_TRUE(adapter.compareValue("MasterBypassID"));
    EXPECT_FALSE(adapter.compareValue("mbyp"));

    adapter.setAnalysisBlockCount(2);
    std::uint8_t* blocks = adapter.getAnalysisBlocks();
    ASSERT_NE(blocks, nullptr);
    for (std::size_t i = 0; i < 2 * ZvEffectParameters::kAnalysisBlockBytes; ++i)
        ASSERT_EQ(blocks[i], 0);
    blocks[5] = 9;
    adapter.setAnalysisBlockCount(2);
    EXPECT_EQ(adapter.getAnalysisBlocks()[5], 9); // unchanged count: the same blocks
    // A different count clears the contents, even in the block that remains. The pointer is
    // fetched again because the change may have replaced the storage.
    adapter.setAnalysisBlockCount(1);
    EXPECT_EQ(adapter.getAnalysisBlocks()[5], 0);
}

TEST(AaxDescription, CategoryBitsFromTheTypesFlags)
{
    // The mapping is not bit for bit: the single flag 0x40 sets two category bits, the two flags
    // in 0x18 give one, and 0x100 gives none.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0x801, 0x2000}, {0x40, 0x3}, {0x22, 0x9}, {0x100, 0}, {0x2000000, 0x20}, {0x18, 0x10}, {0x1E2000, 0x301},
    };
    for (const auto& [flags, category] : cases)
        EXPECT_EQ(constraintFlagsForType(flags), category) << std::hex << flags;
}

TEST(AaxParameterList, OurLayoutReadsBackAndRefusesDamage)
{
    AAX_CChunkDataParser writer;
    writer.AddFloat("MasterBypassID", 1.5f);
    writer.AddInt32("osc1", -3);
    writer.AddDouble("gain", 2.25);
    writer.AddInt16("wetd", -7);
    // An entry of an unknown type must not spoil the list: it still counts as the fifth entry and
    // its value reads 0.
    writer.AddRaw("odd!", 77, {1, 2, 3});
    AAX_CChunkDataParser parser;
    ASSERT_TRUE(parser.LoadData(writer.Data().data(), writer.Data().size()));
    ASSERT_EQ(parser.NumEntries(), 5u);
    const double values[] = {1.5, -3.0, 2.25, -7.0, 0.0};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(parser.Entries()[i].value, values[i]) << i;
    EXPECT_EQ(parser.Entries()[0].name, "MasterBypassID");

    // Every cut, a trailing byte, a wrong value size and an impossible count are refused.
    const std::vector<std::uint8_t>& data = writer.Data();
    for (std::size_t n = 0; n < data.size(); ++n)
        EXPECT_FALSE(parser.LoadData(data.data(), n)) << n;
    std::vector<std::uint8_t> longer = data;
    longer.push_back(0);
    EXPECT_FALSE(parser.LoadData(longer.data(), longer.size()));
    std::vector<std::uint8_t> wrongSize = data;
    // Index 20 skips the 4-byte count, one byte before the name, the 14 characters of
    // "MasterBypassID" and one byte after it.
    wrongSize[4 + 1 + 14 + 1] = 8; // the float entry claims 8 bytes
    EXPECT_FALSE(parser.LoadData(wrongSize.data(), wrongSize.size()));
    std::vector<std::uint8_t> manyEntries = data;
    // In either byte order this makes the count at least 127, while the data holds five entries.
    manyEntries[3] = 0x7F;
    EXPECT_FALSE(parser.LoadData(manyEntries.data(), manyEntries.size()));
    // The parser held five entries after the first load, so a refused load must leave it empty
    // rather than keep old ones.
    EXPECT_EQ(parser.NumEntries(), 0u);
}

TEST(AaxLegacyRecord, BigEndianFieldsAndTheBandTypeRule)
{
    std::vector<std::uint8_t> data(ZvAaxLegacyRecord::kSize, 0);
    // Writes the most significant byte first: 0.5 is 0x3FE0000000000000, so offset 4 gets 0x3F and
    // offset 5 gets 0xE0.
    const auto putF64 = [&](std::size_t at, double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            data[at + std::size_t(i)] = std::uint8_t(bits >> (56 - 8 * i));
    };
    putF64(4, 0.5);   // input gain
    putF64(48, 7.0);  // gate attack
    putF64(80, 10.0); // attack
    data[12 + 3] = 3; // delay 3
    // Band types as the machine reads the word: low byte 4; low byte 6 and the word below 0x06000000 (the
    // high byte 2); both rules failing (the low byte); a big-endian 3 reads 0 (its low byte).
    data[116 + 0] = 4;
    // Read with the low byte first, this word is 0x02000006, below 0x06000000, so the type is 2.
    // The bands lie 116 bytes apart.
    data[232 + 0] = 6;
    data[232 + 3] = 2;
    data[348 + 0] = 9;
    data[348 + 3] = 7;
    data[464 + 3] = 3;
    const ZvAaxLegacyRecord record(data.data(), 0);
    EXPECT_EQ(record.f64(80), 10.0);
    EXPECT_EQ(record.u32(12), 3u);
    EXPECT_NEAR(record.decibels(4), 20.0 * std::log10(0.5), 1e-5);
    // The low byte is tested first: the word 0x00000004 is also below 0x06000000, yet the answer
    // is 4 and not its high byte 0.
    EXPECT_EQ(record.bandType(0), 4u);
    EXPECT_EQ(record.bandType(1), 2u);
    EXPECT_EQ(record.bandType(2), 9u);
    EXPECT_EQ(record.bandType(3), 0u);
    EXPECT_EQ(record.f64(48), 7.0);
    // The second constructor argument changes what offset 48 returns: with 1 the stored 7.0 is
    // ignored and a fixed value comes back.
    EXPECT_EQ(ZvAaxLegacyRecord(data.data(), 1).f64(48), -0.000001);
    // A stored 0 gives a non-finite dB value, which the shell drops before reporting.
    EXPECT_FALSE(std::isfinite(record.decibels(32)));

    const auto restore = record.restoreOrder();
    // Stops the test here if the list is empty, since front() and back() on an empty list are
    // undefined.
    ASSERT_FALSE(restore.empty());
    EXPECT_EQ(restore.front().id, fourCC("ingn"));
    EXPECT_EQ(restore.back().id, fourCC("limE"));
    const auto compare = record.compareOrder();
    EXPECT_EQ(compare.front().id, fourCC("mbyp"));
    EXPECT_EQ(compare.back().id, fourCC("cana"));
}
