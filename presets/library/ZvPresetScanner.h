#pragma once

// One scan of both trees into a new list, on whichever thread runs it (the message thread's rescan or the
// background scan's thread). It reads only files that changed since the previous index, writes ids into id-less
// files (see ZvPresetIds.h) and touches nothing of the manager. It lists regular files whose names hold ".zvpreset"
// only, each real folder once (folders reached through a link after all others), at most 4096 folders and 65536
// entries per root.

#include "presets/library/ZvPresetFileIndex.h"

#include <atomic>
#include <filesystem>
#include <set>

class ZvGenericPresetManager::Scanner
{
public:
    Scanner(IteratorFactory iterators, Filter* presetFilter, RecordWriter writer, ScanSeam scanSeam,
            std::shared_ptr<const FileIndex> previousIndex, const std::atomic<bool>* cancelFlag)
        : iteratorFactory(std::move(iterators)), filter(presetFilter), recordWriter(std::move(writer)),
          seam(std::move(scanSeam)), previous(std::move(previousIndex)), cancel(cancelFlag)
    {
    }

    // Null when cancelled. A null writer writes no ids.
    std::unique_ptr<Library> run(const std::filesystem::path& factoryRoot, const std::filesystem::path& userRoot);

private:
    using File = FileIndex::File;

    bool cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
    std::unique_ptr<ZvPresetFolder> scanRoot(const std::filesystem::path& path, const char* name, bool factory);
    // plain: the folder was reached from its root without a symbolic link.
    void scanFolder(ZvPresetFolder& folder, const std::string& path, bool factory, int depth, bool plain);
    // Gives every listed record a unique id, plain files first, each in list order.
    void assignUIDs();
    void assignUID(ZvPresetItem& item);
    bool writeRecord(const ZvGenericPreset& record, const std::filesystem::path& path)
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
    // Where the library's write lock lives.
    std::filesystem::path userRoot;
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
