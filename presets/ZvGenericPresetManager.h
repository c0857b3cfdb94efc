#pragma once

#include "presets/IParamServer.h"
#include "presets/ZvDirectoryIterator.h"
#include "presets/ZvPresetItem.h"
#include "presets/library/ZvLibraryWriteLock.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

enum class ZvPresetScanPoint;

// The preset server of one product: the Factory and User trees of .zvpreset files as folders and items, the flat
// list in display order, the index by unique id, and the file commands of the preset menus.
//
// Parts: the scan (library/ZvPresetScanner), the id policy (library/ZvPresetIds), the stale temporary-file
// cleanup (library/ZvStaleTemporaryFiles), the hand-off between the scan's thread and the message thread
// (library/ZvBackgroundScan), the file commands (library/ZvPresetCommands.cpp) and the list update after one
// (library/ZvPresetListUpdate.cpp), the library's write lock shared by every process (library/ZvLibraryWriteLock).
//
// Items live until the next list is taken or a command changes their file: callers keep presets by unique id
// across commands. Records handed in are copied. Commands write only inside the root of their tree and never
// through a link's target.
//
// Threads: the message thread calls everything. A background scan calls the iterator factory, the filter and
// the record writer on its own thread; every call that changes the list first ends it.
class ZvGenericPresetManager : public IParamServer
{
public:
    class Filter
    {
    public:
        virtual ~Filter() = default;
        virtual bool accept(const std::string& path) = 0;
        // The same answer from a record already read whole from the file: 1 accept, 0 refuse, -1 cannot tell
        // (the file is asked then).
        virtual int acceptRecord(const ZvGenericPreset&) { return -1; }
    };

    using IteratorFactory = std::function<std::unique_ptr<ZvDirectoryIterator>()>;
    // Writes a record to a file whole (temporary file and rename); false when it cannot (errno then tells why).
    using RecordWriter = std::function<bool(const ZvGenericPreset&, const std::filesystem::path&)>;
    // Shows a path in the file browser; false when nothing was started.
    using Revealer = std::function<bool(const std::filesystem::path&)>;
    // Why the last preset or category command answered false.
    enum class Failure
    {
        none,        // it succeeded
        name,        // the name cannot name one folder entry
        nameTaken,   // another preset or folder has that name
        missing,     // no such preset or category (any more)
        notAllowed,  // outside its root, or a root or Factory folder that is never trashed
        file         // the file system refused or failed
    };

    static constexpr int kUserRootCategory = 0x20000;
    static constexpr const char* kExtension = ".zvpreset";

    // No scan yet; a null factory lists nothing. The filter is not owned.
    explicit ZvGenericPresetManager(IteratorFactory factory = PortableDirectoryIterator::create,
                                    Filter* filter = nullptr);
    ~ZvGenericPresetManager() override;

    void setPresetFolderName(const std::string& name) { productFolderName = name; }
    const std::string& getPresetFolderName() const { return productFolderName; }
    void setFilter(Filter* newFilter);
    // The same, the filter owned by the manager.
    void setOwnedFilter(std::unique_ptr<Filter> owned);
    // Fixed roots in place of the XDG ones (tests, other hosts); empty paths go back to the XDG roots.
    void setRootPaths(const std::filesystem::path& factory, const std::filesystem::path& user);
    void setRecordWriter(RecordWriter writer);
    void setRevealer(Revealer revealer);

    // $XDG_DATA_DIRS entry that holds Corvane/ZvPresets/<product>, else /usr/share/...; and
    // $XDG_DATA_HOME/Corvane/ZvPresets/<product> (~/.local/share). "Zv Smudgel" for an empty name.
    static std::filesystem::path getFactoryPresetFolder(const std::string& productFolderName);
    static std::filesystem::path getUserPresetFolder(const std::string& productFolderName);
    std::filesystem::path getFactoryRootPath() const;
    std::filesystem::path getUserRootPath() const;

    // --- IParamServer ---
    int getNumCategories(int source) override;
    std::string getCategoryName(int category) override;
    int getNumEntriesInCategory(int category) override;
    std::string getPresetName(int category, int index) override;
    std::uint64_t getPresetUID(int category, int index) override;
    bool revealPresetFile(int category, int index) override;
    bool deletePreset(int category, int index) override;
    bool renamePreset(int category, int index, const std::string& newName) override;
    bool createCategory(const std::string& name) override;
    bool renameCategory(int category, const std::string& newName) override;
    bool deleteCategory(int category) override;
    bool savePresetAs(int category, const std::string& name, const ZvGenericPreset& record) override;
    bool savePreset(int category, int index, const ZvGenericPreset& record) override;
    const ZvGenericPreset* getPreset(int category, int index) override;
    int getNumSourceTypes() override { return 3; }
    std::string getSourceTypeName(int source) override;
    SettingLocator getCategoryPosition(int source, const SettingLocator& locator) override;
    // Starts a scan on a thread of its own (see the class notes).
    void refresh() override { startRescan(); }
    // Scans on the calling thread; a scan running on the thread of its own is ended first, unused.
    void rescan() override;

    // What made the last save, rename, delete or category command fail (none after a success), and for a
    // failed write or rename the system's error when there is one (a writer leaves it in errno).
    Failure getLastFailure() const { return lastFailure; }
    std::error_code getLastError() const { return lastError; }

    // --- The scan off the calling thread ---
    // Starts it; while one runs, it runs once more after it (what changed meanwhile is then seen).
    void startRescan();
    // Takes the list of a scan that has ended, when it differs from the one held (true then: every item and
    // category number of before is gone). A scan still running goes on; `running`, when given, says whether
    // one still ran when the list was looked for (false: nothing more will come without a new start).
    bool takeFinishedScan(bool* running = nullptr);
    bool isScanning() const;
    // A scan's list is held (false until the first one ended).
    bool hasScanned() const;
    // Waits at most `limit` until no scan runs, then takes its list; false when the time ran out. For tools and
    // tests: the message thread never waits.
    bool waitForScan(std::chrono::milliseconds limit);
    // Ends a running scan and joins its thread; its list is dropped.
    void stopScan();
    // Held by every write into this manager's library, in every process (see ZvLibraryWriteLock).
    ZvLibraryWriteLock lockLibraryWrites() const { return ZvLibraryWriteLock(getUserRootPath()); }
    // Told when a scan off the calling thread starts, and after every change of the list (a rescan, a scan's
    // list taken); removeListListener with the answer.
    enum class ListEvent
    {
        scanStarted,
        listChanged
    };
    using ListListener = std::function<void(ListEvent)>;
    int addListListener(ListListener listener);
    void removeListListener(int token);

    // --- The same by locator (either form) ---
    const ZvGenericPreset* getPreset(const SettingLocator& locator);
    std::string getPresetName(const SettingLocator& locator);
    bool savePreset(const SettingLocator& locator, const ZvGenericPreset& record);
    bool renamePreset(const SettingLocator& locator, const std::string& name);
    bool deletePreset(const SettingLocator& locator);
    bool revealPresetFile(const SettingLocator& locator);

    // --- Tree and list ---
    struct CategoryInfo
    {
        ZvPresetFolder* folder = nullptr;
        bool factory = false;
        int kind = 0; // 1 root, 2 first-level folder, 0 not found
    };
    void clear();
    CategoryInfo findCategory(int category) const;
    // The item of (category, index); a negative category is the high half of a unique id, as the server
    // interface passes ids.
    ZvPresetItem* findItem(int category, int index) const;
    ZvPresetItem* findItem(const SettingLocator& locator) const;
    ZvPresetItem* findItemByUID(std::uint64_t id) const;
    int getNumPresets() const;
    ZvPresetItem* getPresetItem(int position) const;
    const ZvGenericPreset* getPresetAt(int position);
    ZvPresetFolder* getRootFolder(int which) const;
    // The item's list position; 0 when the locator names none.
    int getPresetListIndex(const SettingLocator& locator) const;
    // {id high, id low, id != 0, 0}; all zero out of range.
    SettingLocator getPresetLocator(int position) const;
    // List position of the preset whose file is at path; -1 when none.
    int findPresetIndexByPath(const std::string& path) const;
    // The flat list's order: byte by byte, bytes signed, only A-Z folded to lower case; a prefix first.
    static bool displayPathLess(const std::string& a, const std::string& b);
    // The flat list's order of items: by display path, equal ones in the order they were made.
    static bool listOrderLess(const ZvPresetItem* a, const ZvPresetItem* b);

private:
    friend class ZvGenericPresetManagerTestAccess;
    using ScanSeam = std::function<void(ZvPresetScanPoint, const std::string& path)>;

    struct Library;
    struct FileIndex;
    class Scanner;
    struct Background;

    // True when the file at path is the one the last scan saw (device, inode, size, times).
    bool isUnchangedSinceScan(const std::string& path) const;
    bool writeRecord(const ZvGenericPreset& record, const std::filesystem::path& path);
    // The folder holding the entry lies, links resolved, inside the root of the entry's tree.
    bool isInsideItsRoot(const ZvPresetItem& entry) const;
    // The item, or when its file changed since the scan, the item of its id after a rescan (null if none).
    ZvPresetItem* findAgainIfChanged(ZvPresetItem* item);
    const std::vector<ZvPresetFolder*>& categoriesOf(int source) const;
    // Starts a command: no failure yet.
    void beginCommand();
    // Notes why a command fails and answers false.
    bool fail(Failure why, int error = 0);
    // writeRecord for a command: a failed write is noted with the errno the writer left.
    bool writeForCommand(const ZvGenericPreset& record, const std::filesystem::path& path);
    void adopt(std::unique_ptr<Library> scanned);
    // After a category command: a rescan, or while the first list is read off this thread, that read again.
    void rescanAfterChange();
    // After a preset command changed folder/fileName: that one entry of the list read again from the disk
    // (constant work but for renumbering), and a scan that runs or waits to be taken listed again.
    void updateListEntry(ZvPresetFolder& folder, const std::string& fileName);
    void afterListUpdate();
    // The item a command works on: while the first list is not in, a preset asked for by id is looked for in
    // the files on disk (read here, no id written).
    ZvPresetItem* findForCommand(int category, int index);
    // The library's write lock for a command; none (the command failed) when another process kept it.
    std::optional<ZvLibraryWriteLock> lockForCommand();
    // writeForCommand with the lock held by the caller.
    bool writeForCommandLocked(const ZvGenericPreset& record, const std::filesystem::path& path);
    void notifyListeners(ListEvent event);

    IteratorFactory iteratorFactory;
    Filter* filter;
    std::unique_ptr<Filter> ownedFilter;
    std::string productFolderName;
    std::filesystem::path fixedFactoryRoot;
    std::filesystem::path fixedUserRoot;
    RecordWriter recordWriter;
    Revealer revealer;
    ScanSeam scanSeam;
    // The list of the last scan taken; never null.
    std::unique_ptr<Library> library;
    std::unique_ptr<Background> background;
    std::vector<std::pair<int, ListListener>> listListeners;
    int nextListenerToken = 1;
    Failure lastFailure = Failure::none;
    std::error_code lastError;
};
