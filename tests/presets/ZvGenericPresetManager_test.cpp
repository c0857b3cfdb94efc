/*
 * Builds a small Factory and User folder tree on disk, scans it with a preset manager and checks
 * both what the manager reports and what the files then hold. Each test starts from a freshly
 * scanned tree of eight presets. Files written straight to disk are picked up by a call to
 * rescan(), while the manager's own save, rename, create and delete commands bring its list up to
 * date themselves. Presets are followed by locators that carry an id and stay good across a
 * rename. Category numbers are positions in a sorted list, so they can shift when a folder is
 * added or renamed.
 */
#include "presets/ZvGenericPresetFilter.h"
#include "presets/ZvGenericPresetManager.h"
#include "presets/ZvPresetFileOperations.h"
#include "tests/presets/PresetTestBytes.h"
#include "tests/presets/PresetTestFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
using presettest::fileBytes;
using presettest::makeRecord;
using presettest::version0;
using presettest::writeBytes;
using presettest::writeRecord;

// Factory: Bass/{b, C, Deep}, Drums/{Kick}, Root; User: Mine/{Deep, Sub/{Low}}, Top.
class PresetTree : public ::testing::Test
{
protected:
    // The roots have to be set before the first scan, and the tests rely on that scan having run.
    // The gain differs from file to file, so a value read back tells which file it came from.
    void SetUp() override
    {
        writeRecord(factory / "Bass/b.zvpreset", makeRecord(0.1));
        writeRecord(factory / "Bass/C.zvpreset", makeRecord(0.2));
        writeRecord(factory / "Bass/Deep.zvpreset", makeRecord(0.3));
        writeRecord(factory / "Drums/Kick.zvpreset", makeRecord(0.4));
        writeRecord(factory / "Root.zvpreset", makeRecord(0.5));
        writeRecord(user / "Mine/Deep.zvpreset", makeRecord(0.6));
        writeRecord(user / "Mine/Sub/Low.zvpreset", makeRecord(0.7));
        writeRecord(user / "Top.zvpreset", makeRecord(0.8));
        manager.setRootPaths(factory, user);
        manager.rescan();
    }

    // Walks the flat list for the exact display path and returns the locator at the same index. A
    // missing path marks the test as failed but does not stop it: the caller goes on with a
    // default locator, whose valid flag is false.
    SettingLocator locatorOf(const std::string& displayPath)
    {
        for (int i = 0; i < manager.getNumPresets(); ++i)
            if (manager.getPresetItem(i)->getDisplayPath() == displayPath)
                return manager.getPresetLocator(i);
        ADD_FAILURE() << "no preset " << displayPath;
        return {};
    }

    // Returns copies in list order, so a snapshot taken before a command can be compared with one
    // taken after it.
    std::vector<std::string> displayPaths()
    {
        std::vector<std::string> out;
        for (int i = 0; i < manager.getNumPresets(); ++i)
            out.push_back(manager.getPresetItem(i)->getDisplayPath());
        return out;
    }

    // Declared ahead of the two roots because their initialisers call temp.path(), and members are
    // built in declaration order.
    zvtest::TempFolder temp;
    fs::path factory = temp.path() / "factory";
    fs::path user = temp.path() / "user";
    ZvGenericPresetManager manager;
};

// A category number has its root in the upper 16 bits and a position in the lower 16. With 0
// above, positions run through both roots: Factory, Bass, Drums, User, Mine are 0 to 4. With 1 or
// 2 above, they start again in the Factory or User root, so 0x10002 and plain 2 both name Drums,
// and 0x20001 and plain 4 both name Mine.
TEST_F(PresetTree, CategoriesNumberRootsThenFirstLevelFolders)
{
    // The argument picks the same scopes: 0 for both roots, 1 for Factory, 2 for User. The roots
    // themselves are counted, hence 3 + 2 = 5, and an unknown scope gives 0.
    EXPECT_EQ(manager.getNumCategories(0), 5);
    EXPECT_EQ(manager.getNumCategories(1), 3);
    EXPECT_EQ(manager.getNumCategories(2), 2);
    EXPECT_EQ(manager.getNumCategories(3), 0);
    // One leading tab marks a root, two mark a folder beneath it. A position one past the end, an
    // unknown root and a negative number all give an empty name.
    const std::pair<int, const char*> names[] = {
        { 0, "\tFactory Presets" }, { 1, "\t\tBass" },  { 2, "\t\tDrums" }, { 3, "\tUser Presets" },
        { 4, "\t\tMine" },           { 0x10002, "\t\tDrums" }, { 0x20001, "\t\tMine" }, { 0x20000, "\tUser Presets" },
        { 5, "" },                   { 0x30000, "" },         { -1, "" },
    };
    for (const auto& [category, name] : names)
        EXPECT_EQ(manager.getCategoryName(category), name) << std::hex << category;
    // Sub-folders count as entries; the nested Sub is no category.
    EXPECT_EQ(manager.getNumEntriesInCategory(4), 2);
    // Entry 1 of Mine is the folder Sub. It takes a slot in the count of 2 but has no preset name,
    // so a loop over the entries has to expect empty strings.
    EXPECT_EQ(manager.getPresetName(4, 0), "Deep");
    EXPECT_EQ(manager.getPresetName(4, 1), "");
    // Children sort case-sensitively: C, Deep, b.
    EXPECT_EQ(manager.getPresetName(0x10001, 0), "C");
    // By byte value C (0x43) and D (0x44) come before b (0x62). The flat list ignores case and
    // puts b first, so an index from one order must not be used in the other.
    EXPECT_EQ(manager.getPresetName(0x10001, 2), "b");
}

// The middle part of a display path is the folder directly holding the file, so Mine/Sub/Low reads
// "User > Sub > Low" without Mine. A preset lying in a root shows the root's own category name
// there.
TEST_F(PresetTree, FlatListFoldsCaseAndPutsFactoryFirst)
{
    const std::vector<std::string> expected = { "Factory > Bass > b",  "Factory > Bass > C",
                                                "Factory > Bass > Deep", "Factory > Drums > Kick",
                                                "Factory > Factory Presets > Root", "User > Mine > Deep",
                                                "User > Sub > Low",    "User > User Presets > Top" };
    EXPECT_EQ(displayPaths(), expected);
    // Going from index to locator and back must give the same index. The locators carry ids, so
    // two presets sharing one id would break this round trip.
    for (int i = 0; i < manager.getNumPresets(); ++i)
        EXPECT_EQ(manager.getPresetListIndex(manager.getPresetLocator(i)), i);
    // Counted from 0, Low is the seventh of eight. An absent path gives -1, unlike the lookup by
    // locator, which gives 0 for an unknown id.
    EXPECT_EQ(manager.findPresetIndexByPath((user / "Mine/Sub/Low.zvpreset").string()), 6);
    EXPECT_EQ(manager.findPresetIndexByPath((user / "Mine/None.zvpreset").string()), -1);
}

TEST_F(PresetTree, ChildrenSortCaseSensitiveAndSignedBytesInTheFlatList)
{
    writeRecord(user / "bass/x.zvpreset", makeRecord(1));
    writeRecord(user / "Drums/y.zvpreset", makeRecord(2));
    writeRecord(user / "Mine/\xC3\x89t\xC3\xA9.zvpreset", makeRecord(3));
    writeRecord(user / "Mine/alpha.zvpreset", makeRecord(4));
    manager.rescan();
    // Folders go by byte value too, so lower-case bass (0x62) follows Drums (0x44) and Mine
    // (0x4D).
    EXPECT_EQ(manager.getCategoryName(0x20001), "\t\tDrums");
    EXPECT_EQ(manager.getCategoryName(0x20002), "\t\tMine");
    EXPECT_EQ(manager.getCategoryName(0x20003), "\t\tbass");
    const auto paths = displayPaths();
    const auto at = [&](const std::string& p) { return std::find(paths.begin(), paths.end(), p) - paths.begin(); };
    // The first byte of the accented name is 0xC3, which is -61 as a signed char and so sorts
    // before 'a' at 97. Compared as unsigned it would be 195 and land after alpha.
    EXPECT_LT(at("User > Mine > \xC3\x89t\xC3\xA9"), at("User > Mine > alpha"));
}

TEST_F(PresetTree, LocatorsAndCategoryPositions)
{
    const SettingLocator kick = locatorOf("Factory > Drums > Kick");
    ASSERT_TRUE(kick.valid);
    EXPECT_TRUE(kick.isUID());
    EXPECT_EQ(manager.getPresetName(kick), "Kick");
    // The first field is the position within the scope asked for. Drums is 2 both overall and
    // inside Factory, because Factory comes first. Mine, checked below, is 4 overall but 1 inside
    // User, as the three Factory categories no longer count.
    EXPECT_EQ(manager.getCategoryPosition(0, kick), (SettingLocator{ 2, 0, true, 0 }));
    EXPECT_EQ(manager.getCategoryPosition(1, kick), (SettingLocator{ 2, 0, true, 0 }));
    const SettingLocator mine = locatorOf("User > Mine > Deep");
    EXPECT_EQ(manager.getCategoryPosition(0, mine), (SettingLocator{ 4, 0, true, 0 }));
    EXPECT_EQ(manager.getCategoryPosition(2, mine), (SettingLocator{ 1, 0, true, 0 }));
    EXPECT_EQ(manager.getCategoryPosition(0, locatorOf("User > User Presets > Top")), (SettingLocator{ 3, 0, true, 0 }));
    // Below the first folder level: no category (a later delete must not hit another folder).
    EXPECT_FALSE(manager.getCategoryPosition(0, locatorOf("User > Sub > Low")).valid);
    // A vanished id comes back unchanged; out-of-range positions are all zero.
    const SettingLocator gone = SettingLocator::fromUID(ZvGenericPreset::kUIDFlag | 12345);
    EXPECT_EQ(manager.getCategoryPosition(0, gone), gone);
    // 0 is also the index of the first preset, so this number alone does not say whether the id
    // was found.
    EXPECT_EQ(manager.getPresetListIndex(gone), 0);
    EXPECT_EQ(manager.getPresetLocator(999), SettingLocator{});
    EXPECT_EQ(manager.getPresetLocator(-1), SettingLocator{});
}

TEST_F(PresetTree, NamesAndFilesThatAreNotPlainPresets)
{
    // The shown name ends where .zvpreset begins, so this file is listed as plain "a" despite the
    // further ending.
    writeRecord(user / "a.zvpreset.bak", makeRecord(1));
    writeBytes(user / "notes.txt", { 'h', 'i' });
    manager.rescan();
    const auto paths = displayPaths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), "User > User Presets > a"), paths.end());
    // A file not named as a preset is not listed, even without a filter, and never written.
    EXPECT_EQ(std::find(paths.begin(), paths.end(), "User > User Presets > notes.txt"), paths.end());
    EXPECT_EQ(fileBytes(user / "notes.txt"), (std::vector<uint8_t>{ 'h', 'i' }));

    // The filter refuses the text file and presets of other products.
    writeRecord(user / "Other.zvpreset", makeRecord(1, fourCC("OTHR")));
    ZvGenericPresetFilter filter(fourCC("ZVL "), fourCC("GRLT"), fourCC("****"));
    manager.setFilter(&filter);
    manager.rescan();
    const auto filtered = displayPaths();
    EXPECT_EQ(std::find(filtered.begin(), filtered.end(), "User > User Presets > notes.txt"), filtered.end());
    EXPECT_EQ(std::find(filtered.begin(), filtered.end(), "User > User Presets > Other"), filtered.end());
    // Loosening the filter in place takes effect with the next rescan; it need not be set again.
    filter.setAcceptAnyProduct(true);
    manager.rescan();
    const auto any = displayPaths();
    EXPECT_NE(std::find(any.begin(), any.end(), "User > User Presets > Other"), any.end());
    // The manager is a fixture member and outlives this local filter, so its pointer is cleared
    // before the filter goes out of scope.
    manager.setFilter(nullptr);
}

// Three files lack an id and are treated differently. Old is an intact older file and is rewritten
// with an id. Damaged cannot be read to its end and Newer has a later version number; writing
// either back could drop content, so both keep their bytes.
TEST_F(PresetTree, FileWithoutIdIsRewrittenOnceOnlyWhenReadWhole)
{
    const fs::path old = user / "Old.zvpreset";
    writeBytes(old, version0(0.25));
    const fs::path damaged = user / "Damaged.zvpreset";
    // Id 0 means that the record has none, which would normally make the scan write one. Cutting
    // off the last three bytes then leaves a file that cannot be read whole.
    auto broken = makeRecord(0.5);
    broken.setUID(0);
    writeRecord(damaged, broken);
    auto damagedBytes = fileBytes(damaged);
    damagedBytes.resize(damagedBytes.size() - 3);
    writeBytes(damaged, damagedBytes);
    const fs::path newer = user / "Newer.zvpreset";
    auto v3 = version0(0.75); // a later version that carries no trailer we would know
    // Byte 4 holds the version; the rewritten Old file must show 2 there. The 17 bytes appended
    // next are one of payload, four of tag, four of length and eight of id.
    v3[4] = 3;
    // version 3 reads like 2: add payload (null), tag, length, id 0.
    for (int b : std::initializer_list<int>{ 0xC0, 'p', 'g', 's', 'm', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 })
        v3.push_back(uint8_t(b));
    writeBytes(newer, v3);

    manager.rescan();
    const int oldAt = manager.findPresetIndexByPath(old.string());
    const uint64_t id = manager.getPresetItem(oldAt)->getUID();
    // An id made by the scan has this flag bit set, whether it is stored in the file as here or
    // worked out from content as in the read-only test.
    EXPECT_NE(id & ZvGenericPreset::kUIDFlag, 0u);
    const auto rewritten = fileBytes(old);
    EXPECT_EQ(rewritten.size(), 48u + 12u + 1u);
    EXPECT_EQ(rewritten[4], 2);
    ZvGenericPreset back;
    ASSERT_TRUE(back.readFromFile(old));
    EXPECT_EQ(back.getUID(), id);
    EXPECT_EQ(back.getValue(fourCC("gain")), 0.25);

    // Damaged and newer files stay byte for byte; the newer one has a stable content id.
    EXPECT_EQ(fileBytes(damaged), damagedBytes);
    EXPECT_EQ(fileBytes(newer), v3);
    const uint64_t newerId = manager.getPresetItem(manager.findPresetIndexByPath(newer.string()))->getUID();
    EXPECT_NE(newerId, 0u);

    // A second scan must arrive at the same ids, or locators held since the first would no longer
    // find their presets. Damaged stays listed, still with id 0.
    manager.rescan();
    EXPECT_EQ(manager.getPresetItem(manager.findPresetIndexByPath(old.string()))->getUID(), id);
    EXPECT_EQ(manager.getPresetItem(manager.findPresetIndexByPath(newer.string()))->getUID(), newerId);
    EXPECT_EQ(manager.getPresetItem(manager.findPresetIndexByPath(damaged.string()))->getUID(), 0u);
}

TEST_F(PresetTree, ReadOnlyFileWithoutIdGetsTheSameContentIdEveryScan)
{
    const fs::path file = factory / "Bass/Plain.zvpreset";
    writeBytes(file, version0(0.5));
    int writes = 0;
    // The comma expression counts the attempt and then returns false, as a failed write would. The
    // fixture's own presets cause no call, so the expected count of 1 belongs to Plain alone.
    manager.setRecordWriter([&](const ZvGenericPreset&, const fs::path&) { return ++writes, false; });
    manager.rescan();
    const uint64_t first = manager.getPresetItem(manager.findPresetIndexByPath(file.string()))->getUID();
    manager.rescan();
    const uint64_t second = manager.getPresetItem(manager.findPresetIndexByPath(file.string()))->getUID();
    EXPECT_EQ(writes, 1); // the unchanged file is not tried again
    EXPECT_EQ(first, second);
    EXPECT_NE(first & ZvGenericPreset::kUIDFlag, 0u);
    EXPECT_EQ(fileBytes(file), version0(0.5));
    // The id is not stored in the file, yet a locator made from it still finds the preset.
    EXPECT_EQ(manager.getPresetName(SettingLocator::fromUID(first)), "Plain");
}

TEST_F(PresetTree, FolderLinkLoopsAndUnreadableEntriesScanToAnEnd)
{
    // Loop leads from Mine back up to the User root and Back leads from Sub up to Mine, so
    // following links without a stop would never finish. Only a range is checked, 8 to 99, which
    // leaves open how often a linked folder is listed.
    fs::create_directory_symlink(user, user / "Mine/Loop");
    fs::create_directory_symlink(user / "Mine", user / "Mine/Sub/Back");
    // Named like a preset, but its target does not exist; the scan has to get past it.
    fs::create_symlink(user / "missing", user / "Dangling.zvpreset");
    manager.rescan();
    // Every real preset is listed; the loops add nothing without end.
    EXPECT_GE(manager.getNumPresets(), 8);
    EXPECT_LT(manager.getNumPresets(), 100);
}

TEST_F(PresetTree, SaveAsWritesIntoTheCategoryAndGivesFreshIdsToBorrowedOnes)
{
    ZvGenericPreset record = makeRecord(0.9);
    // The spaces around the name are trimmed, giving New.zvpreset. No other preset has the
    // record's id, so the file keeps it, and the lookup below works without a rescan() here.
    ASSERT_TRUE(manager.savePresetAs(0x20001, " New ", record));
    ASSERT_TRUE(fs::exists(user / "Mine/New.zvpreset"));
    ZvGenericPreset written;
    ASSERT_TRUE(written.readFromFile(user / "Mine/New.zvpreset"));
    EXPECT_EQ(written.getUID(), record.getUID());
    EXPECT_EQ(manager.getPresetName(SettingLocator::fromUID(record.getUID())), "New");

    // The id of Kick already belongs to Kick: the new file gets another one.
    const SettingLocator kick = locatorOf("Factory > Drums > Kick");
    ZvGenericPreset borrowed = makeRecord(0.1);
    borrowed.setUID(kick.toUID());
    ASSERT_TRUE(manager.savePresetAs(0x20000, "Borrowed", borrowed));
    EXPECT_EQ(manager.getPresetName(kick), "Kick");
    ZvGenericPreset onDisk;
    ASSERT_TRUE(onDisk.readFromFile(user / "Borrowed.zvpreset"));
    EXPECT_NE(onDisk.getUID(), kick.toUID());

    // Saving again under the same name keeps the file's own id.
    ZvGenericPreset again = onDisk;
    again.setValue(fourCC("gain"), 0.33);
    // This id is already in the tree, but it belongs to the very file being replaced, so it does
    // not count as borrowed.
    ASSERT_TRUE(manager.savePresetAs(0x20000, "Borrowed", again));
    ZvGenericPreset reread;
    ASSERT_TRUE(reread.readFromFile(user / "Borrowed.zvpreset"));
    EXPECT_EQ(reread.getUID(), onDisk.getUID());
    EXPECT_EQ(reread.getValue(fourCC("gain")), 0.33);
}

TEST_F(PresetTree, SaveOverFactoryMakesAUserCopyWithANewIdAndUserSaveKeepsTheId)
{
    const SettingLocator deep = locatorOf("Factory > Bass > Deep");
    const auto factoryBytes = fileBytes(factory / "Bass/Deep.zvpreset");
    ZvGenericPreset edited = makeRecord(0.99);
    edited.setUID(deep.toUID()); // as the plug-in's current preset stamps it
    ASSERT_TRUE(manager.savePreset(deep, edited));
    EXPECT_EQ(fileBytes(factory / "Bass/Deep.zvpreset"), factoryBytes);
    ZvGenericPreset copy;
    // The copy goes to the top of the User root, not into a Bass folder. It needs an id of its
    // own: with a shared one, a locator for the Factory preset could lead to the copy.
    ASSERT_TRUE(copy.readFromFile(user / "Deep copy.zvpreset"));
    EXPECT_NE(copy.getUID(), deep.toUID());
    EXPECT_EQ(manager.getPresetItem(manager.getPresetListIndex(deep))->getDisplayPath(), "Factory > Bass > Deep");

    const SettingLocator mine = locatorOf("User > Mine > Deep");
    // This record is not given the id of the preset it is saved over. savePreset has to put it in,
    // or locators held elsewhere would lose the preset.
    ZvGenericPreset changed = makeRecord(0.01);
    ASSERT_TRUE(manager.savePreset(mine, changed));
    ZvGenericPreset saved;
    ASSERT_TRUE(saved.readFromFile(user / "Mine/Deep.zvpreset"));
    EXPECT_EQ(saved.getUID(), mine.toUID());
    EXPECT_EQ(saved.getValue(fourCC("gain")), 0.01);
    ASSERT_NE(manager.getPreset(mine), nullptr);
    EXPECT_EQ(manager.getPreset(mine)->getValue(fourCC("gain")), 0.01);
}

TEST_F(PresetTree, NamesThatAreNotOneEntryAreRefusedWithNothingTouched)
{
    // These names are blank once trimmed, step into other folders, or hold control or
    // text-direction characters. The explicit length matters for the one with a null byte: built
    // from the bare literal it would end after "a", an ordinary name.
    const std::string bad[] = { "", "   ", ".", "..", "../x", "a/b", "a\\b", std::string("a\0b", 3), "tab\there",
                                "line\nbreak", "\x7f",
                                // C1 controls and bidirectional overrides and isolates
                                "\xC2\x80", "a\xC2\x9F", "\xE2\x80\xAA", "x\xE2\x80\xAEgpj.exe", "\xE2\x81\xA6",
                                "\xE2\x81\xA9" };
    const auto before = displayPaths();
    for (const std::string& name : bad)
    {
        SCOPED_TRACE(name);
        // All four commands have to apply the same rule. The locator is looked up in each round,
        // so the lookup itself fails if an earlier name did rename Deep.
        EXPECT_FALSE(manager.savePresetAs(0x20001, name, makeRecord(1)));
        EXPECT_FALSE(manager.renamePreset(locatorOf("User > Mine > Deep"), name));
        EXPECT_FALSE(manager.createCategory(name));
        EXPECT_FALSE(manager.renameCategory(0x20001, name));
    }
    EXPECT_EQ(displayPaths(), before);
    // Seen from Mine, "../x" would land at user/x.zvpreset and "a/b" would need a folder Mine/a. A
    // name taken as a path would show up in these places.
    EXPECT_FALSE(fs::exists(user / "x.zvpreset"));
    EXPECT_FALSE(fs::exists(user / "x"));
    EXPECT_FALSE(fs::exists(user / "Mine/a"));
    EXPECT_TRUE(fs::exists(user / "Mine/Deep.zvpreset"));
}

TEST_F(PresetTree, RenameNeverReplacesAnotherPreset)
{
    writeRecord(user / "Mine/Other.zvpreset", makeRecord(0.4));
    manager.rescan();
    const SettingLocator deep = locatorOf("User > Mine > Deep");
    // A plain POSIX rename replaces an existing target without complaint, so the refusal has to
    // come before it. The gain of 0.4 below shows that the content of Other survived.
    EXPECT_FALSE(manager.renamePreset(deep, "Other"));
    EXPECT_TRUE(fs::exists(user / "Mine/Deep.zvpreset"));
    ZvGenericPreset other;
    ASSERT_TRUE(other.readFromFile(user / "Mine/Other.zvpreset"));
    EXPECT_EQ(other.getValue(fourCC("gain")), 0.4);

    ASSERT_TRUE(manager.renamePreset(deep, "Deeper"));
    EXPECT_FALSE(fs::exists(user / "Mine/Deep.zvpreset"));
    EXPECT_EQ(manager.getPresetName(deep), "Deeper"); // same id after the rescan
}

TEST_F(PresetTree, CategoryCommands)
{
    ASSERT_TRUE(manager.createCategory("Pads"));
    EXPECT_TRUE(fs::is_directory(user / "Pads"));
    EXPECT_FALSE(manager.createCategory("Pads")); // already there: no rescan needed
    EXPECT_EQ(manager.getCategoryName(0x20002), "\t\tPads");

    EXPECT_FALSE(manager.renameCategory(0x20000, "Root")); // a root keeps its name
    EXPECT_FALSE(manager.renameCategory(0x20001, "Pads")); // onto an existing folder
    // This turns the order round: Mine at 1 and Pads at 2 become Pads at 1 and Yours at 2. From
    // here on 0x20001 means a different folder.
    ASSERT_TRUE(manager.renameCategory(0x20001, "Yours"));
    EXPECT_TRUE(fs::exists(user / "Yours/Deep.zvpreset"));

    // Roots and Factory folders are never trashed.
    EXPECT_FALSE(manager.deleteCategory(0x20000));
    EXPECT_FALSE(manager.deleteCategory(0));
    EXPECT_FALSE(manager.deleteCategory(0x10001));
    // Lies past the last User folder, so there is nothing to delete.
    EXPECT_FALSE(manager.deleteCategory(0x20009));
    EXPECT_TRUE(fs::exists(factory / "Bass"));
    EXPECT_TRUE(fs::exists(user / "Top.zvpreset"));
    ASSERT_TRUE(manager.deleteCategory(0x20001)); // Pads sorts before Yours
    EXPECT_FALSE(fs::exists(user / "Pads"));
    EXPECT_TRUE(fs::exists(user / "Yours"));
}

TEST_F(PresetTree, CreateCategoryMakesAMissingUserRoot)
{
    fs::remove_all(user);
    manager.rescan();
    // The User root still counts as a category while its folder is gone.
    EXPECT_EQ(manager.getNumCategories(2), 1);
    ASSERT_TRUE(manager.createCategory("First"));
    EXPECT_TRUE(fs::is_directory(user / "First"));
    EXPECT_EQ(manager.getNumCategories(2), 2);
}

TEST_F(PresetTree, DeleteMovesToTheFreedesktopTrash)
{
    const fs::path trash = ZvPresetFileOperations::trashFolder();
    // Emptied first so that the first Top.zvpreset goes in under its plain name and the second
    // gets the ending .2.
    fs::remove_all(trash);
    const SettingLocator top = locatorOf("User > User Presets > Top");
    ASSERT_TRUE(manager.deletePreset(top));
    EXPECT_FALSE(fs::exists(user / "Top.zvpreset"));
    EXPECT_EQ(manager.getPresetName(top), "");
    EXPECT_TRUE(fs::exists(trash / "files/Top.zvpreset"));
    std::ifstream info(trash / "info/Top.zvpreset.trashinfo");
    std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
    // rfind with start 0 can match only at the beginning, so this checks that the text starts with
    // the header and the Path key.
    EXPECT_EQ(text.rfind("[Trash Info]\nPath=", 0), 0u);
    EXPECT_NE(text.find("/Top.zvpreset\nDeletionDate="), std::string::npos);

    // A second file of the same name gets its own entry.
    writeRecord(user / "Top.zvpreset", makeRecord(2));
    manager.rescan();
    ASSERT_TRUE(manager.deletePreset(locatorOf("User > User Presets > Top")));
    EXPECT_TRUE(fs::exists(trash / "files/Top.zvpreset.2"));
    EXPECT_TRUE(fs::exists(trash / "info/Top.zvpreset.2.trashinfo"));
    EXPECT_FALSE(ZvPresetFileOperations::moveFileToTrash(user / "never-there"));
}

TEST_F(PresetTree, TwoManagersOverOneTreeSeeEachOthersChangesAfterARescan)
{
    ZvGenericPresetManager second;
    second.setRootPaths(factory, user);
    second.rescan();
    const SettingLocator deep = locatorOf("User > Mine > Deep");
    EXPECT_EQ(second.getPresetName(deep), "Deep");
    ASSERT_TRUE(manager.renamePreset(deep, "Renamed"));
    // The second still holds its old tree: it finds the preset again by its id.
    EXPECT_TRUE(second.renamePreset(deep, "Again"));
    // Until this rescan the first manager still knows the preset as Renamed.
    manager.rescan();
    EXPECT_EQ(manager.getPresetName(deep), "Again");
    EXPECT_FALSE(fs::exists(user / "Mine/Renamed.zvpreset"));
    ASSERT_TRUE(second.deletePreset(deep));
    manager.rescan();
    EXPECT_EQ(manager.getPresetName(deep), "");
}

TEST_F(PresetTree, RevealStartsXdgOpenWithThePathAsOneArgument)
{
    std::vector<fs::path> shown;
    // The revealer stands in for starting a program, so the test sees just the path that would be
    // shown.
    manager.setRevealer([&](const fs::path& p) { return shown.push_back(p), true; });
    ASSERT_TRUE(manager.revealPresetFile(locatorOf("User > Mine > Deep")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], user / "Mine/Deep.zvpreset");
    EXPECT_FALSE(manager.revealPresetFile(0x20001, 99));

    const fs::path hostile = user / "$(touch pwned) \"q\" `x`";
    fs::create_directories(hostile);
    // The command is given the folder holding the file, not the file itself. The path is a list
    // item of its own, so its spaces and quotes need no escaping.
    EXPECT_EQ(ZvPresetFileOperations::revealCommand(hostile / "p.zvpreset"),
              (std::vector<std::string>{ "xdg-open", hostile.string() }));

    // A stand-in xdg-open records its arguments; nothing of the name is run.
    const fs::path bin = temp.path() / "bin";
    fs::create_directories(bin);
    const fs::path log = temp.path() / "args.txt";
    {
        std::ofstream script(bin / "xdg-open");
        // Writes the argument count and the first argument on separate lines. If the name were
        // split at its spaces, the count would be above 1.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << log.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    zvtest::ScopedEnv path("PATH", (bin.string() + ":" + (oldPath ? oldPath : "/usr/bin:/bin")).c_str());
    const fs::path cwd = fs::current_path();
    // If the name were run as shell text, touch would create pwned in the current folder. The test
    // therefore moves to the folder it checks at the end.
    fs::current_path(temp.path());
    const pid_t pid = ZvPresetFileOperations::startProcess(ZvPresetFileOperations::revealCommand(hostile / "p"));
    ASSERT_GT(pid, 0);
    int status = 0;
    // The log is complete only when the process has ended, so this wait must come before the file
    // is read.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    fs::current_path(cwd);
    std::ifstream in(log);
    std::string count, argument;
    std::getline(in, count);
    std::getline(in, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, hostile.string());
    EXPECT_FALSE(fs::exists(temp.path() / "pwned"));
}
}
