// After a preset command the list is brought up to date without a rescan: it must read as a rescan of the same
// files would.

#include "presets/ZvGenericPresetManager.h"
#include "tests/presets/PresetTestBytes.h"
#include "tests/presets/PresetTestFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using namespace presettest;

namespace
{
// Everything a caller reads of the list: each preset in list order with its path, id, place in its folder and
// lookups by id and by category; the number of presets per category.
std::string listAsRead(ZvGenericPresetManager& m)
{
    std::ostringstream out;
    for (int i = 0; i < m.getNumPresets(); ++i)
    {
        ZvPresetItem* item = m.getPresetItem(i);
        const SettingLocator byId = m.getPresetLocator(i);
        out << item->getDisplayPath() << " | " << item->getPath() << " | " << std::hex << item->getUID() << std::dec
            << " | " << item->getListPosition() << " | " << item->getPositionInFolder() << " | "
            << (m.findItem(byId) == item) << " | " << m.getPresetName(m.getCategoryPosition(0, byId)) << " | "
            << valuesOf(*item->getPreset()).size() << "\n";
    }
    for (int c = 0; c < m.getNumCategories(0); ++c)
        out << m.getCategoryName(c) << " " << m.getNumEntriesInCategory(c) << "\n";
    return out.str();
}
} // namespace

TEST(PresetListUpdate, EachCommandLeavesTheListAsARescanReadsIt)
{
    struct Case
    {
        const char* command;
        std::function<bool(ZvGenericPresetManager&)> run;
    };
    const auto idOf = [](ZvGenericPresetManager& m, const std::string& displayPath) {
        for (int i = 0; i < m.getNumPresets(); ++i)
            if (m.getPresetItem(i)->getDisplayPath() == displayPath)
                return m.getPresetLocator(i);
        ADD_FAILURE() << "no preset " << displayPath;
        return SettingLocator{};
    };
    const Case cases[] = {
        { "save", [&](auto& m) { return m.savePreset(idOf(m, "User > Mine > Deep"), makeRecord(0.9)); } },
        { "save as, a new name first in its folder",
          [&](auto& m) { return m.savePresetAs(0x20001, "Aaa", makeRecord(0.9)); } },
        { "save as over an existing file", [&](auto& m) { return m.savePresetAs(0x20001, "Deep", makeRecord(0.9)); } },
        { "save over a Factory preset", [&](auto& m) { return m.savePreset(idOf(m, "Factory > Bass > C"), makeRecord(0.9)); } },
        { "rename to the end of its folder", [&](auto& m) { return m.renamePreset(idOf(m, "User > Mine > Deep"), "Zed"); } },
        { "rename of a copy", [&](auto& m) { return m.renamePreset(idOf(m, "User > Mine > Copy"), "Another"); } },
        { "delete", [&](auto& m) { return m.deletePreset(idOf(m, "User > User Presets > Top")); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        zvtest::TempFolder temp;
        const fs::path factory = temp.path() / "factory", user = temp.path() / "user";
        writeRecord(factory / "Bass/b.zvpreset", makeRecord(0.1));
        writeRecord(factory / "Bass/C.zvpreset", makeRecord(0.2));
        writeRecord(factory / "Root.zvpreset", makeRecord(0.5));
        const ZvGenericPreset deep = makeRecord(0.6);
        writeRecord(user / "Mine/Deep.zvpreset", deep);
        // A copy of Deep (the same id): the list gives it an id of its own, not written.
        writeRecord(user / "Mine/Copy.zvpreset", deep);
        writeRecord(user / "Mine/Sub/Low.zvpreset", makeRecord(0.7));
        writeRecord(user / "Top.zvpreset", makeRecord(0.8));
        ZvGenericPresetManager updated;
        updated.setRootPaths(factory, user);
        updated.rescan();

        ASSERT_TRUE(c.run(updated)) << "failure " << int(updated.getLastFailure());
        ZvGenericPresetManager rescanned;
        rescanned.setRootPaths(factory, user);
        rescanned.rescan();
        EXPECT_EQ(listAsRead(updated), listAsRead(rescanned));
    }
}
