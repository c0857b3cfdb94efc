// The file commands of the preset server (save, save as, rename, delete, categories). Message thread; each
// change of the library goes under its write lock (ZvLibraryWriteLock). After a success a preset command reads
// the entries it changed again (ZvPresetListUpdate.cpp); a category command, which renumbers, rescans. Saves
// replace a link itself, never its target; saving over a Factory preset makes the first free "<name> copy",
// "<name> copy 2", ... in the User root. A preset whose file changed since the scan is found again by its id.

#include "presets/ZvGenericPresetManager.h"

#include "presets/ZvPresetFileOperations.h"
#include "presets/library/ZvBackgroundScan.h"
#include "presets/library/ZvPresetScanner.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

bool ZvGenericPresetManager::isUnchangedSinceScan(const std::string& path) const
{
    const FileIndex::File* seen = nullptr;
    if (const auto changed = library->changed.find(path); changed != library->changed.end())
        seen = &changed->second;
    else if (const auto found = library->index->files.find(path); found != library->index->files.end())
        seen = &found->second;
    struct stat info {};
    return seen != nullptr && ::stat(path.c_str(), &info) == 0 && seen->sameStat(info);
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

std::optional<ZvLibraryWriteLock> ZvGenericPresetManager::lockForCommand()
{
    std::optional<ZvLibraryWriteLock> writes(std::in_place, getUserRootPath());
    if (writes->held())
        return writes;
    fail(Failure::file, EWOULDBLOCK);
    return std::nullopt;
}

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

bool ZvGenericPresetManager::writeForCommandLocked(const ZvGenericPreset& record, const fs::path& path)
{
    errno = 0;
    return writeRecord(record, path) || fail(Failure::file, errno);
}

bool ZvGenericPresetManager::writeForCommand(const ZvGenericPreset& record, const fs::path& path)
{
    const auto writes = lockForCommand();
    return writes && writeForCommandLocked(record, path);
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

ZvPresetItem* ZvGenericPresetManager::findForCommand(int category, int index)
{
    ZvPresetItem* item = findItem(category, index);
    const SettingLocator asked{ category, std::uint32_t(index), true, 0 };
    if (item == nullptr && asked.isUID() && !library->scanned)
    {
        // The first list is still being read off this thread: read the files here, without writing ids, so
        // that a preset on disk is never taken for gone. The scan's list replaces this one when it is in.
        Scanner scanner(iteratorFactory, filter, nullptr, nullptr, library->index, nullptr);
        std::unique_ptr<Library> read = scanner.run(getFactoryRootPath(), getUserRootPath());
        // Still not the scan's list: what waits for that goes on waiting.
        read->scanned = false;
        adopt(std::move(read));
        item = findItem(asked);
    }
    return findAgainIfChanged(item);
}

bool ZvGenericPresetManager::deletePreset(int category, int index)
{
    beginCommand();
    const ZvPresetItem* item = findForCommand(category, index);
    if (item == nullptr)
        return fail(Failure::missing);
    if (!isInsideItsRoot(*item))
        return fail(Failure::notAllowed);
    {
        const auto writes = lockForCommand();
        if (!writes)
            return false;
        if (!ZvPresetFileOperations::moveFileToTrash(item->getPath()))
            return fail(Failure::file);
    }
    updateListEntry(*item->getParent(), std::string(item->getFileName()));
    afterListUpdate();
    return true;
}

bool ZvGenericPresetManager::renamePreset(int category, int index, const std::string& newName)
{
    beginCommand();
    const ZvPresetItem* item = findForCommand(category, index);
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
    {
        const auto writes = lockForCommand();
        if (!writes)
            return false;
        // Another preset of that name stays as it is.
        std::error_code ec;
        if (fs::exists(fs::symlink_status(*target, ec)) && !ZvPresetFileOperations::isSameEntry(*target, current))
            return fail(Failure::nameTaken);
        errno = 0;
        if (!ZvPresetFileOperations::renameFileInFolder(folder, item->getFileName(), target->filename().string()))
            return fail(Failure::file, errno);
    }
    ZvPresetFolder& parent = *item->getParent();
    updateListEntry(parent, std::string(item->getFileName()));
    updateListEntry(parent, target->filename().string());
    afterListUpdate();
    return true;
}

bool ZvGenericPresetManager::createCategory(const std::string& name)
{
    beginCommand();
    const fs::path userRoot = getUserRootPath();
    const auto target = ZvPresetFileOperations::childPath(userRoot, name);
    if (!target)
        return fail(Failure::name);
    {
        const auto writes = lockForCommand();
        if (!writes)
            return false;
        std::error_code ec;
        fs::create_directories(userRoot, ec);
        if (!ZvPresetFileOperations::createDirectory(*target))
            return fail(fs::exists(fs::symlink_status(*target, ec)) ? Failure::nameTaken : Failure::file);
    }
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
    {
        const auto writes = lockForCommand();
        if (!writes)
            return false;
        errno = 0;
        if (!ZvPresetFileOperations::renameFileInFolder(parent, info.folder->getFileName(), target->filename().string()))
            return fail(Failure::file, errno);
    }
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
    {
        const auto writes = lockForCommand();
        if (!writes)
            return false;
        if (!ZvPresetFileOperations::moveFileToTrash(info.folder->getPath()))
            return fail(Failure::file);
    }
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
        copy.getUID() == 0 || (owner != nullptr && !ZvPresetFileOperations::isSameEntry(owner->getPath(), *target)))
        copy.assignNewUID();
    if (!writeForCommand(copy, *target))
        return false;
    updateListEntry(*info.folder, target->filename().string());
    afterListUpdate();
    return true;
}

bool ZvGenericPresetManager::savePreset(int category, int index, const ZvGenericPreset& record)
{
    beginCommand();
    ZvPresetItem* item = findForCommand(category, index);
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
        const auto writes = lockForCommand();
        if (!writes)
            return false;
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
            if (!writeForCommandLocked(copy, *target))
            {
                ::unlink(target->c_str());
                return false;
            }
            updateListEntry(*root.folder, target->filename().string());
            afterListUpdate();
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
    updateListEntry(*item->getParent(), std::string(item->getFileName()));
    afterListUpdate();
    return true;
}
