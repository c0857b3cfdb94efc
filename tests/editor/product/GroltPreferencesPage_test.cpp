/*
 * Runs the preferences page over the real product editor, to show that its rows match the
 * product's preferences and that an edit and a reset reach both the editor's widgets and the
 * stored settings. The fixture opens the editor, the owner passes it to the page, and the test
 * then works the page's controls and looks at the editor's bevels and the settings. The page is a
 * local of the test, so it is gone before the fixture closes the editor.
 */
#include "tests/editor/product/GroltEditorFixture.h"
#include "tests/widgets/dialogs/DialogTestSupport.h"

#include "editor/prefs/ZvPluginLogoView_Prefs.h"
#include "editor/prefs/ZvPrefsControls.h"

#include "widgets/decoration/ZvDecorationWidgets.h"
#include "widgets/menus/ZvFlatPopupMenuWidget.h"

#include <gtest/gtest.h>

using grolteditortest::GroltEditorFixture;

namespace
{
class Owner : public IZvPrefsPageOwner, public ZvColorSource
{
public:
    IZvPlugInUI* ui = nullptr;
    juce::Point<int> getPageSize() override { return {496, 360}; }
    IZvPlugInUI* getPlugInUI() override { return ui; }
    ZvColorSource& getPageColorSource() override { return *this; }
    juce::Colour GetBaseColor() override { return juce::Colour(0xff555555); }
};

// Looks at direct children only, and counts a bevel only while its own visible flag is set.
int visibleBevels(ZvGroltUI& ui)
{
    int n = 0;
    for (auto* child : ui.getChildren())
        n += dynamic_cast<ZvBevelWidget*>(child) != nullptr && child->isVisible() ? 1 : 0;
    return n;
}
} // namespace

class GroltPreferencesPageTest : public GroltEditorFixture
{
};

// The logo call-out's page over the product editor: its six rows, an edit applied to the editor, the reset.
TEST_F(GroltPreferencesPageTest, RowsEditAndResetTheEditor)
{
    auto& ui = open(2);
    Owner owner;
    owner.ui = &ui;
    ZvPluginLogoView_Prefs page(owner);
    ASSERT_EQ(page.getRootItem()->getNumSubItems(), 1);
    auto* header = page.getRootItem()->getSubItem(0);
    const char* keys[] = {"text_color", "background", "base_color", "top_brightness", "bot_brightness", "show_bevels"};
    ASSERT_EQ(header->getNumSubItems(), static_cast<int>(std::size(keys)));
    for (int i = 0; i < header->getNumSubItems(); ++i)
        EXPECT_EQ(header->getSubItem(i)->getUniqueName(), keys[i]);

    // The check box of "show_bevels" hides the five bevels and stores the choice.
    auto* row = dynamic_cast<PrefsItem*>(header->getSubItem(5));
    ASSERT_NE(row, nullptr);
    auto comp = row->createItemComponent();
    auto* box = dynamic_cast<ZvCheckbox*>(static_cast<PrefsItem::ItemComp*>(comp.get())->getEditor());
    ASSERT_NE(box, nullptr);
    // Counted before the edit as well, so that the zero below can only come from the check box.
    EXPECT_EQ(visibleBevels(ui), 5);
    box->setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(visibleBevels(ui), 0);
    // This reads the settings in memory, so the new value shows while the page is still open and
    // the file may not be written yet.
    EXPECT_EQ(stored("ZVGRT_show_bevels"), "0");

    // The background menu shows the five modes by name.
    auto menuComp = dynamic_cast<PrefsItem*>(header->getSubItem(1))->createItemComponent();
    auto* menu = dynamic_cast<ZvFlatPopupMenuWidget*>(static_cast<PrefsItem::ItemComp*>(menuComp.get())->getEditor());
    ASSERT_NE(menu, nullptr);
    // The settings home starts empty, so the menu shows the default mode, whose value is 1.
    EXPECT_EQ(menu->GetSelectedItemValue(), 1);

    page.getResetButton().triggerClick();
    zvdialogtest::pump();
    EXPECT_EQ(visibleBevels(ui), 5);
    // The reset stores the default as a value of its own; it does not remove the key.
    EXPECT_EQ(stored("ZVGRT_show_bevels"), "1");
}
