/*
 * Builds a tree of preset files and folders in which an item reads its record from disk on first
 * request and then caches it. The record as read is shared and constant, so an id change goes into
 * a private copy that later lookups prefer. Folders own their children and keep raw-pointer lists
 * of presets and sub-folders beside them. After adding children, call sortChildren, or those lists
 * and the positions stay out of date.
 */
#include "presets/ZvPresetItem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

ZvPresetItem::ZvPresetItem(ZvPresetFolder* parentFolder, std::string itemName, std::string file, int index,
                           bool isFactory)
    : parent(parentFolder), name(std::move(itemName)), fileName(std::move(file)), creationIndex(index),
      factory(isFactory)
{
    // Fixed at construction, so a later setName does not reach it. Only the direct parent is
    // named: user preset "Kick" in folder "Drums" gives "User > Drums > Kick".
    displayPath = factory ? "Factory > " : "User > ";
    if (parent != nullptr)
        displayPath += parent->getName() + " > ";
    displayPath += name;
}

ZvPresetItem::~ZvPresetItem() = default;

std::string ZvPresetItem::getPath() const
{
    return parent != nullptr ? parent->getPath() + "/" + fileName : fileName;
}

const ZvGenericPreset* ZvPresetItem::getPreset()
{
    if (ownRecord)
        return ownRecord.get();
    if (fileRecord)
        return fileRecord.get();
    FILE* file = ZvGenericPreset::openRegularFile(getPath());
    if (file == nullptr)
        return nullptr;
    StdFileStream stream(file);
    auto record = std::make_shared<ZvGenericPreset>();
    ZvGenericPreset::ReadForm form;
    if (record->readFromStream(stream, form))
    {
        load = Load::complete;
        loadedVersion = form.version;
        wholeRecord = form.whole;
    }
    else
    {
        // A fresh record drops whatever the failed read had filled in. Caching it also keeps later
        // calls from reading the file again.
        record = std::make_shared<ZvGenericPreset>();
        load = Load::notARecord;
    }
    fileRecord = std::move(record);
    return fileRecord.get();
}

std::uint64_t ZvPresetItem::getUID()
{
    const ZvGenericPreset* record = getPreset();
    return record != nullptr ? record->getUID() : 0;
}

void ZvPresetItem::setPreset(const ZvGenericPreset& record)
{
    // Points to a new object instead of changing the old one, which another scan may still share.
    fileRecord = std::make_shared<const ZvGenericPreset>(record);
    ownRecord.reset();
    load = Load::complete;
    loadedVersion = ZvGenericPreset::kFormatVersion;
    wholeRecord = true;
}

void ZvPresetItem::adoptCachedRecord(std::shared_ptr<const ZvGenericPreset> record, Load how, std::uint32_t version,
                                     bool whole)
{
    fileRecord = std::move(record);
    ownRecord.reset();
    // A null record goes back to notYet, so the next getPreset reads the file.
    load = fileRecord != nullptr ? how : Load::notYet;
    loadedVersion = version;
    wholeRecord = whole;
}

void ZvPresetItem::setCachedUID(std::uint64_t id)
{
    if (!fileRecord)
        return;
    // Copied on the first id change only; later changes reuse the copy.
    if (!ownRecord)
        ownRecord = std::make_unique<ZvGenericPreset>(*fileRecord);
    ownRecord->setUID(id);
}

ZvPresetItem* ZvPresetItem::findByPath(const std::string& path)
{
    return path == getFileName() ? this : nullptr;
}

ZvPresetItem* ZvPresetFolder::getChild(int index) const
{
    return index >= 0 && index < getNumChildren() ? children[std::size_t(index)].get() : nullptr;
}

ZvPresetItem* ZvPresetFolder::getPresetChild(int index) const
{
    return index >= 0 && std::size_t(index) < presets.size() ? presets[std::size_t(index)] : nullptr;
}

ZvPresetFolder* ZvPresetFolder::getSubFolder(int index) const
{
    return index >= 0 && std::size_t(index) < folders.size() ? folders[std::size_t(index)] : nullptr;
}

ZvPresetItem* ZvPresetFolder::findByPath(const std::string& path)
{
    const std::string& own = getFileName();
    // Something must follow the separator, so a folder never finds itself. With own name "a", path
    // "a/b/c" passes "b/c" to the children, and sub-folder "b" then looks for "c".
    if (path.size() <= own.size() + 1 || path.compare(0, own.size(), own) != 0)
        return nullptr;
    const std::string rest = path.substr(own.size() + 1);
    for (const auto& child : children)
        if (ZvPresetItem* found = child->findByPath(rest))
            return found;
    return nullptr;
}

void ZvPresetFolder::addChild(std::unique_ptr<ZvPresetItem> child)
{
    child->setParent(this);
    children.push_back(std::move(child));
}

std::unique_ptr<ZvPresetItem> ZvPresetFolder::removeChild(const ZvPresetItem* child)
{
    const auto found = std::find_if(children.begin(), children.end(), [child](const auto& c) { return c.get() == child; });
    if (found == children.end())
        return nullptr;
    // Ownership moves out before erase, which would otherwise destroy the child. Its parent
    // pointer still names this folder.
    std::unique_ptr<ZvPresetItem> taken = std::move(*found);
    children.erase(found);
    sortChildren();
    return taken;
}

void ZvPresetFolder::sortChildren()
{
    // Equal names fall back to the file name, so the order never depends on the listing.
    std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
        return a->getName() != b->getName() ? a->getName() < b->getName() : a->getFileName() < b->getFileName();
    });
    presets.clear();
    folders.clear();
    for (const auto& child : children)
    {
        if (child->isFolder())
        {
            folders.push_back(static_cast<ZvPresetFolder*>(child.get()));
            // Numbered after the push, so folders start at 1; presets are numbered before it and
            // start at 0, matching their index in getPresetChild.
            child->setPositionInFolder(static_cast<int>(folders.size()));
        }
        else
        {
            child->setPositionInFolder(static_cast<int>(presets.size()));
            presets.push_back(child.get());
        }
    }
}
