/*
 * Writes presets into a temporary user folder, has menus built from them and compares the result
 * as lines of text. The builder rescans the manager, then calls a target: one records the calls
 * themselves, the other makes a native menu that is read back afterwards. Indentation stands for
 * sub-menu depth in both. An item id is the preset's index in the manager plus one, so a later
 * build can renumber it.
 */
#include "tests/widgets/menus/MenuTree.h"

#include "widgets/menus/ZvNativePopupMenuTarget.h"

#include "presets/ZvGenericPresetManager.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zvwidgettest;
using testing::ElementsAre;

namespace fs = std::filesystem;

namespace
{
// A failed write ends only this helper, since ASSERT_TRUE returns from the function it stands in;
// the calling test runs on.
void writePreset(const fs::path& path, double value)
{
    fs::create_directories(path.parent_path());
    ZvGenericPreset r;
    r.setManufacturerCode(zvwidgettest::fourCC("ZVL "));
    r.setProductCode(zvwidgettest::fourCC("GRLT"));
    r.setTypeCode(zvwidgettest::fourCC("****"));
    r.setValue(zvwidgettest::fourCC("gain"), value);
    r.assignNewUID();
    ASSERT_TRUE(r.writeToFile(path));
}

// Records what the builder asks for, as lines.
class RecordingTarget : public PresetPopupMenuBuilder::PopupMenuTarget
{
public:
    explicit RecordingTarget(std::vector<std::string>& lines, std::string indent = {}) : lines(lines), indent(std::move(indent)) {}
    void addItem(int id, const std::string& text, bool enabled, bool ticked) override
    {
        lines.push_back(indent + std::to_string(id) + " " + text + (enabled ? "" : " [disabled]") + (ticked ? " [ticked]" : ""));
    }
    PopupMenuTarget* addSubMenu(int, const std::string& text) override
    {
        lines.push_back(indent + "> " + text);
        // The parent owns the sub-target and the builder gets a raw pointer, which stays good when
        // the vector grows because only the unique_ptr moves. All depths share `lines`, so the
        // calls end up in one list in call order.
        subs.push_back(std::make_unique<RecordingTarget>(lines, indent + "  "));
        return subs.back().get();
    }
    std::vector<std::string>& lines;
    std::string indent;
    std::vector<std::unique_ptr<RecordingTarget>> subs;
};

struct UserTree
{
    zvtest::TempFolder folder;
    ZvGenericPresetManager manager;
    UserTree()
    {
        // Written out of name order, so that the scan meets them in another order than the list.
        writePreset(user() / "Zed.zvpreset", 0.3);
        writePreset(user() / "Bass/Wobble.zvpreset", 0.2);
        writePreset(user() / "Bass/Growl.zvpreset", 0.1);
        // Nothing creates the factory folder, so its root appears in the menus with no entries
        // below it.
        manager.setRootPaths(folder.path() / "no factory", user());
    }
    fs::path user() const { return folder.path() / "user"; }
};
} // namespace

TEST(PresetPopupMenuBuilder, RootsFoldersAndPresetsInNameOrder)
{
    UserTree tree;
    std::vector<std::string> lines;
    RecordingTarget target(lines);
    PresetPopupMenuBuilder::buildPresetMenu(tree.manager, target);
    ASSERT_EQ(tree.manager.getNumPresets(), 3); // the builder rescanned
    EXPECT_THAT(lines, ElementsAre("> Factory Presets", "> User Presets", "  > Bass", "    1 Growl", "    2 Wobble",
                                   "  3 Zed"));
    // Every id leads back to the preset that made it.
    for (const auto& [id, name] : {std::pair{1, "Growl"}, {2, "Wobble"}, {3, "Zed"}})
        EXPECT_EQ(tree.manager.getPresetItem(id - 1)->getName(), name);
}

TEST(PresetPopupMenuBuilder, RescansOnEveryBuild)
{
    UserTree tree;
    std::vector<std::string> first, second;
    RecordingTarget a(first);
    PresetPopupMenuBuilder::buildPresetMenu(tree.manager, a);
    // Acid sorts first in Bass, so the later ids move up by one: Growl from 1 to 2, Zed from 3 to
    // 4.
    writePreset(tree.user() / "Bass/Acid.zvpreset", 0.4);
    RecordingTarget b(second);
    PresetPopupMenuBuilder::buildPresetMenu(tree.manager, b);
    EXPECT_THAT(second, ElementsAre("> Factory Presets", "> User Presets", "  > Bass", "    1 Acid", "    2 Growl",
                                    "    3 Wobble", "  4 Zed"));
}

TEST(ZvNativePopupMenuTarget, BuildsTheNativeMenuTree)
{
    UserTree tree;
    // A folder without presets gets a sub-menu but uses no id, so Zed after it keeps 3.
    fs::create_directories(tree.user() / "Empty");
    ZvNativePopupMenuTarget target(std::make_unique<ZvNativePopupMenu>());
    PresetPopupMenuBuilder::buildPresetMenu(tree.manager, target);
    const auto& items = target.getMenu().getItems();
    ASSERT_EQ(items.size(), 2u);
    // Sub-menu entries carry -1, which cannot be taken for a preset id, as those start at 1.
    EXPECT_EQ(items[1].id, -1);
    EXPECT_TRUE(items[1].enabled);
    EXPECT_FALSE(items[1].ticked);
    // Empty sub-menus stay in the tree (the toolkit greys them).
    EXPECT_THAT(menuTree(target.getMenu().toPopupMenu()),
                ElementsAre("> Factory Presets [disabled]", "> User Presets", "  > Bass", "    1 Growl", "    2 Wobble",
                            "  > Empty [disabled]", "  3 Zed"));

    TreeMenuPresenter presenter;
    // Id 2 has to reach the callback unchanged: 2 - 1 is index 1, Wobble.
    presenter.answer = 2;
    int chosen = -1;
    target.getMenu().showAtCursor(0, [&](int id) { chosen = id; });
    EXPECT_EQ(tree.manager.getPresetItem(chosen - 1)->getName(), "Wobble");
}
