/*
 * Exercises the plug-in type and type group base classes: default answers, sized names, channel
 * rules, the instance list, static parameter tables, help links and resource files. TestType opens
 * the base's protected members, so a test fills in what a derived type would set and then asks
 * through the public methods. TestGroup supplies a manufacturer code, and ResourceFolder redirects
 * the resource lookup, which is process-wide state, for as long as it is in scope. Most tests
 * build their own type, so nothing carries over from one to the next.
 */
#include "core/framework/VekPlugInType.h"
#include "core/framework/VekPlugInTypeGroup.h"
#include "core/framework/VekStatus.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"
#include "core/text/ZvTextUtilities.h"
#include "tests/core/LogIntoTempFolder.h"
#include "tests/core/NullFrameworkObjects.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
using hosttest::NullPlugIn;

// Gives the type a group to fall back on: with no manufacturer id of its own, a type reports this
// group's code.
class TestGroup : public VekPlugInTypeGroup
{
public:
    TestGroup() : VekPlugInTypeGroup(nullptr) {}
    std::uint32_t getManufacturerCode() const override { return fourCC("ZVL "); }
};

// A type that makes NullPlugIns and exposes the members a derived type sets.
class TestType : public VekPlugInType
{
public:
    // The default code GRT2 matters to the resource tests, whose metadata and object file names
    // are built from the type code.
    explicit TestType(IVekPlugInTypeGroup* g = nullptr, IVekPlugInEnvironment* e = nullptr,
                      std::uint32_t code = fourCC("GRT2"))
        : VekPlugInType(g, e, code)
    {
    }
    // Makes a new object on each call and ignores both arguments. The caller of instantiatePlugIn
    // owns the result, which is why the tests wrap it in a unique_ptr.
    IVekPlugIn* createPlugInImplementation(IVekPlugInEnvironment*, IVekPlugInProcessingHost*) override
    {
        return new NullPlugIn();
    }
    using VekPlugInType::addHelpLinks;
    using VekPlugInType::descriptors;
    using VekPlugInType::flexibleChannels;
    using VekPlugInType::fullName;
    using VekPlugInType::groupCount;
    using VekPlugInType::groups;
    using VekPlugInType::maxInputs;
    using VekPlugInType::maxOutputs;
    using VekPlugInType::name;
    using VekPlugInType::parameterCount;
    using VekPlugInType::plugInIds;
    using VekPlugInType::productCodeText;
    using VekPlugInType::productPageName;
    using VekPlugInType::shortName;
};

// Points the resource lookup at a folder of the test's own.
class ResourceFolder
{
public:
    // The member folder exists before this body runs, and the destructor body runs before the
    // member is removed, so the lookup is not left pointing at a deleted folder.
    ResourceFolder() { setResourceFolderForTesting(folder.path().c_str()); }
    ~ResourceFolder() { setResourceFolderForTesting(nullptr); }
    void write(const std::string& relative, const std::string& text)
    {
        // Missing parent folders are made first, since opening a stream does not create them. The
        // temporary stream closes at the end of its statement, so the text is on disk before the
        // next lookup; binary mode keeps the bytes unchanged.
        const auto file = folder.path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string path(const std::string& relative) const { return (folder.path() / relative).string(); }

private:
    zvtest::TempFolder folder;
};

TEST(VekPlugInType, BaseAnswersItsConstructionDefaults)
{
    // Declared before the type, so that the group outlives the type pointing to it.
    TestGroup group;
    VekPlugInType type(&group, nullptr, fourCC("GRT1"));
    EXPECT_EQ(type.getName(0), "Undefined Plugin");
    EXPECT_EQ(type.getFullName(0), "Undefined Plugin");
    EXPECT_EQ(type.getDescription(0), "Undefined Plugin Description");
    EXPECT_EQ(type.getUpdateGroup(), "+KRN");
    EXPECT_EQ(type.getUpdateSubgroup(), "+KRN");
    EXPECT_EQ(type.getEnvironmentIndex(), -1);
    EXPECT_EQ(type.createParameterValues(), nullptr);
    EXPECT_EQ(type.createPlugInImplementation(nullptr, nullptr), nullptr);
    // The base creates no implementation, so there is nothing to hand out, and the instance count
    // below stays at 0.
    EXPECT_EQ(type.instantiatePlugIn(nullptr, nullptr), nullptr);
    EXPECT_EQ(type.getNumInstances(), 0);
    EXPECT_EQ(type.getTypeCodeText(), "GRT1");
    EXPECT_EQ(type.getProductId(), fourCC("GRT1"));       // no override: the type code
    EXPECT_EQ(type.getManufacturerId(), fourCC("ZVL ")); // no override: the group's code
    EXPECT_EQ(type.getProductCodeText(), "GRT1");
    EXPECT_EQ(type.getVendorName(), "Corvane");
    EXPECT_EQ(type.getDisplayNames(), std::vector<std::string> { "Undefined Plugin" });
    EXPECT_STREQ(type.getEditorName(), "n/a");
    EXPECT_EQ(type.createEditor(0, nullptr), nullptr); // no environment, no editor
}

TEST(VekPlugInType, NamesAreSizedAndFallBack)
{
    TestType type;
    type.name = "Grolt";
    // A nonzero size gives a string of exactly that length: 20 means the 5 letters of the name and
    // 15 NULs, 3 cuts it to "Gro". Size 0 gives the plain name without padding.
    EXPECT_EQ(type.getName(20), std::string("Grolt") + std::string(15, '\0'));
    EXPECT_EQ(type.getName(3), "Gro");
    EXPECT_EQ(type.getName(9), std::string("Grolt") + std::string(4, '\0')); // no short name: the name
    type.shortName = "GroltShortName";
    // With a short name set, a request for 9 characters takes the first 9 of it, while size 0
    // still answers with the name.
    EXPECT_EQ(type.getName(9), "GroltShor");
    EXPECT_EQ(type.getName(0), "Grolt");
    EXPECT_EQ(type.getDisplayName(0), "Grolt");
    EXPECT_EQ(type.getIdentifierName(0), "Grolt");
    // Without a full name the plain name stands in; the product page name, not set here, does the
    // same.
    type.fullName.clear();
    EXPECT_EQ(type.getFullName(0), "Grolt");
    EXPECT_EQ(type.getProductPageName(), "Grolt");
}

TEST(VekPlugInType, ChannelConfigurations)
{
    struct Case
    {
        std::uint8_t flexible;
        int inputs, outputs;
        bool supported;
    };
    // With both maxima at 2, a type that is not flexible takes exactly 2 in and 2 out. A flexible
    // one also takes 1 and 1, but 3 inputs exceed the maximum and are refused.
    const Case cases[] = { { 0, 2, 2, true }, { 0, 1, 1, false }, { 0, 2, 1, false },
                           { 1, 1, 1, true }, { 1, 2, 2, true },  { 1, 3, 2, false } };
    for (const Case& c : cases)
    {
        TestType type;
        type.maxInputs = type.maxOutputs = 2;
        type.flexibleChannels = c.flexible;
        EXPECT_EQ(type.supportsChannelConfig(c.inputs, c.outputs), c.supported)
            << "flexible " << int(c.flexible) << ", " << c.inputs << " in, " << c.outputs << " out";
    }
}

TEST(VekPlugInType, IdRecordsAreOneBased)
{
    TestType type;
    type.plugInIds = { { { fourCC("Nat1"), fourCC("ASRF"), fourCC("Dsp1") } },
                       { { fourCC("Nat2"), fourCC("ASRF"), fourCC("Dsp2") } } };
    for (int n : { -1, 0, 3 })
    {
        const VekPlugInIds none = type.getPlugInIds(n);
        // The three ids are ORed together, so the result is 0 only if every one of them is 0. An
        // index outside 1 to 2 gives such an empty record.
        EXPECT_EQ(none.ids[0] | none.ids[1] | none.ids[2], 0u) << n;
    }
    // Number 2 is the second record, at position 1 of the vector.
    EXPECT_EQ(type.getPlugInIds(2).ids[0], fourCC("Nat2"));
    EXPECT_EQ(type.getPlugInIds(2).ids[2], fourCC("Dsp2"));
}

TEST(VekPlugInType, InstancesAreListedUntilDestroyed)
{
    TestType type;
    TestType other;
    std::unique_ptr<IVekPlugIn> a(type.instantiatePlugIn(nullptr, nullptr));
    std::unique_ptr<IVekPlugIn> b(type.instantiatePlugIn(nullptr, nullptr));
    std::unique_ptr<IVekPlugIn> foreign(other.instantiatePlugIn(nullptr, nullptr));
    ASSERT_EQ(type.getNumInstances(), 2);
    EXPECT_EQ(type.getInstance(1), b.get());
    EXPECT_EQ(type.getInstance(2), nullptr);
    EXPECT_EQ(type.getInstance(-1), nullptr);

    // A plug-in of another type and a null pointer are refused, and the list keeps its two
    // entries.
    EXPECT_EQ(type.plugInDestroyed(foreign.get()), kVekNoSuchPlugIn);
    EXPECT_EQ(type.plugInDestroyed(nullptr), kVekNoSuchPlugIn);
    EXPECT_EQ(type.getNumInstances(), 2);
    EXPECT_EQ(type.plugInDestroyed(a.get()), kVekNoError);
    // plugInDestroyed takes the plug-in off the list without deleting it: a still owns the object,
    // so the pointer can be passed again and is now unknown.
    EXPECT_EQ(type.plugInDestroyed(a.get()), kVekNoSuchPlugIn);
    EXPECT_EQ(type.getNumInstances(), 1);
    // The list closes up after a removal, so b moves from index 1 to 0. An index held across a
    // removal may name another plug-in.
    EXPECT_EQ(type.getInstance(0), b.get());
}

TEST(VekPlugInType, InstantiateReachesTheHostOnlyForItsOwnPlugIns)
{
    TestType type;
    TestType other;
    ZvShellPlugInProcessingHost host;
    std::unique_ptr<IVekPlugIn> mine(type.instantiatePlugIn(nullptr, nullptr));
    std::unique_ptr<IVekPlugIn> foreign(other.instantiatePlugIn(nullptr, nullptr));

    // Ownership is what decides here: a valid host does not help a plug-in that this type did not
    // make, nor a null one.
    EXPECT_EQ(type.instantiate(foreign.get(), &host), kVekNoSuchPlugIn);
    EXPECT_EQ(type.instantiate(nullptr, &host), kVekNoSuchPlugIn);
    EXPECT_EQ(type.instantiate(mine.get(), nullptr), kVekNoHost);
    // The native host has no slots (maximum 0): its refusal passes through.
    EXPECT_EQ(type.instantiate(mine.get(), &host), kVekNoRemoteSlots);
}

TEST(VekPlugInType, ErrorTexts)
{
    // The codes beside known ones are tested too: 14 and 16 around 15, and -2007 just past -2006.
    // Each gives the general text instead of a neighbour's.
    const std::pair<int, const char*> cases[] = {
        { 0, "No Error" },
        { 6, "No host available" },
        { 11, "Unsupported I/O Configuration for Plugin" },
        { 15, "Box is Offline" },
        { 14, "Unknown Error" },
        { 16, "Unknown Error" },
        { -1999, "Unknown Error" },
        { -2003, "Vek Driver Error: No Device Available" },
        { -2006, "Vek Driver Error: Packet too large" },
        { -2007, "Unknown Error" },
    };
    for (const auto& [code, text] : cases)
        EXPECT_STREQ(errorText(code), text) << code;
}

TEST(VekPlugInType, StaticTablesAnswerWithoutAParameterSet)
{
    static const char* const items[] = { "Osc 1", "" };
    static const VekPlugInParameterGroup groupRows[] = { { "Synth", 2, items } };
    // The two numbers after the id pick the group row and the item in it. Gain has 0 and 0, hence
    // "Synth Osc 1"; Mix has 0 and 1, the empty label; Bypass names row 5, though there is one
    // row.
    static const VekPlugInParameter rows[] = {
        { "Gain", nullptr, "dB", nullptr, nullptr, -20, 20, 0, 0, 0.1, 1, fourCC("gain"), 0, 0, nullptr, 0, 1, 0, nullptr, 0, 0 },
        { "Mix", nullptr, "%", nullptr, nullptr, 0, 100, 50, 0, 1, 10, fourCC("abcd"), 0, 1, nullptr, 0, 1, 0, nullptr, 0, 0 },
        { "Bypass", nullptr, "", nullptr, nullptr, 0, 1, 0, 2, 1, 1, fourCC("mbyp"), 5, 0, nullptr, 0, 1, 0, nullptr, 0, 0 },
    };
    TestType type;
    type.descriptors = rows;
    type.parameterCount = 3;
    type.groups = groupRows;
    type.groupCount = 1;

    EXPECT_EQ(type.getNumParameters(), 3);
    EXPECT_EQ(type.getParameterIndex(fourCC("mbyp")), 2);
    EXPECT_EQ(type.getParameterIndex(fourCC("abcd")), 1);
    EXPECT_EQ(type.getParameterIndex(fourCC("none")), -1);
    // Index 3 is one past the last row. Lookups out of range answer with a fixed value:
    // kNoParameterId here, 0.0 for the maximum of index 7.
    EXPECT_EQ(type.getParameterId(3), Zv::kNoParameterId);
    EXPECT_DOUBLE_EQ(type.getMinimum(0), -20.0);
    EXPECT_DOUBLE_EQ(type.getMaximum(7), 0.0);

    char text[32];
    type.getParameterLongName(0, text, sizeof text);
    EXPECT_STREQ(text, "Synth Osc 1 Gain");
    type.getParameterLongName(1, text, sizeof text); // empty item label
    EXPECT_STREQ(text, "Synth Mix");
    type.getParameterLongName(2, text, sizeof text); // group row out of range
    EXPECT_STREQ(text, "Bypass");
    // Size 6 counts the terminating NUL, so five characters of "Synth Osc 1 Gain" fit.
    type.getParameterLongName(0, text, 6);
    EXPECT_STREQ(text, "Synth");
    type.getParameterUnit(0, text, sizeof text);
    EXPECT_STREQ(text, "dB");

    // No callback: the buffer is left as it was.
    std::strcpy(text, "kept");
    EXPECT_EQ(type.formatValue(0, 1.0, text, sizeof text), text);
    EXPECT_STREQ(text, "kept");
    // No meters were set, so the lookups answer -1, null and 0.
    EXPECT_EQ(type.getMeterIndex(fourCC("mtr1")), -1);
    EXPECT_EQ(type.getMeterRow(0), nullptr);
    EXPECT_EQ(type.getMeterId(0), 0u);
}

TEST(VekPlugInType, HelpLinksCarryTheProductPageAndCodes)
{
    TestType type;
    type.name = "Grolt";
    type.productPageName = "Grolt";
    type.productCodeText = "ZVGRLT";
    type.addHelpLinks();
    const auto links = type.getHelpLinks();
    ASSERT_EQ(links.size(), 5u);
    EXPECT_EQ(links[3].title, "Grolt Product Page");
    EXPECT_EQ(links[3].flags, 4);
    EXPECT_EQ(links[4].title, "Grolt Users Guide [PDF]");
    EXPECT_EQ(links[0].title, "Corvane Website");
    // The product code set above goes into the link as p. Only the end of the address is compared,
    // which leaves the site in front of it open.
    const std::string tail = "/l/?l=prod&v=4.0.2.157&p=ZVGRLT";
    EXPECT_EQ(links[3].address.substr(links[3].address.size() - tail.size()), tail);
}

TEST(VekPlugInType, OutboardImplementationsAreAbsent)
{
    TestType type;
    EXPECT_EQ(type.QueryImplementation(3), nullptr);
    EXPECT_EQ(type.getImplementationForArchitecture(kVekArchitectureDspMac), nullptr);
    EXPECT_EQ(type.getImplementationWord1(0), 0);
    EXPECT_FALSE(type.hasImplementation(0));
    // The name is the type code followed by a suffix for the architecture. The native shell has no
    // such file, so asking for one throws instead of returning a name.
    EXPECT_EQ(type.getDspObjectFileName(kVekArchitectureDsp3d), "GRT2_3d.dspobj");
    EXPECT_THROW(type.getDspObjectFileName(kVekArchitectureNativeShell), std::invalid_argument);
}

TEST(VekPlugInResources, ModulesInsideABundleFindItsResources)
{
    // A module in a folder below Contents uses the Resources folder beside that folder, and a lone
    // .so uses a neighbour of the same name ending in .resources. An executable without .so gives
    // an empty string, and so does a relative path, even one with the bundle layout.
    const std::pair<const char*, const char*> cases[] = {
        { "/home/u/.vst3/Zv Grolt.vst3/Contents/x86_64-linux/Zv Grolt.so", "/home/u/.vst3/Zv Grolt.vst3/Contents/Resources" },
        { "/home/u/.vst/ZvGrolt.so", "/home/u/.vst/ZvGrolt.resources" },
        { "/home/u/bin/zv_render", "" },
        { "relative/Contents/x86_64-linux/a.so", "" },
    };
    for (const auto& [module, folder] : cases)
        EXPECT_EQ(resourceFolderOfModule(module), folder) << module;
    // The test binary lies in no bundle.
    EXPECT_EQ(GetPathForResource("metadata/GRT1.pluginmd"), kResourcePathFailed);
}

TEST(VekPlugInResources, LookupFindsExistingFilesInsideTheFolderOnly)
{
    ResourceFolder resources;
    resources.write("metadata/GRT2.pluginmd", "meta");
    EXPECT_EQ(GetPathForResource("metadata/GRT2.pluginmd"), resources.path("metadata/GRT2.pluginmd"));
    // An absent file, an empty name, an absolute path and two paths that climb out with ".." get
    // the same failure value.
    for (const char* name : { "metadata/GRT1.pluginmd", "", "/etc/passwd", "../x", "metadata/../../x" })
        EXPECT_EQ(GetPathForResource(name), kResourcePathFailed) << name;

    // The relative part alone has 22 characters. The result is an empty string, since a shortened
    // path could name something else.
    char small[8];
    copyResourcePath("metadata/GRT2.pluginmd", small, sizeof small); // does not fit: no path
    EXPECT_STREQ(small, "");
}

TEST(VekPlugInResources, DocumentationPathKeepsParenthesesAndDropsTheRest)
{
    ResourceFolder resources;
    TestType type;
    // Comma, spaces and slash are dropped and letters and parentheses stay, which makes
    // "GroltBig(ss)", the file name written below.
    type.fullName = "Grolt, Big (s/s)";
    EXPECT_EQ(type.getDocumentationPath(), nullptr); // failure is no resource, not a path
    resources.write("GroltBig(ss).dox", "doc");
    const char* path = type.getDocumentationPath();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), resources.path("GroltBig(ss).dox"));
}

TEST(VekPlugInResources, MetadataIsReadWhenPresent)
{
    ResourceFolder resources;
    TestType type;
    Zv::PortableString sink;
    // Without a file, readMetadata leaves the sink as it was, but getMetadataPath empties it. A
    // caller of readMetadata can't tell a missing file from the sink alone.
    sink.set("before");
    type.readMetadata(sink);
    EXPECT_STREQ(sink.get(), "before");
    type.getMetadataPath(sink);
    EXPECT_STREQ(sink.get(), "");

    // The explicit length 3 keeps the NUL in the middle; without it the string would end after
    // "a". This shows that metadata is read by size and not as a C string.
    resources.write("metadata/GRT2.pluginmd", std::string("a\0b", 3));
    type.readMetadata(sink);
    ASSERT_EQ(sink.size(), 3u);
    EXPECT_EQ(std::string(sink.get(), 3), std::string("a\0b", 3));
    type.getMetadataPath(sink);
    EXPECT_EQ(std::string(sink.get()), resources.path("metadata/GRT2.pluginmd"));
}

TEST(VekPlugInTypeGroup, BaseHasNoTypes)
{
    VekPlugInTypeGroup group(nullptr);
    EXPECT_EQ(group.getNumTypes(), 0);
    EXPECT_EQ(group.getManufacturerCode(), 1061109567u);
    EXPECT_EQ(group.getVendorName(), "Corvane");
    EXPECT_EQ(group.findType(fourCC("GRT1")), -1);
    EXPECT_EQ(group.getType(0), nullptr);
    auto logos = group.getLogoNames();
    ASSERT_EQ(logos, std::vector<std::string> { "ZvLogo_128x128ForDark.png" });
    // The vector is the caller's own, so changing it does not reach the group.
    logos[0] = "changed";
    EXPECT_EQ(group.getLogoNames()[0], "ZvLogo_128x128ForDark.png");
}
}
