/*
 * Walks the Factory and User roots into two folder trees and one flat list, and returns them as a
 * Library whose index remembers what was read of each file and folder. Each root is walked depth
 * first, with folders behind links queued until the rest is done. The flat list is then sorted
 * before ids are given out, because ids are claimed in list order, and only after that are records
 * and ids copied into the index. The previous scan's index, if there is one, lets unchanged files
 * reuse their records.
 */
#include "presets/library/ZvPresetScanner.h"

#include "core/log/ZvDebugLog.h"
#include "presets/library/ZvStaleTemporaryFiles.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace
{
// The root has depth 0, so a folder at depth 16 is still listed and one at depth 17 is skipped.
constexpr int kMaxFolderDepth = 16;
// What one root's scan lists at most, whatever its links lead to.
constexpr int kMaxFoldersPerRoot = 4096;
// Counts files that are no presets too, since it limits the walking and not just the list.
constexpr int kMaxEntriesPerRoot = 65536;
}

std::unique_ptr<ZvGenericPresetManager::Library> ZvGenericPresetManager::Scanner::run(const fs::path& factoryRoot,
                                                                                      const fs::path& userRootPath)
{
    // Kept for assignUID, which takes the library's write lock on this folder.
    userRoot = userRootPath;
    library = std::make_unique<Library>();
    library->roots.push_back(scanRoot(factoryRoot, "Factory Presets", true));
    library->roots.push_back(scanRoot(userRootPath, "User Presets", false));
    if (cancelled())
        return nullptr;
    auto& presets = library->presets;
    // Equal display paths keep the order of the scan.
    std::sort(presets.begin(), presets.end(), listOrderLess);
    for (std::size_t i = 0; i < presets.size(); ++i)
        presets[i]->setListPosition(static_cast<int>(i));
    assignUIDs();
    // assignUIDs stops early when cancelled and leaves items without ids, so such a list is
    // dropped whole.
    if (cancelled())
        return nullptr;

    // The records read go into the index, for the next scan of the unchanged files.
    for (ZvPresetItem* item : presets)
    {
        auto found = library->index->files.find(item->getPath());
        // A link whose target could not be read has no index entry, and an item not loaded yet has
        // nothing to hand on.
        if (found != library->index->files.end() && item->getLoad() != ZvPresetItem::Load::notYet)
        {
            found->second.load = item->getLoad();
            found->second.version = item->getLoadedVersion();
            found->second.whole = item->isWholeRecord();
            found->second.record = item->getFileRecord();
            found->second.listedUID = item->getUID();
        }
    }
    // Source 1 is roots[0] and source 2 is roots[1]; source 0 becomes the Factory list followed by
    // the User list. Only a root and its direct subfolders become categories.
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
    // The library is a member, so it has to be moved out explicitly.
    return std::move(library);
}

std::unique_ptr<ZvPresetFolder> ZvGenericPresetManager::Scanner::scanRoot(const fs::path& path, const char* name,
                                                                          bool factory)
{
    auto root = std::make_unique<ZvPresetFolder>(nullptr, name, path.string(), 0, factory);
    // Cleared for each root, so a folder reachable from both roots is listed under both.
    visitedFolders.clear();
    entriesListed = 0;
    budgetSpent = false;
    // Folders reached through a link are listed after every folder reached without one, nearest first.
    linkedFolders.clear();
    scanFolder(*root, path.string(), factory, 0, true);
    // Goes by index because scanFolder appends further linked folders to this list while the loop
    // runs.
    for (std::size_t i = 0; i < linkedFolders.size(); ++i)
    {
        // A copy, as a reference could dangle once the list grows.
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
    // Device and inode name a folder whatever path led to it, which ends link loops. Depth is
    // tested first, so a folder that is too deep is not marked as visited and can still be listed
    // through a shorter way.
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
    // The time was read before the listing, so a later change to the folder shows up in
    // foldersChangedSince.
    library->index->folders.emplace_back(path, zvModifiedNs(info));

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
        // Tested before the extension, so that such a file is never listed, whether or not it gets
        // removed.
        if (!isDirectory && plain && ZvStaleTemporaryFiles::ownerOf(entry) != 0)
        {
            ZvStaleTemporaryFiles::removeIfLeftByEndedWriter(path, entry);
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
        // A link is judged by its target. If lstat failed, the zeroed mode is not a regular file
        // and the entry is skipped below.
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
                    // The file is the same one, so an id that could not be written is not tried
                    // again.
                    seen.noRewrite = before->noRewrite;
                }
            }
        }
        // 1 lists the file, 0 leaves it out, and below 0 the filter has to be asked by path. A
        // cached complete record is tried first.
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
        // Cuts at the first extension in the name, as updateListEntry does, so both give a file
        // the same display name.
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
