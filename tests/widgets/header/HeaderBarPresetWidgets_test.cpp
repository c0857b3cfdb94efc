/*
 * Runs the preset menu, the compare and cycle buttons and the command menu against real preset
 * files in a throw-away folder. A fixture links the widgets to one controller, whose state stands
 * for the plug-in, and replaces the popup menu, the save dialog, the file revealer and the notices
 * with recorders. A test picks a menu id, the scripted answer runs the command at once, and files,
 * controller calls and selection are then compared. The preset manager reads the folders on a
 * rescan, so files written by a test are listed after one.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/header/ZvHeaderBarButtons.h"
#include "widgets/header/ZvPresetCommandPopupMenuWidget.h"
#include "widgets/header/ZvPresetPopupMenuWidget.h"

#include "presets/ZvPresetFileOperations.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <optional>
#include <sys/stat.h>

using namespace zvwidgettest;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
namespace fs = std::filesystem;

namespace
{
constexpr auto kGain = zvwidgettest::fourCC("gain");
constexpr auto kMix = zvwidgettest::fourCC("wetd");
constexpr auto kSlot = zvwidgettest::fourCC("pres");

// Makes a preset in memory without writing it. The second value is the same unless given, so most
// presets here are told apart by their gain.
ZvGenericPreset record(const std::string& name, double gain, double mix = 0.5)
{
    ZvGenericPreset r;
    r.setName(name);
    r.setValue(kGain, gain);
    r.setValue(kMix, mix);
    return r;
}

// A plug-in state of two values that the preset operations read and replace; captures fail on request.
class PresetController : public RecordingController
{
public:
    ZvGenericPreset state = record("state", 0.0);
    // Set to false to make the next captures return null, as when a plug-in cannot give its state.
    bool captures = true;
    std::vector<std::string> presetCalls;

    // Unlike a load, a restore replaces the state without a condition. The two are journalled
    // under different words, so a test can see which path was taken.
    void restorePreset(const ZvGenericPreset& p) override
    {
        presetCalls.push_back("restore " + p.getName());
        state = p;
    }
    // Without apply the call announces a preset and leaves the state alone. The journal then shows
    // "load Beta" and, for an applied one, "load Beta apply".
    void loadPreset(const ZvGenericPreset& p, bool apply) override
    {
        presetCalls.push_back("load " + p.getName() + (apply ? " apply" : ""));
        if (apply)
            state = p;
    }
    // Each capture is a new copy, so later edits of the state do not reach a record taken earlier.
    ZvGenericPreset* capturePreset() override { return captures ? new ZvGenericPreset(state) : nullptr; }
    ZvGenericPreset* getFactoryDefaultPreset() override { return new ZvGenericPreset(record("default", 1.0)); }
    void setFactoryDefault() override
    {
        presetCalls.push_back("factory default");
        // Puts the same values in place that the default preset above carries.
        state = record("default", 1.0);
    }
};

// Factory and User trees in a throw-away folder, a controller, and the linked header widgets.
struct HeaderFixture
{
    // Declared first and so destroyed last, after the widgets and the controller that work with
    // its files.
    zvtest::TempFolder folder;
    fs::path factory = folder.path() / "factory";
    fs::path user = folder.path() / "user";
    // Stands before the widgets that point to it, so it is still there while they are destroyed.
    PresetController controller;
    ZvPresetPopupMenuWidget menu;
    ZvHeaderBarCompareButton compare;
    ZvPresetCycleButtonWidget next, previous;
    ZvPresetCommandPopupMenuWidget commands;
    ScriptedMenuPresenter presenter;
    std::vector<fs::path> revealed;
    juce::File dialogStart;
    juce::String dialogPattern;
    juce::File dialogAnswer;
    // The dialog's answer is handed on from a thread without the permission-overriding capabilities.
    bool answerBoundByPermissions = false;
    // Collects the messages a user would have seen; an empty list means that the command stayed
    // silent.
    std::vector<ZvPresetCommandNotice> notices;
    // Empty unless a case needs another data folder. Kept in the fixture so that the change covers
    // the whole command and ends with the fixture.
    std::optional<zvtest::ScopedEnv> dataHome;

    HeaderFixture()
    {
        fs::create_directories(factory / "Bass");
        fs::create_directories(user);
        // Fixed roots keep the tests away from the preset folders of the account that runs them.
        menu.GetPresetManager().setRootPaths(factory, user);
        menu.SetParameterController(&controller);
        menu.setSize(200, 22);
        // The link goes both ways: the menu enables and resets the button, and the button asks the
        // menu to compare.
        menu.SetCompareButton(&compare);
        compare.SetPresetMenu(&menu);
        compare.setSize(60, 22);
        next.SetPresetMenu(&menu);
        previous.SetPresetMenu(&menu);
        // Direction 0 steps backwards; the other button keeps its default, which steps forwards.
        previous.SetDirection(0);
        commands.SetPresetMenu(&menu);
        commands.SetParameterController(&controller);
        commands.setSize(22, 22);
        // Records the path and reports success, so no file manager is opened.
        commands.SetRevealer([this](const fs::path& p) {
            revealed.push_back(p);
            return true;
        });
        // Answers before it returns, so a save is finished when the menu choice returns. An empty
        // answer file stands for a cancelled dialog.
        commands.SetSaveDialog([this](const juce::String&, const juce::File& start, const juce::String& pattern,
                                      std::function<void(const juce::File&)> done) {
            dialogStart = start;
            dialogPattern = pattern;
            if (answerBoundByPermissions)
                zvtest::runBoundByFilePermissions([&] { done(dialogAnswer); });
            else
                done(dialogAnswer);
        });
        commands.SetNotice([this](const ZvPresetCommandNotice& n) { notices.push_back(n); });
    }

    // A failed assertion leaves just this helper; the calling test goes on with the failure
    // recorded.
    void write(const fs::path& path, const ZvGenericPreset& r) { ASSERT_TRUE(r.writeToFile(path)); }
    // Three presets: Factory "Bass/Deep" (0), User "Alpha" (1), User "Beta" (2).
    void threePresets()
    {
        // The file goes into a subfolder, which the menu shows as a heading of its own.
        write(factory / "Bass" / "Deep.zvpreset", record("Deep", 0.1));
        write(user / "Alpha.zvpreset", record("Alpha", 0.2));
        write(user / "Beta.zvpreset", record("Beta", 0.3));
        // The files were written behind the manager's back, so its list is out of date until this
        // call.
        menu.GetPresetManager().rescan();
        // At least three and not exactly three, because some tests add files of their own before
        // this call.
        ASSERT_GE(menu.GetPresetManager().getNumPresets(), 3);
    }
    // Positions shift when presets are added, so tests look them up by name. A missing name gives
    // -1, the same value the menu uses for no selection.
    int positionOf(const std::string& name)
    {
        auto& m = menu.GetPresetManager();
        for (int i = 0; i < m.getNumPresets(); ++i)
            if (m.getPresetItem(i)->getName() == name)
                return i;
        return -1;
    }
    // Press and release are delivered directly and nothing is pumped, so the effects must be
    // complete when this returns.
    void click(juce::Component& c)
    {
        auto& listener = dynamic_cast<juce::MouseListener&>(c);
        listener.mouseDown(mouseAt(c, {5, 5}));
        listener.mouseUp(mouseAt(c, {5, 5}));
    }
    // The answer has to be in place before the press, because the menu is answered as soon as it
    // is shown. An id of 0 means dismissed.
    void choose(juce::Component& c, int id)
    {
        presenter.answer = id;
        dynamic_cast<juce::MouseListener&>(c).mouseDown(mouseAt(c, {5, 5}));
    }
    // Every file below the throw-away folder (hidden ones too) with its bytes.
    std::map<fs::path, std::string> files()
    {
        // Keyed by path, so two snapshots compare equal when the same files exist with the same
        // bytes. An added, lost or changed file makes them differ.
        std::map<fs::path, std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(folder.path()))
            if (e.is_regular_file())
            {
                // Binary mode keeps the bytes as they are on disk.
                std::ifstream in(e.path(), std::ios::binary);
                found[e.path()] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        return found;
    }
};
} // namespace

TEST(ZvPresetPopupMenuWidget, CycleButtonsStepAndWrapThroughTheList)
{
    HeaderFixture f;
    f.threePresets();
    f.click(f.next); // from no preset: the first
    EXPECT_EQ(f.menu.GetPosition(), 0);
    // Starts at the last entry, so one step forwards wraps from 2 to 0 and one step back wraps
    // from 0 to 2.
    f.menu.selectPreset(2, false);
    f.click(f.next);
    EXPECT_EQ(f.menu.GetPosition(), 0);
    f.click(f.previous);
    EXPECT_EQ(f.menu.GetPosition(), 2);
    EXPECT_EQ(f.menu.GetDisplayName(), "Beta");
    EXPECT_EQ(f.controller.state.getValue(kGain), 0.3); // applied
    EXPECT_EQ(f.next.GetState(), 0);                     // momentary
}

TEST(ZvPresetPopupMenuWidget, MenuListsTheCurrentEntryFactoryDefaultAndBothTrees)
{
    HeaderFixture f;
    f.threePresets();
    // Gives the menu a parameter to send its selection to. The values that arrive there are
    // checked at the end.
    f.menu.SetParameterID(0, kSlot);
    f.choose(f.menu, static_cast<int>(zvwidgettest::fourCC("curr")));
    EXPECT_EQ(f.presenter.lastInitialId, static_cast<int>(zvwidgettest::fourCC("curr")));
    // Each entry is its id followed by its text. Headings have the id 0, and a preset has its list
    // position plus 1, because 0 already means dismissed: "Deep" at position 0 gets the id 1.
    EXPECT_THAT(f.presenter.lastItems,
                ElementsAre(std::to_string(zvwidgettest::fourCC("curr")) + " Manual Setting [ticked]", "-",
                            std::to_string(zvwidgettest::fourCC("facD")) + " Set to Factory Default", "-", "0 Factory Presets",
                            "0 Bass", "1 Deep", "0 User Presets", "2 Alpha", "3 Beta"));
    // Choosing the current entry changes nothing and sends nothing.
    EXPECT_EQ(f.menu.GetPosition(), -1);
    EXPECT_THAT(f.controller.hostCalls(), IsEmpty());
    EXPECT_FALSE(f.menu.IsMenuOpen());

    // Id 3 is list position 2, which is "Beta".
    f.choose(f.menu, 3);
    EXPECT_EQ(f.menu.GetDisplayName(), "Beta");
    // A choice from the menu announces the preset first and applies it in a second call.
    EXPECT_THAT(f.controller.presetCalls, ElementsAre("load Beta", "load Beta apply"));
    f.choose(f.menu, 0); // dismissed
    // A dismissed menu has still been built, which lets the test see that the current entry now
    // carries the preset's name.
    EXPECT_EQ(f.presenter.lastItems.front(), std::to_string(zvwidgettest::fourCC("curr")) + " Beta [ticked]");
    f.choose(f.menu, static_cast<int>(zvwidgettest::fourCC("facD")));
    EXPECT_EQ(f.menu.GetDisplayName(), "Factory Default");
    // The factory default has a position of its own, apart from -1 for no selection.
    EXPECT_EQ(f.menu.GetPosition(), -2);
    ASSERT_NE(f.menu.GetCurrentPreset(), nullptr);
    // The record keeps the name it was made with, while the menu displays its own text for it.
    EXPECT_EQ(f.menu.GetCurrentPreset()->getName(), "default");
    // The slot gets list positions, -2 for the factory default, never a four-character menu id.
    EXPECT_THAT(f.controller.values, ElementsAre(2.0, -2.0));
}

TEST(ZvPresetPopupMenuWidget, OpeningTheMenuCreatesTheUserFolder)
{
    HeaderFixture f;
    // The fixture created this folder, so it has to go before the test can see it come back.
    fs::remove_all(f.user);
    // The menu is dismissed, so opening it is enough to create the folder.
    f.choose(f.menu, 0);
    EXPECT_TRUE(fs::is_directory(f.user));
    EXPECT_THAT(f.presenter.lastItems, Contains(testing::StartsWith("0 User Presets")));

    // Without fixed roots the menu's trees are those of the empty product name, under XDG_DATA_HOME.
    ZvPresetPopupMenuWidget plain;
    EXPECT_EQ(plain.GetPresetManager().getUserRootPath().filename(), "Zv Smudgel");
}

TEST(ZvPresetPopupMenuWidget, APresetThatCannotBeReadSelectsNothing)
{
    HeaderFixture f;
    // Listed but unreadable: a link to a file that is gone, and a file that is not a record.
    fs::create_symlink(f.folder.path() / "gone.zvpreset", f.user / "Gone.zvpreset");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the scan.
    std::ofstream(f.user / "Broken.zvpreset") << "not a preset";
    // Called after the two bad files exist, because its rescan is what lists them.
    f.threePresets();
    ASSERT_EQ(f.menu.GetPresetManager().getNumPresets(), 5);
    for (const char* name : {"Gone", "Broken"})
    {
        // Begins from a readable preset, so the -1 below shows that the old selection was dropped
        // and not merely never made.
        f.menu.selectPreset(f.positionOf("Beta"), false);
        // Selecting "Beta" made a call of its own, which must not count for the unreadable preset.
        f.controller.presetCalls.clear();
        f.menu.selectPreset(f.positionOf(name), true);
        EXPECT_EQ(f.menu.GetPosition(), -1) << name;
        EXPECT_EQ(f.menu.GetDisplayName(), "<select preset>");
        EXPECT_EQ(f.menu.GetCurrentPreset(), nullptr);
        // The controller hears nothing of a preset that cannot be read, even though applying it
        // was asked for.
        EXPECT_THAT(f.controller.presetCalls, IsEmpty());
        f.click(f.compare); // nothing to compare with
        EXPECT_FALSE(f.menu.IsComparing());
    }
    // The cycle buttons step onto them the same way.
    f.menu.selectPreset(f.positionOf("Beta"), false);
    // "Broken" is next in the list, so this step ends without a selection instead of skipping to a
    // readable preset.
    f.click(f.next); // Beta, Broken, Gone follow each other in the list
    ASSERT_EQ(f.positionOf("Broken"), f.positionOf("Beta") + 1);
    EXPECT_EQ(f.menu.GetPosition(), -1);
    // Still the gain the controller started with: the earlier selections were made without
    // applying, and the failed step applied nothing.
    EXPECT_EQ(f.controller.state.getValue(kGain), 0.0);
}

TEST(ZvHeaderBarCompareButton, ComparesTheStoredPresetAndRestoresTheEditedState)
{
    HeaderFixture f;
    f.threePresets();
    f.menu.selectPreset(f.positionOf("Alpha"), true);
    // Painting the menu brings the button up to date, so its enabled state is read after a paint.
    paintToImage(f.menu);
    EXPECT_FALSE(f.compare.isEnabled()); // unmodified
    // The edit goes to the controller directly and no widget is told. The menu has to find it by
    // looking at the controller's state.
    f.controller.state.setValue(kGain, 0.9);
    EXPECT_TRUE(f.menu.IsModified());
    paintToImage(f.menu);
    EXPECT_TRUE(f.compare.isEnabled());

    f.controller.presetCalls.clear();
    // The first click keeps the edited state aside and puts the stored preset in place: the gain
    // goes from 0.9 to 0.2.
    f.click(f.compare);
    EXPECT_TRUE(f.menu.IsComparing());
    EXPECT_EQ(f.compare.GetState(), 1);
    EXPECT_EQ(f.controller.state.getValue(kGain), 0.2);
    // The second click brings the kept state back, so the edit to 0.9 is not lost.
    f.click(f.compare);
    EXPECT_FALSE(f.menu.IsComparing());
    EXPECT_EQ(f.controller.state.getValue(kGain), 0.9);
    // One call for each switch, with none repeated.
    EXPECT_EQ(f.controller.presetCalls.size(), 2u);

    // A change while comparing ends it at the next paint and drops the saved edited state.
    f.click(f.compare);
    f.controller.state.setValue(kMix, 0.1);
    // The change is noticed during this paint; until then the menu still counts as comparing.
    paintToImage(f.menu);
    EXPECT_FALSE(f.menu.IsComparing());
    EXPECT_EQ(f.compare.GetState(), 0);
    // With the kept state gone, a later click cannot bring back the edits made before the change.
    EXPECT_EQ(f.menu.GetCompareRecord(), nullptr);
}

TEST(ZvHeaderBarCompareButton, RefusesToCompareWithoutAPresetOrACapture)
{
    // The first round has no preset to compare with. The second has one but cannot capture the
    // edited state, and switching then would lose it.
    for (bool withPreset : {false, true})
    {
        HeaderFixture f;
        f.threePresets();
        if (withPreset)
        {
            f.menu.selectPreset(f.positionOf("Alpha"), false);
            // Switched off after the selection, so the preset itself is in place and the capture
            // is the one thing missing.
            f.controller.captures = false;
        }
        f.controller.state.setValue(kGain, 0.7);
        f.click(f.compare);
        EXPECT_FALSE(f.menu.IsComparing()) << withPreset;
        EXPECT_EQ(f.compare.GetState(), 0) << withPreset;
        EXPECT_THAT(f.controller.presetCalls, Not(Contains("restore Alpha")));
        EXPECT_EQ(f.controller.state.getValue(kGain), 0.7) << withPreset; // the edited state is kept
    }

    // Without links every button does nothing.
    ZvHeaderBarCompareButton lone;
    ZvPresetCycleButtonWidget loneNext;
    ZvPresetCommandPopupMenuWidget loneCommands;
    ScriptedMenuPresenter presenter;
    // The temporary fixture just lends its click helper; the button itself is linked to no menu.
    HeaderFixture().click(lone);
    HeaderFixture().click(loneNext);
    loneCommands.mouseDown(mouseAt(loneCommands, {1, 1}));
    EXPECT_EQ(presenter.shown, 0);
}

TEST(ZvPresetCommandPopupMenuWidget, EnablesDeleteAndRevealByTheCurrentPreset)
{
    const auto dele = std::to_string(zvwidgettest::fourCC("dele")) + " Delete Current Preset";
    const auto rcur = std::to_string(zvwidgettest::fourCC("rcur")) + " Reveal Current Preset File";
    // Three situations: nothing selected, a Factory preset that can be shown but not deleted, and
    // a User preset that allows both.
    const struct
    {
        const char* preset;
        bool canDelete, canReveal;
    } cases[] = {{nullptr, false, false}, {"Deep", false, true}, {"Beta", true, true}};
    for (const auto& c : cases)
    {
        HeaderFixture f;
        f.threePresets();
        if (c.preset != nullptr)
            f.menu.selectPreset(f.positionOf(c.preset), false);
        // Opened and dismissed, since the entries are recorded either way.
        f.choose(f.commands, 0);
        // The entries below are read by index, so the test stops here if the list has another
        // length.
        ASSERT_EQ(f.presenter.lastItems.size(), 9u);
        EXPECT_EQ(f.presenter.lastItems[0], std::to_string(zvwidgettest::fourCC("save")) + " Save Preset");
        EXPECT_EQ(f.presenter.lastItems[1], std::to_string(zvwidgettest::fourCC("svas")) + " Save Preset As...");
        EXPECT_EQ(f.presenter.lastItems[3], c.canDelete ? dele : dele + " [disabled]");
        EXPECT_EQ(f.presenter.lastItems[5], c.canReveal ? rcur : rcur + " [disabled]");
        EXPECT_FALSE(f.commands.IsMenuOpen());
    }
}

TEST(ZvPresetCommandPopupMenuWidget, SaveAsWritesTheNamedFileAndSelectsItWithoutApplying)
{
    HeaderFixture f;
    f.threePresets();
    // The state has another name than the file to be written, which shows that the saved record
    // takes its name from the chosen file.
    f.controller.state = record("edited", 0.55);
    // The answer has no extension; the command adds it, so "Bass" becomes "Bass.zvpreset".
    f.dialogAnswer = juce::File(juce::String(f.user.string())).getChildFile("Bass");
    f.choose(f.commands, static_cast<int>(zvwidgettest::fourCC("svas")));
    // With no preset selected there is no name to offer, so the dialog starts at "Untitled" in the
    // User folder.
    EXPECT_EQ(f.dialogStart.getFullPathName().toStdString(), (f.user / "Untitled").string());
    EXPECT_EQ(f.dialogPattern, "*.zvpreset");
    ZvGenericPreset written;
    ASSERT_TRUE(written.readFromFile(f.user / "Bass.zvpreset"));
    EXPECT_EQ(written.getName(), "Bass");
    EXPECT_EQ(written.getValue(kGain), 0.55);
    EXPECT_EQ(f.menu.GetDisplayName(), "Bass");
    EXPECT_EQ(f.menu.GetPosition(), f.positionOf("Bass"));
    // A single load without apply: the controller already holds the values that were just saved.
    EXPECT_THAT(f.controller.presetCalls, ElementsAre("load Bass"));

    // The dialog starts beside a User preset, and in the User folder for a Factory one.
    f.choose(f.commands, static_cast<int>(zvwidgettest::fourCC("svas")));
    // The new preset is now the current one, so its name is offered, without the extension.
    EXPECT_EQ(f.dialogStart.getFullPathName().toStdString(), (f.user / "Bass").string());
    f.menu.selectPreset(f.positionOf("Deep"), false);
    // The next dialog is cancelled, as the check needs no more than its starting point.
    f.dialogAnswer = juce::File();
    f.choose(f.commands, static_cast<int>(zvwidgettest::fourCC("save"))); // a Factory preset saves as
    // Save cannot write to the Factory tree, so it opens the dialog with the preset's name in the
    // User folder.
    EXPECT_EQ(f.dialogStart.getFullPathName().toStdString(), (f.user / "Deep").string());
}

TEST(ZvPresetCommandPopupMenuWidget, WritesNothingOutsideTheUserTreeOrWithoutACapture)
{
    HeaderFixture f;
    f.threePresets();
    fs::create_directories(f.user / "Keys");
    fs::create_directories(f.folder.path() / "outside");
    // By its text a path through this link lies inside the User folder, but the files would land
    // outside. A check of the text alone would let it pass.
    fs::create_directory_symlink(f.folder.path() / "outside", f.user / "Link");
    // The target does not exist yet, so a write through this link would create a file outside the
    // tree.
    fs::create_symlink(f.folder.path() / "outside" / "x.zvpreset", f.user / "Trap.zvpreset");
    const juce::File user(juce::String(f.user.string()));
    // Each row is a path the dialog returns and whether saving may accept it. The refused ones
    // leave the tree by "..", an absolute path, a linked folder or a linked file, or point to a
    // Factory preset; the last is a cancelled dialog.
    const struct
    {
        juce::File chosen;
        bool written;
    } cases[] = {
        {user.getChildFile("Keys/Pad.zvpreset"), true},
        {user.getChildFile("Lead.txt"), true}, // becomes Lead.zvpreset
        {juce::File(juce::String((f.user / ".." / "Escape").string())), false},
        {juce::File(juce::String((f.folder.path() / "outside" / "Abs.zvpreset").string())), false},
        {user.getChildFile("Link/Linked.zvpreset"), false},
        {user.getChildFile("Trap.zvpreset"), false},
        {juce::File(juce::String(f.factory.string())).getChildFile("Bass/Deep.zvpreset"), false},
        {juce::File(), false},
    };
    for (const auto& c : cases)
    {
        f.dialogAnswer = c.chosen;
        f.choose(f.commands, static_cast<int>(zvwidgettest::fourCC("svas")));
        // Asked after the command has run, so the answer must also hold when the accepted file
        // already exists.
        EXPECT_EQ(f.commands.checkedSavePath(c.chosen).has_value(), c.written) << c.chosen.getFullPathName();
        // Checked after each row, so a file that escaped is reported with the path that caused it.
        EXPECT_TRUE(fs::is_empty(f.folder.path() / "outside")) << c.chosen.getFullPathName();
    }
    EXPECT_TRUE(fs::exists(f.user / "Keys" / "Pad.zvpreset"));
    EXPECT_TRUE(fs::exists(f.user / "Lead.zvpreset"));
    EXPECT_TRUE(fs::is_empty(f.folder.path() / "outside"));
    // The extension is added to the chosen name, so this is the file that the ".." row would have
    // left beside the User folder.
    EXPECT_FALSE(fs::exists(f.folder.path() / "Escape.zvpreset"));

    // A capture that gives nothing creates no empty file.
    f.controller.captures = false;
    f.dialogAnswer = user.getChildFile("Empty");
    f.choose(f.commands, static_cast<int>(zvwidgettest::fourCC("svas")));
    EXPECT_FALSE(fs::exists(f.user / "Empty.zvpreset"));
    // The writing step refuses by itself too, without the menu and the dialog in front of it.
    EXPECT_EQ(f.commands.writePresetFile(f.user / "Direct.zvpreset", "Direct"), nullptr);
    EXPECT_FALSE(fs::exists(f.user / "Direct.zvpreset"));
}

TEST(ZvPresetCommandPopupMenuWidget, SaveRewritesTheUserPresetAndDeleteTrashesIt)
{
    HeaderFixture f;
    f.threePresets();
    f.menu.selectPreset(f.positionOf("Beta"), true);
    f.controller.state.setValue(kGain, 0.66);
    // The scripted dialog would answer as cancelled, so a Save that went through it would leave
    // the old file. The new gain on disk shows that a User preset is rewritten in place.
    f.choose(f.commands, static_cast<int>(zvwidgettest::fourCC("save")));
    ZvGenericPreset onDisk;
    ASSERT_TRUE(onDisk.readFromFile(f.user / "Beta.zvpreset"));
    EXPECT_EQ(onDisk.getName(), "Beta");
    EXPECT_EQ(onDisk.getValue(kGain), 0.66);
    // The file and the controller agree again, so the preset no longer counts as edited.
    EXPECT_FALSE(f.menu.IsModified());

    f.choose(f.commands, static_cast<int>(zvwidgettest::fourCC("dele")));
    EXPECT_FALSE(fs::exists(f.user / "Beta.zvpreset"));
    // The file is moved and not erased, so it can still be found in the trash under its own name.
    EXPECT_TRUE(fs::exists(ZvPresetFileOperations::trashFolder() / "files" / "Beta.zvpreset"));
    // Nothing takes the place of the deleted preset: neighbours in the list are not selected.
    EXPECT_EQ(f.menu.GetPosition(), -1);
    EXPECT_EQ(f.menu.GetDisplayName(), "<select preset>");
    EXPECT_EQ(f.menu.GetCurrentPreset(), nullptr);
    EXPECT_THAT(f.notices, IsEmpty());
}

// Save replaces a User preset that is a link to a file outside the tree, never that file; Delete with a list
// another manager made stale trashes the preset it showed, never the file that now stands at its old path.
TEST(ZvPresetCommandPopupMenuWidget, SaveAndDeleteActOnTheCurrentPresetOnlyInsideTheUserTree)
{
    HeaderFixture f;
    f.threePresets();
    const fs::path outside = f.folder.path() / "outside";
    fs::create_directories(outside);
    // Lies outside the User tree, with a gain of 0.4 that must survive the save.
    f.write(outside / "Far.zvpreset", record("Far", 0.4));
    fs::create_symlink(outside / "Far.zvpreset", f.user / "Far.zvpreset");
    std::ifstream farIn(outside / "Far.zvpreset", std::ios::binary);
    // Kept as raw bytes, so that even a rewrite with equal values but other bytes would be
    // noticed.
    const std::string farBytes{std::istreambuf_iterator<char>(farIn), std::istreambuf_iterator<char>()};
    // The link was made after the fixture's own scan and is not listed before this one.
    f.menu.GetPresetManager().rescan();
    f.menu.selectPreset(f.positionOf("Far"), true);
    f.controller.state.setValue(kGain, 0.66);
    f.choose(f.commands, static_cast<int>(zvwidgettest::fourCC("save")));
    std::ifstream farAfter(outside / "Far.zvpreset", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(farAfter), std::istreambuf_iterator<char>()), farBytes);
    // A regular file now stands where the link was, so the saved values are inside the tree.
    EXPECT_FALSE(fs::is_symlink(f.user / "Far.zvpreset"));
    ZvGenericPreset saved;
    ASSERT_TRUE(saved.readFromFile(f.user / "Far.zvpreset"));
    EXPECT_EQ(saved.getValue(kGain), 0.66);
    EXPECT_EQ(f.menu.GetDisplayName(), "Far");
    EXPECT_FALSE(f.menu.IsModified());

    f.menu.selectPreset(f.positionOf("Alpha"), true);
    // The id is taken now, because the other manager needs a way to name this preset that does not
    // depend on its own list positions.
    const std::uint64_t alphaId = f.menu.GetPresetManager().getPresetItem(f.menu.GetPosition())->getUID();
    // A second manager on the same folders. Its rename changes the disk while the menu's list
    // still shows "Alpha" at the old path.
    ZvGenericPresetManager other;
    other.setRootPaths(f.factory, f.user);
    other.rescan();
    ASSERT_TRUE(other.renamePreset(SettingLocator::fromUID(alphaId), "Moved"));
    // Another preset now stands at the old path. A delete that trusted the path would take this
    // one.
    f.write(f.user / "Alpha.zvpreset", record("Alpha", 0.9));
    f.choose(f.commands, static_cast<int>(zvwidgettest::fourCC("dele")));
    // The shown preset was found under its new name and removed from there.
    EXPECT_FALSE(fs::exists(f.user / "Moved.zvpreset"));
    ZvGenericPreset standing;
    ASSERT_TRUE(standing.readFromFile(f.user / "Alpha.zvpreset"));
    // A gain of 0.9 identifies the newcomer; the preset that was selected had 0.2.
    EXPECT_EQ(standing.getValue(kGain), 0.9);
    EXPECT_EQ(f.menu.GetPosition(), -1);
}

TEST(ZvPresetCommandPopupMenuWidget, RevealsTheCurrentFileAndBothFolders)
{
    HeaderFixture f;
    f.threePresets();
    f.menu.selectPreset(f.positionOf("Alpha"), false);
    fs::remove_all(f.user / "nothing"); // keep the tree as it is
    f.choose(f.commands, static_cast<int>(zvwidgettest::fourCC("rcur")));
    f.choose(f.commands, static_cast<int>(zvwidgettest::fourCC("rfac")));
    // Removed before the last command, which must create the folder again so that there is
    // something to show.
    fs::remove_all(f.user);
    f.choose(f.commands, static_cast<int>(zvwidgettest::fourCC("rusr")));
    // The list also fixes the order, one path for each command.
    EXPECT_THAT(f.revealed, ElementsAre(f.user / "Alpha.zvpreset", f.factory, f.user));
    EXPECT_TRUE(fs::is_directory(f.user));
}

TEST(ZvPresetPopupMenuWidget, AnAnswerAfterTheWidgetsWentAwayReachesNothing)
{
    // Holds the menu's callback and answers later.
    class LatePresenter : public ZvMenuPresenter
    {
    public:
        // Installs itself as the presenter that menus are shown with, and the destructor takes it
        // out again before the object is gone.
        LatePresenter() { ZvMenuPresenter::set(this); }
        ~LatePresenter() override { ZvMenuPresenter::set(nullptr); }
        void show(const juce::PopupMenu&, juce::Component*, int, std::function<void(int)> done) override
        {
            // The answer is kept and not run, so the menu stays open until a test calls it.
            pending.push_back(std::move(done));
        }
        std::vector<std::function<void(int)>> pending;
    };
    zvtest::TempFolder folder;
    PresetController controller;
    // Lives outside the inner block together with the controller, so both are still there after
    // the widgets have gone.
    LatePresenter presenter;
    {
        ZvPresetPopupMenuWidget menu;
        ZvPresetCommandPopupMenuWidget commands;
        menu.GetPresetManager().setRootPaths(folder.path() / "f", folder.path() / "u");
        menu.SetParameterController(&controller);
        commands.SetPresetMenu(&menu);
        // The order of the two presses fixes which callback is which: the first belongs to the
        // preset menu, the second to the command menu.
        menu.mouseDown(mouseAt(menu, {1, 1}));
        commands.mouseDown(mouseAt(commands, {1, 1}));
        // Nothing has been answered yet, so both menus still count as open when their widgets are
        // destroyed.
        EXPECT_TRUE(menu.IsMenuOpen());
        EXPECT_TRUE(commands.IsMenuOpen());
    }
    // Stops here if a menu was not shown, as the next lines index both callbacks.
    ASSERT_EQ(presenter.pending.size(), 2u);
    // Both answers would do something in a living widget: the first selects the factory default,
    // the second starts a save. Here they must end without touching the destroyed widgets.
    presenter.pending[0](static_cast<int>(zvwidgettest::fourCC("facD")));
    presenter.pending[1](static_cast<int>(zvwidgettest::fourCC("svas")));
    EXPECT_THAT(controller.presetCalls, IsEmpty());
}

// A save or delete that fails says so, and why, and leaves every file and the selection as they were; a
// cancelled save dialog says nothing.
TEST(ZvPresetCommandPopupMenuWidget, AFailedSaveOrDeleteTellsTheUserAndKeepsTheLibrary)
{
    const int save = static_cast<int>(zvwidgettest::fourCC("save"));
    const int saveAs = static_cast<int>(zvwidgettest::fourCC("svas"));
    const int dele = static_cast<int>(zvwidgettest::fourCC("dele"));
    // Each row breaks one thing, runs a command and names the notice expected for it. The cause
    // has to appear in the text, so the messages are compared in full.
    const struct
    {
        const char* what;
        int command;
        // Runs after the preset is selected and edited, and before the files are recorded.
        std::function<void(HeaderFixture&)> breakIt;
        const char* title;
        const char* message; // null: no notice; "<user>" stands for the User presets folder
    } cases[] = {
        {"save as into a read-only folder", saveAs,
         [](HeaderFixture& f) {
             fs::create_directories(f.user / "Keys");
             // An existing file with its own gain of 0.7, so an overwrite would show as changed
             // bytes.
             f.write(f.user / "Keys" / "Pad.zvpreset", record("Pad", 0.7));
             ::chmod((f.user / "Keys").c_str(), 0555);
             // Some accounts may write regardless of the folder's mode. Without this switch the
             // save could succeed under such an account and the case would fail.
             f.answerBoundByPermissions = true;
             f.dialogAnswer = juce::File(juce::String((f.user / "Keys" / "Pad.zvpreset").string()));
         },
         "Save Preset As",
         "The preset could not be saved.\n\nCheck that the User presets folder can be written and the disk is not "
         "full:\n<user>\n\nSystem message: Permission denied."},
        {"save over a User preset on a full disk", save,
         [](HeaderFixture& f) {
             // Stands in for a full disk. The writer sets errno as a failed system call would, and
             // the notice turns that value into its last sentence.
             f.menu.GetPresetManager().setRecordWriter([](const ZvGenericPreset&, const fs::path&) {
                 errno = ENOSPC;
                 return false;
             });
         },
         "Save Preset",
         "The preset could not be saved.\n\nCheck that the User presets folder can be written and the disk is not "
         "full:\n<user>\n\nSystem message: No space left on device."},
        {"delete without a trash to move it to", dele,
         [](HeaderFixture& f) {
             // A plain file cannot hold a folder, so no trash can be created below it and the move
             // has to fail.
             std::ofstream(f.folder.path() / "plain").put('x');
             f.dataHome.emplace("XDG_DATA_HOME", (f.folder.path() / "plain" / "data").c_str());
         },
         "Delete Current Preset",
         "The preset could not be moved to the trash.\n\nCheck that the preset folder and the trash can be written."},
        {"save as outside the User folder", saveAs,
         [](HeaderFixture& f) {
             fs::create_directories(f.folder.path() / "outside");
             // The folder exists and can be written, so the refusal comes from its place and not
             // from the file system.
             f.dialogAnswer = juce::File(juce::String((f.folder.path() / "outside" / "Abs").string()));
         },
         "Save Preset As",
         "The preset could not be saved.\n\nPresets are saved only inside the User presets folder."},
        {"save as under a name that is no file name", saveAs,
         [](HeaderFixture& f) {
             // The name begins with a space, which is refused before anything is written.
             f.dialogAnswer = juce::File(juce::String((f.user / " Lead").string()));
         },
         "Save Preset As",
         "The preset could not be saved.\n\nA name must not be empty or hold \"/\", \"\\\" or control characters."},
        {"a cancelled save dialog", saveAs, [](HeaderFixture& f) { f.dialogAnswer = juce::File(); }, nullptr,
         nullptr},
    };
    for (const auto& c : cases)
    {
        // A new fixture for each row, so that nothing broken in one case reaches the next.
        HeaderFixture f;
        f.threePresets();
        // Selected and then edited, so there is a current preset that a failure could wrongly drop
        // or rewrite.
        f.menu.selectPreset(f.positionOf("Beta"), true);
        f.controller.state.setValue(kGain, 0.66);
        c.breakIt(f);
        // Taken after the set-up of the case, so its own files and folders do not count as
        // changes.
        const auto before = f.files();
        f.choose(f.commands, c.command);
        if (c.message == nullptr)
            EXPECT_THAT(f.notices, IsEmpty()) << c.what;
        else
        {
            EXPECT_EQ(f.notices.size(), 1u) << c.what;
            // The check above does not stop the test, so the first entry is read only if there is
            // one. The files and the selection are still checked when the notice is missing.
            if (!f.notices.empty())
            {
                EXPECT_EQ(f.notices[0].title, c.title) << c.what;
                // The folder has another path in each run, so the placeholder is filled in just
                // before comparing.
                EXPECT_EQ(f.notices[0].message, juce::String(c.message).replace("<user>", f.user.string())) << c.what;
            }
        }
        // Also finds half-written or temporary files that a failed save left behind.
        EXPECT_EQ(f.files(), before) << c.what;
        // The user can try again at once, because the same preset is still the current one.
        EXPECT_EQ(f.menu.GetDisplayName(), "Beta") << c.what;
        EXPECT_EQ(f.menu.GetPosition(), f.positionOf("Beta")) << c.what;
    }
}
