/*
 * Pins the texts of the class ids, since a host finds a plug-in again by them. Ids derived from a
 * code and a name are compared with literal digits first; the later tests then use the same
 * functions to say which old ids a product must list, which id it gets when its own text is
 * unusable, and how category bits become a subcategory text.
 */
#include "shells/common/ZvVst3ClassInfo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace
{
constexpr std::uint32_t kGrt2 = 0x47525432;
constexpr std::uint32_t kZvgt = 0x5A766774;

// The id text is the only part that varies, so a test shows its effect alone.
Vst3TypeIdentity grolt(const std::string& classIdText = "")
{
    return {kGrt2, classIdText, "Grolt", 2049};
}
}

TEST(ZvVst3ClassInfo, ClassIdTextsFromAVst2Id)
{
    struct Case
    {
        std::uint32_t code;
        std::string name;
        bool variant;
        const char* expected;
    };
    // An id is 16 bytes in 32 digits: three lead bytes, the four code bytes, and nine name bytes
    // filled up with 00. The variant changes only the third byte, from 54 to 45.
    const Case cases[] = {
        // "zv grolt": eight bytes with one blank, then a final 00.
        {kGrt2, "zv grolt", false, "565354" "47525432" "7A762067726F6C7400"},
        {kGrt2, "grolt", false, "565354" "47525432" "67726F6C7400000000"},
        {kGrt2, "grolt", true, "565345" "47525432" "67726F6C7400000000"},
        // Only the first nine bytes count.
        {kZvgt, "abcdefghijk", false, "565354" "5A766774" "616263646566676869"},
        {0, "", false, "565354" "00000000" "000000000000000000"},
    };
    for (const auto& c : cases)
    {
        const std::string id = vst3ClassIdFromVst2Id(c.code, c.name, c.variant);
        EXPECT_EQ(id, c.expected) << c.name;
        EXPECT_EQ(id.size(), 32u) << c.name;
    }
    // The compact form drops white space before it fills up: "zv grolt" gives the seven bytes of
    // "zvgrolt" and two 00. Tabs, line ends and blanks at the edges go as well.
    EXPECT_EQ(vst3ClassIdFromVst2IdCompact(kGrt2, "zv grolt"), "565354" "47525432" "7A7667726F6C740000");
    EXPECT_EQ(vst3ClassIdFromVst2IdCompact(kGrt2, " zv\tgr olt\n"), "565354" "47525432" "7A7667726F6C740000");
}

TEST(ZvVst3ClassInfo, CompatibilityListsSixOldIdsForTheProduct)
{
    // A usable id text is kept, with its letters turned to upper case.
    const auto info = buildVst3ClassInfo(grolt("0123456789abcdef0123456789ABCDEF"));
    EXPECT_EQ(info.classId, "0123456789ABCDEF0123456789ABCDEF");
    // Two codes times three name forms: plain, with "zv " in front, and that one compacted. The
    // second code does not come from the input; it is the older one tied to the first.
    const std::set<std::string> expected = {
        vst3ClassIdFromVst2Id(kGrt2, "grolt", false),   vst3ClassIdFromVst2Id(kGrt2, "zv grolt", false),
        vst3ClassIdFromVst2IdCompact(kGrt2, "zv grolt"), vst3ClassIdFromVst2Id(kZvgt, "grolt", false),
        vst3ClassIdFromVst2Id(kZvgt, "zv grolt", false), vst3ClassIdFromVst2IdCompact(kZvgt, "zv grolt")};
    EXPECT_EQ(info.oldClassIds, expected);

    const auto json = nlohmann::json::parse(info.compatibilityJson);
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["New"], info.classId);
    ASSERT_EQ(json[0]["Old"].size(), 6u);
    std::vector<std::string> old = json[0]["Old"];
    EXPECT_TRUE(std::is_sorted(old.begin(), old.end()));
    // Compact, keys in ascending order.
    EXPECT_EQ(info.compatibilityJson.rfind("[{\"New\":\"0123456789ABCDEF0123456789ABCDEF\",\"Old\":[\"", 0), 0u);
    // The ids are hex digits, so a blank could only come from the JSON formatting.
    EXPECT_EQ(info.compatibilityJson.find(' '), std::string::npos);

    EXPECT_EQ(info.name, "Grolt");
    EXPECT_EQ(info.subCategories, "Fx");
}

TEST(ZvVst3ClassInfo, ClassIdIsDerivedWhenTheTypeHasNone)
{
    // Empty, too short, 32 characters with a Z that is no hex digit, and 33 digits: each falls
    // back to the id derived from code and lower-case name.
    for (const std::string text : {"", "short", "0123456789ABCDEF0123456789ABCDEZ", "0123456789ABCDEF0123456789ABCDEF0"})
        EXPECT_EQ(buildVst3ClassInfo(grolt(text)).classId, vst3ClassIdFromVst2Id(kGrt2, "grolt", false)) << text;

    // A name with a maker prefix gets no "zv "-prefixed ids, a code without an older id no second set.
    const auto info = buildVst3ClassInfo({0x41424344, "", "Zv Thing", 0});
    const std::set<std::string> expected = {vst3ClassIdFromVst2Id(0x41424344, "zv thing", false),
                                            vst3ClassIdFromVst2IdCompact(0x41424344, "zv thing")};
    EXPECT_EQ(info.oldClassIds, expected);
    // The blank is taken out of the name here. "zvthing" fills the same nine bytes as the compact
    // form of "zv thing", so this id is also one of the two old ones.
    EXPECT_EQ(info.classId, vst3ClassIdFromVst2Id(0x41424344, "zvthing", false));
}

TEST(ZvVst3ClassInfo, SubCategoriesFollowTheCategoryBits)
{
    struct Case
    {
        int flags;
        const char* expected;
    };
    // With no known category bit the text is plain "Fx", as for the 2049 that grolt() uses. The
    // instrument bit replaces "Fx", while other bits add their names behind it with bars between.
    for (const Case c : {Case{0, "Fx"}, Case{2049, "Fx"}, Case{0x400, "Instrument"}, Case{0x2 | 0x4, "Fx|EQ|Dynamics"},
                         Case{0x2000000 | 0x40 | 0x400000, "Fx|Channel Strip|Tools|Modulation"}})
        EXPECT_EQ(buildVst3ClassInfo({kGrt2, "", "Grolt", c.flags}).subCategories, c.expected) << c.flags;
}
