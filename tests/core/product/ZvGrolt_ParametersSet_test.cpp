/*
 * Exercises a parameter set apart from any plug-in, for the two configurations it has tables for.
 * The configuration index goes into the constructor, and the ids set afterwards decide what the
 * set counts and which products it accepts. From there the tests follow the set to the values
 * object it creates and to the coefficient message that object emits. The last test needs no set:
 * it checks two free size functions, whose codes count from 0 where configurations count from 1.
 */
#include "core/product/ZvGrolt_ParametersSet.h"

#include "core/product/ZvGrolt_ParameterValues.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "core/text/ZvTextUtilities.h"

#include <gtest/gtest.h>

#include <memory>

using Zv::ZvGrolt_ParametersSet;

namespace
{
// The set as a plug-in type configures it: maker and product ids (which load the tables).
std::unique_ptr<ZvGrolt_ParametersSet> typeSet(int configuration, const char (&typeCode)[5])
{
    auto set = std::make_unique<ZvGrolt_ParametersSet>(configuration);
    set->setManufacturerId(fourCC("ZVL "));
    // The array parameter has room for exactly four letters and the terminator, so a literal of
    // another length does not compile.
    set->setProductId(fourCC(typeCode));
    return set;
}
}

TEST(ZvGrolt_ParametersSet, EachLayoutHasTheProductParametersAndItsOwnMeters)
{
    struct Case
    {
        int configuration;
        const char* typeCode;
        std::uint32_t code;
        int meters;
        std::uint32_t lastMeter;
    };
    const Case cases[] = {{1, "GRT1", fourCC("GRT1"), 2, fourCC("ptch")}, {2, "GRT2", fourCC("GRT2"), 3, fourCC("ptch")}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typeCode);
        ZvGrolt_ParametersSet set(c.configuration);
        set.setManufacturerId(fourCC("ZVL "));
        set.setProductId(c.code);

        EXPECT_EQ(set.getConfigurationIndex(), c.configuration);
        EXPECT_TRUE(set.hasGenericPresets());
        // Asserted rather than expected, because the lookups at 14 and 15 need all sixteen
        // entries: product parameters at 0 to 14, the blend at 15.
        ASSERT_EQ(set.getNumParameters(), 16);
        EXPECT_EQ(set.getParameterId(0), fourCC("mbyp"));
        EXPECT_EQ(set.getParameterId(14), fourCC("gain"));
        EXPECT_EQ(set.getParameterId(15), fourCC("abBl"));
        EXPECT_EQ(set.getNumMeters(), c.meters);
        EXPECT_EQ(set.getMeterId(c.meters - 1), c.lastMeter);
        // The blend moves the fifteen product parameters.
        ASSERT_EQ(set.getBlendLists().count(fourCC("abBl")), 1u);
        // The count is asserted first because at() throws on a missing key. Fifteen is the sixteen
        // parameters less the blend itself.
        EXPECT_EQ(set.getBlendLists().at(fourCC("abBl")).size(), 15u);
    }
}

TEST(ZvGrolt_ParametersSet, AcceptsItsTypeCodeAndTheSharedProductCode)
{
    const auto mono = typeSet(1, "GRT1");
    const auto stereo = typeSet(2, "GRT2");

    // A set answers to two product codes, the shared one and its own. The other layout's code is
    // refused, and so is the shared code under a different maker.
    EXPECT_TRUE(mono->isCompatibleProduct(fourCC("ZVL "), fourCC("GRLT")));
    EXPECT_TRUE(mono->isCompatibleProduct(fourCC("ZVL "), fourCC("GRT1")));
    EXPECT_FALSE(mono->isCompatibleProduct(fourCC("ZVL "), fourCC("GRT2")));
    EXPECT_TRUE(stereo->isCompatibleProduct(fourCC("ZVL "), fourCC("GRLT")));
    EXPECT_FALSE(stereo->isCompatibleProduct(fourCC("ZVL "), fourCC("GRT1")));
    EXPECT_FALSE(mono->isCompatibleProduct(fourCC("XXXX"), fourCC("GRLT")));
}

TEST(ZvGrolt_ParametersSet, MakesProductValuesThatDesignOneSetPerFlush)
{
    const auto set = typeSet(2, "GRT2");
    // The set returns a raw pointer that the caller owns; the cast below only borrows it.
    std::unique_ptr<Zv::IZvParameterValues> values(set->createParameterValues());
    ASSERT_NE(values, nullptr);

    auto* product = dynamic_cast<Zv::ZvGrolt_ParameterValues*>(values.get());
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->getConfigurationIndex(), 2);
    // No rate was set, so this is the one a fresh object starts with.
    EXPECT_EQ(product->getSampleRate(), 44100.0);
    // Preset records carry the product code, so both layouts take them.
    EXPECT_EQ(product->getManufacturerOverride(), fourCC("ZVL "));
    EXPECT_EQ(product->getProductOverride(), fourCC("GRLT"));

    DspMessageList messages;
    values->computeCoefficients(messages);
    ASSERT_EQ(messages.size(), 1u);
    // Code 1 stands for configuration 2 here, one lower.
    EXPECT_EQ(messages[0]->getSize(), groltCoefficientBlockSize(1));
}

TEST(ZvGrolt_ParametersSet, AConfigurationOutsideTheTablesIsEmptyAndMakesNoValues)
{
    // 0 and 3 are the nearest neighbours of the valid 1 and 2; -1 covers a negative index.
    for (int configuration : {0, 3, -1})
    {
        SCOPED_TRACE(configuration);
        ZvGrolt_ParametersSet set(configuration);
        set.setProductId(fourCC("XXXX"));
        EXPECT_EQ(set.getNumParameters(), 1); // "AB Blend" only
        EXPECT_EQ(set.getNumMeters(), 0);
        EXPECT_EQ(set.createParameterValues(), nullptr);
    }
}

TEST(GroltModuleHooks, PacketAndStateSizesByConfigurationCode)
{
    struct Case
    {
        std::uint32_t code;
        std::size_t packet;
        std::size_t state;
    };
    // Both layouts take the same 72-byte packet, but the second needs 40 more bytes of state (216
    // - 176). Code 2 is the first past the end, and 0xFFFFFFFF is what -1 becomes when unsigned; a
    // size of 0 marks a code as unknown.
    const Case cases[] = {{0, 72, 176}, {1, 72, 216}, {2, 0, 0}, {0xFFFFu, 0, 0}, {0xFFFFFFFFu, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(groltCoefficientBlockSize(c.code), c.packet);
        EXPECT_EQ(groltDspStateSize(c.code), c.state);
    }
}
