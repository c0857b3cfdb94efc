// What the scan and the preset commands do to files a user put into (or linked into) the preset trees.

#include "presets/ZvGenericPresetFilter.h"
#include "presets/ZvGenericPresetManager.h"
#include "presets/ZvPresetFileOperations.h"
#include "tests/presets/PresetTestBytes.h"
#include "tests/presets/PresetLibraryFiles.h"
#include "tests/presets/PresetTestFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <optional>
#include <regex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace presettest;

namespace
{
// An empty Factory tree and a User tree with Mine/Deep; records of the product, with ids.
class UserFiles : public ::testing::Test
{
protected:
    // The record is written before the first scan, so each test starts with exactly one listed
    // preset, Mine/Deep with gain 0.6, and an empty factory tree.
    void SetUp() override
    {
        writeRecord(user / "Mine/Deep.zvpreset", makeRecord(0.6));
        fs::create_directories(factory);
        manager.setRootPaths(factory, user);
        manager.rescan();
    }

    // Goes from path to index to item as of the last scan. A path that isn't listed gives 0, so a
    // check for a nonzero id also proves that the file is listed. Files made later need a rescan
    // first.
    uint64_t idOf(const fs::path& path)
    {
        ZvPresetItem* item = manager.getPresetItem(manager.findPresetIndexByPath(path.string()));
        return item != nullptr ? item->getUID() : 0;
    }
    // The locator stands for the preset's id, not its path. Tests can therefore take it before a
    // rename and still use it afterwards.
    SettingLocator locatorOf(const fs::path& path)
    {
        return manager.getPresetLocator(manager.findPresetIndexByPath(path.string()));
    }
    // A multiset keeps repeated ids. Tests build a set from it and compare sizes: equal sizes mean
    // that no two listed presets share an id.
    std::multiset<uint64_t> allIds()
    {
        std::multiset<uint64_t> ids;
        for (int i = 0; i < manager.getNumPresets(); ++i)
            ids.insert(manager.getPresetItem(i)->getUID());
        return ids;
    }

    // Must stay the first member: the three paths below are initialised from it in declaration
    // order. Members are destroyed in reverse, so the manager goes before the folder it scanned.
    zvtest::TempFolder temp;
    fs::path factory = temp.path() / "factory";
    fs::path user = temp.path() / "user";
    // Lies beside both roots, so a scan reaches it only through a link that a test puts into the
    // tree. SetUp doesn't create it.
    fs::path outside = temp.path() / "outside";
    ZvGenericPresetManager manager;
};

// Byte 4 is the low byte of the version word, which follows the four-byte tag at the start. The
// rest stays as it was, so the body may no longer fit the version it claims. The bytes are taken
// by value and must number at least five.
std::vector<uint8_t> withVersion(std::vector<uint8_t> bytes, uint8_t version)
{
    bytes[4] = version;
    return bytes;
}

// A version 0 record of the product with the given name and pairs, as they stand (repeats too).
Bytes version0With(const std::string& name, const std::vector<std::pair<uint32_t, double>>& pairs)
{
    Bytes b;
    // Appends a word with its low byte first, whatever the machine's own byte order: 0x01020304
    // becomes 04 03 02 01.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    // Six words make a 24-byte header. The second is the version, the word whose low byte
    // withVersion changes.
    for (uint32_t word : { fourCC("zvbp"), 0u, 0u, fourCC("ZVL "), fourCC("GRLT"), fourCC("****") })
        u32(word);
    // The name is stored as a length and its raw bytes with no terminator, so a name with a NUL
    // inside goes in whole: "a\0b" is written as length 3 and three bytes.
    u32(uint32_t(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    // The count is that of the pairs as passed, with no merging of equal ids. That is how a test
    // gets a record with two values for one parameter.
    u32(uint32_t(pairs.size()));
    for (const auto& [id, value] : pairs)
    {
        u32(id);
        // The value is stored as its bit pattern, low half first. 0.25 is 0x3FD0000000000000, so
        // it gives the words 0 and 0x3FD00000. With its id, each pair takes 12 bytes.
        const uint64_t bits = std::bit_cast<uint64_t>(value);
        u32(uint32_t(bits));
        u32(uint32_t(bits >> 32));
    }
    return b;
}

// Lists through the system's iterator and counts the folders it opens.
struct CountingIterators
{
    // Shared by all iterators the factory makes, so it totals the opens of a whole scan.
    int opened = 0;
    // The returned function captures this object by address, so the object must stay in place and
    // outlive the manager that holds the function.
    ZvGenericPresetManager::IteratorFactory factory()
    {
        return [this] {
            struct Counting final : ZvDirectoryIterator
            {
                // A local class can't use the lambda's captured this, so the counter is handed in
                // by reference.
                explicit Counting(int& n) : opened(n) {}
                void open(const std::string& path) override
                {
                    // Counted before the real open, so a folder that fails to open counts too.
                    ++opened;
                    inner.open(path);
                }
                bool next() override { return inner.next(); }
                void getCurrent(std::string& name, bool& isDirectory) override { inner.getCurrent(name, isDirectory); }
                int& opened;
                PortableDirectoryIterator inner;
            };
            return std::unique_ptr<ZvDirectoryIterator>(std::make_unique<Counting>(opened));
        };
    }
};

// Accepts every file and records what it was asked about.
struct RecordingFilter final : ZvGenericPresetManager::Filter
{
    // Paths in the order asked, repeats included.
    std::vector<std::string> asked;
    // Since nothing is refused here, whatever is missing from the list was left out by the manager
    // itself, not by the filter.
    bool accept(const std::string& path) override
    {
        asked.push_back(path);
        return true;
    }
};

// Category ids of the user tree are 0x20000 plus the position, so c = 1 gives 0x20001, the id
// other tests use directly for Mine. Names come back with two leading tabs, which the comparison
// has to include.
int categoryNamed(ZvGenericPresetManager& manager, const std::string& name)
{
    for (int c = 0; c < manager.getNumCategories(2); ++c)
        if (manager.getCategoryName(0x20000 + c) == "\t\t" + name)
            return 0x20000 + c;
    // Marks the test as failed but lets it go on. A caller that expects a command to fail
    // therefore can't pass by accident just because -1 was refused.
    ADD_FAILURE() << "no category " << name;
    return -1;
}
} // namespace

// Puts one id-less or damaged file per case into the user root, scans once, then checks each. A
// rewritten file must hold the id it is listed under; any other must keep its bytes and still be
// listed under an id that stays the same at the next scan.
TEST_F(UserFiles, TheScanRewritesOnlyRecordsItReadWholeInAVersionItWrites)
{
    ZvGenericPreset withPayload = makeRecord(0.5);
    withPayload.setPayload({ { "blend", 0.25 } });
    // Source of the damaged case: only its version byte is changed to 0, while the body stays as
    // the writer laid it out.
    const Bytes v2 = bytesWritten(withPayload);
    const Bytes unknownTag = emptyRecordWithPayload({ 1, 2, 3 }, "64 63 62 61");
    const struct
    {
        // Serves both as the file's name and as the label in a failure message, so each has to be
        // unique and valid as a file name.
        const char* name;
        Bytes bytes;
        bool rewritten;
    } cases[] = {
        { "plain version 0", version0(0.25), true },
        { "version 0 and more bytes", concat(version0(0.25), { 9, 9, 9 }), false },
        { "version 2 damaged to 0", withVersion(v2, 0), false },
        { "unknown payload tag", unknownTag, false },
        { "version 3", withVersion(emptyRecordWithPayload({ 0xC0 }), 3), false },
        // The reader keeps less than these hold: a rewrite would lose the rest.
        { "a name holding a NUL", version0With(std::string("a\0b", 3), { { fourCC("gain"), 0.25 } }), false },
        { "two values for one id", version0With("Twice", { { fourCC("gain"), 0.25 }, { fourCC("gain"), 0.5 } }),
          false },
        { "version 2, a name holding a NUL", [] {
              ZvGenericPreset r = makeRecord(0.25);
              // The explicit length 3 matters: built from the literal alone, the string would end
              // at the NUL and the case would test nothing.
              r.setName(std::string("a\0b", 3));
              // Without its id the record is one the scan would want to write to, so unchanged
              // bytes show a refusal and not merely that there was nothing to do.
              r.setUID(0);
              return bytesWritten(r);
          }(), false },
    };
    for (const auto& c : cases)
        writeBytes(user / (std::string(c.name) + ".zvpreset"), c.bytes);
    manager.rescan();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = user / (std::string(c.name) + ".zvpreset");
        const uint64_t id = idOf(path);
        // An unlisted file gives id 0, which has no flag bit, so this also checks that every case
        // is listed, even those that can't be rewritten.
        EXPECT_NE(id & ZvGenericPreset::kUIDFlag, 0u);
        if (!c.rewritten)
        {
            EXPECT_EQ(fileBytes(path), c.bytes);
            // Nothing was stored in the file, so the second scan has to arrive at the same id
            // again by itself.
            manager.rescan();
            EXPECT_EQ(idOf(path), id);
            continue;
        }
        ZvGenericPreset back;
        ASSERT_TRUE(back.readFromFile(path));
        // The id must have reached the file, not just the manager's list, and the value must have
        // survived the rewrite.
        EXPECT_EQ(back.getUID(), id);
        EXPECT_EQ(back.getValue(fourCC("gain")), 0.25);
    }
}

// All files here start without an id, so the scan has a reason to write to each. Only the real
// file inside the tree may change; those outside must keep their bytes and the links must remain
// links.
TEST_F(UserFiles, TheScanWritesNothingThroughLinks)
{
    writeBytes(outside / "Far.zvpreset", version0(0.1));
    writeBytes(outside / "Folder/Deeper.zvpreset", version0(0.2));
    writeBytes(user / "Mine/Near.zvpreset", version0(0.3));
    fs::create_symlink(outside / "Far.zvpreset", user / "Far.zvpreset");
    fs::create_directory_symlink(outside / "Folder", user / "Linked");
    // A relative target is resolved from the link's own folder, so this points to Mine/Near. One
    // file is thus reachable under two names inside the tree.
    fs::create_symlink("Near.zvpreset", user / "Mine/Alias.zvpreset");
    const Bytes nearBytes = fileBytes(user / "Mine/Near.zvpreset");
    manager.rescan();
    EXPECT_EQ(fileBytes(outside / "Far.zvpreset"), version0(0.1));
    EXPECT_EQ(fileBytes(outside / "Folder/Deeper.zvpreset"), version0(0.2));
    EXPECT_TRUE(fs::is_symlink(user / "Far.zvpreset"));
    EXPECT_TRUE(fs::is_symlink(user / "Mine/Alias.zvpreset"));
    // Listed all the same, each under an id of its own.
    EXPECT_NE(idOf(user / "Far.zvpreset"), 0u);
    EXPECT_NE(idOf(user / "Linked/Deeper.zvpreset"), 0u);
    EXPECT_NE(idOf(user / "Mine/Alias.zvpreset"), 0u);
    const auto ids = allIds();
    // Equal sizes mean no repeated id, even though Alias and Near lead to the same file.
    EXPECT_EQ(std::set<uint64_t>(ids.begin(), ids.end()).size(), ids.size());
    // The real file in the tree gets its id written (once).
    ZvGenericPreset nearRecord;
    ASSERT_TRUE(nearRecord.readFromFile(user / "Mine/Near.zvpreset"));
    EXPECT_NE(fileBytes(user / "Mine/Near.zvpreset"), nearBytes);
    EXPECT_EQ(nearRecord.getUID(), idOf(user / "Mine/Near.zvpreset"));
}

TEST_F(UserFiles, SavingOntoALinkReplacesTheLinkNeverItsTarget)
{
    // The target isn't a preset at all, so any write through the link would show at once in its
    // four bytes.
    writeBytes(outside / "passwd", { 'k', 'e', 'e', 'p' });
    fs::create_symlink(outside / "passwd", user / "Mine/Init.zvpreset");
    ZvGenericPreset record = makeRecord(0.9);
    // 0x20001 is Mine, so the save goes to the very path where the link stands.
    ASSERT_TRUE(manager.savePresetAs(0x20001, "Init", record));
    EXPECT_EQ(fileBytes(outside / "passwd"), (Bytes{ 'k', 'e', 'e', 'p' }));
    EXPECT_FALSE(fs::is_symlink(user / "Mine/Init.zvpreset"));
    EXPECT_EQ(fileBytes(user / "Mine/Init.zvpreset"), bytesWritten(record));

    // Saving over a listed preset that is a link: the same.
    const ZvGenericPreset elsewhere = makeRecord(0.1);
    writeRecord(outside / "Shared.zvpreset", elsewhere);
    const Bytes sharedBytes = fileBytes(outside / "Shared.zvpreset");
    fs::create_symlink(outside / "Shared.zvpreset", user / "Mine/Shared.zvpreset");
    manager.rescan();
    const SettingLocator shared = locatorOf(user / "Mine/Shared.zvpreset");
    // The linked preset is listed under the id stored in its file, since no other listed file
    // holds that id.
    ASSERT_EQ(shared.toUID(), elsewhere.getUID());
    ASSERT_TRUE(manager.savePreset(shared, makeRecord(0.7)));
    EXPECT_EQ(fileBytes(outside / "Shared.zvpreset"), sharedBytes);
    EXPECT_FALSE(fs::is_symlink(user / "Mine/Shared.zvpreset"));
    ZvGenericPreset saved;
    ASSERT_TRUE(saved.readFromFile(user / "Mine/Shared.zvpreset"));
    EXPECT_EQ(saved.getValue(fourCC("gain")), 0.7);
    // The save keeps the id of the preset that was saved over, whatever id the passed record
    // brought along.
    EXPECT_EQ(saved.getUID(), elsewhere.getUID());
}

// Opening a FIFO for reading normally waits until someone opens it for writing, and /dev/zero
// never ends. A scan that opened or read these like plain files would hang here rather than fail
// an expectation.
TEST_F(UserFiles, FifosAndDevicesNamedAsPresetsAreSkippedWithoutBlocking)
{
    ASSERT_EQ(::mkfifo((user / "Pipe.zvpreset").c_str(), 0600), 0);
    fs::create_symlink("/dev/ptmx", user / "Terminal.zvpreset");
    fs::create_symlink("/dev/zero", user / "Mine/Zero.zvpreset");
    ZvGenericPresetFilter filter(fourCC("ZVL "), fourCC("GRLT"), fourCC("****"));
    // Run with and without a filter, because the filter opens files as well and the scan has to
    // skip these without its help. The casts give both list entries one common type.
    for (ZvGenericPresetManager::Filter* f : { static_cast<ZvGenericPresetManager::Filter*>(nullptr),
                                               static_cast<ZvGenericPresetManager::Filter*>(&filter) })
    {
        SCOPED_TRACE(f == nullptr ? "no filter" : "filter");
        manager.setFilter(f);
        manager.rescan();
        // Only Mine/Deep from SetUp is left.
        EXPECT_EQ(manager.getNumPresets(), 1);
        EXPECT_EQ(manager.findPresetIndexByPath((user / "Pipe.zvpreset").string()), -1);
    }
    // The filter is a local of this test while the manager belongs to the fixture and lives
    // longer, so the pointer is taken back before the filter goes.
    manager.setFilter(nullptr);
    ZvGenericPreset record;
    // The reader and the filter are also called directly, since code other than the scan can hand
    // them such a path.
    EXPECT_FALSE(record.readFromFile(user / "Pipe.zvpreset"));
    EXPECT_FALSE(record.readFromFile(user / "Terminal.zvpreset"));
    EXPECT_FALSE(filter.accept((user / "Pipe.zvpreset").string()));
}

TEST_F(UserFiles, FolderLinksThatFanOutListEachRealFolderOnce)
{
    // Three folders, each with one preset and three links to the next: 3 presets, however many paths.
    for (int level = 0; level < 3; ++level)
    {
        const fs::path here = user / ("Fan" + std::to_string(level));
        writeRecord(here / ("P" + std::to_string(level) + ".zvpreset"), makeRecord(level));
        // The links of one level are made before the folder they point to exists, which a symbolic
        // link allows. The last level has none, so the chain ends.
        if (level < 2)
            for (const char* link : { "a", "b", "c" })
                fs::create_directory_symlink(user / ("Fan" + std::to_string(level + 1)), here / link);
    }
    manager.rescan();
    // Deep plus P0, P1 and P2. Followed blindly, the links would show P1 under 4 paths and P2
    // under 13: its own, 3 through Fan1 and 9 through Fan0.
    EXPECT_EQ(manager.getNumPresets(), 4);
    const auto ids = allIds();
    EXPECT_EQ(std::set<uint64_t>(ids.begin(), ids.end()).size(), 4u);
}

TEST_F(UserFiles, TheScanStopsSixteenFoldersDown)
{
    fs::path folder = user / "Mine";
    // Starts at 2 because Mine itself is depth 1, so the number in a folder's name is its depth.
    // d2 to d16 give 15 listed presets, and Deep makes 16; d17 and d18 lie past the limit.
    for (int depth = 2; depth <= 18; ++depth)
    {
        folder /= "d" + std::to_string(depth);
        writeRecord(folder / "p.zvpreset", makeRecord(depth));
    }
    manager.rescan();
    // Mine is one folder down: its presets up to d16 are listed, d17 and below are not.
    EXPECT_EQ(manager.getNumPresets(), 1 + 15);
    fs::path sixteen = user / "Mine";
    for (int depth = 2; depth <= 16; ++depth)
        sixteen /= "d" + std::to_string(depth);
    EXPECT_NE(manager.findPresetIndexByPath((sixteen / "p.zvpreset").string()), -1);
    EXPECT_EQ(manager.findPresetIndexByPath((sixteen / "d17/p.zvpreset").string()), -1);
}

TEST_F(UserFiles, ACopiedFileGetsAnIdOfItsOwnAndCommandsActOnIt)
{
    const Bytes deepBytes = fileBytes(user / "Mine/Deep.zvpreset");
    const uint64_t deepId = idOf(user / "Mine/Deep.zvpreset");
    // A plain copy carries the stored id along, so three files now claim the same one.
    fs::copy_file(user / "Mine/Deep.zvpreset", user / "Mine/Deep (copy).zvpreset");
    fs::copy_file(user / "Mine/Deep.zvpreset", user / "Deep.zvpreset");
    manager.rescan();
    const auto ids = allIds();
    EXPECT_EQ(std::set<uint64_t>(ids.begin(), ids.end()).size(), 3u);
    // The original keeps its id and its bytes; it is the copies that get another. Locators taken
    // before the copying therefore still name the original.
    EXPECT_EQ(idOf(user / "Mine/Deep.zvpreset"), deepId);
    EXPECT_EQ(fileBytes(user / "Mine/Deep.zvpreset"), deepBytes);

    // The locator has to lead to the copy by its path, not to whichever file stores a matching id,
    // or the original would be deleted.
    ASSERT_TRUE(manager.deletePreset(locatorOf(user / "Mine/Deep (copy).zvpreset")));
    EXPECT_FALSE(fs::exists(user / "Mine/Deep (copy).zvpreset"));
    EXPECT_EQ(fileBytes(user / "Mine/Deep.zvpreset"), deepBytes);
    ASSERT_TRUE(manager.renamePreset(locatorOf(user / "Deep.zvpreset"), "Top"));
    EXPECT_TRUE(fs::exists(user / "Top.zvpreset"));
    EXPECT_EQ(fileBytes(user / "Mine/Deep.zvpreset"), deepBytes);
}

// Covers both ways to clash when nothing can be written: A and B are identical with no id, while C
// and D store the same one. All four need separate ids that come out the same at each scan.
TEST_F(UserFiles, CopiesThatCannotBeRewrittenGetStableIdsOfTheirOwn)
{
    writeBytes(factory / "A.zvpreset", version0(0.5));
    writeBytes(factory / "B.zvpreset", version0(0.5));
    writeRecord(factory / "C.zvpreset", makeRecord(0.5));
    fs::copy_file(factory / "C.zvpreset", factory / "D.zvpreset");
    // Reports failure without touching the file, as in a folder that can't be written. It has to
    // be set before the scan, or the ids would be stored in the files.
    manager.setRecordWriter([](const ZvGenericPreset&, const fs::path&) { return false; });
    manager.rescan();
    const std::vector<uint64_t> first = { idOf(factory / "A.zvpreset"), idOf(factory / "B.zvpreset"),
                                          idOf(factory / "C.zvpreset"), idOf(factory / "D.zvpreset") };
    EXPECT_EQ(std::set<uint64_t>(first.begin(), first.end()).size(), 4u);
    manager.rescan();
    const std::vector<uint64_t> second = { idOf(factory / "A.zvpreset"), idOf(factory / "B.zvpreset"),
                                           idOf(factory / "C.zvpreset"), idOf(factory / "D.zvpreset") };
    // Compares file by file, so two files that merely swapped ids would fail too.
    EXPECT_EQ(first, second);
    EXPECT_EQ(fileBytes(factory / "A.zvpreset"), version0(0.5));
}

TEST_F(UserFiles, AStaleManagerSavesOntoTheRenamedFile)
{
    // Scans before the rename and never again, so it goes on believing that the preset is at
    // Mine/Deep.
    ZvGenericPresetManager stale;
    stale.setRootPaths(factory, user);
    stale.rescan();
    const SettingLocator deep = locatorOf(user / "Mine/Deep.zvpreset");
    ASSERT_TRUE(manager.renamePreset(deep, "Renamed"));
    // The old path is gone, so the save has to find the file by its id. Writing to the remembered
    // path would bring Deep back as a second preset with the same id.
    ASSERT_TRUE(stale.savePreset(deep, makeRecord(0.125)));
    EXPECT_FALSE(fs::exists(user / "Mine/Deep.zvpreset"));
    ZvGenericPreset renamed;
    ASSERT_TRUE(renamed.readFromFile(user / "Mine/Renamed.zvpreset"));
    EXPECT_EQ(renamed.getUID(), deep.toUID());
    EXPECT_EQ(renamed.getValue(fourCC("gain")), 0.125);

    // Deleted meanwhile: nothing is made again.
    ASSERT_TRUE(manager.deletePreset(deep));
    // No file holds the id any more, so the save fails and leaves nothing behind under either
    // name.
    EXPECT_FALSE(stale.savePreset(deep, makeRecord(0.25)));
    EXPECT_FALSE(fs::exists(user / "Mine/Renamed.zvpreset"));
    EXPECT_FALSE(fs::exists(user / "Mine/Deep.zvpreset"));
}

// Saving over a factory preset makes a copy in the user tree. The plain copy name is already taken
// by the user's own file, so the saves must move on to numbers 2 and 3.
TEST_F(UserFiles, SavingOverAFactoryPresetNeverReplacesAUserFile)
{
    writeRecord(factory / "Lead.zvpreset", makeRecord(0.5));
    const ZvGenericPreset own = makeRecord(0.3);
    writeRecord(user / "Lead copy.zvpreset", own);
    const Bytes ownBytes = fileBytes(user / "Lead copy.zvpreset");
    manager.rescan();
    const SettingLocator lead = locatorOf(factory / "Lead.zvpreset");

    ASSERT_TRUE(manager.savePreset(lead, makeRecord(0.6)));
    // The locator still names the factory preset after the first save, so the second makes another
    // copy instead of overwriting number 2.
    ASSERT_TRUE(manager.savePreset(lead, makeRecord(0.7)));
    EXPECT_EQ(fileBytes(user / "Lead copy.zvpreset"), ownBytes);
    ZvGenericPreset second, third;
    ASSERT_TRUE(second.readFromFile(user / "Lead copy 2.zvpreset"));
    ASSERT_TRUE(third.readFromFile(user / "Lead copy 3.zvpreset"));
    EXPECT_EQ(second.getValue(fourCC("gain")), 0.6);
    EXPECT_EQ(third.getValue(fourCC("gain")), 0.7);
    // The user's file, both copies and the factory preset must all differ; a copy that kept the
    // factory id would make this 3.
    const std::set<uint64_t> ids = { own.getUID(), second.getUID(), third.getUID(), lead.toUID() };
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(manager.getPresetName(SettingLocator::fromUID(third.getUID())), "Lead copy 3");
}

TEST_F(UserFiles, LongNamesCanBeDeletedAndTheTrashEntrySaysWhereFromAndWhen)
{
    const fs::path trash = ZvPresetFileOperations::trashFolder();
    // Emptied first, because the test reads every info file and later expects exactly two.
    fs::remove_all(trash);
    const std::string longName(246, 'p'); // the longest that takes the extension
    // A folder takes no extension, so it can use all 255 bytes of a file name; the preset reaches
    // the same length as 246 plus 9 for ".zvpreset".
    const std::string longFolder(255, 'F');
    ASSERT_TRUE(manager.savePresetAs(0x20001, longName, makeRecord(0.1)));
    ASSERT_TRUE(manager.createCategory(longFolder));
    const fs::path longFile = user / "Mine" / (longName + ".zvpreset");
    ASSERT_TRUE(manager.deletePreset(locatorOf(longFile)));
    EXPECT_FALSE(fs::exists(longFile));
    ASSERT_TRUE(manager.deleteCategory(0x20001)); // the long folder sorts before Mine
    EXPECT_FALSE(fs::exists(user / longFolder));
    EXPECT_TRUE(fs::exists(user / "Mine/Deep.zvpreset"));

    // Every info file names its entry in files/ and holds the original path.
    std::set<std::string> restored;
    for (const auto& entry : fs::directory_iterator(trash / "info"))
    {
        const std::string infoName = entry.path().filename().string();
        // Appending the 10 characters of ".trashinfo" to a 255-byte name would give 265, more than
        // a file name may have, so the trash entry needs a shorter name than the original.
        ASSERT_LE(infoName.size(), 255u);
        ASSERT_EQ(infoName.substr(infoName.size() - 10), ".trashinfo");
        // symlink_status looks at the entry itself, so a link in the trash counts as present even
        // if its target is gone.
        EXPECT_TRUE(fs::exists(fs::symlink_status(trash / "files" / infoName.substr(0, infoName.size() - 10))));
        const Bytes text = fileBytes(entry.path());
        ASSERT_GT(text.size(), 18u);
        // Skips "[Trash Info]\n" (13 characters) and "Path=" (5), so each string starts with the
        // original path.
        restored.insert(std::string(text.begin() + 18, text.end()));
    }
    ASSERT_EQ(restored.size(), 2u);
    // The set is sorted and the paths differ first right after the user folder, where F comes
    // before M: the folder is first, the preset last. A find result of 0 means the text starts
    // with the full, unshortened path.
    EXPECT_EQ(restored.begin()->find(user.string() + "/" + longFolder + "\n"), 0u) << *restored.begin();
    EXPECT_EQ(restored.rbegin()->find(user.string() + "/Mine/" + longName + ".zvpreset\n"), 0u);
}

TEST_F(UserFiles, TheTrashEntryPercentEncodesThePathAndDatesInLocalTime)
{
    const fs::path trash = ZvPresetFileOperations::trashFolder();
    fs::remove_all(trash);
    // Holds a space, a percent sign, a two-byte UTF-8 letter and a hash, each of which must be
    // encoded in the path.
    const fs::path file = user / "Mine/A b%\xC3\x9C#.zvpreset";
    writeRecord(file, makeRecord(0.2));
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(ZvPresetFileOperations::moveFileToTrash(file));
    const std::time_t after = std::time(nullptr);
    // The entry's file name keeps the raw characters; only the Path line inside it is encoded.
    const Bytes bytes = fileBytes(trash / "info/A b%\xC3\x9C#.zvpreset.trashinfo");
    const std::string text(bytes.begin(), bytes.end());
    // The expected text below uses the user folder as it stands, which is right only if none of
    // its characters need encoding. This stops the test early where the temporary folder has an
    // unusual name.
    ASSERT_EQ(user.string().find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-_."),
              std::string::npos);
    // Each byte is encoded on its own: space is %20, the percent sign %25, the hash %23, and the
    // letter's two bytes become %C3%9C. Slashes stay.
    const std::string head = "[Trash Info]\nPath=" + user.string() + "/Mine/A%20b%25%C3%9C%23.zvpreset\nDeletionDate=";
    ASSERT_EQ(text.substr(0, head.size()), head);
    std::smatch date;
    const std::string rest = text.substr(head.size());
    ASSERT_TRUE(std::regex_match(rest, date, std::regex("(\\d{4})-(\\d\\d)-(\\d\\d)T(\\d\\d):(\\d\\d):(\\d\\d)\n")))
        << rest;
    std::tm local {};
    // tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
    local.tm_year = std::stoi(date[1]) - 1900;
    local.tm_mon = std::stoi(date[2]) - 1;
    local.tm_mday = std::stoi(date[3]);
    local.tm_hour = std::stoi(date[4]);
    local.tm_min = std::stoi(date[5]);
    local.tm_sec = std::stoi(date[6]);
    // Lets mktime work out whether summer time applies. A fixed 0 would put the stamp an hour off
    // in summer and outside the window.
    local.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&local);
    // The stamp has whole seconds, as do both readings of the clock, so it must lie between them,
    // ends included. A date written in UTC would fail wherever local time differs.
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_TRUE(fs::exists(trash / "files/A b%\xC3\x9C#.zvpreset"));
}

TEST(PresetFolders, AUserFolderListedAmongTheDataFoldersIsNoFactoryFolder)
{
    zvtest::TempFolder temp;
    const fs::path home = temp.path() / "home";
    const fs::path shared = temp.path() / "shared";
    // The user's data folder comes first in the list, so a plain search for the first holder would
    // pick it.
    const std::string dirs = home.string() + ":" + shared.string();
    zvtest::ScopedEnv dataHome("XDG_DATA_HOME", home.c_str());
    zvtest::ScopedEnv dataDirs("XDG_DATA_DIRS", dirs.c_str());
    const fs::path userFolder = ZvGenericPresetManager::getUserPresetFolder("");
    writeRecord(userFolder / "Mine.zvpreset", makeRecord(0.5));
    writeRecord(shared / "Corvane/ZvPresets/Zv Smudgel/Theirs.zvpreset", makeRecord(0.5));
    EXPECT_EQ(ZvGenericPresetManager::getFactoryPresetFolder(""), shared / "Corvane/ZvPresets/Zv Smudgel");

    // Now the user folder is the only listed one that holds presets, and it still must not be
    // taken as the factory folder.
    fs::remove_all(shared);
    EXPECT_NE(ZvGenericPresetManager::getFactoryPresetFolder(""), userFolder);
    ZvGenericPresetManager manager;
    manager.rescan();
    // If the same folder served as both trees, its one preset would be listed twice.
    ASSERT_EQ(manager.getNumPresets(), 1);
    EXPECT_EQ(manager.getPresetItem(0)->getDisplayPath(), "User > User Presets > Mine");
}

// The first listed data folder (unset or empty: /usr/local/share, then /usr/share) that holds the library; when
// none does, /usr/share, where packages install it, even for a host whose list leaves it out. A test's own data
// folder holding an empty library keeps the machine's out. A product folder name that no machine holds.
TEST(PresetFolders, TheFactoryFolderIsTheFirstListedHolderElseTheSystemOne)
{
    zvtest::TempFolder temp;
    const std::string product = "Listed Only Probe";
    const fs::path tail = fs::path("Corvane/ZvPresets") / product;
    const fs::path a = temp.path() / "a", b = temp.path() / "b", held = temp.path() / "held";
    // Only held gets the library folder; a and b are never created. An empty folder is enough to
    // count as a holder.
    fs::create_directories(held / tail);
    zvtest::ScopedEnv dataHome("XDG_DATA_HOME", (temp.path() / "home").c_str());
    const struct
    {
        // Keeps an unset variable (nullopt) apart from one that is set but empty; both must lead
        // to the same result.
        std::optional<std::string> dirs;
        fs::path expected;
    } cases[] = {
        {std::nullopt, "/usr/share" / tail},
        {"", "/usr/share" / tail},
        {"relative:also/relative", "/usr/share" / tail},
        {a.string(), "/usr/share" / tail},
        {a.string() + ":" + b.string() + ":", "/usr/share" / tail},
        {a.string() + ":" + held.string() + ":" + b.string(), held / tail},
        {"relative:" + held.string(), held / tail},
    };
    // Relative entries are passed over rather than ending the search: "relative:" followed by held
    // still finds held.
    for (const auto& c : cases)
    {
        // A null value leaves the variable unset. The object lasts for one round, so no case sees
        // the list of the one before.
        zvtest::ScopedEnv dataDirs("XDG_DATA_DIRS", c.dirs ? c.dirs->c_str() : nullptr);
        EXPECT_EQ(ZvGenericPresetManager::getFactoryPresetFolder(product), c.expected) << c.dirs.value_or("unset");
    }
}

TEST(PresetNames, OtherNonAsciiNamesStayAllowed)
{
    // An accepted name comes back unchanged. U+202F and U+2065 are direct neighbours of the
    // direction controls U+202E and U+2066, so a refused range that is one too wide shows up here.
    // The split literal keeps the b from being read as part of the hex escape.
    for (const char* name : { "\xC3\x89t\xC3\xA9", "a\xC2\xA0" "b", "\xE2\x80\x94", "\xE2\x81\xA5", "\xE2\x80\xAF" })
        EXPECT_EQ(ZvPresetFileOperations::checkedEntryName(name), std::optional<std::string>(name)) << name;
}

// A category that links to a tree far larger than any preset library (as a link to / would): the scan opens
// only files named as presets, stops at its limits, and still lists every preset reached without a link.
TEST_F(UserFiles, ACategoryLinkedToAHugeTreeEndsAndOpensOnlyPresetFiles)
{
    // Valid records under names that aren't presets, so nothing but the name can keep them out.
    writeBytes(outside / "header.h", bytesWritten(makeRecord(0.1)));
    writeBytes(outside / "notes", bytesWritten(makeRecord(0.2)));
    writeRecord(outside / "Far.zvpreset", makeRecord(0.3));
    // More folders than the limit checked below, so a scan that listed them all would fail.
    for (int i = 0; i < 5000; ++i)
        fs::create_directories(outside / ("f" + std::to_string(i)));
    fs::create_directory_symlink(outside, user / "Everything");
    // Sorts after Everything, so a scan that used up its limit inside the link and then stopped
    // would miss it.
    writeRecord(user / "Zz/Last.zvpreset", makeRecord(0.4));

    // Both helpers are declared before the scanner, which holds pointers to them, so they are
    // destroyed after it.
    CountingIterators iterators;
    RecordingFilter filter;
    ZvGenericPresetManager scanner(iterators.factory(), &filter);
    scanner.setRootPaths(factory, user);
    scanner.rescan();
    // The bound is 4098 opened folders against the 5000 made behind the link.
    EXPECT_LE(iterators.opened, 2 + 4096) << "every linked folder was listed";
    for (const std::string& path : filter.asked)
        EXPECT_NE(path.find(".zvpreset"), std::string::npos) << path;
    EXPECT_EQ(scanner.findPresetIndexByPath((user / "Everything/header.h").string()), -1);
    EXPECT_EQ(scanner.findPresetIndexByPath((user / "Everything/notes").string()), -1);
    EXPECT_NE(scanner.findPresetIndexByPath((user / "Mine/Deep.zvpreset").string()), -1);
    EXPECT_NE(scanner.findPresetIndexByPath((user / "Zz/Last.zvpreset").string()), -1);
    EXPECT_NE(scanner.findPresetIndexByPath((user / "Everything/Far.zvpreset").string()), -1);
}

// Presets in a folder that links out of the tree are listed, but no command writes, renames or deletes
// there; a link that stays inside the tree works as its folder does.
TEST_F(UserFiles, NoCommandActsThroughAFolderLinkLeadingOutOfTheTree)
{
    writeRecord(outside / "Folder/Far.zvpreset", makeRecord(0.1));
    fs::create_directory_symlink(outside / "Folder", user / "Linked");
    fs::create_directory_symlink(user / "Mine", user / "Alias");
    manager.rescan();
    const Bytes farBytes = fileBytes(outside / "Folder/Far.zvpreset");
    const SettingLocator far = locatorOf(user / "Linked/Far.zvpreset");
    // Proves that the preset is listed and readable, so the refusals that follow aren't just those
    // of an unknown locator.
    ASSERT_NE(manager.getPreset(far), nullptr);

    EXPECT_FALSE(manager.savePresetAs(categoryNamed(manager, "Linked"), "New", makeRecord(0.2)));
    EXPECT_FALSE(manager.savePreset(far, makeRecord(0.3)));
    EXPECT_FALSE(manager.renamePreset(far, "Moved"));
    EXPECT_FALSE(manager.deletePreset(far));
    EXPECT_EQ(fs::directory_iterator(outside / "Folder")->path().filename(), "Far.zvpreset");
    // Exactly one entry remains: no new preset, no renamed one and no leftover temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside / "Folder"), fs::directory_iterator()), 1);
    EXPECT_EQ(fileBytes(outside / "Folder/Far.zvpreset"), farBytes);

    // Alias resolves to Mine, which lies within the tree, so the save is allowed and the file
    // appears in the real folder.
    EXPECT_TRUE(manager.savePresetAs(categoryNamed(manager, "Alias"), "Near", makeRecord(0.4)));
    EXPECT_TRUE(fs::exists(user / "Mine/Near.zvpreset"));
}

// Another manager renamed the preset away and saved a different one under its old name: a stale rename or
// delete acts on the preset it named, never on the file that now stands at the old path.
TEST_F(UserFiles, RenameAndDeleteWithAStaleLocatorFindThePresetByItsId)
{
    for (const bool deleting : { false, true })
    {
        SCOPED_TRACE(deleting ? "delete" : "rename");
        // Each round starts with a new Deep, replacing the other record that the round before left
        // at this path.
        writeRecord(user / "Mine/Deep.zvpreset", makeRecord(0.6));
        manager.rescan();
        ZvGenericPresetManager stale;
        stale.setRootPaths(factory, user);
        stale.rescan();
        const SettingLocator deep = locatorOf(user / "Mine/Deep.zvpreset");
        ASSERT_TRUE(manager.renamePreset(deep, "Moved"));
        ZvGenericPreset other = makeRecord(0.9);
        // Written directly, with no rescan, so the stale manager still links the locator to a path
        // that now holds a different preset.
        writeRecord(user / "Mine/Deep.zvpreset", other);
        const Bytes otherBytes = fileBytes(user / "Mine/Deep.zvpreset");

        if (deleting)
        {
            ASSERT_TRUE(stale.deletePreset(deep));
            EXPECT_FALSE(fs::exists(user / "Mine/Moved.zvpreset"));
        }
        else
        {
            ASSERT_TRUE(stale.renamePreset(deep, "Again"));
            ZvGenericPreset again;
            ASSERT_TRUE(again.readFromFile(user / "Mine/Again.zvpreset"));
            EXPECT_EQ(again.getUID(), deep.toUID());
            // Clears the renamed file, so the delete round doesn't start with an extra preset.
            fs::remove(user / "Mine/Again.zvpreset");
        }
        EXPECT_EQ(fileBytes(user / "Mine/Deep.zvpreset"), otherBytes);
    }
}

TEST_F(UserFiles, CopiesOfAPresetKeepTheirBytesUntilOneIsSaved)
{
    // A backup copy of a folder: every copy holds the id of the original.
    const Bytes deepBytes = fileBytes(user / "Mine/Deep.zvpreset");
    const uint64_t deepId = idOf(user / "Mine/Deep.zvpreset");
    fs::create_directories(user / "Mine (backup)");
    for (int i = 0; i < 5; ++i)
        fs::copy_file(user / "Mine/Deep.zvpreset", user / ("Mine (backup)/Deep " + std::to_string(i) + ".zvpreset"));
    manager.rescan();
    const auto ids = allIds();
    // The original and its five copies, each under its own id although all six files store the
    // same one.
    EXPECT_EQ(std::set<uint64_t>(ids.begin(), ids.end()).size(), 6u);
    EXPECT_EQ(idOf(user / "Mine/Deep.zvpreset"), deepId);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fileBytes(user / ("Mine (backup)/Deep " + std::to_string(i) + ".zvpreset")), deepBytes) << i;
    // The copies' ids stay what they were at the next scan.
    const uint64_t copyId = idOf(user / "Mine (backup)/Deep 3.zvpreset");
    manager.rescan();
    EXPECT_EQ(idOf(user / "Mine (backup)/Deep 3.zvpreset"), copyId);

    // A copy saved gets its id written; the preset stays the one its locator names.
    ZvGenericPreset changed = makeRecord(0.1);
    // The file still stores the original's id at this point, so the save must go by the id the
    // scan gave the copy. Going by stored ids could overwrite the original or another copy.
    ASSERT_TRUE(manager.savePreset(SettingLocator::fromUID(copyId), changed));
    ZvGenericPreset stored;
    ASSERT_TRUE(stored.readFromFile(user / "Mine (backup)/Deep 3.zvpreset"));
    EXPECT_EQ(stored.getUID(), copyId);
    // No rescan in between: the save itself must update the manager's own record.
    EXPECT_EQ(manager.getPreset(SettingLocator::fromUID(copyId))->getValue(fourCC("gain")), 0.1);
    EXPECT_EQ(fileBytes(user / "Mine/Deep.zvpreset"), deepBytes);
}

TEST_F(UserFiles, TheScanRemovesTemporaryFilesOnlyOfWritersThatEndedAndLeftThemAlone)
{
    // A process that has ended: its pid names no process while no other process takes it.
    const pid_t child = presettest::endedProcessId();
    ASSERT_GT(child, 0);
    const std::string ended = ".zvsave-" + std::to_string(child);
    // This test's own process id, which is certain to be that of a running process.
    const std::string running = ".zvsave-" + std::to_string(::getpid());
    fs::create_directories(outside);
    struct Case
    {
        fs::path path;
        bool kept;
        bool fresh = false; // written just now, else an hour ago
    };
    const std::vector<Case> cases = {
        { user / "Mine" / ended, false },                  // left by an ended writer: removed
        { user / ended, false },                           // in the root too
        { user / "Mine" / (ended + "-3"), false },         // a writer's further name
        { user / "Mine" / (ended + "-6"), true, true },    // written just now: a writer in another pid namespace
        { user / "Mine" / running, true },                 // a writer of this process may be writing it
        { user / "Mine" / (ended + "x"), true },           // not a writer's name
        { user / "Mine" / ".zvsave-", true },
        { outside / ended, true },                         // reached through a folder link: never touched
    };
    // utimensat takes two times, access and modification. An hour back makes a file old enough to
    // count as abandoned; fresh cases keep the time of their writing.
    const timespec hourAgo[2] = { { ::time(nullptr) - 3600, 0 }, { ::time(nullptr) - 3600, 0 } };
    for (const auto& c : cases)
    {
        writeBytes(c.path, { 1, 2, 3 });
        if (!c.fresh)
        {
            ASSERT_EQ(::utimensat(AT_FDCWD, c.path.c_str(), hourAgo, 0), 0);
        }
    }
    // Made after the files, so the one in the outside folder can now be reached by the scan and
    // must still be left alone.
    fs::create_symlink(outside, user / "Linked");
    fs::create_directories(user / "Mine" / (ended + "-4"));   // a folder of that name stays
    fs::create_symlink(user / "Mine/Deep.zvpreset", user / "Mine" / (ended + "-5")); // a link stays
    manager.rescan();
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(c.path), c.kept) << c.path;
    EXPECT_TRUE(fs::is_directory(user / "Mine" / (ended + "-4")));
    // Looks at the link itself, not at Mine/Deep behind it, so a link that was replaced by a file
    // would fail as well.
    EXPECT_TRUE(fs::is_symlink(user / "Mine" / (ended + "-5")));
}
