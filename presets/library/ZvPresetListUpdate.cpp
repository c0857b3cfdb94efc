// A preset command's change brought into the list without a rescan: the entry it wrote, renamed or removed is
// read again from the disk and put in or taken out of its folder, the flat list and the id index. Message thread.

#include "presets/ZvGenericPresetManager.h"

#include "presets/library/ZvBackgroundScan.h"
#include "presets/library/ZvPresetIds.h"

#include <algorithm>

#include <sys/stat.h>

void ZvGenericPresetManager::updateListEntry(ZvPresetFolder& folder, const std::string& fileName)
{
    Library& list = *library;
    const std::string path = folder.getPath() + "/" + fileName;
    for (int i = 0; i < folder.getNumChildren(); ++i)
    {
        ZvPresetItem* old = folder.getChild(i);
        if (old->isFolder() || old->getFileName() != fileName)
            continue;
        auto indexed = list.uidIndex.find(old->getUID());
        if (indexed == list.uidIndex.end() || indexed->second != old)
            indexed = std::find_if(list.uidIndex.begin(), list.uidIndex.end(),
                                   [old](const auto& entry) { return entry.second == old; });
        if (indexed != list.uidIndex.end())
            list.uidIndex.erase(indexed);
        list.presets.erase(std::find(list.presets.begin(), list.presets.end(), old));
        folder.removeChild(old);
        break;
    }
    list.changed[path] = FileIndex::File{};

    struct stat info {};
    const bool isPreset = fileName.find(kExtension) != std::string::npos && ::stat(path.c_str(), &info) == 0
                       && S_ISREG(info.st_mode) && (filter == nullptr || filter->accept(path));
    if (isPreset)
    {
        list.changed[path].takeStat(info);
        const std::size_t cut = fileName.find(kExtension);
        auto made = std::make_unique<ZvPresetItem>(&folder, fileName.substr(0, cut), fileName,
                                                   (1 << 30) + list.added++, folder.isFactory());
        ZvPresetItem& item = *made;
        folder.addChild(std::move(made));
        folder.sortChildren();
        item.getPreset();
        // The same ids as a scan gives: the file's own when free, else one made from the content.
        if (item.getLoad() == ZvPresetItem::Load::complete)
        {
            std::uint64_t id = item.getUID();
            if (id == 0 || list.uidIndex.count(id) != 0)
            {
                id = ZvPresetIds::freeContentUID(*item.getPreset(), path, list.uidIndex);
                item.setCachedUID(id);
            }
            list.uidIndex[id] = &item;
        }
        list.presets.insert(std::upper_bound(list.presets.begin(), list.presets.end(), &item, listOrderLess), &item);
    }
    for (std::size_t i = 0; i < list.presets.size(); ++i)
        list.presets[i]->setListPosition(static_cast<int>(i));
}

void ZvGenericPresetManager::afterListUpdate()
{
    notifyListeners(ListEvent::listChanged);
    if (!background)
        return;
    bool rescanWaiting = false;
    {
        std::lock_guard<std::mutex> lock(background->mutex);
        if (background->running)
        {
            // The pass that runs may have listed the entry before the change: it runs again.
            background->again = true;
            background->stale = true;
            return;
        }
        // A list that ended before the change and is not taken yet is out of date.
        rescanWaiting = background->result != nullptr;
        background->result.reset();
    }
    if (rescanWaiting)
        startRescan();
}
