#include "presets/library/ZvPresetIds.h"

#include "presets/library/ZvPresetScanSeam.h"
#include "presets/library/ZvPresetScanner.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ZvPresetIds
{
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
    if (id == 0 && recordWriter && scanned != library->index->files.end() && scanned->second.plain
        && !scanned->second.noRewrite
        && item.isWholeRecord() && item.getLoadedVersion() <= ZvGenericPreset::kFormatVersion
        && ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0)
    {
        ZvGenericPreset record = *item.getPreset();
        record.assignNewUID();
        if (seam)
            seam(ZvPresetScanPoint::beforeIdWrite, path);
        // A file saved since it was listed, by this process or another (all write under the same lock), is left
        // as it is: the next scan reads it again.
        const ZvLibraryWriteLock writes(userRoot);
        struct stat info {};
        if (writes.held() && ::lstat(path.c_str(), &info) == 0 && scanned->second.sameStat(info)
            && ZvPresetIds::writesBackByteForByte(*item.getPreset(), path, item.getLoadedVersion())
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
    if (id == 0 && recordWriter && scanned != library->index->files.end())
        scanned->second.noRewrite = true;
    // The content-derived id, made unique by the path where the content is listed twice.
    id = ZvPresetIds::freeContentUID(*item.getPreset(), path, uidIndex);
    item.setCachedUID(id);
    uidIndex[id] = &item;
}
