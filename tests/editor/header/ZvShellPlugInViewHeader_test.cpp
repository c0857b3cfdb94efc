/*
 * Drives the editor's header as a user would, from layout and command menu to presets, snapshots,
 * Compare, Blend and the dialogs. A test attaches a header to a plug-in through Instance, over
 * temporary user and factory folders, acts through commands, buttons or header methods, then reads
 * back the readout, the parameter values and the files on disk. Dialogs and panes come and go
 * through the message loop, so the helpers pump until one is found on the desktop and again until
 * it is gone. Later cases break the file operations on purpose and compare the whole folder tree
 * before and after.
 */
#include "tests/editor/header/HeaderTestSupport.h"
#include "tests/support/OwnFactoryFolders.h"
#include "tests/widgets/WidgetTestSupport.h"

#include "displays/blender/ZvBlenderPane.h"
#include "editor/browser/ZvPresetSelector.h"
#include "presets/ZvGenericPresetManager.h"
#include "presets/ZvKeptPresetManagers.h"
#include "widgets/dialogs/ZvConfirmDialog.h"
#include "widgets/dialogs/ZvStringRequestDialog.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using headertest::findOnDesktop;
using headertest::Instance;
using headertest::pumpUntil;

namespace
{
// The fixture's members depend on their declaration order: the temporary folder comes before the
// paths built from it, and the paths before the environment overrides that point at them.
// Destruction runs backwards, so JUCE outlives everything else here and the folder outlives the
// overrides.
class HeaderTest : public ::testing::Test
{
protected:
    // XDG_DATA_HOME decides where saved presets land and also where the trash is: a deleted preset
    // is looked for below user / "Trash/files".
    HeaderTest()
        : user(temp.path() / "data"), factory(temp.path() / "factory"),
          dataHome("XDG_DATA_HOME", user.c_str()), dataDirs("XDG_DATA_DIRS", factory.c_str())
    {
        // The tests count presets exactly, for example 3 after three saves, so no factory preset
        // may come in from outside.
        zvtest::makeOwnFactoryFolders(factory);
    }

    // Finds a command by its exact menu text. An unknown name records a failure and yields the
    // first command, so the caller still has a valid reference; the menu must hold at least one
    // command for that.
    const ZvPopupCommand& command(Instance& i, const juce::String& name)
    {
        for (const ZvPopupCommand& c : i.header.getCommandMenu().getCommands())
            if (c.text == name)
                return c;
        ADD_FAILURE() << "no command " << name;
        return i.header.getCommandMenu().getCommands().front();
    }
    // A command without an isEnabled callback counts as enabled; otherwise the callback is asked
    // now, so the answer follows the header's present state.
    bool enabled(Instance& i, const juce::String& name)
    {
        const ZvPopupCommand& c = command(i, name);
        return !c.isEnabled || c.isEnabled(i.header.getCommandMenu(), c, 1);
    }
    // Calls the command's callback directly, without asking whether it is enabled. A test that
    // cares about that has to call enabled() first.
    void run(Instance& i, const juce::String& name)
    {
        const ZvPopupCommand& c = command(i, name);
        EXPECT_TRUE(c.onInvoke(i.header.getCommandMenu(), c, 1));
    }
    // The menu texts end in the single ellipsis character U+2026, given here as its three UTF-8
    // bytes, not in three full stops. fromUTF8 is needed because a plain char pointer is taken as
    // ASCII by juce::String.
    static juce::String dots(const char* s) { return juce::String(s) + juce::String::fromUTF8("\xe2\x80\xa6"); }

    // Answers the open text dialog with `text` and OK.
    void answerText(const juce::String& text)
    {
        ZvStringRequestDialog* d = nullptr;
        // A failed ASSERT leaves only this helper, not the test that called it, but it does keep
        // the null dialog from being used below.
        ASSERT_TRUE(pumpUntil([&] { return (d = findOnDesktop<ZvStringRequestDialog>()) != nullptr; }));
        d->getTextField().setText(text);
        d->getOkButton().triggerClick();
        // triggerClick acts asynchronously. Waiting until the dialog is gone lets its callback run
        // and keeps the next search from finding this one again.
        ASSERT_TRUE(pumpUntil([] { return findOnDesktop<ZvStringRequestDialog>() == nullptr; }));
    }
    // Button 0 accepts and button 1 declines. It waits until no confirmation is left at all, so it
    // does not suit a step that opens a second one straight after the answer.
    void answerConfirm(bool yes)
    {
        ZvConfirmDialog* d = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (d = findOnDesktop<ZvConfirmDialog>()) != nullptr; }));
        d->getButton(yes ? 0 : 1).triggerClick();
        ASSERT_TRUE(pumpUntil([] { return findOnDesktop<ZvConfirmDialog>() == nullptr; }));
    }
    // Gives the path of a preset directly in the user root; one saved in a category lies a folder
    // deeper and is not found this way.
    fs::path presetFile(Instance& i, const std::string& name)
    {
        return i.header.getPresetManager()->getUserRootPath() / (name + ".zvpreset");
    }

    juce::ScopedJuceInitialiser_GUI gui;
    zvtest::TempFolder temp;
    fs::path user, factory;
    zvtest::ScopedEnv dataHome, dataDirs;
};

// Pins the exact slots of both rows, then the behaviour when the header is narrower than its
// contents.
TEST_F(HeaderTest, LaysOutTwoRowsAndReportsItsMinimumWidth)
{
    Instance i;
    auto& h = i.header;
    EXPECT_EQ(h.getLogoButton().getBounds(), juce::Rectangle<int>(12, 6, 32, 32));
    EXPECT_EQ(h.getSnapshotSelector().getBounds(), juce::Rectangle<int>(52, 10, 50, 20));
    EXPECT_EQ(h.getBlendButton().getBounds(), juce::Rectangle<int>(110, 10, 70, 20));
    EXPECT_EQ(h.getUndoButton().getBounds(), juce::Rectangle<int>(188, 10, 20, 20));
    EXPECT_EQ(h.getRedoButton().getBounds(), juce::Rectangle<int>(212, 10, 20, 20));
    EXPECT_EQ(h.getCommandMenu().getBounds(), juce::Rectangle<int>(20, 50, 16, 16));
    EXPECT_EQ(h.getPreviousButton().getBounds(), juce::Rectangle<int>(53, 48, 25, 20));
    EXPECT_EQ(h.getNextButton().getBounds(), juce::Rectangle<int>(77, 48, 25, 20));
    EXPECT_EQ(h.getPresetReadout().getBounds(), juce::Rectangle<int>(110, 42, 478, 32));
    // The width of Bypass depends on its text, so the test asks for it and fixes only the right
    // edge at 588, where the readout ends too (110 + 478). A best width of 60 would put the button
    // at x 528.
    const int b = h.getBypassButton().getBestWidthForHeight(18);
    EXPECT_EQ(h.getBypassButton().getBounds(), juce::Rectangle<int>(588 - b, 11, b, 18));
    EXPECT_EQ(h.getMinimumWidth(), 40 + 304 + b + h.getCompareButton().getBestWidthForHeight(18));

    // Too narrow: slots keep their widths and shift left; Bypass and Compare shrink to nothing.
    h.setSize(150, 80);
    EXPECT_EQ(h.getSnapshotSelector().getWidth(), 50);
    EXPECT_EQ(h.getBypassButton().getWidth(), 0);
    EXPECT_EQ(h.getCompareButton().getWidth(), 0);
}

// Checks that the header takes help, mode count, current mode and magnifications from the editor
// it is attached to.
TEST_F(HeaderTest, ShowsTheEditorsHelpModesAndMagnification)
{
    Instance i;
    i.editor.help = true;
    i.editor.modes = 3;
    i.editor.mode = 2;
    // From 40 to 250 in steps of 10 makes (250 - 40) / 10 + 1 = 22 entries, the count expected of
    // the menu below.
    for (int p = 40; p <= 250; p += 10)
        i.editor.magnifications.push_back(p);
    // 123 is deliberately not in the list: the menu has to settle on an entry it has, here 120%.
    i.editor.magnification = 123;
    // The editor's fields changed after the header was attached, so the layout is run again to
    // bring them into the widgets.
    i.header.layoutWidgetsTwoLines();
    EXPECT_TRUE(i.header.getHelpButton().isVisible());
    EXPECT_FALSE(i.header.getTwoModeButton().isVisible());
    EXPECT_TRUE(i.header.getThreeModeButton().isVisible());
    EXPECT_EQ(i.header.getThreeModeButton().GetCurrentValue(), 2.0);
    auto& menu = i.header.getMagnificationMenu();
    ASSERT_EQ(menu.GetNumItems(), 22);
    EXPECT_EQ(menu.GetItems().front().label, "40%");
    EXPECT_EQ(menu.GetItems().back().label, "250%");
    // The menu's value is an index into its items, not a percentage: 120% is entry (120 - 40) / 10
    // = 8.
    EXPECT_EQ(menu.GetItems()[static_cast<std::size_t>(menu.GetCurrentValue())].label, "120%");

    i.editor.modes = 4; // neither button, the gap still taken
    i.editor.help = false;
    i.header.layoutWidgetsTwoLines();
    EXPECT_FALSE(i.header.getHelpButton().isVisible());
    EXPECT_FALSE(i.header.getTwoModeButton().isVisible());
    EXPECT_FALSE(i.header.getThreeModeButton().isVisible());
}

// Follows one preset through its life by menu and dialog: save, rename, a declined delete, a real
// delete, then back to the defaults. The steps build on each other, so their order matters.
TEST_F(HeaderTest, TheCommandMenuFromFactoryDefaultToASavedPreset)
{
    Instance i;
    std::vector<juce::String> names;
    for (const ZvPopupCommand& c : i.header.getCommandMenu().getCommands())
        names.push_back(c.text);
    const std::vector<juce::String> expected{ "Save Parameters", dots("Save Parameters As"), "-",
                                              dots("Rename Current Preset"), dots("Delete Current Preset"), "-",
                                              dots("Create New Category"), dots("Delete Current Category"), "-",
                                              "Copy Parameters", "Paste Parameters", "-", "Factory Default", "-",
                                              "Show In File Manager" };
    // Compares texts and order together, with "-" standing for the separators, so a moved or added
    // command fails here.
    EXPECT_EQ(names, expected);

    EXPECT_EQ(i.header.getPresetReadout().getName(), "Factory Default");
    for (const char* n : { "Rename Current Preset", "Delete Current Preset", "Delete Current Category" })
        EXPECT_FALSE(enabled(i, dots(n))) << n;
    EXPECT_FALSE(enabled(i, "Show In File Manager"));
    // Nothing has been changed yet, so there is nothing to save; the edit below is what enables
    // the command.
    EXPECT_FALSE(enabled(i, "Save Parameters"));

    i.set("afre", 200);
    EXPECT_TRUE(enabled(i, "Save Parameters"));
    EXPECT_TRUE(i.header.getPresetReadout().IsModified());
    // Save without a current preset is Save As, into the User folder.
    run(i, "Save Parameters");
    ZvStringRequestDialog* d = nullptr;
    // The dialog is looked up here only to check its defaults and is left open; answerText finds
    // the same one again and closes it.
    ASSERT_TRUE(pumpUntil([&] { return (d = findOnDesktop<ZvStringRequestDialog>()) != nullptr; }));
    EXPECT_EQ(d->getTitleLabel().getText(), "Save Preset As");
    EXPECT_EQ(d->getText(), "Untitled Preset");
    EXPECT_EQ(d->getCategoryMenu().GetNumItems(), 1);
    answerText("Low");
    EXPECT_TRUE(fs::exists(presetFile(i, "Low")));
    EXPECT_EQ(i.header.getPresetReadout().getName(), "Low");
    EXPECT_FALSE(i.header.getPresetReadout().IsModified());
    EXPECT_TRUE(enabled(i, dots("Rename Current Preset")));

    // Rename, then delete to the trash.
    i.header.askRenamePreset();
    answerText("Lower");
    // The old file must be gone as well as the new one present, otherwise the rename would have
    // been a copy.
    EXPECT_FALSE(fs::exists(presetFile(i, "Low")));
    EXPECT_TRUE(fs::exists(presetFile(i, "Lower")));
    EXPECT_EQ(i.header.getPresetReadout().getName(), "Lower");
    i.header.askDeleteCurrentPreset();
    // Declining comes first, to show that the file survives until the question is answered with
    // yes.
    answerConfirm(false);
    EXPECT_TRUE(fs::exists(presetFile(i, "Lower")));
    i.header.askDeleteCurrentPreset();
    answerConfirm(true);
    EXPECT_FALSE(fs::exists(presetFile(i, "Lower")));
    // The file is moved, not erased: it turns up in the trash below the test's own data folder.
    EXPECT_TRUE(fs::exists(user / "Trash/files/Lower.zvpreset"));
    EXPECT_EQ(i.header.getPresetReadout().getName(), "[No Preset]");
    EXPECT_FALSE(enabled(i, "Save Parameters"));
    // With no current preset there is nothing to compare against, so even an edit leaves Compare
    // off.
    i.set("afre", 300);
    EXPECT_FALSE(i.header.getCompareButton().isEnabled());

    // Factory Default puts every parameter back.
    run(i, "Factory Default");
    EXPECT_EQ(i.header.getPresetReadout().getName(), "Factory Default");
    EXPECT_DOUBLE_EQ(i.get("afre"), 100.0);
}

// Covers stepping past both ends of the list, and the Compare button's way from the edited
// settings to the preset and back.
TEST_F(HeaderTest, PreviousAndNextWrapAndCompareSwitchesBetweenPresetAndSettings)
{
    Instance i;
    // Each preset gets its own value, so the parameter alone tells which one is loaded.
    for (const auto& [name, value] : std::vector<std::pair<const char*, double>>{ { "A", 150 }, { "B", 250 }, { "C", 350 } })
    {
        i.set("afre", value);
        i.header.saveParametersAs(name, 0x20000);
    }
    ZvGenericPresetManager& m = *i.header.getPresetManager();
    ASSERT_EQ(m.getNumPresets(), 3);
    const int last = m.getNumPresets() - 1;
    i.header.applyPreset(m.getPresetLocator(last));
    const double lastValue = i.get("afre");
    // With three presets the last index is 2, so a step forward has to land on 0; the step back
    // below goes from 0 to 2 again.
    i.header.stepPreset(1);
    EXPECT_EQ(m.getPresetListIndex(i.header.getCurrentLocator()), 0);
    const double firstValue = i.get("afre");
    EXPECT_NE(firstValue, lastValue);
    i.header.stepPreset(-1);
    EXPECT_EQ(m.getPresetListIndex(i.header.getCurrentLocator()), last);
    EXPECT_DOUBLE_EQ(i.get("afre"), lastValue);

    // A change lights Compare; a click plays the preset, a second one brings the change back.
    i.set("afre", 42);
    auto& compare = i.header.getCompareButton();
    EXPECT_TRUE(compare.isEnabled());
    EXPECT_TRUE(compare.getToggleState());
    compare.triggerClick();
    // The click takes effect through the message loop, so the toggle state is awaited before the
    // parameter is read.
    ASSERT_TRUE(pumpUntil([&] { return !compare.getToggleState(); }));
    EXPECT_DOUBLE_EQ(i.get("afre"), lastValue);
    // Notices arriving later (a whole state, a host's echo of a value) leave the way back open.
    i.header.parameterChanged(-1, 0.0);
    // The echoed 0.0 is not the value the parameter holds, and still the edit of 42 must not be
    // dropped: the second click below has to bring it back.
    i.header.parameterChanged(i.plugIn().getParameterIndex(fourCC("afre")), 0.0);
    EXPECT_TRUE(compare.isEnabled()) << "Compare lost the way back to the settings";
    compare.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return compare.getToggleState(); }));
    EXPECT_NEAR(i.get("afre"), 42.0, 1e-6);

    // Saving while the preset plays ends the comparison: nothing differs from the new preset.
    compare.triggerClick();
    // Compare now plays the preset and keeps the edit aside. Saving in this state must drop what
    // was kept, or Compare would stay enabled with settings that no longer belong to the new
    // preset.
    ASSERT_TRUE(pumpUntil([&] { return !compare.getToggleState(); }));
    i.header.saveParametersAs("D", 0x20000);
    i.header.parameterChanged(-1, 0.0);
    EXPECT_FALSE(compare.isEnabled());
}

// Two headers with plug-ins of their own share one clipboard, which is reached through a static
// method of the header class.
TEST_F(HeaderTest, CopyInOneInstancePastesIntoAnother)
{
    Instance a, b;
    a.set("afre", 333);
    // An earlier test in the same process may have filled the shared clipboard, so the expected
    // state is read from it and not assumed to be empty.
    EXPECT_EQ(enabled(b, "Paste Parameters"), ZvShellPlugInViewHeader::getPresetClipboard() != nullptr);
    run(a, "Copy Parameters");
    EXPECT_TRUE(enabled(b, "Paste Parameters"));
    run(b, "Paste Parameters");
    EXPECT_NEAR(b.get("afre"), 333.0, 1e-6);
}

// Walks through the snapshot rules: an empty one is filled, a populated one is loaded, Alt stores.
// Bypass is then checked both in the plug-in and at the controller.
TEST_F(HeaderTest, SnapshotButtonsAssertOrCopyAndBypassFollowsTheHost)
{
    Instance i;
    // The controller is declared after the instance and so is destroyed before it. The last line
    // of the test detaches it, so that the header does not keep a pointer to a dead object.
    zvwidgettest::RecordingController controller;
    i.header.setParameterController(&controller);
    bool alt = false;
    // The lambda captures alt by reference, so changing the variable changes the modifiers seen by
    // the next click.
    i.header.setModifierSource([&] { return alt ? juce::ModifierKeys(juce::ModifierKeys::altModifier) : juce::ModifierKeys(); });
    auto& selector = i.header.getSnapshotSelector();

    i.set("afre", 120);
    selector.SetParameterValue(0, 0, true); // an empty A takes the current settings
    EXPECT_EQ(i.plugIn().getActiveSnapshot(), 0);
    alt = true;
    // A and B both hold 120 now and B is the active one, so the 380 set below goes into B and
    // leaves A alone.
    selector.SetParameterValue(0, 1, true); // Alt: B copies the settings, nothing loads
    EXPECT_EQ(i.plugIn().getActiveSnapshot(), 1);
    EXPECT_TRUE(i.plugIn().isSnapshotPopulated(1));
    alt = false;
    i.set("afre", 380); // the active snapshot follows the settings
    selector.SetParameterValue(0, 0, true); // a plain click on a populated A loads it
    EXPECT_NEAR(i.get("afre"), 120.0, 1e-6);
    EXPECT_TRUE(i.header.getUndoButton().isEnabled());
    // Blend needs something at both ends; A and B are both populated by now.
    EXPECT_TRUE(i.header.getBlendButton().isEnabled());
    // Going back to B shows that loading A did not overwrite the 380 stored there.
    selector.SetParameterValue(0, 1, true);
    EXPECT_NEAR(i.get("afre"), 380.0, 1e-6);

    auto& bypass = i.header.getBypassButton();
    bypass.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return bypass.getToggleState(); }));
    EXPECT_TRUE(i.plugIn().isBypassed());
    ASSERT_FALSE(controller.values.empty());
    // The host gets bypass as a parameter change with the value 1, so it can follow the button.
    EXPECT_EQ(controller.calls.back(), "set mbyp 1.000000");
    i.header.setParameterController(nullptr);
}

// A header that was never given an editor has no plug-in or presets to work on: its controls are
// off, and calls that would need them have to return quietly.
TEST_F(HeaderTest, DetachedTheHeaderDoesNothing)
{
    ZvShellPlugInViewHeader header;
    header.setBounds(0, 0, 600, 80);
    EXPECT_FALSE(header.getBypassButton().isEnabled());
    EXPECT_FALSE(header.getCommandMenu().isEnabled());
    EXPECT_FALSE(header.getPresetReadout().isEnabled());
    header.stepPreset(1);
    header.toggleCompare();
    header.parameterChanged(3, 1.0);
    header.showSaveParametersAs();
    EXPECT_EQ(findOnDesktop<ZvStringRequestDialog>(), nullptr);
}

// The open browser holds on to its header and to the presets, so it must not outlast either. One
// half swaps the editor under an open browser, the other destroys the header.
TEST_F(HeaderTest, TheReadoutOpensTheBrowserWhichGoesWithThePresetServerOrTheHeader)
{
    // Returns a SafePointer, which becomes null by itself once the component is deleted, so the
    // tests can ask about the browser after it has gone. If none opens it is null from the start,
    // which the callers assert on.
    auto openBrowser = [](Instance& i) {
        auto& readout = i.header.getPresetReadout();
        readout.mouseDown(zvwidgettest::mouseAt(readout, { 10, 10 }));
        ZvPresetSelector* s = nullptr;
        pumpUntil([&] { return (s = findOnDesktop<ZvPresetSelector>()) != nullptr; });
        return juce::Component::SafePointer<ZvPresetSelector>(s);
    };
    // Dismissed is enough here, because deletion may follow only later through the message loop.
    auto gone = [](const juce::Component::SafePointer<ZvPresetSelector>& s) { return s == nullptr || s->isDismissed(); };
    {
        Instance i;
        auto browser = openBrowser(i);
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->getTarget(), &i.header);
        // Another editor: a new preset server, so the browser of the old one is dismissed.
        headertest::TestEditor other(i.rig.plugIn);
        i.header.setPlugInUI(&other, nullptr, 0);
        EXPECT_TRUE(pumpUntil([&] { return gone(browser); }));
        // The second editor is declared after the instance and is destroyed first, so the header
        // goes back to its own editor before that happens.
        i.header.setPlugInUI(&i.editor, nullptr, 0);
    }
    // Declared outside the block so that it can be read once the instance, and the header with it,
    // is destroyed.
    juce::Component::SafePointer<ZvPresetSelector> browser;
    {
        Instance i;
        browser = openBrowser(i);
        ASSERT_NE(browser, nullptr);
    }
    EXPECT_TRUE(pumpUntil([&] { return gone(browser); }));
    // The first wait accepts a browser that is merely dismissed; this one requires that none is
    // left on the desktop.
    EXPECT_TRUE(pumpUntil([] { return findOnDesktop<ZvPresetSelector>() == nullptr; }));
}

// Compare shows the modified test, lit and enabled exactly when the settings differ from the preset.
void expectCompareShowsTheTest(Instance& i, const char* after)
{
    // The button is measured against the header's own test and not against a fixed expectation, so
    // the check fits after any command, whether that leaves the settings modified or not.
    const bool modified = i.header.isModified();
    EXPECT_EQ(i.header.getCompareButton().isEnabled(), modified) << after;
    EXPECT_EQ(i.header.getCompareButton().getToggleState(), modified) << after;
}

// A press and release at the same point make a click. The pane arrives through the message loop,
// and a null result, already recorded as a failure, has to be checked by the caller.
ZvBlenderPane* pressBlend(Instance& i)
{
    auto& blend = i.header.getBlendButton();
    blend.mouseDown(zvwidgettest::mouseAt(blend, { 5, 5 }));
    blend.mouseUp(zvwidgettest::mouseAt(blend, { 5, 5 }));
    ZvBlenderPane* pane = nullptr;
    EXPECT_TRUE(pumpUntil([&] { return (pane = findOnDesktop<ZvBlenderPane>()) != nullptr; })) << "no Blend pane";
    return pane;
}

void dismissPane(ZvBlenderPane* pane)
{
    // The pane sits inside a call-out box, and it is the box that gets dismissed. A null pane is
    // tolerated and only the wait remains. The caller's pointer must not be used afterwards.
    if (auto* box = pane != nullptr ? pane->findParentComponentOfClass<juce::CallOutBox>() : nullptr)
        box->dismiss();
    EXPECT_TRUE(pumpUntil([] { return findOnDesktop<ZvBlenderPane>() == nullptr; })) << "the Blend pane stays";
}

// The same state shows the same Compare, whichever command reached it.
TEST_F(HeaderTest, CompareShowsTheSameStateTheSameWayHoweverReached)
{
    Instance i;
    // The steps run in this order on one instance, so each starts from the presets, snapshots and
    // clipboard the earlier ones left behind.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        { "Save As", [&] { i.header.saveParametersAs("Low", 0x20000); } },
        { "a browser load", [&] {
             ZvGenericPresetManager& m = *i.header.getPresetManager();
             i.header.applyPreset(m.getPresetLocator(0));
         } },
        { "Factory Default", [&] { run(i, "Factory Default"); } },
        { "Paste", [&] {
             run(i, "Copy Parameters");
             i.set("afre", 321);
             run(i, "Paste Parameters");
         } },
        { "Delete Current Preset", [&] {
             i.header.askDeleteCurrentPreset();
             answerConfirm(true);
         } },
        { "an A/B select", [&] { i.header.getSnapshotSelector().SetParameterValue(0, 0, true); } },
    };
    // Rises by 10 before every step, from 160 to 210 over the six, so that each command starts
    // from a fresh edit.
    double value = 150;
    for (const auto& [name, step] : steps)
    {
        SCOPED_TRACE(name);
        // Deleting needs a current preset that may be deleted, and the steps before do not promise
        // one, so one is saved for the purpose. The edit that follows makes the delete start from
        // modified settings.
        if (std::string(name) == "Delete Current Preset")
            i.header.saveParametersAs("Doomed", 0x20000);
        i.set("afre", value += 10);
        step();
        expectCompareShowsTheTest(i, name);
    }
    // Right after Save As nothing differs: Compare is off and a click would change nothing.
    i.set("afre", 222);
    i.header.saveParametersAs("Saved", 0x20000);
    EXPECT_FALSE(i.header.getCompareButton().isEnabled());
    EXPECT_FALSE(i.header.getCompareButton().getToggleState());
}

// The store chords: Alt-click and, on Linux, Ctrl+Shift-click copy the settings into a snapshot without
// loading it; the tooltips name both.
TEST_F(HeaderTest, AltOrCtrlShiftClickStoresASnapshot)
{
    using M = juce::ModifierKeys;
    // The casts give both entries one type, as the braced list needs: the first is a plain
    // enumerator, the second the result of combining two.
    for (const int chord : { int(M::altModifier), int(M::ctrlModifier | M::shiftModifier) })
    {
        SCOPED_TRACE(chord);
        // A new instance for each chord starts with empty snapshots, so nothing stored under the
        // first chord can help the second.
        Instance i;
        M keys;
        i.header.setModifierSource([&] { return keys; });
        auto& selector = i.header.getSnapshotSelector();
        // The modifiers hold only for the one click and are cleared afterwards, so that a later
        // plain click cannot store by accident.
        auto click = [&](int button, int modifiers) {
            keys = M(modifiers);
            selector.SetParameterValue(0, button, true);
            keys = M();
        };
        i.set("wetd", 30);
        click(0, chord);
        // Both snapshots now hold 30 and B is active, which is why the following edit to 80 goes
        // into B.
        click(1, chord);
        i.set("wetd", 80); // into B
        click(0, 0); // loads A
        EXPECT_NEAR(i.get("wetd"), 30.0, 1e-9);
        i.set("wetd", 50); // into A
        click(1, chord); // B takes the settings, nothing loads
        EXPECT_EQ(i.plugIn().getActiveSnapshot(), 1);
        EXPECT_NEAR(i.get("wetd"), 50.0, 1e-9);
        // Leaving for A and coming back forces a real load of B. It has to give 50, the settings
        // at the time of the chord; without the store it would still give 80.
        click(0, 0);
        click(1, 0);
        EXPECT_NEAR(i.get("wetd"), 50.0, 1e-9) << "B holds the settings of before the chord";
        for (int b = 0; b < 2; ++b)
        {
            const juce::String tip = selector.GetButton(b)->getTooltip();
            EXPECT_TRUE(tip.contains("Alt-click") && tip.contains("Ctrl+Shift-click")) << tip;
        }
    }
}

// The Blend button, the pane and "AB Blend" agree after a Blend press, a pane move and a preset load.
TEST_F(HeaderTest, BlendButtonPaneAndParameterAgree)
{
    Instance i;
    // The blend position is a parameter of its own, read from the plug-in to check that button,
    // pane and parameter tell the same story.
    const int blend = i.plugIn().getParameterIndex(fourCC("abBl"));
    // 64 matches neither end and none of the blends checked below (30, 80, 55, 42.5), so a loaded
    // preset cannot be mistaken for one of them.
    i.set("wetd", 64);
    i.header.saveParametersAs("Plain", 0x20000);
    // A holds Wet/Dry 30, B 80.
    i.set("wetd", 30);
    auto& selector = i.header.getSnapshotSelector();
    selector.SetParameterValue(0, 0, true);
    // Both snapshots are filled with 30 first; B is then active, so the edit below turns only B
    // into 80.
    selector.SetParameterValue(0, 1, true);
    i.set("wetd", 80);

    ZvBlenderPane* pane = pressBlend(i);
    ASSERT_NE(pane, nullptr);
    // The first press starts halfway: 30 + 0.5 * (80 - 30) = 55.
    EXPECT_DOUBLE_EQ(pane->getReadout().GetCurrentValue(), 0.5);
    EXPECT_DOUBLE_EQ(i.plugIn().getParameterValue(blend), 0.5);
    EXPECT_NEAR(i.get("wetd"), 55.0, 1e-9);
    EXPECT_EQ(i.header.getBlendButton().GetCurrentValue(), 1.0);

    // A quarter of the way from A to B: 30 + 0.25 * 50 = 42.5.
    pane->getFader().SetValue(0.25, 0, true);
    EXPECT_DOUBLE_EQ(i.plugIn().getParameterValue(blend), 0.25);
    EXPECT_NEAR(i.get("wetd"), 42.5, 1e-9);
    dismissPane(pane);

    // A preset is no blend: Blend goes off; pressed again, the blend comes back at its position.
    i.header.applyPreset(i.header.getPresetManager()->getPresetLocator(0));
    EXPECT_NEAR(i.get("wetd"), 64.0, 1e-9);
    // -1 means that no snapshot is in play, while a running blend reports -2, as checked at the
    // end of this test.
    EXPECT_EQ(i.plugIn().getActiveSnapshot(), -1);
    EXPECT_EQ(i.header.getBlendButton().GetCurrentValue(), 0.0);
    pane = pressBlend(i);
    ASSERT_NE(pane, nullptr);
    // The position of the last blend is kept across the preset load: the pane opens at 0.25 and
    // not at the 0.5 of the first press.
    EXPECT_DOUBLE_EQ(pane->getReadout().GetCurrentValue(), 0.25);
    EXPECT_DOUBLE_EQ(i.plugIn().getParameterValue(blend), 0.25);
    EXPECT_NEAR(i.get("wetd"), 42.5, 1e-9);
    EXPECT_EQ(i.header.getBlendButton().GetCurrentValue(), 1.0);
    dismissPane(pane);

    // A browser audition that is cancelled brings the blend back as it was.
    std::unique_ptr<IPresetHolder> saved(i.header.captureState());
    i.header.applyPreset(i.header.getPresetManager()->getPresetLocator(0));
    EXPECT_EQ(i.header.getBlendButton().GetCurrentValue(), 0.0);
    i.header.restoreState(saved.get());
    // The notice of a whole-state change makes the header bring its button in line with the
    // plug-in before the checks.
    i.header.parameterChanged(-1, 0.0);
    EXPECT_EQ(i.plugIn().getActiveSnapshot(), -2);
    EXPECT_EQ(i.header.getBlendButton().GetCurrentValue(), 1.0);
    EXPECT_DOUBLE_EQ(i.plugIn().getParameterValue(blend), 0.25);
    EXPECT_NEAR(i.get("wetd"), 42.5, 1e-9);
}
}

namespace
{
// The open notice: a confirmation box whose one button reads "OK".
ZvConfirmDialog* findNotice()
{
    // A confirmation that was just answered may still be on the desktop when the notice opens.
    // Both are of the same type, so visibility and button text tell them apart.
    return findOnDesktop<ZvConfirmDialog>(
        [](ZvConfirmDialog& d) { return d.isShowing() && d.getButton(0).getButtonText() == "OK"; });
}

// Maps each regular file to its full contents, so comparing two maps finds added, removed and
// altered files alike. Folders are not listed; an empty one that appears or vanishes goes
// unnoticed.
std::map<fs::path, std::string> filesBelow(const fs::path& folder)
{
    std::map<fs::path, std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
        {
            std::ifstream in(e.path(), std::ios::binary);
            found[e.path()] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return found;
}

// Fails as a system call would: the reason goes into errno and the result is false. The notice is
// expected to show the system's text for that error.
bool failingWriter(int error)
{
    errno = error;
    return false;
}

// A save, rename or delete that fails says so and why in a notice with one OK button, and leaves every file,
// the current preset and the settings as they were.
TEST_F(HeaderTest, AFailedSaveRenameOrDeleteTellsTheUserAndKeepsTheLibrary)
{
    const auto writerFailing = [](int error) {
        return [error](const ZvGenericPreset&, const fs::path&) { return failingWriter(error); };
    };
    // Unlike answerConfirm this does not wait for the confirmations to go: the failure notice is
    // one too and follows the click, so that wait could not end.
    const auto confirmYes = [] {
        ZvConfirmDialog* d = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (d = findOnDesktop<ZvConfirmDialog>()) != nullptr; }));
        d->getButton(0).triggerClick();
    };
    // 300 characters exceed the 255 bytes that common Linux file systems allow for a name, so the
    // rename is refused by the system itself.
    const std::string tooLong(300, 'x');
    // A row holds the preset to make current, the action that must fail, and the exact title and
    // text of the notice. Adding a failure means adding a row; the loop below builds the same
    // library for each.
    const struct
    {
        const char* what;
        const char* current;
        std::function<void(Instance&)> breakAndRun;
        const char* title;
        const char* message; // "<user>" stands for the User presets folder
    } cases[] = {
        {"Save Parameters on a full disk", "Low",
         [&](Instance& i) {
             i.header.getPresetManager()->setRecordWriter(writerFailing(ENOSPC));
             run(i, "Save Parameters");
         },
         "Save Preset",
         "The preset could not be saved.\n\nCheck that the User presets folder can be written and the disk is not "
         "full:\n<user>\n\nSystem message: No space left on device."},
        {"Save Parameters over a Factory preset, as a copy, on a full disk", "Deep",
         [&](Instance& i) {
             i.header.getPresetManager()->setRecordWriter(writerFailing(ENOSPC));
             run(i, "Save Parameters");
         },
         "Save Preset",
         "The preset could not be saved.\n\nCheck that the User presets folder can be written and the disk is not "
         "full:\n<user>\n\nSystem message: No space left on device."},
        {"Save Parameters As into a read-only folder", "Low",
         [&](Instance& i) {
             i.header.getPresetManager()->setRecordWriter(writerFailing(EROFS));
             i.header.showSaveParametersAs();
             answerText("Other");
         },
         "Save Preset As",
         "The preset could not be saved.\n\nCheck that the User presets folder can be written and the disk is not "
         "full:\n<user>\n\nSystem message: Read-only file system."},
        {"Rename onto another preset's name", "Low",
         [&](Instance& i) {
             // High lies in the same folder as Low, so the rename has to be refused rather than
             // overwrite it.
             i.header.askRenamePreset();
             answerText("High");
         },
         "Rename Preset", "The preset could not be renamed.\n\nAnother preset in its folder already has this name."},
        {"Rename to a name too long for the file system", "Low",
         [&](Instance& i) {
             i.header.askRenamePreset();
             answerText(tooLong);
         },
         "Rename Preset", "The preset could not be renamed.\n\nFile name too long."},
        {"Delete without a trash to move it to", "Low",
         [&](Instance& i) {
             i.header.askDeleteCurrentPreset();
             confirmYes();
         },
         "Delete Current Preset",
         "The preset could not be moved to the trash.\n\nCheck that the preset folder and the trash can be written."},
        {"Delete Current Category without a trash to move it to", "Pad",
         [&](Instance& i) {
             i.header.askDeleteCurrentCategory();
             confirmYes();
         },
         "Delete Current Preset Category",
         "The category could not be moved to the trash.\n\nCheck that the preset folder and the trash can be written."},
        {"Delete Current Category of a preset in no category", "Low",
         [&](Instance& i) {
             // Low lies directly in the user root. The question is still asked first, and only the
             // yes leads to the explanation that there is no category to delete.
             i.header.askDeleteCurrentCategory();
             confirmYes();
         },
         "Delete Current Preset Category", "The category could not be moved to the trash.\n\nThe current preset is in no category."},
    };
    for (const auto& c : cases)
    {
        // Empties the temporary folder but keeps the folder itself, since the environment
        // variables still point below it.
        for (const auto& e : fs::directory_iterator(temp.path()))
            fs::remove_all(e.path());
        // A fresh manager per case, as in a new process: the kept one would keep the case before's writer.
        ZvKeptPresetManagers::release();
        Instance i;
        ZvGenericPresetManager& m = *i.header.getPresetManager();
        const fs::path factoryRoot = factory / "Corvane/ZvPresets" / m.getPresetFolderName();
        // The clean-up above took the factory tree as well, so it is built again, with a category
        // for the Factory preset.
        fs::create_directories(factoryRoot / "Bass");
        i.set("afre", 150);
        i.header.saveParametersAs("Low", 0x20000);
        i.set("afre", 250);
        i.header.saveParametersAs("High", 0x20000);
        ASSERT_TRUE(m.createCategory("Keys"));
        i.header.saveParametersAs("Pad", 0x20001);
        // The pointer is dereferenced on the next line, so a missing preset has to stop the test
        // here.
        ASSERT_NE(m.getPreset(i.header.getCurrentLocator()), nullptr) << c.what;
        // The Factory preset is made from a copy of Pad. It needs an id of its own, because
        // presets are also looked up by id and two with the same one could not be told apart.
        ZvGenericPreset deep = *m.getPreset(i.header.getCurrentLocator());
        deep.setName("Deep");
        deep.assignNewUID();
        ASSERT_TRUE(deep.writeToFile(factoryRoot / "Bass" / "Deep.zvpreset"));
        // Deep.zvpreset was written without going through the manager, so only a rescan brings it
        // into the list. The four are Low, High, Pad and Deep.
        m.rescan();
        ASSERT_EQ(m.getNumPresets(), 4) << c.what;
        // No trash can be made where a file stands.
        std::ofstream(user / "Trash").put('x');

        // Looks the preset up by name, so the test does not depend on how the list is sorted.
        int position = 0;
        while (position < m.getNumPresets() && m.getPresetItem(position)->getName() != c.current)
            ++position;
        ASSERT_LT(position, m.getNumPresets()) << c.what;
        i.header.applyPreset(m.getPresetLocator(position));
        // This edit enables Save Parameters, and its value shows at the end whether the failed
        // command touched the settings.
        i.set("afre", 333);
        ASSERT_EQ(i.header.getPresetReadout().getName(), c.current) << c.what;
        // Taken after all the preparation, so the file blocking the trash is part of what must
        // stay unchanged.
        const auto before = filesBelow(temp.path());

        c.breakAndRun(i);
        ZvConfirmDialog* notice = nullptr;
        EXPECT_TRUE(pumpUntil([&] { return (notice = findNotice()) != nullptr; })) << c.what;
        if (notice != nullptr)
        {
            EXPECT_EQ(notice->getTitleLabel().getText(), c.title) << c.what;
            EXPECT_EQ(notice->getMessageBox().getText(),
                      juce::String(c.message).replace("<user>", m.getUserRootPath().string())) << c.what;
            // A notice leaves nothing to decide, so the second button of the confirmation box must
            // be hidden.
            EXPECT_FALSE(notice->getButton(1).isVisible()) << c.what;
            notice->getButton(0).triggerClick();
        }
        ASSERT_TRUE(pumpUntil([] { return findOnDesktop<ZvConfirmDialog>() == nullptr; })) << c.what;

        // Compares contents too, over the user and factory folders together: a half-written file
        // or a changed preset would show.
        EXPECT_EQ(filesBelow(temp.path()), before) << c.what;
        EXPECT_EQ(i.header.getPresetReadout().getName(), c.current) << c.what;
        EXPECT_NEAR(i.get("afre"), 333.0, 1e-6) << c.what;
    }
}

// Save As under the name of a preset in the chosen category asks first: Cancel leaves every file as it was,
// Replace replaces that preset. A name free in the category, or taken only in another one, saves at once;
// a folder of that name is never replaced.
TEST_F(HeaderTest, SaveAsOverAnExistingNameAsksFirst)
{
    Instance i;
    ZvGenericPresetManager& m = *i.header.getPresetManager();
    ASSERT_TRUE(m.createCategory("Keys"));
    i.set("afre", 120);
    // Saved with 0x20001 the preset lands in Keys, the first category made; the saves with 0x20000
    // land in the root. The last block below relies on both places.
    i.header.saveParametersAs("Pad", 0x20001);
    i.set("afre", 150);
    i.header.saveParametersAs("Low", 0x20000);
    i.set("afre", 250);
    i.header.saveParametersAs("High", 0x20000);
    ASSERT_EQ(m.getNumPresets(), 3);
    const fs::path root = m.getUserRootPath();
    // A folder carries the file name that a preset called Drums would get, so that the save runs
    // into something it must not replace.
    fs::create_directories(root / "Drums.zvpreset");
    i.set("afre", 333);
    ASSERT_EQ(i.header.getPresetReadout().getName(), "High");
    // Returns once the text dialog has gone; whatever comes next, a question or a notice, is left
    // for the caller to find.
    const auto saveAs = [&](const juce::String& name) {
        i.header.showSaveParametersAs();
        answerText(name);
    };
    const auto asked = [&]() -> ZvConfirmDialog* {
        ZvConfirmDialog* d = nullptr;
        EXPECT_TRUE(pumpUntil([&] { return (d = findOnDesktop<ZvConfirmDialog>()) != nullptr; }));
        return d;
    };

    {
        SCOPED_TRACE("Cancel");
        const auto before = filesBelow(temp.path());
        saveAs("High");
        ZvConfirmDialog* d = asked();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getTitleLabel().getText(), "Save Preset As");
        EXPECT_EQ(d->getMessageBox().getText(), "A preset with this name already exists in this category. Replace it?");
        EXPECT_EQ(d->getButton(0).getButtonText(), "Replace");
        EXPECT_EQ(d->getButton(1).getButtonText(), "Cancel");
        d->getButton(1).triggerClick();
        ASSERT_TRUE(pumpUntil([] { return findOnDesktop<ZvConfirmDialog>() == nullptr; }));
        EXPECT_EQ(filesBelow(temp.path()), before);
        EXPECT_EQ(i.header.getPresetReadout().getName(), "High");
        // A cancelled save must not count as one: the edit to 333 is still unsaved.
        EXPECT_TRUE(i.header.getPresetReadout().IsModified());
    }
    {
        SCOPED_TRACE("a folder of that name");
        const auto before = filesBelow(temp.path());
        saveAs("Drums");
        ZvConfirmDialog* notice = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (notice = findNotice()) != nullptr; }));
        EXPECT_EQ(notice->getMessageBox().getText(),
                  "The preset could not be saved.\n\nA folder or a file that is not a preset already has this name "
                  "in this category.");
        notice->getButton(0).triggerClick();
        ASSERT_TRUE(pumpUntil([] { return findOnDesktop<ZvConfirmDialog>() == nullptr; }));
        EXPECT_EQ(filesBelow(temp.path()), before);
        // filesBelow lists regular files only, so the comparison above would miss the loss of this
        // empty folder; it is checked on its own.
        EXPECT_TRUE(fs::is_directory(root / "Drums.zvpreset"));
    }
    {
        SCOPED_TRACE("Replace");
        // Not const, since the replaced file is looked up in both maps and then taken out of them.
        auto before = filesBelow(temp.path());
        saveAs("High");
        ZvConfirmDialog* d = asked();
        ASSERT_NE(d, nullptr);
        d->getButton(0).triggerClick();
        ASSERT_TRUE(pumpUntil([] { return findOnDesktop<ZvConfirmDialog>() == nullptr; }));
        auto after = filesBelow(temp.path());
        // The contents must differ, which shows that High was really rewritten. With that one
        // entry removed from both maps, everything else has to match.
        EXPECT_NE(after[root / "High.zvpreset"], before[root / "High.zvpreset"]);
        before.erase(root / "High.zvpreset");
        after.erase(root / "High.zvpreset");
        EXPECT_EQ(after, before);
        // Still 3: the preset took the place of the old one and was not added beside it.
        EXPECT_EQ(m.getNumPresets(), 3);
        EXPECT_EQ(i.header.getPresetReadout().getName(), "High");
        EXPECT_FALSE(i.header.getPresetReadout().IsModified());
    }
    {
        SCOPED_TRACE("a name taken only in another category");
        i.set("afre", 444);
        saveAs("Pad");
        EXPECT_EQ(findOnDesktop<ZvConfirmDialog>(), nullptr);
        EXPECT_TRUE(fs::exists(root / "Pad.zvpreset"));
        EXPECT_TRUE(fs::exists(root / "Keys" / "Pad.zvpreset"));
        // The new Pad in the root joins the three from before, and the one in Keys stays a preset
        // of its own.
        EXPECT_EQ(m.getNumPresets(), 4);
        EXPECT_FALSE(i.header.getPresetReadout().IsModified());
    }
}
} // namespace
