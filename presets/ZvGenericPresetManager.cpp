#include "presets/ZvGenericPresetManager.h"

#include "core/log/ZvDebugLog.h"
#include "presets/ZvPresetFileOperations.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr int kMaxFolderDepth = 16;
// What one root's scan lists at most, whatever its links lead to.
constexpr int kMaxFoldersPerRoot = 4096;
constexpr int kMaxEntriesPerRoot = 65536;
const char* const kPresetsSubPath = "Corvane/ZvPresets";

std::string folderNameOrDefault(const std::string& name)
{
    return name.empty() ? std::string("Zv Smudgel") : name;
}

fs::path absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? fs::path(value) : fs::path();
}

bool sameEntry(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// The writer gives back exactly the bytes of the file at `path` (in the file's own version): writing the
// record with another id then changes nothing else. A name cut at a NUL or a repeated id fails this.
bool writesBackByteForByte(const ZvGenericPreset& record, const std::string& path, std::uint32_t version)
{
    if (version > ZvGenericPreset::kFormatVersion)
        return false;
    MemoryStream written(1024);
    if (!record.writeToStream(written))
        return false;
    std::vector<std::uint8_t> expected(written.getBuffer(), written.getBuffer() + written.length());
    if (version < 2)
    {
        // Versions 0 and 1 end after the pairs, version 1 with the id.
        const std::size_t pairsEnd = 32 + record.getName().size() + 12 * std::size_t(record.getValueCount());
        if (pairsEnd + 16 > expected.size())
            return false;
        const std::vector<std::uint8_t> id(expected.end() - 8, expected.end());
        expected.resize(pairsEnd);
        if (version == 1)
            expected.insert(expected.end(), id.begin(), id.end());
        expected[4] = std::uint8_t(version);
    }
    std::FILE* file = ZvGenericPreset::openRegularFile(path);
    if (file == nullptr)
        return false;
    std::vector<std::uint8_t> found(expected.size() + 1);
    const std::size_t read = std::fread(found.data(), 1, found.size(), file);
    std::fclose(file);
    return read == expected.size() && std::equal(expected.begin(), expected.end(), found.begin());
}

std::uint64_t mixed(std::uint64_t id, std::uint64_t salt)
{
    std::uint64_t h = (id ^ salt) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return h | ZvGenericPreset::kUIDFlag;
}

// ".zvsave-<pid>" or ".zvsave-<pid>-<n>", the temporary file of a record writer: its pid, else 0.
long temporaryFileOwner(const std::string& name)
{
    static const std::string prefix = ".zvsave-";
    if (name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    long pid = 0;
    std::size_t i = prefix.size();
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 1L << 30; ++i)
        pid = pid * 10 + (name[i] - '0');
    if (i == prefix.size())
        return 0;
    if (i < name.size())
    {
        if (name[i] != '-' || i + 1 == name.size())
            return 0;
        for (++i; i < name.size(); ++i)
            if (name[i] < '0' || name[i] > '9')
                return 0;
    }
    return pid;
}

// A writer's temporary file whose process has ended (killed while it wrote) is removed: a plain file only, and
// only when nothing wrote it for a while, since a writer in another pid namespace (a sandboxed host sharing the
// folder) names a pid that means nothing here.
constexpr time_t kTemporaryFileQuietSeconds = 10 * 60;

void removeIfLeftByEndedWriter(const std::string& folder, const std::string& name)
{
    const long pid = temporaryFileOwner(name);
    if (pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
        return;
    const std::string path = folder + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_mtime < ::time(nullptr) - kTemporaryFileQuietSeconds && ::unlink(path.c_str()) == 0)
        logMessage(1, "Preset scan: removed \"%s\", left by an ended writer\n", path.c_str());
}

std::int64_t modifiedNs(const struct ::stat& info)
{
    return std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}
}

// What a scan read of each file and folder. Not changed once the scan that made it has ended: later scans
// (on any thread) read it while the message thread does.
struct ZvGenericPresetManager::FileIndex
{
    struct File
    {
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, modifiedS = 0, modifiedNs = 0, changedS = 0, changedNs = 0;
        std::shared_ptr<const ZvGenericPreset> record;
        ZvPresetItem::Load load = ZvPresetItem::Load::notYet;
        std::uint32_t version = 0;
        bool whole = false;
        // Reached without a link: the scan may write its id into it.
        bool plain = false;
        // Its id could not be written: not tried again while the file stays the same.
        bool noRewrite = false;
        // The id the list gave it (the file's own, or one of the list's when another file holds that).
        std::uint64_t listedUID = 0;

        void takeStat(const struct ::stat& info)
        {
            device = info.st_dev;
            inode = info.st_ino;
            size = info.st_size;
            modifiedS = info.st_mtim.tv_sec;
            modifiedNs = info.st_mtim.tv_nsec;
            changedS = info.st_ctim.tv_sec;
            changedNs = info.st_ctim.tv_nsec;
        }
        bool sameStat(const struct ::stat& info) const
        {
            return std::uint64_t(info.st_dev) == device && std::uint64_t(info.st_ino) == inode
                && info.st_size == size && info.st_mtim.tv_sec == modifiedS && info.st_mtim.tv_nsec == modifiedNs
                && info.st_ctim.tv_sec == changedS && info.st_ctim.tv_nsec == changedNs;
        }
        bool sameStat(const File& o) const
        {
            return device == o.device && inode == o.inode && size == o.size && modifiedS == o.modifiedS
                && modifiedNs == o.modifiedNs && changedS == o.changedS && changedNs == o.changedNs;
        }
    };
    // By path.
    std::unordered_map<std::string, File> files;
    // Every folder listed, with its modification time (ns), in listing order.
    std::vector<std::pair<std::string, std::int64_t>> folders;

    // The same files and folders, unchanged.
    bool sameAs(const FileIndex& other) const
    {
        if (folders != other.folders || files.size() != other.files.size())
            return false;
        for (const auto& [path, file] : files)
        {
            const auto found = other.files.find(path);
            if (found == other.files.end() || !file.sameStat(found->second))
                return false;
        }
        return true;
    }
    // A folder listed changed or went since.
    bool foldersChangedSince() const
    {
        for (const auto& [path, modified] : folders)
        {
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0 || modifiedNs(info) != modified)
                return true;
        }
        return false;
    }
};

// One scan's list: the trees, the flat list in display order, the id index and the categories.
struct ZvGenericPresetManager::Library
{
    std::vector<std::unique_ptr<ZvPresetFolder>> roots;
    std::vector<ZvPresetItem*> presets;
    std::map<std::uint64_t, ZvPresetItem*> uidIndex;
    // Category folders per source (0 all, 1 Factory, 2 User).
    std::vector<ZvPresetFolder*> categories[3];
    std::shared_ptr<FileIndex> index = std::make_shared<FileIndex>();
    bool scanned = false;
};

// Scans both trees into a new list, on whichever thread runs it, reading only files that changed since the
// previous index. Touches nothing of the manager.
class ZvGenericPresetManager::Scanner
{
public:
    Scanner(IteratorFactory iterators, Filter* presetFilter, RecordWriter writer, ScanSeam scanSeam,
            std::shared_ptr<const FileIndex> previousIndex, const std::atomic<bool>* cancelFlag)
        : iteratorFactory(std::move(iterators)), filter(presetFilter), recordWriter(std::move(writer)),
          seam(std::move(scanSeam)), previous(std::move(previousIndex)), cancel(cancelFlag)
    {
    }

    // Null when cancelled.
    std::unique_ptr<Library> run(const fs::path& factoryRoot, const fs::path& userRoot);

private:
    using File = FileIndex::File;

    bool cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
    std::unique_ptr<ZvPresetFolder> scanRoot(const fs::path& path, const char* name, bool factory);
    // plain: the folder was reached from its root without a symbolic link.
    void scanFolder(ZvPresetFolder& folder, const std::string& path, bool factory, int depth, bool plain);
    // Gives every listed record a unique id, plain files first, each in list order.
    void assignUIDs();
    void assignUID(ZvPresetItem& item);
    bool writeRecord(const ZvGenericPreset& record, const fs::path& path)
    {
        try
        {
            return recordWriter(record, path);
        }
        catch (...)
        {
            return false;
        }
    }

    IteratorFactory iteratorFactory;
    Filter* filter;
    RecordWriter recordWriter;
    ScanSeam seam;
    std::shared_ptr<const FileIndex> previous;
    const std::atomic<bool>* cancel;
    std::unique_ptr<Library> library;
    // (device, inode) of the folders the scan of a root has listed: each is listed once, whatever links
    // lead to it again.
    std::set<std::pair<std::uint64_t, std::uint64_t>> visitedFolders;
    // Folders of a root reached through a link, waiting for the folders reached without one.
    struct LinkedFolder
    {
        ZvPresetFolder* folder;
        std::string path;
        int depth;
    };
    std::vector<LinkedFolder> linkedFolders;
    // Entries the scan of a root has listed; once over its limits it lists nothing more.
    int entriesListed = 0;
    bool budgetSpent = false;
};

// The scan on a thread of its own and the list it hands over.
struct ZvGenericPresetManager::Background
{
    mutable std::mutex mutex;
    std::condition_variable ended;
    std::thread thread;
    std::atomic<bool> cancel{ false };
    // Under the mutex.
    bool running = false;
    bool again = false;
    std::unique_ptr<Library> result;
};

ZvGenericPresetManager::ZvGenericPresetManager(IteratorFactory factory, Filter* presetFilter)
    : iteratorFactory(std::move(factory)), filter(presetFilter), library(std::make_unique<Library>())
{
    setRecordWriter(nullptr);
    setRevealer(nullptr);
}

ZvGenericPresetManager::~ZvGenericPresetManager()
{
    stopScan();
}

void ZvGenericPresetManager::setFilter(Filter* newFilter)
{
    stopScan();
    ownedFilter.reset();
    filter = newFilter;
}

void ZvGenericPresetManager::setOwnedFilter(std::unique_ptr<Filter> owned)
{
    stopScan();
    ownedFilter = std::move(owned);
    filter = ownedFilter.get();
}

void ZvGenericPresetManager::setRootPaths(const fs::path& factory, const fs::path& user)
{
    fixedFactoryRoot = factory;
    fixedUserRoot = user;
}

void ZvGenericPresetManager::setRecordWriter(RecordWriter writer)
{
    recordWriter = writer ? std::move(writer)
                          : RecordWriter([](const ZvGenericPreset& record, const fs::path& path) {
                                return record.writeToFile(path, ZvGenericPreset::Links::replace);
                            });
}

void ZvGenericPresetManager::setRevealer(Revealer newRevealer)
{
    revealer = newRevealer ? std::move(newRevealer) : Revealer(ZvPresetFileOperations::revealInFileBrowser);
}

fs::path ZvGenericPresetManager::getFactoryPresetFolder(const std::string& product)
{
    const fs::path tail = fs::path(kPresetsSubPath) / folderNameOrDefault(product);
    const fs::path user = getUserPresetFolder(product);
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= list.size())
    {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string entry = list.substr(start, end - start);
        std::error_code ec;
        // The user's own folder listed among the data folders holds no Factory presets.
        if (!entry.empty() && entry[0] == '/' && fs::is_directory(fs::path(entry) / tail, ec)
            && !sameEntry(fs::path(entry) / tail, user))
            return fs::path(entry) / tail;
        start = end + 1;
    }
    // Where the packages install it, also for a host that lists data folders without it.
    return fs::path("/usr/share") / tail;
}

fs::path ZvGenericPresetManager::getUserPresetFolder(const std::string& product)
{
    fs::path data = absoluteEnv("XDG_DATA_HOME");
    if (data.empty())
    {
        const fs::path home = absoluteEnv("HOME");
        data = (home.empty() ? fs::path("/") : home) / ".local/share";
    }
    return data / kPresetsSubPath / folderNameOrDefault(product);
}

fs::path ZvGenericPresetManager::getFactoryRootPath() const
{
    return fixedFactoryRoot.empty() ? getFactoryPresetFolder(productFolderName) : fixedFactoryRoot;
}

fs::path ZvGenericPresetManager::getUserRootPath() const
{
    return fixedUserRoot.empty() ? getUserPresetFolder(productFolderName) : fixedUserRoot;
}

bool ZvGenericPresetManager::displayPathLess(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        int x = static_cast<signed char>(a[i]);
        int y = static_cast<signed char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

// --- Scan ---------------------------------------------------------------------------------------------------

std::unique_ptr<ZvGenericPresetManager::Library> ZvGenericPresetManager::Scanner::run(const fs::path& factoryRoot,
                                                                                      const fs::path& userRoot)
{
    library = std::make_unique<Library>();
    library->roots.push_back(scanRoot(factoryRoot, "Factory Presets", true));
    library->roots.push_back(scanRoot(userRoot, "User Presets", false));
    if (cancelled())
        return nullptr;
    auto& presets = library->presets;
    // Equal display paths keep the order of the scan.
    std::sort(presets.begin(), presets.end(), [](const ZvPresetItem* a, const ZvPresetItem* b) {
        if (displayPathLess(a->getDisplayPath(), b->getDisplayPath()))
            return true;
        if (displayPathLess(b->getDisplayPath(), a->getDisplayPath()))
            return false;
        return a->getCreationIndex() < b->getCreationIndex();
    });
    for (std::size_t i = 0; i < presets.size(); ++i)
        presets[i]->setListPosition(static_cast<int>(i));
    assignUIDs();
    if (cancelled())
        return nullptr;

    // The records read go into the index, for the next scan of the unchanged files.
    for (ZvPresetItem* item : presets)
    {
        auto found = library->index->files.find(item->getPath());
        if (found != library->index->files.end() && item->getLoad() != ZvPresetItem::Load::notYet)
        {
            found->second.load = item->getLoad();
            found->second.version = item->getLoadedVersion();
            found->second.whole = item->isWholeRecord();
            found->second.record = item->getFileRecord();
            found->second.listedUID = item->getUID();
        }
    }
    for (int source = 1; source <= 2; ++source)
    {
        ZvPresetFolder* root = library->roots[std::size_t(source - 1)].get();
        auto& list = library->categories[source];
        list.push_back(root);
        for (int i = 0; i < root->getNumSubFolders(); ++i)
            list.push_back(root->getSubFolder(i));
        library->categories[0].insert(library->categories[0].end(), list.begin(), list.end());
    }
    library->scanned = true;
    return std::move(library);
}

std::unique_ptr<ZvPresetFolder> ZvGenericPresetManager::Scanner::scanRoot(const fs::path& path, const char* name,
                                                                          bool factory)
{
    auto root = std::make_unique<ZvPresetFolder>(nullptr, name, path.string(), 0, factory);
    visitedFolders.clear();
    entriesListed = 0;
    budgetSpent = false;
    // Folders reached through a link are listed after every folder reached without one, nearest first.
    linkedFolders.clear();
    scanFolder(*root, path.string(), factory, 0, true);
    for (std::size_t i = 0; i < linkedFolders.size(); ++i)
    {
        const LinkedFolder next = linkedFolders[i];
        scanFolder(*next.folder, next.path, factory, next.depth, false);
    }
    linkedFolders.clear();
    return root;
}

void ZvGenericPresetManager::Scanner::scanFolder(ZvPresetFolder& folder, const std::string& path, bool factory,
                                                 int depth, bool plain)
{
    struct stat info {};
    if (!iteratorFactory || cancelled() || ::stat(path.c_str(), &info) != 0)
        return;
    const std::pair<std::uint64_t, std::uint64_t> id{ info.st_dev, info.st_ino };
    if (depth > kMaxFolderDepth || !visitedFolders.insert(id).second)
    {
        logMessage(1, "Preset scan: \"%s\" skipped (listed already or too deep)\n", path.c_str());
        return;
    }
    if (budgetSpent || visitedFolders.size() > std::size_t(kMaxFoldersPerRoot))
    {
        if (!budgetSpent)
            logMessage(1, "Preset scan: stopped at \"%s\" (too many folders or files)\n", path.c_str());
        budgetSpent = true;
        return;
    }
    library->index->folders.emplace_back(path, modifiedNs(info));

    std::unique_ptr<ZvDirectoryIterator> iterator = iteratorFactory();
    iterator->open(path);
    std::string entry;
    bool isDirectory = false;
    auto& presets = library->presets;
    while (!cancelled() && iterator->next())
    {
        iterator->getCurrent(entry, isDirectory);
        if (entry.empty() || entry == "." || entry == "..")
            continue;
        if (++entriesListed > kMaxEntriesPerRoot)
        {
            if (!budgetSpent)
                logMessage(1, "Preset scan: stopped in \"%s\" (too many folders or files)\n", path.c_str());
            budgetSpent = true;
            break;
        }
        if (!isDirectory && plain && temporaryFileOwner(entry) != 0)
        {
            removeIfLeftByEndedWriter(path, entry);
            continue;
        }
        // Only files named as presets are looked at, let alone opened.
        if (!isDirectory && entry.find(kExtension) == std::string::npos)
            continue;
        const std::string entryPath = path + "/" + entry;
        struct stat linkInfo {};
        const bool isLink = ::lstat(entryPath.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
        if (isDirectory)
        {
            auto sub = std::make_unique<ZvPresetFolder>(nullptr, entry, entry, 0, factory);
            ZvPresetFolder& subFolder = *sub;
            folder.addChild(std::move(sub));
            if (plain && !isLink)
                scanFolder(subFolder, entryPath, factory, depth + 1, true);
            else
                linkedFolders.push_back({ &subFolder, entryPath, depth + 1 });
            continue;
        }
        struct stat fileInfo {};
        const bool known = isLink ? ::stat(entryPath.c_str(), &fileInfo) == 0 : (fileInfo = linkInfo, true);
        // FIFOs, devices and sockets are never opened.
        if (known && !S_ISREG(fileInfo.st_mode))
            continue;
        File seen;
        const File* before = nullptr;
        if (known)
        {
            seen.takeStat(fileInfo);
            seen.plain = plain && !isLink;
            if (previous != nullptr)
            {
                auto found = previous->files.find(entryPath);
                if (found != previous->files.end() && found->second.sameStat(fileInfo))
                {
                    before = &found->second;
                    seen.noRewrite = before->noRewrite;
                }
            }
        }
        int verdict = filter == nullptr ? 1 : -1;
        if (filter != nullptr && before != nullptr && before->record != nullptr
            && before->load == ZvPresetItem::Load::complete)
            verdict = filter->acceptRecord(*before->record);
        if (verdict < 0)
            verdict = filter->accept(entryPath) ? 1 : 0;
        if (verdict == 0)
            continue;
        if (known)
            library->index->files[entryPath] = std::move(seen);
        const std::size_t cut = entry.find(kExtension);
        auto item = std::make_unique<ZvPresetItem>(&folder, cut == std::string::npos ? entry : entry.substr(0, cut),
                                                   entry, static_cast<int>(presets.size()) + 1, factory);
        ZvPresetItem& added = *item;
        folder.addChild(std::move(item));
        presets.push_back(&added);
        if (before != nullptr && before->record != nullptr)
            added.adoptCachedRecord(before->record, before->load, before->version, before->whole);
    }
    folder.sortChildren();
}

void ZvGenericPresetManager::Scanner::assignUIDs()
{
    // A file that held its id at the last scan keeps it; then a file reached without a link keeps its id
    // before a link to it, or a copy of it, can claim that id; each in list order.
    std::vector<ZvPresetItem*> plainFiles, others;
    for (ZvPresetItem* item : library->presets)
    {
        if (cancelled())
            return;
        const auto found = library->index->files.find(item->getPath());
        const auto before = previous != nullptr ? previous->files.find(item->getPath()) : decltype(previous->files.end())();
        if (previous != nullptr && before != previous->files.end() && before->second.listedUID != 0
            && before->second.listedUID == item->getUID())
            assignUID(*item);
        else if (found != library->index->files.end() && found->second.plain)
            plainFiles.push_back(item);
        else
            others.push_back(item);
    }
    for (auto* list : { &plainFiles, &others })
        for (ZvPresetItem* item : *list)
            if (!cancelled())
                assignUID(*item);
}

bool ZvGenericPresetManager::isUnchangedSinceScan(const std::string& path) const
{
    const auto& files = library->index->files;
    const auto found = files.find(path);
    struct stat info {};
    if (found == files.end() || ::stat(path.c_str(), &info) != 0)
        return false;
    return found->second.sameStat(info);
}

void ZvGenericPresetManager::Scanner::assignUID(ZvPresetItem& item)
{
    auto& uidIndex = library->uidIndex;
    std::uint64_t id = item.getUID();
    if (item.getLoad() != ZvPresetItem::Load::complete)
        return; // unreadable, foreign or damaged: no id, never written
    if (id != 0 && uidIndex.count(id) == 0)
    {
        uidIndex[id] = &item;
        return;
    }
    const std::string path = item.getPath();
    const auto scanned = library->index->files.find(path);
    // No id: a new one, written only into a plain file read whole, of a version this code writes. A copy of a
    // file listed before (its id taken) keeps its file as it is: its own id lives in the list, and goes into
    // the file when that preset is saved.
    const fs::path folder = fs::path(path).parent_path();
    if (id == 0 && scanned != library->index->files.end() && scanned->second.plain && !scanned->second.noRewrite
        && item.isWholeRecord() && item.getLoadedVersion() <= ZvGenericPreset::kFormatVersion
        && ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0)
    {
        ZvGenericPreset record = *item.getPreset();
        record.assignNewUID();
        if (seam)
            seam(ScanPoint::beforeIdWrite, path);
        // A file saved since it was listed (by a command of this process, which writes under the same lock, or
        // by another process) is left as it is: the next scan reads it again.
        const auto writes = lockFileWrites();
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && scanned->second.sameStat(info)
            && writesBackByteForByte(*item.getPreset(), path, item.getLoadedVersion())
            && uidIndex.count(record.getUID()) == 0 && writeRecord(record, path))
        {
            item.setPreset(record);
            // The file now holds exactly the cached record: the next scan takes it over.
            if (::stat(path.c_str(), &info) == 0)
                scanned->second.takeStat(info);
            uidIndex[record.getUID()] = &item;
            return;
        }
    }
    if (id == 0 && scanned != library->index->files.end())
        scanned->second.noRewrite = true;
    // The content-derived id, made unique by the path where the content is listed twice.
    id = item.getPreset()->makeContentUID();
    const std::uint64_t salt = std::hash<std::string>()(path);
    while (uidIndex.count(id) != 0)
        id = mixed(id, salt);
    item.setCachedUID(id);
    uidIndex[id] = &item;
}

void ZvGenericPresetManager::clear()
{
    // Keeps the index: a clear followed by a rescan still knows the unchanged files.
    auto index = library->index;
    library = std::make_unique<Library>();
    library->index = std::move(index);
}

void ZvGenericPresetManager::adopt(std::unique_ptr<Library> scanned)
{
    std::swap(library, scanned);
    scanned.reset();
    notifyListeners(ListEvent::listChanged);
}

void ZvGenericPresetManager::notifyListeners(ListEvent event)
{
    const auto listeners = listListeners;
    for (const auto& [token, listener] : listeners)
        if (listener)
            listener(event);
}

int ZvGenericPresetManager::addListListener(ListListener listener)
{
    listListeners.emplace_back(nextListenerToken, std::move(listener));
    return nextListenerToken++;
}

void ZvGenericPresetManager::removeListListener(int token)
{
    listListeners.erase(std::remove_if(listListeners.begin(), listListeners.end(),
                                       [token](const auto& entry) { return entry.first == token; }),
                        listListeners.end());
}

void ZvGenericPresetManager::rescan()
{
    // The index of a list that a scan handed over and nobody took yet spares reading those files again.
    std::shared_ptr<const FileIndex> previous = library->index;
    if (background)
    {
        std::lock_guard<std::mutex> lock(background->mutex);
        if (background->result != nullptr)
            previous = background->result->index;
    }
    stopScan();
    Scanner scanner(iteratorFactory, filter, recordWriter, scanSeam, previous, nullptr);
    adopt(scanner.run(getFactoryRootPath(), getUserRootPath()));
}

void ZvGenericPresetManager::rescanAfterChange()
{
    // While the first list is read off this thread, it is read again with the change rather than here.
    if (!library->scanned && isScanning())
        return startRescan();
    rescan();
}

void ZvGenericPresetManager::startRescan()
{
    if (!library->scanned && library->roots.empty())
    {
        // Until the first list is in, the two roots stand empty: commands can save into them.
        library->roots.push_back(std::make_unique<ZvPresetFolder>(nullptr, "Factory Presets",
                                                                  getFactoryRootPath().string(), 0, true));
        library->roots.push_back(std::make_unique<ZvPresetFolder>(nullptr, "User Presets",
                                                                  getUserRootPath().string(), 0, false));
        for (int source = 1; source <= 2; ++source)
        {
            library->categories[source].push_back(library->roots[std::size_t(source - 1)].get());
            library->categories[0].push_back(library->roots[std::size_t(source - 1)].get());
        }
    }
    if (!background)
        background = std::make_unique<Background>();
    Background& b = *background;
    notifyListeners(ListEvent::scanStarted);
    std::shared_ptr<const FileIndex> previous = library->index;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        if (b.running)
        {
            b.again = true;
            return;
        }
        if (b.result != nullptr)
            previous = b.result->index;
    }
    if (b.thread.joinable())
        b.thread.join();
    b.cancel.store(false);
    b.running = true;
    b.again = false;
    bool listed = library->scanned;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        listed = listed || b.result != nullptr;
    }
    b.thread = std::thread([&b, iterators = iteratorFactory, presetFilter = filter, writer = recordWriter,
                            seam = scanSeam, factoryRoot = getFactoryRootPath(), userRoot = getUserRootPath(),
                            previous, listed]() mutable {
        // Folders that change while the scan lists them are listed again, a few times at most.
        for (int pass = 0;; ++pass)
        {
            Scanner scanner(iterators, presetFilter, writer, seam, previous, &b.cancel);
            std::unique_ptr<Library> scanned = scanner.run(factoryRoot, userRoot);
            const bool changedMeanwhile = scanned != nullptr && scanned->index->foldersChangedSince();
            std::lock_guard<std::mutex> lock(b.mutex);
            // A list the same as the one held is not handed over (nor freed on the message thread).
            if (scanned != nullptr && (!listed || previous == nullptr || !scanned->index->sameAs(*previous)))
            {
                previous = scanned->index;
                b.result = std::move(scanned);
                listed = true;
            }
            if (!b.cancel.load() && (b.again || changedMeanwhile) && pass < 3)
            {
                b.again = false;
                continue;
            }
            b.running = false;
            b.again = false;
            b.ended.notify_all();
            break;
        }
        if (seam)
            seam(ScanPoint::ended, {});
    });
}

bool ZvGenericPresetManager::takeFinishedScan(bool* stillRunning)
{
    if (stillRunning != nullptr)
        *stillRunning = false;
    if (!background)
        return false;
    Background& b = *background;
    std::unique_ptr<Library> scanned;
    bool running = false;
    {
        // One look at both: a scan that ends right after this look leaves its list for the next one.
        std::lock_guard<std::mutex> lock(b.mutex);
        scanned = std::move(b.result);
        running = b.running;
    }
    if (stillRunning != nullptr)
        *stillRunning = running;
    if (scanSeam)
        scanSeam(ScanPoint::stateRead, {});
    if (!running && b.thread.joinable())
        b.thread.join();
    if (scanned == nullptr)
        return false;
    adopt(std::move(scanned));
    return true;
}

bool ZvGenericPresetManager::isScanning() const
{
    if (!background)
        return false;
    std::lock_guard<std::mutex> lock(background->mutex);
    return background->running;
}

bool ZvGenericPresetManager::hasScanned() const
{
    return library->scanned;
}

bool ZvGenericPresetManager::waitForScan(std::chrono::milliseconds limit)
{
    if (background)
    {
        std::unique_lock<std::mutex> lock(background->mutex);
        if (!background->ended.wait_for(lock, limit, [this] { return !background->running; }))
            return false;
    }
    takeFinishedScan();
    return true;
}

void ZvGenericPresetManager::stopScan()
{
    if (!background)
        return;
    background->cancel.store(true);
    if (background->thread.joinable())
        background->thread.join();
    std::lock_guard<std::mutex> lock(background->mutex);
    background->result.reset();
    background->running = false;
    background->again = false;
}

std::unique_lock<std::mutex> ZvGenericPresetManager::lockFileWrites()
{
    // Its destructor does nothing: a write in an exit handler still finds it.
    static std::mutex writes;
    return std::unique_lock<std::mutex>(writes);
}

bool ZvGenericPresetManager::writeRecord(const ZvGenericPreset& record, const fs::path& path)
{
    try
    {
        const auto writes = lockFileWrites();
        return recordWriter(record, path);
    }
    catch (...)
    {
        return false;
    }
}

// --- Lookups ------------------------------------------------------------------------------------------------

const std::vector<ZvPresetFolder*>& ZvGenericPresetManager::categoriesOf(int source) const
{
    static const std::vector<ZvPresetFolder*> none;
    return source >= 0 && source <= 2 ? library->categories[source] : none;
}

ZvGenericPresetManager::CategoryInfo ZvGenericPresetManager::findCategory(int category) const
{
    if (category < 0)
        return {};
    const auto& list = categoriesOf(category >> 16);
    const std::size_t index = std::size_t(category & 0xFFFF);
    if (index >= list.size())
        return {};
    ZvPresetFolder* folder = list[index];
    return { folder, folder->isFactory(), folder->getParent() == nullptr ? 1 : 2 };
}

ZvPresetItem* ZvGenericPresetManager::findItem(int category, int index) const
{
    if (category < 0)
    {
        const std::uint64_t id = (std::uint64_t(std::uint32_t(category)) << 32) | std::uint32_t(index);
        const auto found = library->uidIndex.find(id);
        return found != library->uidIndex.end() ? found->second : nullptr;
    }
    const CategoryInfo info = findCategory(category);
    return info.folder != nullptr ? info.folder->getPresetChild(index) : nullptr;
}

int ZvGenericPresetManager::getNumCategories(int source)
{
    if (source == 0)
        return static_cast<int>(library->categories[0].size());
    return static_cast<int>(categoriesOf(source).size());
}

std::string ZvGenericPresetManager::getCategoryName(int category)
{
    const CategoryInfo info = findCategory(category);
    if (info.folder == nullptr)
        return {};
    if (info.kind == 1)
        return "\t" + (info.folder->getName().empty() ? std::string(info.factory ? "Factory" : "User")
                                                      : info.folder->getName());
    return "\t\t" + info.folder->getName();
}

int ZvGenericPresetManager::getNumEntriesInCategory(int category)
{
    const CategoryInfo info = findCategory(category);
    return info.folder != nullptr ? info.folder->getNumChildren() : 0;
}

std::string ZvGenericPresetManager::getPresetName(int category, int index)
{
    const ZvPresetItem* item = findItem(category, index);
    return item != nullptr ? item->getName() : std::string();
}

std::uint64_t ZvGenericPresetManager::getPresetUID(int category, int index)
{
    ZvPresetItem* item = findItem(category, index);
    return item != nullptr ? item->getUID() : 0;
}

const ZvGenericPreset* ZvGenericPresetManager::getPreset(int category, int index)
{
    ZvPresetItem* item = findItem(category, index);
    return item != nullptr ? item->getPreset() : nullptr;
}

std::string ZvGenericPresetManager::getSourceTypeName(int source)
{
    switch (source)
    {
    case 0: return "All";
    case 1: return "Factory";
    case 2: return "User";
    default: return {};
    }
}

SettingLocator ZvGenericPresetManager::getCategoryPosition(int source, const SettingLocator& locator)
{
    const ZvPresetItem* item = findItem(locator);
    if (item == nullptr)
        return locator;
    const ZvPresetFolder* parent = item->getParent();
    // Presets below the first folder level belong to no category.
    if (parent != nullptr && parent->getParent() != nullptr && parent->getParent()->getParent() != nullptr)
        return { locator.first, locator.second, false, locator.spare };
    int sum = 0;
    for (const ZvPresetItem* folder = parent; folder != nullptr; folder = folder->getParent())
    {
        sum += folder->getPositionInFolder();
        if (folder->getParent() != nullptr)
            continue;
        if (folder->isFactory() && source == 2)
            sum = 0;
        if (!folder->isFactory() && source == 0)
            sum += getNumCategories(1);
        if (!folder->isFactory() && source == 1)
            sum = 0;
    }
    return { sum, static_cast<std::uint32_t>(item->getPositionInFolder()), locator.valid, locator.spare };
}

int ZvGenericPresetManager::getNumPresets() const
{
    return static_cast<int>(library->presets.size());
}

ZvPresetItem* ZvGenericPresetManager::getPresetItem(int position) const
{
    return position >= 0 && position < getNumPresets() ? library->presets[std::size_t(position)] : nullptr;
}

const ZvGenericPreset* ZvGenericPresetManager::getPresetAt(int position)
{
    ZvPresetItem* item = getPresetItem(position);
    return item != nullptr ? item->getPreset() : nullptr;
}

ZvPresetFolder* ZvGenericPresetManager::getRootFolder(int which) const
{
    return which >= 0 && std::size_t(which) < library->roots.size() ? library->roots[std::size_t(which)].get() : nullptr;
}

int ZvGenericPresetManager::getPresetListIndex(const SettingLocator& locator) const
{
    const ZvPresetItem* item = findItem(locator);
    return item != nullptr ? item->getListPosition() : 0;
}

SettingLocator ZvGenericPresetManager::getPresetLocator(int position) const
{
    ZvPresetItem* item = getPresetItem(position);
    return item != nullptr ? SettingLocator::fromUID(item->getUID()) : SettingLocator{};
}

int ZvGenericPresetManager::findPresetIndexByPath(const std::string& path) const
{
    for (const auto& root : library->roots)
        if (ZvPresetItem* found = root->findByPath(path))
            return found->getListPosition();
    return -1;
}

// --- File operations ----------------------------------------------------------------------------------------

void ZvGenericPresetManager::beginCommand()
{
    lastFailure = Failure::none;
    lastError.clear();
}

bool ZvGenericPresetManager::fail(Failure why, int error)
{
    lastFailure = why;
    lastError = error != 0 ? std::error_code(error, std::generic_category()) : std::error_code();
    return false;
}

bool ZvGenericPresetManager::writeForCommand(const ZvGenericPreset& record, const fs::path& path)
{
    errno = 0;
    return writeRecord(record, path) || fail(Failure::file, errno);
}

bool ZvGenericPresetManager::revealPresetFile(int category, int index)
{
    const ZvPresetItem* item = findItem(category, index);
    return item != nullptr && revealer(item->getPath());
}

bool ZvGenericPresetManager::isInsideItsRoot(const ZvPresetItem& entry) const
{
    const ZvPresetFolder* parent = entry.getParent();
    if (parent == nullptr)
        return false;
    return ZvPresetFileOperations::isWithinFolder(entry.isFactory() ? getFactoryRootPath() : getUserRootPath(), parent->getPath());
}

ZvPresetItem* ZvGenericPresetManager::findAgainIfChanged(ZvPresetItem* item)
{
    if (item == nullptr || isUnchangedSinceScan(item->getPath()))
        return item;
    // Another manager renamed, replaced or saved the file since the last scan: the preset is found again.
    const std::uint64_t id = item->getUID();
    rescan();
    return id != 0 ? findItem(SettingLocator::fromUID(id)) : nullptr;
}

bool ZvGenericPresetManager::deletePreset(int category, int index)
{
    beginCommand();
    const ZvPresetItem* item = findAgainIfChanged(findItem(category, index));
    if (item == nullptr)
        return fail(Failure::missing);
    if (!isInsideItsRoot(*item))
        return fail(Failure::notAllowed);
    if (!ZvPresetFileOperations::moveFileToTrash(item->getPath()))
        return fail(Failure::file);
    rescanAfterChange();
    return true;
}

bool ZvGenericPresetManager::renamePreset(int category, int index, const std::string& newName)
{
    beginCommand();
    const ZvPresetItem* item = findAgainIfChanged(findItem(category, index));
    if (item == nullptr)
        return fail(Failure::missing);
    if (!isInsideItsRoot(*item))
        return fail(Failure::notAllowed);
    const fs::path folder = item->getParent()->getPath();
    const auto target = ZvPresetFileOperations::childPath(folder, newName, kExtension);
    if (!target)
        return fail(Failure::name);
    const fs::path current = item->getPath();
    if (target->filename() == current.filename())
        return true;
    // Another preset of that name stays as it is.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(*target, ec)) && !sameEntry(*target, current))
        return fail(Failure::nameTaken);
    errno = 0;
    if (!ZvPresetFileOperations::renameFileInFolder(folder, item->getFileName(), target->filename().string()))
        return fail(Failure::file, errno);
    rescanAfterChange();
    return true;
}

bool ZvGenericPresetManager::createCategory(const std::string& name)
{
    beginCommand();
    const fs::path userRoot = getUserRootPath();
    const auto target = ZvPresetFileOperations::childPath(userRoot, name);
    if (!target)
        return fail(Failure::name);
    std::error_code ec;
    fs::create_directories(userRoot, ec);
    if (!ZvPresetFileOperations::createDirectory(*target))
        return fail(fs::exists(fs::symlink_status(*target, ec)) ? Failure::nameTaken : Failure::file);
    rescanAfterChange();
    return true;
}

bool ZvGenericPresetManager::renameCategory(int category, const std::string& newName)
{
    beginCommand();
    const CategoryInfo info = findCategory(category);
    if (info.kind != 2)
        return fail(info.kind == 1 ? Failure::notAllowed : Failure::missing); // a root keeps its name
    const fs::path parent = info.folder->getParent()->getPath();
    const auto target = ZvPresetFileOperations::childPath(parent, newName);
    if (!target)
        return fail(Failure::name);
    errno = 0;
    if (!ZvPresetFileOperations::renameFileInFolder(parent, info.folder->getFileName(), target->filename().string()))
        return fail(Failure::file, errno);
    rescanAfterChange();
    return true;
}

bool ZvGenericPresetManager::deleteCategory(int category)
{
    beginCommand();
    const CategoryInfo info = findCategory(category);
    if (info.kind == 0)
        return fail(Failure::missing);
    // Roots (every User preset) and Factory folders are never trashed.
    if (info.kind != 2 || info.factory)
        return fail(Failure::notAllowed);
    if (!ZvPresetFileOperations::moveFileToTrash(info.folder->getPath()))
        return fail(Failure::file);
    rescanAfterChange();
    return true;
}

bool ZvGenericPresetManager::savePresetAs(int category, const std::string& name, const ZvGenericPreset& record)
{
    beginCommand();
    const CategoryInfo info = findCategory(category);
    if (info.folder == nullptr)
        return fail(Failure::missing);
    const fs::path folder = info.folder->getPath();
    const auto target = ZvPresetFileOperations::childPath(folder, name, kExtension);
    if (!target)
        return fail(Failure::name);
    if (!ZvPresetFileOperations::isWithinFolder(info.factory ? getFactoryRootPath() : getUserRootPath(), folder))
        return fail(Failure::notAllowed);
    std::error_code ec;
    fs::create_directories(folder, ec);

    ZvGenericPreset copy = record;
    // An id that already names another preset (or none) becomes a new one.
    if (const ZvPresetItem* owner = copy.getUID() != 0 ? findItem(SettingLocator::fromUID(copy.getUID())) : nullptr;
        copy.getUID() == 0 || (owner != nullptr && !sameEntry(owner->getPath(), *target)))
        copy.assignNewUID();
    if (!writeForCommand(copy, *target))
        return false;
    rescanAfterChange();
    return true;
}

bool ZvGenericPresetManager::savePreset(int category, int index, const ZvGenericPreset& record)
{
    beginCommand();
    ZvPresetItem* item = findAgainIfChanged(findItem(category, index));
    if (item == nullptr)
        return fail(Failure::missing);
    if (item->isFactory())
    {
        const CategoryInfo root = findCategory(kUserRootCategory);
        if (root.folder == nullptr)
            return fail(Failure::missing);
        const fs::path folder = root.folder->getPath();
        std::error_code ec;
        fs::create_directories(folder, ec);
        ZvGenericPreset copy = record;
        copy.assignNewUID();
        // "<name> copy", then "<name> copy 2", ...: an empty file reserves the first free name, so that a
        // copy never replaces a file.
        for (int n = 1; n < 10000; ++n)
        {
            const auto target = ZvPresetFileOperations::childPath(
                folder, item->getName() + " copy" + (n > 1 ? " " + std::to_string(n) : std::string()), kExtension);
            if (!target)
                return fail(Failure::name);
            const int fd = ::open(target->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return fail(Failure::file, errno);
            ::close(fd);
            if (!writeForCommand(copy, *target))
            {
                ::unlink(target->c_str());
                return false;
            }
            rescanAfterChange();
            return true;
        }
        return fail(Failure::nameTaken);
    }
    if (!isInsideItsRoot(*item))
        return fail(Failure::notAllowed);
    ZvGenericPreset copy = record;
    copy.setUID(item->getUID());
    if (!writeForCommand(copy, item->getPath()))
        return false;
    item->setPreset(copy);
    rescanAfterChange();
    return true;
}
