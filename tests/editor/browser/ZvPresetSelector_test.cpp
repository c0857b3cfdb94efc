/*
 * Drives a ZvPresetSelector through its child components and reads the outcome from its two list
 * models and the target's journal. The usual path is a category selection that fills the preset
 * list, a preset row that becomes the current choice, and apply or cancel, which turn that choice
 * into calls on the target. Opening on a non-null target captures its state once, which is why
 * expected journals start with a capture line. The audition setting is kept outside the dialog, so
 * the fixture switches it off before a test starts.
 */
#include "editor/browser/ZvPresetSelector.h"

#include "presets/ZvGenericPresetManager.h"
#include "presets/ZvSettingsFiles.h"
#include "tests/presets/PresetTestBytes.h"
#include "tests/editor/browser/PresetBrowserTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace browsertest;

namespace
{
std::vector<std::string> names(const PresetsModel& model)
{
    std::vector<std::string> out;
    for (const auto& row : model.getRows())
        out.push_back(row.text);
    return out;
}

// Factory: Bass {Deep Bass, BASSLINE, bass}, Drums {Kick, Deep}; User: Mine {Sub}.
class Browser : public testing::Test
{
protected:
    void SetUp() override
    {
        // The setting outlives a dialog, so a value left by an earlier test would otherwise change
        // which calls reach the journal.
        setAutoApplySelectedPreset(false);
        server.categories = { { "\tBass", { "Deep Bass", "BASSLINE", "bass" } },
                              { "\tDrums", { "Kick", "Deep" } },
                              { "\tMine", { "Sub" } } };
        server.factoryCount = 2;
    }
    // -1 for both dimensions gives the full size, 628 by 400.
    std::unique_ptr<ZvPresetSelector> open(int width = -1, int height = -1)
    {
        return std::make_unique<ZvPresetSelector>(&target, width, height);
    }
    // Selects the preset row named `name` as a click would.
    static void choose(ZvPresetSelector& dialog, const std::string& name)
    {
        const auto rows = names(dialog.getPresetsModel());
        const auto found = std::find(rows.begin(), rows.end(), name);
        // A failed assertion leaves only this helper, and the calling test runs on.
        ASSERT_NE(found, rows.end()) << name;
        dialog.getPresetList().selectRow(static_cast<int>(found - rows.begin()));
    }

    // Server and journal are declared before the target that points to them, so they are destroyed
    // after it.
    FakeServer server;
    std::vector<std::string> journal;
    RecordingTarget target{ &server, journal };
};
} // namespace

TEST_F(Browser, SizeIsTheParentLessMarginsCappedAtTheFullSizeAndTheRowsAreLaidOutInside)
{
    // The arguments are already reduced by the margins: 700 - 48 = 652 and 500 - 64 = 436 exceed
    // 628 and 400 and are capped, while 352 and 236 fit and are used as they are.
    const struct { int w, h, expectW, expectH; } cases[] = { { -1, -1, 628, 400 }, { 700 - 48, 500 - 64, 628, 400 },
                                                              { 400 - 48, 300 - 64, 352, 236 }, { 628, 400, 628, 400 } };
    for (const auto& c : cases)
    {
        auto dialog = std::make_unique<ZvPresetSelector>(&target, c.w, c.h);
        EXPECT_EQ(dialog->getWidth(), c.expectW) << c.w;
        EXPECT_EQ(dialog->getHeight(), c.expectH) << c.h;
    }
    auto dialog = open();
    EXPECT_EQ(dialog->getSearchField().getBounds(), juce::Rectangle<int>(8, 8, 612, 22));
    EXPECT_EQ(dialog->getSourceSelector().getBounds(), juce::Rectangle<int>(8, 38, 612, 22));
    EXPECT_EQ(dialog->getSourceSelector().getNumSegments(), 3);
    EXPECT_EQ(dialog->getApplyButton().getRight(), 620);
    EXPECT_EQ(dialog->getApplyButton().getBounds().getY(), 370);
    EXPECT_EQ(dialog->getCancelButton().getRight(), dialog->getApplyButton().getX() - 8);
    EXPECT_EQ(dialog->getAuditionToggle().getX(), 8);
    // After the opening selection the category list takes its ideal width and the preset list the rest.
    const auto& categories = dialog->getCategoryList();
    const auto& presets = dialog->getPresetList();
    EXPECT_EQ(categories.getBounds().getTopLeft(), juce::Point<int>(8, 68));
    EXPECT_EQ(categories.getWidth(), dialog->getCategoriesModel().getIdealWidth());
    EXPECT_EQ(presets.getX(), categories.getRight() + 4);
    EXPECT_EQ(presets.getRight(), 620);
    EXPECT_EQ(presets.getBottom(), 362);
    EXPECT_EQ(server.refreshes, 5); // every opening rescans
}

TEST_F(Browser, CategoryRowsAndTheMaskChooseWhichPresetsAreListedSortedByCodePoint)
{
    auto dialog = open();
    const auto& rows = dialog->getCategoriesModel().getRows();
    // The All row comes first, so category n sits in row n + 1: Drums is category 1 and row 2.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, "All");
    EXPECT_EQ(rows[0].value, 0u);
    EXPECT_EQ(rows[2].text, "\tDrums");
    EXPECT_EQ(rows[2].value, 2u);
    // "All" at opening: every preset, upper case before lower case.
    EXPECT_EQ(names(dialog->getPresetsModel()),
              (std::vector<std::string>{ "BASSLINE", "Deep", "Deep Bass", "Kick", "Sub", "bass" }));

    auto& list = dialog->getCategoryList();
    list.selectRow(2);
    EXPECT_EQ(names(dialog->getPresetsModel()), (std::vector<std::string>{ "Deep", "Kick" }));
    // The last argument keeps the earlier selection, so rows 0 and 2 are both selected, and All
    // wins: six presets, not two.
    list.selectRow(0, false, false); // "All" with Drums
    EXPECT_EQ(dialog->getPresetsModel().getRows().size(), 6u);
    // No selected category means no presets, not all of them.
    list.deselectAllRows();
    EXPECT_TRUE(dialog->getPresetsModel().getRows().empty());

    // The User source lists its own categories; a row's locator carries the source in its high 16 bits.
    dialog->setSource(2);
    ASSERT_EQ(dialog->getCategoriesModel().getRows().size(), 2u);
    list.selectRow(1);
    ASSERT_EQ(dialog->getPresetsModel().getRows().size(), 1u);
    // Category indices restart at 0 within a source: Mine is 2 in source 0 but 0 here, and the
    // server adds factoryCount to find it again.
    EXPECT_EQ(dialog->getPresetsModel().getRows()[0].value.first, (2 << 16) | 0);
}

TEST_F(Browser, CategoryNumbersThirtyTwoApartShareAMaskBit)
{
    server.categories.clear();
    for (int i = 0; i < 34; ++i)
        server.categories.push_back({ "\tC" + std::to_string(i), { "P" + std::to_string(i) } });
    server.factoryCount = 34;
    auto dialog = open();
    // The mask has 32 bits, so category 33 lands on bit 33 - 32 = 1, the bit of category 1, and P1
    // is listed along with P33.
    dialog->getCategoryList().selectRow(34); // category 33
    EXPECT_EQ(names(dialog->getPresetsModel()), (std::vector<std::string>{ "P1", "P33" }));
}

TEST_F(Browser, TheFilterKeepsNamesContainingItInAnyCase)
{
    auto dialog = open();
    dialog->getSearchField().setText("bass", true);
    zvdialogtest::pump(); // the text editor reports changes asynchronously
    EXPECT_EQ(names(dialog->getPresetsModel()), (std::vector<std::string>{ "BASSLINE", "Deep Bass", "bass" }));
    // A chosen preset filtered out is forgotten: Apply goes disabled.
    choose(*dialog, "Deep Bass");
    EXPECT_TRUE(dialog->getApplyButton().isEnabled());
    dialog->getSearchField().setText("kick", true);
    zvdialogtest::pump();
    // Deep Bass does not contain "kick", so its row goes and the choice with it; otherwise Apply
    // could load a preset that is no longer visible.
    EXPECT_FALSE(dialog->getPresetsModel().hasCurrent());
    EXPECT_FALSE(dialog->getApplyButton().isEnabled());
}

TEST_F(Browser, AuditionAppliesEachChoiceAndCancelPutsBackTheOpeningPresetAndState)
{
    // Must precede open(), which takes the toggle's state from the setting.
    setAutoApplySelectedPreset(true);
    target.current = SettingLocator::fromUID(0x1234);
    server.positions[0x1234] = { 1, 1, true, 0 }; // Drums/Deep
    auto dialog = open();
    EXPECT_TRUE(dialog->getAuditionToggle().getToggleState());
    // The opening preset is selected, not applied.
    EXPECT_EQ(dialog->getCategoryList().getSelectedRow(), 2);
    EXPECT_EQ(dialog->getPresetsModel().getCurrentLocator().first, 1);
    EXPECT_EQ(dialog->getPresetsModel().getCurrentLocator().second, 1u);
    EXPECT_TRUE(dialog->getApplyButton().isEnabled());
    choose(*dialog, "Kick");
    choose(*dialog, "Deep");
    dialog->cancel();
    // The numbers are server positions, not sorted rows: Kick is 1:0 though it is listed below
    // Deep. Cancel first applies the opening locator, whose second part 4660 is 0x1234, and then
    // restores the captured state, so that state has the last word over the preset.
    EXPECT_EQ(journal, (std::vector<std::string>{ "capture 1", "apply 1:0", "apply 1:1", "apply 0:4660", "restore 1" }));
    EXPECT_EQ(target.current, SettingLocator::fromUID(0x1234));
}

TEST_F(Browser, WithoutAuditionCancelAfterSelectingChangesNothingAndApplyKeepsTheChoice)
{
    {
        auto dialog = open();
        choose(*dialog, "Kick");
        dialog->cancel();
    }
    // Nothing was applied, so cancel has nothing to undo and sends neither an apply nor a restore.
    EXPECT_EQ(journal, std::vector<std::string>{ "capture 1" });
    // Clearing the journal does not reset the target's capture counter, so the next opening logs
    // capture 2.
    journal.clear();
    auto dialog = open();
    choose(*dialog, "Sub");
    dialog->apply();
    EXPECT_EQ(journal, (std::vector<std::string>{ "capture 2", "apply 2:0" }));
    // The toggle's clicks are stored for the next browser.
    dialog->getAuditionToggle().setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(getAutoApplySelectedPreset());
}

TEST_F(Browser, ApplyButtonLookFollowsTheChoiceAndReturnWithoutOneChangesNothing)
{
    auto dialog = open();
    auto& apply = dialog->getApplyButton();
    EXPECT_FALSE(apply.isEnabled());
    EXPECT_EQ(apply.findColour(juce::TextButton::buttonOnColourId), juce::Colour(63, 154, 250));
    EXPECT_EQ(apply.findColour(juce::TextButton::textColourOffId), juce::Colours::black);
    // Return can arrive at the dialog itself or through the list's model, where -1 stands for no
    // row; neither path may apply anything without a choice.
    dialog->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    dialog->getPresetList().getModel()->returnKeyPressed(-1);
    EXPECT_EQ(journal, std::vector<std::string>{ "capture 1" });

    choose(*dialog, "Kick");
    EXPECT_TRUE(apply.isEnabled());
    EXPECT_EQ(apply.findColour(juce::TextButton::buttonColourId), juce::Colour(0xff2283f6));
    EXPECT_EQ(apply.findColour(juce::TextButton::buttonOnColourId), juce::Colour(0xff2283f6).darker(0.4f));
    EXPECT_EQ(apply.findColour(juce::TextButton::textColourOffId), juce::Colours::white);
    dialog->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(journal, (std::vector<std::string>{ "capture 1", "apply 1:0" }));
}

TEST_F(Browser, ANullServerOrTargetShowsAnEmptyBrowser)
{
    target.server = nullptr;
    auto dialog = open();
    EXPECT_EQ(dialog->getCategoriesModel().getRows().size(), 1u);
    EXPECT_TRUE(dialog->getPresetsModel().getRows().empty());
    EXPECT_EQ(dialog->getSourceSelector().getParentComponent(), nullptr);
    EXPECT_FALSE(dialog->getApplyButton().isEnabled());
    dialog->apply();
    dialog->cancel();
    EXPECT_EQ(journal, std::vector<std::string>{ "capture 1" });

    // With no target there is nothing to capture or call, so apply and cancel have to return
    // without touching it.
    ZvPresetSelector orphan(nullptr, -1, -1);
    EXPECT_EQ(orphan.getCategoriesModel().getRows().size(), 1u);
    orphan.apply();
    orphan.cancel();
}

TEST_F(Browser, AnotherServerOrADismissalClosesTheBrowserWithoutCallingTheTarget)
{
    setAutoApplySelectedPreset(true);
    auto dialog = open();
    // A copy has the same contents at another address, so what counts for the browser is the
    // server's identity: rows listed from the old one may carry locators that mean something else
    // in a new one.
    FakeServer replacement = server;
    target.server = &replacement; // the header made a new preset manager
    // With audition on this would normally log apply 1:0; the browser notices the changed server
    // first and dismisses itself.
    choose(*dialog, "Kick");
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_TRUE(dialog->getPresetsModel().getRows().empty());
    dialog->apply();
    dialog->cancel();
    EXPECT_EQ(journal, std::vector<std::string>{ "capture 1" });

    target.server = &server;
    auto first = open();
    auto second = open();
    std::vector<std::string> otherJournal;
    // Shares the server but not the target, which shows that dismissal goes by target.
    RecordingTarget other(&server, otherJournal);
    ZvPresetSelector unrelated(&other, -1, -1);
    dismissPresetSelectors(&target);
    EXPECT_TRUE(first->isDismissed());
    EXPECT_TRUE(second->isDismissed());
    EXPECT_FALSE(unrelated.isDismissed());
    first->cancel();
    second->getSearchField().setText("k", true);
    zvdialogtest::pump();
    EXPECT_EQ(journal, (std::vector<std::string>{ "capture 1", "capture 2", "capture 3" }));
}

// Over a real preset tree: the opening preset is found by its unique id, and once its file is gone the
// browser opens on "All".
TEST_F(Browser, TheOpeningPresetOfARealTreeIsSelectedAndADeletedOneOpensOnAll)
{
    zvtest::TempFolder folder;
    const auto factory = folder.path() / "Factory";
    const auto user = folder.path() / "User";
    auto record = presettest::makeRecord(0.5);
    std::filesystem::create_directories(factory / "Bass");
    std::filesystem::create_directories(user / "Mine");
    ASSERT_TRUE(presettest::makeRecord(0.1).writeToFile(factory / "Bass/Deep.zvpreset"));
    ASSERT_TRUE(record.writeToFile(user / "Mine/Low.zvpreset"));
    ZvGenericPresetManager manager;
    manager.setRootPaths(factory, user);
    // Has to happen before a browser opens, since the opening preset's position is looked up at
    // construction.
    manager.rescan();
    RecordingTarget real(&manager, journal);
    real.current = SettingLocator::fromUID(record.getUID());
    {
        ZvPresetSelector dialog(&real, -1, -1);
        const int row = dialog.getCategoryList().getSelectedRow();
        // Row 0 is All and -1 is no selection, so a greater row means the preset's own category
        // was found.
        ASSERT_GT(row, 0);
        EXPECT_NE(dialog.getCategoriesModel().getRows()[std::size_t(row)].text.find("Mine"), std::string::npos);
        ASSERT_EQ(dialog.getPresetList().getSelectedRow(), 0);
        // Deep belongs to Bass, so its absence shows that only Mine is selected.
        EXPECT_EQ(names(dialog.getPresetsModel()), std::vector<std::string>{ "Low" });
    }
    // The browser's refresh reads the tree off the message thread; its owner takes the new list and tells the
    // open browsers, which list again.
    std::filesystem::remove(user / "Mine/Low.zvpreset");
    ZvPresetSelector dialog(&real, -1, -1);
    // Opening started the scan, so the wait comes after it and before the refresh; 60 seconds is
    // only an upper limit.
    ASSERT_TRUE(manager.waitForScan(std::chrono::seconds(60)));
    refreshPresetSelectors(&real);
    EXPECT_EQ(dialog.getCategoryList().getSelectedRow(), 0);
    EXPECT_EQ(dialog.getCategoryList().getNumSelectedRows(), 1);
    EXPECT_EQ(names(dialog.getPresetsModel()), std::vector<std::string>{ "Deep" });
    EXPECT_FALSE(dialog.getApplyButton().isEnabled());
}
