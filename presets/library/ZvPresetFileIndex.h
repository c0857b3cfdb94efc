#pragma once

// The manager's list of one scan and what that scan read of each file and folder. A scan builds both on its own
// thread; once it has ended neither changes, so later scans (on any thread) read the index while the message
// thread reads the list it took.

#include "presets/ZvGenericPresetManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>

inline std::int64_t zvModifiedNs(const struct ::stat& info)
{
    return std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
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
            if (::stat(path.c_str(), &info) != 0 || zvModifiedNs(info) != modified)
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
    // Files the commands changed since the scan, by path (a file gone has inode 0). The index stays as the scan
    // left it, as later scans share it.
    std::unordered_map<std::string, FileIndex::File> changed;
    // Items the commands added since the scan; they sort after the scan's among equal display paths.
    int added = 0;
    bool scanned = false;
};
