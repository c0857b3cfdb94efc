#pragma once

#include "presets/record/SettingLocator.h"

#include <cstdint>
#include <string>

class ZvGenericPreset;

// A preset server: presets listed and addressed by category number and index, or by unique id.
// Category numbers: high 16 bits the source (0 all roots, 1 Factory, 2 User), low 16 bits the category
// within the source (the root 0, then its first-level folders). A negative category is the high half of a
// unique id and index its low half. Records are passed by reference and copied by the server.
// Threads: message thread only, every operation.
class IParamServer
{
public:
    virtual ~IParamServer() = default;

    virtual int getNumCategories(int source) = 0;
    // One tab then the name for a root, two tabs for a folder; empty when there is no such category.
    virtual std::string getCategoryName(int category) = 0;
    // Children of the category folder, folders included; 0 when none.
    virtual int getNumEntriesInCategory(int category) = 0;
    virtual std::string getPresetName(int category, int index) = 0;
    virtual std::uint64_t getPresetUID(int category, int index) = 0;
    // Shows the preset's folder in the file browser. False when nothing was started.
    virtual bool revealPresetFile(int category, int index) = 0;
    // The operations below answer false when refused or failed (no file touched, no rescan), true after
    // success and a rescan.
    virtual bool deletePreset(int category, int index) = 0;
    virtual bool renamePreset(int category, int index, const std::string& newName) = 0;
    virtual bool createCategory(const std::string& name) = 0;
    virtual bool renameCategory(int category, const std::string& newName) = 0;
    virtual bool deleteCategory(int category) = 0;
    virtual bool savePresetAs(int category, const std::string& name, const ZvGenericPreset& record) = 0;
    virtual bool savePreset(int category, int index, const ZvGenericPreset& record) = 0;
    // The preset's record, owned by the server and valid until the next rescan; nullptr when none.
    virtual const ZvGenericPreset* getPreset(int category, int index) = 0;
    virtual int getNumSourceTypes() = 0;
    virtual std::string getSourceTypeName(int source) = 0;
    // {category within source, index among its presets, valid, spare} of the locator's preset; the
    // locator unchanged when it names none; valid false for a preset below the first folder level.
    virtual SettingLocator getCategoryPosition(int source, const SettingLocator& locator) = 0;
    virtual void refresh() = 0;
    virtual void rescan() = 0;
};
