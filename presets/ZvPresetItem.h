#pragma once

#include "presets/record/ZvGenericPreset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZvPresetFolder;

// One preset file of a scanned tree; its record is read on first use and cached. Items belong to their
// folder and live until the manager's next rescan. The record as the file holds it is shared, never changed,
// with the manager's later scans (which may run on another thread); an item's own changes go into a copy.
// Each item is used by one thread at a time: the scan that makes it, then the message thread.
class ZvPresetItem
{
public:
    // How the cached record was read.
    enum class Load
    {
        notYet,     // not read, or the file could not be opened (tried again next time)
        notARecord, // wrong magic, or a damaged or truncated record: cached empty, id 0
        complete    // the whole record read and checked
    };

    ZvPresetItem(ZvPresetFolder* parent, std::string name, std::string fileName, int creationIndex, bool factory);
    virtual ~ZvPresetItem();
    ZvPresetItem(const ZvPresetItem&) = delete;
    ZvPresetItem& operator=(const ZvPresetItem&) = delete;

    virtual bool isFolder() const { return false; }
    virtual int getNumChildren() const { return 0; }
    virtual int getNumSubFolders() const { return 0; }
    virtual ZvPresetItem* getChild(int) const { return nullptr; }
    virtual ZvPresetItem* getPresetChild(int) const { return nullptr; }
    const std::string& getFileName() const { return fileName; }
    // parent's path + "/" + file name; a root's file name is its full path.
    std::string getPath() const;
    void setName(const std::string& text) { name = text; }
    const std::string& getName() const { return name; }
    const std::string& getDisplayPath() const { return displayPath; }
    int getCreationIndex() const { return creationIndex; }
    // The cached record's unique id (reading it), 0 when it cannot be read.
    std::uint64_t getUID();
    // The cached record, read on first call; nullptr while the file cannot be opened.
    const ZvGenericPreset* getPreset();
    // Replaces the cached record with a copy.
    void setPreset(const ZvGenericPreset& record);
    bool isUser() const { return !factory; }
    bool isFactory() const { return factory; }
    // This item when its file name equals path exactly.
    virtual ZvPresetItem* findByPath(const std::string& path);

    ZvPresetFolder* getParent() const { return parent; }
    void setParent(ZvPresetFolder* folder) { parent = folder; }
    int getListPosition() const { return listPosition; }
    void setListPosition(int position) { listPosition = position; }
    int getPositionInFolder() const { return positionInFolder; }
    void setPositionInFolder(int position) { positionInFolder = position; }
    Load getLoad() const { return load; }
    // The format version of the file as read, and whether every byte of it was read and understood
    // (valid when getLoad() is complete).
    std::uint32_t getLoadedVersion() const { return loadedVersion; }
    bool isWholeRecord() const { return wholeRecord; }
    // The record as read from the file, with the id the file holds (null when none): taken over by a later
    // scan of the unchanged file.
    std::shared_ptr<const ZvGenericPreset> getFileRecord() const { return fileRecord; }
    void adoptCachedRecord(std::shared_ptr<const ZvGenericPreset> record, Load how, std::uint32_t version, bool whole);
    // Gives the cached record an id without touching the file.
    void setCachedUID(std::uint64_t id);

private:
    ZvPresetFolder* parent;
    std::string displayPath;
    std::string name;
    std::string fileName;
    int creationIndex;
    int listPosition = 0;
    int positionInFolder = 0;
    // The file's record, and the item's copy when its id differs from the file's.
    std::shared_ptr<const ZvGenericPreset> fileRecord;
    std::unique_ptr<ZvGenericPreset> ownRecord;
    bool factory;
    Load load = Load::notYet;
    std::uint32_t loadedVersion = 0;
    bool wholeRecord = false;
};

// A folder of a scanned tree: owns its items and sub-folders.
class ZvPresetFolder final : public ZvPresetItem
{
public:
    using ZvPresetItem::ZvPresetItem;

    bool isFolder() const override { return true; }
    int getNumChildren() const override { return static_cast<int>(children.size()); }
    int getNumSubFolders() const override { return static_cast<int>(folders.size()); }
    ZvPresetItem* getChild(int index) const override;
    // The index-th child that is not a folder (constant time).
    ZvPresetItem* getPresetChild(int index) const override;
    // The index-th sub-folder.
    ZvPresetFolder* getSubFolder(int index) const;
    // The child whose path is the rest of path after this folder's file name and one separator.
    ZvPresetItem* findByPath(const std::string& path) override;

    void addChild(std::unique_ptr<ZvPresetItem> child);
    // Takes the child out (null when it is none of this folder's) and numbers the rest again.
    std::unique_ptr<ZvPresetItem> removeChild(const ZvPresetItem* child);
    // Sorts the children by name (bytes unsigned, case counting) and numbers them: folders 1, 2, ...,
    // presets 0, 1, ... apart.
    void sortChildren();

private:
    std::vector<std::unique_ptr<ZvPresetItem>> children;
    std::vector<ZvPresetItem*> presets;
    std::vector<ZvPresetFolder*> folders;
};
