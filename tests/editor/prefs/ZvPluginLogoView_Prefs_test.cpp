/*
 * Runs the preferences page over a stub editor and checks its layout, its edits, its reset and its
 * behaviour without a tree or an editor. The page asks its owner for the editor and builds one row
 * for each item of that editor's preference tree. A change in a row's control is written into the
 * tree item and then applied through the editor, which records the call and saves the tree; the
 * file on disk follows when the page is destroyed. The owner needs its editor before a page is
 * made, or the page stays without a root item until it is configured.
 */
#include "editor/prefs/ZvPluginLogoView_Prefs.h"

#include "presets/ZvPreferenceTree.h"
#include "presets/ZvSettingsFiles.h"
#include "editor/prefs/ZvPrefsControls.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "tests/widgets/dialogs/DialogTestSupport.h"

#include "widgets/color/ZvColorSwatchWidget.h"
#include "widgets/menus/ZvFlatPopupMenuWidget.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace zvwidgettest;

namespace
{
// Five items of five kinds in one group. The tests address rows by position (0 colour, 1 menu, 2
// slider, 3 check box, 4 text), so an item inserted in between shifts their indices.
ZvPreferenceTree productTree()
{
    ZvPreferenceTree tree;
    tree.addGroup({ "UI Preferences",
                    { ZvPreferenceItem::makeColour("text_color", "Parameter Text Color", 0xffffffffu),
                      ZvPreferenceItem::makeInt("background", "Background Mode", 1,
                                                { { "Light", 0 }, { "Dark", 1 }, { "Custom", 2 } }),
                      ZvPreferenceItem::makeFloat("ring_width", "Rings Width", 2.0f, 1.0f, 6.0f),
                      ZvPreferenceItem::makeBool("show_bevels", "Show Bevels", true),
                      ZvPreferenceItem::makeString("spare", "Spare", "") } });
    return tree;
}

// An editor with a preference tree: applying saves the whole tree, resetting applies each changed item.
class PrefsEditor : public RecordingEditor
{
public:
    ZvPreferenceTree tree = productTree();
    bool hasTree = true;
    int resets = 0;

    ZvPreferenceTree* GetPreferencesPage() override { return hasTree ? &tree : nullptr; }
    // A key the tree lacks is still recorded, but saves nothing.
    void ApplyPreference(const std::string& key) override
    {
        calls.push_back("apply " + key);
        if (tree.find(key) != nullptr)
            savePreferences("ZVGRT", tree);
    }
    void ApplyChangedPreferences() override
    {
        ++resets;
        tree.forEachItem([this](ZvPreferenceItem& item) {
            if (!item.differsFromDefault())
                return;
            // The value goes back before the item is applied, since applying saves the tree as it
            // stands; the other way round would save the changed value again.
            item.resetToDefault();
            ApplyPreference(item.key);
        });
    }
};

class Owner : public IZvPrefsPageOwner, public ZvColorSource
{
public:
    IZvPlugInUI* ui = nullptr;
    juce::Point<int> getPageSize() override { return { 496, 360 }; } // a tree view 480 wide
    IZvPlugInUI* getPlugInUI() override { return ui; }
    ZvColorSource& getPageColorSource() override { return *this; }
    juce::Colour GetBaseColor() override { return juce::Colour(0xff555555); }
};

// A negative row returns the group's header itself. The result is null for a missing group or row,
// and rowOf does not check for that.
PrefsItem* itemAt(ZvPluginLogoView_Prefs& page, int group, int row)
{
    auto* header = page.getRootItem()->getSubItem(group);
    return header == nullptr ? nullptr : dynamic_cast<PrefsItem*>(row < 0 ? header : header->getSubItem(row));
}

// The editor of a row, placed in its row component as the tree view places it.
struct Row
{
    std::unique_ptr<juce::Component> comp;
    // Points into comp, so it can be used only as long as this Row lives.
    juce::Component* editor = nullptr;
};
Row rowOf(ZvPluginLogoView_Prefs& page, int row)
{
    Row r;
    // Each call makes a new component from the item, so its control shows the value the item has
    // at that moment. Group headers make no component, so this works for item rows only.
    r.comp = itemAt(page, 0, row)->createItemComponent();
    r.comp->setBounds(0, 0, page.getTreeView().getWidth(), 24);
    r.editor = static_cast<PrefsItem::ItemComp*>(r.comp.get())->getEditor();
    return r;
}

// Reads the file itself, not the settings held in memory. A file that does not exist yet reads as
// an empty string, in which no key is found.
std::string shellSettingsText()
{
    std::ifstream in(settingsFolder() / "Zv Plugin Preferences" / "ZvShell.settings");
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

class PrefsPage : public testing::Test
{
protected:
    void SetUp() override { owner.ui = &editor; }
    PrefsEditor editor;
    Owner owner;
};
} // namespace

TEST_F(PrefsPage, RowsFollowTheTreeAndEditorsSitRightOfTheLabelColumn)
{
    ZvPluginLogoView_Prefs page(owner);
    EXPECT_EQ(page.getBounds(), juce::Rectangle<int>(0, 0, 496, 360));
    EXPECT_EQ(page.getTreeView().getName(), "prefs-tree");
    // Top margin 8, tree view 312, gap 8, button 24 and bottom margin 8 add up to 360, which puts
    // the button at 328 to 352.
    EXPECT_EQ(page.getTreeView().getBounds(), juce::Rectangle<int>(8, 8, 480, 360 - 16 - 24 - 8));
    const auto& reset = page.getResetButton();
    EXPECT_EQ(reset.getButtonText(), "Reset Prefs to Factory Default");
    EXPECT_EQ(reset.getHeight(), 24);
    EXPECT_EQ(reset.getBottom(), 352);
    EXPECT_NEAR(reset.getBounds().getCentreX(), 248, 1);
    EXPECT_FALSE(page.getTreeView().isRootItemVisible());
    EXPECT_EQ(page.getTreeView().findColour(juce::TreeView::backgroundColourId), juce::Colour(0xff555555));

    ASSERT_EQ(page.getRootItem()->getNumSubItems(), 1);
    auto* header = itemAt(page, 0, -1);
    EXPECT_TRUE(header->isGroup());
    EXPECT_FALSE(header->canBeSelected());
    EXPECT_EQ(header->getUniqueName(), "UI Preferences");
    EXPECT_EQ(header->createItemComponent(), nullptr);
    ASSERT_EQ(header->getNumSubItems(), 5);
    EXPECT_EQ(itemAt(page, 0, 3)->getUniqueName(), "show_bevels");
    // The row refers to the tree's own item, not to a copy, which is how an edit reaches the
    // editor's tree.
    EXPECT_EQ(itemAt(page, 0, 3)->getPreference(), editor.tree.find("show_bevels"));

    // With the column at 168, every editor starts at 168 + 8 = 176. The swatch and the check box
    // are 16 high and centred in the row: (24 - 16) / 2 = 4.
    const struct { int row; juce::Rectangle<int> bounds; } cases[] = {
        { 0, { 176, 4, 16, 16 } },  // colour swatch
        { 1, { 176, 0, 304, 24 } }, // menu: 480 - 168 - 8
        { 2, { 176, 0, 240, 24 } }, // slider: 480 - 168 - 72
        { 3, { 176, 4, 16, 16 } },  // check box
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowOf(page, c.row).editor->getBounds(), c.bounds) << c.row;
    auto swatch = rowOf(page, 0);
    EXPECT_EQ(static_cast<ZvColorSwatchWidget*>(swatch.editor)->GetColor(), juce::Colours::white);
    EXPECT_FLOAT_EQ(static_cast<ZvColorSwatchWidget*>(swatch.editor)->GetFillAlpha(), 1.0f);
    auto menu = rowOf(page, 1);
    auto* flat = static_cast<ZvFlatPopupMenuWidget*>(menu.editor);
    EXPECT_EQ(flat->GetNumItems(), 3);
    EXPECT_EQ(flat->GetState(), 1);
    EXPECT_TRUE(flat->GetFlatStyleFlag());
    EXPECT_FALSE(flat->GetPillBackground());
    auto slider = rowOf(page, 2);
    EXPECT_DOUBLE_EQ(static_cast<ZvSlider*>(slider.editor)->getValue(), 2.0);
    EXPECT_DOUBLE_EQ(static_cast<ZvSlider*>(slider.editor)->getMaximum(), 6.0);
    auto spare = rowOf(page, 4);
    // A text item gets a row, but its editor component is empty and offers nothing to change.
    EXPECT_EQ(spare.editor->getNumChildComponents(), 0);
    // Building rows and setting their controls to the stored values must not count as an edit.
    EXPECT_TRUE(editor.calls.empty());
}

TEST_F(PrefsPage, EachEditAppliesItsItemAndTheSettingsAreOnDiskOnceThePageGoes)
{
    {
        // The inner scope ends the page before the file is read again. The rows made below are
        // declared after the page, so they go before it.
        ZvPluginLogoView_Prefs page(owner);
        auto box = rowOf(page, 3);
        // The synchronous notification runs the listeners before the call returns, so the tree can
        // be checked on the next line.
        static_cast<ZvCheckbox*>(box.editor)->setToggleState(false, juce::sendNotificationSync);
        EXPECT_FALSE(editor.tree.find("show_bevels")->value.b);

        auto slider = rowOf(page, 2);
        static_cast<ZvSlider*>(slider.editor)->setValue(4.5, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(editor.tree.find("ring_width")->value.f, 4.5f);

        ScriptedMenuPresenter presenter;
        // The answer counts entries from one, while the item values start at zero: entry 3 has the
        // value 2.
        presenter.answer = 3; // "Custom"
        auto menu = rowOf(page, 1);
        menu.editor->mouseDown(mouseAt(*menu.editor, { 5, 5 }, juce::ModifierKeys::leftButtonModifier));
        menu.editor->mouseUp(mouseAt(*menu.editor, { 5, 5 }));
        EXPECT_EQ(editor.tree.find("background")->value.i, 2);
        EXPECT_EQ(editor.calls, (std::vector<std::string>{ "apply show_bevels", "apply ring_width", "apply background" }));
        EXPECT_EQ(shellSettingsText().find("ZVGRT_show_bevels"), std::string::npos); // still pending
    }
    const auto text = shellSettingsText();
    EXPECT_NE(text.find("name=\"ZVGRT_show_bevels\" val=\"0\""), std::string::npos) << text;
    EXPECT_NE(text.find("name=\"ZVGRT_background\" val=\"2\""), std::string::npos) << text;
}

TEST_F(PrefsPage, ResetPutsTheFactoryValuesBackAndRebuildsTheRows)
{
    ZvPluginLogoView_Prefs page(owner);
    // The values are changed in the tree directly, without applying them, so the calls recorded
    // below come from the reset alone.
    editor.tree.find("show_bevels")->value.b = false;
    editor.tree.find("text_color")->value.colour = 0xff102030u;
    page.getResetButton().triggerClick();
    // A triggered click is posted to the message queue, so nothing has been reset until the
    // messages are pumped.
    zvdialogtest::pump();
    EXPECT_EQ(editor.resets, 1);
    // The calls follow the order of the tree, not the order of the changes above, and the three
    // items still at their defaults are skipped.
    EXPECT_EQ(editor.calls, (std::vector<std::string>{ "apply text_color", "apply show_bevels" }));
    // The row is fetched again because the reset rebuilds the rows; an item pointer taken before
    // it must not be used afterwards.
    EXPECT_TRUE(static_cast<ZvCheckbox*>(rowOf(page, 3).editor)->getToggleState());
    EXPECT_EQ(static_cast<ZvColorSwatchWidget*>(rowOf(page, 0).editor)->GetColor(), juce::Colours::white);
}

TEST_F(PrefsPage, WithoutATreeThePageIsEmptyAndTheButtonStillResets)
{
    editor.hasTree = false;
    ZvPluginLogoView_Prefs page(owner);
    // An editor without a tree still gives a root item, only with no children; a missing editor,
    // further down, gives no root at all.
    EXPECT_EQ(page.getRootItem()->getNumSubItems(), 0);
    page.getResetButton().triggerClick();
    zvdialogtest::pump();
    EXPECT_EQ(editor.resets, 1);

    owner.ui = nullptr;
    ZvPluginLogoView_Prefs bare(owner);
    EXPECT_EQ(bare.getRootItem(), nullptr);
    // Configuring the page later makes the root that the constructor could not, even though this
    // editor still has no tree.
    bare.configureFor(&editor);
    EXPECT_NE(bare.getRootItem(), nullptr);
}
