#include "presets/ZvGenericPresetManager.h"

#include "core/log/ZvDebugLog.h"
#include "presets/ZvPresetFileOperations.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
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
}

ZvGenericPresetManager::ZvGenericPresetManager(IteratorFactory factory, Filter* presetFilter)
    : iteratorFactory(std::move(factory)), filter(presetFilter)
{
    setRecordWriter(nullptr);
    setRevealer(nullptr);
}

ZvGenericPresetManager::~ZvGenericPresetManager() = default;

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
    // The folders of $XDG_DATA_DIRS are the only ones searched; entries that are no absolute path, and the user's
    // own folder (which holds no Factory presets), do not count. A list with none left counts as unset.
    const auto search = [&](const std::string& list) {
        fs::path last;
        std::size_t start = 0;
        while (start <= list.size())
        {
            const std::size_t end = std::min(list.find(':', start), list.size());
            const std::string entry = list.substr(start, end - start);
            start = end + 1;
            if (entry.empty() || entry[0] != '/' || sameEntry(fs::path(entry) / tail, user))
                continue;
            std::error_code ec;
            if (fs::is_directory(fs::path(entry) / tail, ec))
                return fs::path(entry) / tail;
            last = fs::path(entry) / tail;
        }
        // None holds the library: the least important folder, where a package would put it.
        return last;
    };
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    if (dirs != nullptr && dirs[0] != '\0')
    {
        const fs::path found = search(dirs);
        if (!found.empty())
            return found;
    }
    return search("/usr/local/share:/usr/share");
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

void ZvGenericPresetManager::clear()
{
    // Keeps currentScan: a clear followed by a rescan still knows the unchanged files.
    presets.clear();
    uidIndex.clear();
    for (auto& list : categories)
        list.clear();
    roots.clear();
}

void ZvGenericPresetManager::rescan()
{
    // The records read by the last scan go with what it knew of their files.
    for (ZvPresetItem* item : presets)
    {
        auto found = currentScan.find(item->getPath());
        if (found != currentScan.end() && item->getLoad() != ZvPresetItem::Load::notYet)
        {
            found->second.load = item->getLoad();
            found->second.version = item->getLoadedVersion();
            found->second.whole = item->isWholeRecord();
            found->second.record = item->takeCachedRecord();
        }
    }
    previousScan = std::move(currentScan);
    currentScan.clear();
    clear();
    roots.push_back(scanRoot(getFactoryRootPath(), "Factory Presets", true));
    roots.push_back(scanRoot(getUserRootPath(), "User Presets", false));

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

    for (int source = 1; source <= 2; ++source)
    {
        ZvPresetFolder* root = roots[std::size_t(source - 1)].get();
        auto& list = categories[source];
        list.push_back(root);
        for (int i = 0; i < root->getNumSubFolders(); ++i)
            list.push_back(root->getSubFolder(i));
        categories[0].insert(categories[0].end(), list.begin(), list.end());
    }
}

std::unique_ptr<ZvPresetFolder> ZvGenericPresetManager::scanRoot(const fs::path& path, const char* name, bool factory)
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

void ZvGenericPresetManager::scanFolder(ZvPresetFolder& folder, const std::string& path, bool factory, int depth,
                                        bool plain)
{
    struct stat info {};
    if (!iteratorFactory || ::stat(path.c_str(), &info) != 0)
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

    std::unique_ptr<ZvDirectoryIterator> iterator = iteratorFactory();
    iterator->open(path);
    std::string entry;
    bool isDirectory = false;
    while (iterator->next())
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
        ScannedFile seen;
        ScannedFile* before = nullptr;
        if (known)
        {
            seen.takeStat(fileInfo);
            seen.plain = plain && !isLink;
            auto found = previousScan.find(entryPath);
            if (found != previousScan.end())
            {
                if (found->second.sameStat(fileInfo))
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
            currentScan[entryPath] = std::move(seen);
        const std::size_t cut = entry.find(kExtension);
        auto item = std::make_unique<ZvPresetItem>(&folder, cut == std::string::npos ? entry : entry.substr(0, cut),
                                                   entry, static_cast<int>(presets.size()) + 1, factory);
        ZvPresetItem& added = *item;
        folder.addChild(std::move(item));
        presets.push_back(&added);
        if (before != nullptr && before->record != nullptr)
            added.adoptCachedRecord(std::move(before->record), before->load, before->version, before->whole);
    }
    folder.sortChildren();
}

void ZvGenericPresetManager::assignUIDs()
{
    // A file reached without a link keeps its id before a link to it, or a copy of it, can claim that id.
    std::vector<ZvPresetItem*> others;
    for (ZvPresetItem* item : presets)
    {
        const auto found = currentScan.find(item->getPath());
        if (found != currentScan.end() && found->second.plain)
            assignUID(*item);
        else
            others.push_back(item);
    }
    for (ZvPresetItem* item : others)
        assignUID(*item);
}

bool ZvGenericPresetManager::isUnchangedSinceScan(const std::string& path) const
{
    const auto found = currentScan.find(path);
    struct stat info {};
    if (found == currentScan.end() || ::stat(path.c_str(), &info) != 0)
        return false;
    return found->second.sameStat(info);
}

void ZvGenericPresetManager::ScannedFile::takeStat(const struct ::stat& info)
{
    device = info.st_dev;
    inode = info.st_ino;
    size = info.st_size;
    modifiedS = info.st_mtim.tv_sec;
    modifiedNs = info.st_mtim.tv_nsec;
    changedS = info.st_ctim.tv_sec;
    changedNs = info.st_ctim.tv_nsec;
}

bool ZvGenericPresetManager::ScannedFile::sameStat(const struct ::stat& info) const
{
    return std::uint64_t(info.st_dev) == device && std::uint64_t(info.st_ino) == inode && info.st_size == size
        && info.st_mtim.tv_sec == modifiedS && info.st_mtim.tv_nsec == modifiedNs && info.st_ctim.tv_sec == changedS
        && info.st_ctim.tv_nsec == changedNs;
}

void ZvGenericPresetManager::assignUID(ZvPresetItem& item)
{
    std::uint64_t id = item.getUID();
    if (item.getLoad() != ZvPresetItem::Load::complete)
        return; // unreadable, foreign or damaged: no id, never written
    if (id != 0 && uidIndex.count(id) == 0)
    {
        uidIndex[id] = &item;
        return;
    }
    // No id, or the id of a file listed before (a copy): a new one, written only into a plain file read
    // whole, of a version this code writes, and never over the other file.
    const std::string path = item.getPath();
    const auto scanned = currentScan.find(path);
    const fs::path folder = fs::path(path).parent_path();
    if (scanned != currentScan.end() && scanned->second.plain && !scanned->second.noRewrite && item.isWholeRecord()
        && item.getLoadedVersion() <= ZvGenericPreset::kFormatVersion && ::access(path.c_str(), W_OK) == 0
        && ::access(folder.c_str(), W_OK) == 0
        && writesBackByteForByte(*item.getPreset(), path, item.getLoadedVersion()))
    {
        ZvGenericPreset record = *item.getPreset();
        record.assignNewUID();
        struct stat info {};
        if (writeRecord(record, path))
        {
            item.setPreset(record);
            // The file now holds exactly the cached record: the next scan takes it over.
            if (::stat(path.c_str(), &info) == 0)
                scanned->second.takeStat(info);
            uidIndex[record.getUID()] = &item;
            return;
        }
    }
    if (scanned != currentScan.end())
        scanned->second.noRewrite = true;
    // The content-derived id, made unique by the path where the content is listed twice.
    id = item.getPreset()->makeContentUID();
    const std::uint64_t salt = std::hash<std::string>()(path);
    while (uidIndex.count(id) != 0)
        id = mixed(id, salt);
    item.setCachedUID(id);
    uidIndex[id] = &item;
}

bool ZvGenericPresetManager::writeRecord(const ZvGenericPreset& record, const fs::path& path)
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

// --- Lookups ------------------------------------------------------------------------------------------------

const std::vector<ZvPresetFolder*>& ZvGenericPresetManager::categoriesOf(int source) const
{
    static const std::vector<ZvPresetFolder*> none;
    return source >= 0 && source <= 2 ? categories[source] : none;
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
        const auto found = uidIndex.find(id);
        return found != uidIndex.end() ? found->second : nullptr;
    }
    const CategoryInfo info = findCategory(category);
    return info.folder != nullptr ? info.folder->getPresetChild(index) : nullptr;
}

int ZvGenericPresetManager::getNumCategories(int source)
{
    if (source == 0)
        return static_cast<int>(categories[0].size());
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

ZvPresetItem* ZvGenericPresetManager::getPresetItem(int position) const
{
    return position >= 0 && position < getNumPresets() ? presets[std::size_t(position)] : nullptr;
}

const ZvGenericPreset* ZvGenericPresetManager::getPresetAt(int position)
{
    ZvPresetItem* item = getPresetItem(position);
    return item != nullptr ? item->getPreset() : nullptr;
}

ZvPresetFolder* ZvGenericPresetManager::getRootFolder(int which) const
{
    return which >= 0 && std::size_t(which) < roots.size() ? roots[std::size_t(which)].get() : nullptr;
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
    for (const auto& root : roots)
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
    rescan();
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
    rescan();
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
    rescan();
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
    rescan();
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
    rescan();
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
    rescan();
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
            rescan();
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
    rescan();
    return true;
}
