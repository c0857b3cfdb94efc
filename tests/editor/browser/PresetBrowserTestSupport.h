/*
 * Gives the browser tests both ends of a selector without files or a plug-in: a server that
 * answers from a plain vector and a target that writes what it is told into a journal. A category
 * number packs its source into the high 16 bits and an index local to that source into the low 16,
 * and the name and count lookups decode it through at(). The data members are public, so a test
 * fills them before opening a browser and may swap the server while one is open.
 */
#pragma once

// A scripted preset server (categories of names, positions by locator) and a target that records what the
// browser does to the plug-in.

#include "presets/IParamServer.h"
#include "presets/IZvPresetTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>
#include <vector>

namespace browsertest
{
struct Category
{
    std::string name; // with its leading tabs
    std::vector<std::string> presets;
};

// Source 0 lists every category; 1 and 2 split them at `factoryCount`.
class FakeServer : public IParamServer
{
public:
    std::vector<Category> categories;
    int factoryCount = 0;
    std::map<std::uint64_t, SettingLocator> positions; // unique id -> position for source 0
    int refreshes = 0;

    // Unpacks a category number to its entry, or null when out of range. With factoryCount 2, (2
    // << 16) | 0 becomes index 2, the first user category, while (1 << 16) | 2 is refused because
    // it would run past the factory part. The pointer lasts only until categories changes.
    const Category* at(int category) const
    {
        const int source = category >> 16;
        int i = category & 0xffff;
        if (source == 2)
            i += factoryCount;
        if (i < 0 || i >= static_cast<int>(categories.size()) || (source == 1 && i >= factoryCount))
            return nullptr;
        return &categories[std::size_t(i)];
    }
    int getNumCategories(int source) override
    {
        const int all = static_cast<int>(categories.size());
        // factoryCount must not exceed categories.size(), or the user count turns negative.
        return source == 0 ? all : source == 1 ? factoryCount : all - factoryCount;
    }
    std::string getCategoryName(int category) override { return at(category) ? at(category)->name : ""; }
    int getNumEntriesInCategory(int category) override
    {
        return at(category) ? static_cast<int>(at(category)->presets.size()) : 0;
    }
    std::string getPresetName(int category, int index) override
    {
        const auto* c = at(category);
        return c != nullptr && index >= 0 && index < static_cast<int>(c->presets.size()) ? c->presets[std::size_t(index)] : "";
    }
    std::uint64_t getPresetUID(int, int) override { return 0; }
    bool revealPresetFile(int, int) override { return false; }
    bool deletePreset(int, int) override { return false; }
    bool renamePreset(int, int, const std::string&) override { return false; }
    bool createCategory(const std::string&) override { return false; }
    bool renameCategory(int, const std::string&) override { return false; }
    bool deleteCategory(int) override { return false; }
    bool savePresetAs(int, const std::string&, const ZvGenericPreset&) override { return false; }
    bool savePreset(int, int, const ZvGenericPreset&) override { return false; }
    const ZvGenericPreset* getPreset(int, int) override { return nullptr; }
    int getNumSourceTypes() override { return 3; }
    std::string getSourceTypeName(int source) override
    {
        return source == 0 ? "All" : source == 1 ? "Factory" : source == 2 ? "User" : "";
    }
    // Ignores the source argument; a locator without an entry comes back unchanged, so a test
    // scripts only the positions it cares about.
    SettingLocator getCategoryPosition(int, const SettingLocator& locator) override
    {
        const auto found = positions.find(locator.toUID());
        return found != positions.end() ? found->second : locator;
    }
    void refresh() override { ++refreshes; }
    void rescan() override {}
};

struct Held : IPresetHolder
{
    int id = 0;
};

// Records every call as a line; `journal` may outlive the target (a deleted component target).
class RecordingTarget : public IZvPresetTarget
{
public:
    RecordingTarget(IParamServer* server, std::vector<std::string>& journal) : server(server), journal(journal) {}
    IParamServer* server;
    std::vector<std::string>& journal;
    SettingLocator current{};
    int captures = 0;

    IParamServer* getPresetServer() override { return server; }
    // The target keeps no pointer to the holder, so it is the caller's to free; the id ties a
    // later restore line to this capture.
    IPresetHolder* captureState() override
    {
        auto* held = new Held;
        held->id = ++captures;
        journal.push_back("capture " + std::to_string(held->id));
        return held;
    }
    void restoreState(IPresetHolder* holder) override
    {
        // A null or foreign holder is logged as restore -1. The holder is not deleted here.
        auto* held = dynamic_cast<Held*>(holder);
        journal.push_back("restore " + std::to_string(held != nullptr ? held->id : -1));
    }
    // Only logs: current keeps its value, so a test sets it by hand.
    void applyPreset(const SettingLocator& locator) override
    {
        journal.push_back("apply " + std::to_string(locator.first) + ":" + std::to_string(int(locator.second)));
    }
    SettingLocator getCurrentLocator() override { return current; }
};

// A target that is a component, as the view header is.
class ComponentTarget : public juce::Component, public RecordingTarget
{
public:
    using RecordingTarget::RecordingTarget;
};
} // namespace browsertest
