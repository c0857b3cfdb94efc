// The label column of the preferences page widens for its longest label, so that every label reads whole, and
// the editors move right of it; a label longer than the widest column leaves room for the editors.
#include "editor/prefs/ZvPluginLogoView_Prefs.h"

#include "presets/ZvPreferenceTree.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/style/ZvColorSource.h"

#include <gtest/gtest.h>

namespace prefslabels
{
// The tree is public so that a test can fill it before a page is built over it.
class LongLabelsEditor : public zvwidgettest::RecordingEditor
{
public:
    ZvPreferenceTree tree;
    ZvPreferenceTree* GetPreferencesPage() override { return &tree; }
};

class PageOwner : public IZvPrefsPageOwner, public ZvColorSource
{
public:
    IZvPlugInUI* ui = nullptr;
    juce::Point<int> getPageSize() override { return { 496, 600 }; } // a tree view 480 wide
    IZvPlugInUI* getPlugInUI() override { return ui; }
    ZvColorSource& getPageColorSource() override { return *this; }
    juce::Colour GetBaseColor() override { return juce::Colour(0xff555555); }
};

struct Page
{
    // The order matters: the page's constructor reads the editor from the owner and builds its
    // rows from the tree, so the group must be added and the owner given its editor first.
    explicit Page(std::vector<ZvPreferenceItem> items)
    {
        editor.tree.addGroup({ "UI Preferences", std::move(items) });
        owner.ui = &editor;
        page = std::make_unique<ZvPluginLogoView_Prefs>(owner);
    }
    PrefsItem* row(int i) { return dynamic_cast<PrefsItem*>(page->getRootItem()->getSubItem(0)->getSubItem(i)); }
    // Lays the row out at the tree view's width and a height of 24, then returns the editor's
    // bounds by value, because the row component is gone when the function returns.
    juce::Rectangle<int> editorBounds(int i)
    {
        auto comp = row(i)->createItemComponent();
        comp->setBounds(0, 0, page->getTreeView().getWidth(), 24);
        return static_cast<PrefsItem::ItemComp*>(comp.get())->getEditor()->getBounds();
    }

    LongLabelsEditor editor;
    PageOwner owner;
    // Declared last so that it is destroyed first, while the owner and editor it was built over
    // still exist.
    std::unique_ptr<ZvPluginLogoView_Prefs> page;
};

TEST(PrefsLabelColumn, EveryLabelOfTheProductFitsAndTheEditorsFollowTheColumn)
{
    Page p({ ZvPreferenceItem::makeColour("base_color", "Background Base Color", 0xff3a4a58u),
             ZvPreferenceItem::makeFloat("top_brightness", "Top Gradient Brightness", 1.2f, 0.5f, 2.0f),
             ZvPreferenceItem::makeFloat("bot_brightness", "Bottom Gradient Brightness", 0.8f, 0.5f, 2.0f),
             ZvPreferenceItem::makeInt("knob_type", "Knob Type", 0, { { "Film Strip", 0 }, { "Vector", 1 } }),
             ZvPreferenceItem::makeBool("show_rings", "Show Knob Rings", false) });
    const juce::Font font = PrefsItem::labelFont(24);
    // The factor counts row heights: at a height of 24, a factor of 7 gives a column of 168.
    const int column = static_cast<int>(24.0f * p.row(0)->getLabelWidthFactor());
    // 168 is the column that short labels get, so a larger one proves that these labels widened
    // it.
    EXPECT_GT(column, 168);
    for (int i = 0; i < 5; ++i)
    {
        const auto label = juce::String::fromUTF8(p.editor.tree.getGroups()[0].items[size_t(i)].label.c_str());
        EXPECT_LE(font.getStringWidthFloat(label + ":"), float(column)) << label;
        EXPECT_EQ(p.row(i)->getLabelWidthFactor(), p.row(0)->getLabelWidthFactor());
        EXPECT_EQ(p.editorBounds(i).getX(), column + 8) << label;
    }
    // The slider starts 8 right of the column and leaves 64 free at its right, 72 in all; the menu
    // runs to the edge.
    EXPECT_EQ(p.editorBounds(1).getWidth(), 480 - column - 72); // slider
    EXPECT_EQ(p.editorBounds(3).getWidth(), 480 - column - 8);  // menu
}

TEST(PrefsLabelColumn, ALabelLongerThanTheWidestColumnLeavesTheEditorsTheirRoom)
{
    Page p({ ZvPreferenceItem::makeFloat("long", std::string(120, 'W'), 1.0f, 0.0f, 2.0f),
             ZvPreferenceItem::makeBool("short", "On", true) });
    const int column = static_cast<int>(24.0f * p.row(0)->getLabelWidthFactor());
    EXPECT_LE(column, 288); // 60 % of the tree view
    // At the cap of 288 the slider still has 480 - 288 - 72 = 120.
    EXPECT_GT(p.editorBounds(0).getWidth(), 100);
}
}
