/*
 * Checks what the type group and its two types report: codes, channel layouts, names, ids and the
 * parameter set behind each type. Every test builds a fresh group and reads types through raw
 * pointers borrowed from it, so the group must stay in scope for as long as they are used. Two
 * kinds of code run through the checks: a type code that differs per layout, and a product code
 * both layouts share. The last test constructs a type directly, to see how it answers for a code
 * the group does not offer.
 */
#include "core/product/ZvGrolt_PlugInType.h"

#include "core/parameters/IZvParameterSet.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "core/text/ZvTextUtilities.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

namespace
{
// The factory returns a raw pointer, and the unique_ptr takes it over, so types kept by one test's
// group do not carry over to the next.
std::unique_ptr<IVekPlugInTypeGroup> makeGroup()
{
    return std::unique_ptr<IVekPlugInTypeGroup>(createGroltPlugInTypeGroup(nullptr));
}
}

TEST(ZvGrolt_PlugInTypeGroup, OffersMonoAndStereoByIndexAndCode)
{
    const auto group = makeGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getNumTypes(), 2);
    EXPECT_EQ(group->getManufacturerCode(), fourCC("ZVL "));

    struct Case
    {
        int index;
        std::uint32_t code;
    };
    // Index to code and code to index have to be inverses of each other, so both directions are
    // checked on the same pair.
    for (const Case c : {Case{0, fourCC("GRT1")}, Case{1, fourCC("GRT2")}})
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(group->getTypeCode(c.index), c.code);
        EXPECT_EQ(group->findType(c.code), c.index);
        IVekPlugInType* type = group->getType(c.index);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->getTypeCode(), c.code);
        EXPECT_EQ(group->getType(c.index), type); // made once, kept
    }
    // -1 lies just below the valid indices and 2 just above them. Such an index yields code 0 and
    // no type.
    for (int index : {-1, 2, 5})
    {
        EXPECT_EQ(group->getTypeCode(index), 0u);
        EXPECT_EQ(group->getType(index), nullptr);
    }
    EXPECT_EQ(group->findType(fourCC("GRT3")), -1);
    // Code 0 is also the answer for a bad index, so passing that answer back in must not find a
    // type.
    EXPECT_EQ(group->findType(0), -1);
}

TEST(ZvGrolt_PlugInType, ChannelsAndRolesFollowTheTypeCode)
{
    const auto group = makeGroup();
    IVekPlugInType* mono = group->getType(0);
    IVekPlugInType* stereo = group->getType(1);

    EXPECT_EQ(mono->getMaxInputs(), 1);
    EXPECT_EQ(mono->getMaxOutputs(), 1);
    EXPECT_STREQ(mono->getInputChannelName(0), "Mono");
    EXPECT_STREQ(mono->getOutputChannelName(0), "Mono");
    // A channel beyond the layout gives an empty string, not null: EXPECT_STREQ would fail on a
    // null pointer.
    EXPECT_STREQ(mono->getInputChannelName(1), "");
    EXPECT_TRUE(mono->supportsChannelConfig(1, 1));
    EXPECT_FALSE(mono->supportsChannelConfig(2, 2));

    EXPECT_EQ(stereo->getMaxInputs(), 2);
    EXPECT_EQ(stereo->getMaxOutputs(), 2);
    EXPECT_STREQ(stereo->getInputChannelName(0), "Left");
    EXPECT_STREQ(stereo->getInputChannelName(1), "Right");
    EXPECT_STREQ(stereo->getOutputChannelName(1), "Right");
    EXPECT_FALSE(stereo->isFlexibleChannelConfig());
    // The counts must match exactly; a stereo type does not take the smaller mono layout.
    EXPECT_FALSE(stereo->supportsChannelConfig(1, 1));
    EXPECT_TRUE(stereo->supportsChannelConfig(2, 2));

    EXPECT_EQ(mono->getFullName(0), "Grolt (m/m)");
    EXPECT_EQ(stereo->getFullName(0), "Grolt (s/s)");
}

TEST(ZvGrolt_PlugInType, IdentityIsTheProducts)
{
    const auto group = makeGroup();
    // Both types are held to the same literals, so nothing in this loop may depend on the layout.
    for (int index : {0, 1})
    {
        SCOPED_TRACE(index);
        IVekPlugInType* type = group->getType(index);
        EXPECT_EQ(type->getName(0), "Grolt");
        EXPECT_EQ(type->getDescription(0), "Grolt");
        EXPECT_EQ(type->getDisplayName(0), "Zv Grolt");
        EXPECT_EQ(type->getIdentifierName(0), "ZvGrolt");
        EXPECT_EQ(type->getProductPageName(), "Grolt");
        EXPECT_EQ(type->getProductCodeText(), "ZVGRLT");
        EXPECT_EQ(type->getUpdateGroup(), "ZvFree");
        EXPECT_EQ(type->getUpdateSubgroup(), "ZvShell");
        EXPECT_EQ(type->getBundleId(), "com.zvlabs.aax.ZvGrolt");
        EXPECT_EQ(type->getNamePrefix(), "[v4] ");
        EXPECT_EQ(type->getDisplayNames(), (std::vector<std::string>{"Zv Grolt", "ZvGrolt", "Grolt"}));
        EXPECT_EQ(type->getCategoryFlags(), 2049);
        EXPECT_EQ(type->getManufacturerId(), fourCC("ZVL "));
        // The type reports the shared product code here, while its getTypeCode gives GRT1 or GRT2.
        EXPECT_EQ(type->getProductId(), fourCC("GRLT"));
        EXPECT_STREQ(type->getEditorName(), "ZvGrolt UI");
        EXPECT_TRUE(type->hasGenericPresets());
        EXPECT_FALSE(type->hasSidechainInput());

        // The argument counts from 1 and is independent of the type asked: both types give the
        // first family of ids for 1 and the second for 2. For 3 the first id is 0.
        const VekPlugInIds first = type->getPlugInIds(1);
        const VekPlugInIds second = type->getPlugInIds(2);
        EXPECT_EQ(first.ids[0], fourCC("Nat1"));
        EXPECT_EQ(first.ids[1], fourCC("ASRF"));
        EXPECT_EQ(first.ids[2], fourCC("Dsp1"));
        EXPECT_EQ(second.ids[0], fourCC("Nat2"));
        EXPECT_EQ(second.ids[2], fourCC("Dsp2"));
        EXPECT_EQ(type->getPlugInIds(3).ids[0], 0u);

        const auto links = type->getHelpLinks();
        // Asserted, because the checks below index the fourth link.
        ASSERT_EQ(links.size(), 5u);
        EXPECT_EQ(links[3].title, "Grolt Product Page");
        EXPECT_EQ(links[3].flags, 4);
        // Only the part carrying the product code is compared, which leaves the rest of the
        // address free to change.
        EXPECT_NE(links[3].address.find("&p=ZVGRLT"), std::string::npos);
    }

    // One class id for both variants: 32 upper-case hexadecimal digits.
    const std::string id = group->getType(0)->getVst3ClassIdText();
    EXPECT_EQ(id, group->getType(1)->getVst3ClassIdText());
    ASSERT_EQ(id.size(), 32u);
    // isdigit is undefined for negative arguments, and a plain char may be signed, hence the cast
    // to unsigned char.
    for (char c : id)
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << id;
}

TEST(ZvGrolt_PlugInType, ParameterSetCarriesTheTypeCodeAndTheProductCode)
{
    const auto group = makeGroup();
    for (int index : {0, 1})
    {
        IVekPlugInType* type = group->getType(index);
        Zv::IZvParameterSet* set = type->getParameterSet();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->getManufacturerId(), fourCC("ZVL "));
        // Unlike the type's own getProductId, the set's product id is the layout's code. The
        // shared code is still accepted, as the next check shows.
        EXPECT_EQ(set->getProductId(), type->getTypeCode());
        EXPECT_TRUE(set->isCompatibleProduct(fourCC("ZVL "), fourCC("GRLT")));
        EXPECT_TRUE(set->isCompatibleProduct(fourCC("ZVL "), type->getTypeCode()));
        EXPECT_EQ(type->getNumParameters(), 16);
        // One meter per channel and one for the pitch: 1 + 1 for mono, 2 + 1 for stereo.
        EXPECT_EQ(type->getNumMeters(), index == 0 ? 2 : 3);
    }
}

TEST(ZvGrolt_PlugInType, AnUnknownTypeCodeGivesATypeWithoutChannels)
{
    const auto group = makeGroup();
    // Built on the stack because the group hands out only its two known codes. The group is
    // declared first, so it is destroyed after the type that points to it.
    ZvGrolt_PlugInType type(group.get(), nullptr, fourCC("GRT3"));
    EXPECT_EQ(type.getMaxInputs(), 0);
    EXPECT_EQ(type.getMaxOutputs(), 0);
    // -1 is the role of a channel that does not exist.
    EXPECT_EQ(type.getInputChannelRole(0), -1);
    EXPECT_EQ(type.getNumMeters(), 0);
    EXPECT_EQ(type.createParameterValues(), nullptr);
}
