// The AAX editor object driven as a host of our stand-in drives it, with a real X11 parent window: opening in
// the host's window, sizes in both directions (vertical first), host changes and highlights, edits as touch,
// set and release that always end, the host's click handling, the shared tooltip window, the host's figures,
// and open/close cycles that leave nothing behind.
#include "core/framework/IVekPlugIn.h"
#include "core/framework/ZvModuleConstants.h"
#include "shells/aax/ZvShell_AAX_GUI.h"
#include "shells/aax/ZvShell_Describe.h"
#include "shells/aax/ZvShell_EffectParameters.h"
#include "shells/gui/ZvSharedTooltipWindow.h"
#include "shells/gui/ZvShell_ViewComponent.h"
#include "tests/shells/aax/AaxTestHost.h"
#include "tests/shells/gui/ShellGuiTestSupport.h"
#include "tests/shells/gui/XServerProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// A view container that logs each request and gives back the answer set beforehand, so a test can
// act as a host that agrees or refuses.
struct TestContainer final : AAX_IViewContainer
{
    std::int32_t type = AAX_eViewContainer_Type_HWND;
    void* window = nullptr;
    std::uint32_t modifiers = 0;
    AAX_Result sizeAnswer = AAX_SUCCESS;
    AAX_Result clickAnswer = AAX_SUCCESS;
    std::vector<std::pair<float, float>> sizes; // vertical, horizontal
    std::vector<std::pair<std::string, std::uint32_t>> clicks;

    // Type and window are read at each query, so a test can shape the container before handing it
    // over.
    std::int32_t GetType() override { return type; }
    void* GetPtr() override { return window; }
    AAX_Result GetModifiers(std::uint32_t* out) override
    {
        *out = modifiers;
        return AAX_SUCCESS;
    }
    AAX_Result SetViewSize(AAX_Point& size) override
    {
        // Logged even when the answer is a refusal.
        sizes.emplace_back(size.vert, size.horz);
        return sizeAnswer;
    }
    AAX_Result HandleParameterMouseDown(AAX_CParamID id, std::uint32_t mods) override
    {
        clicks.emplace_back(id, mods);
        return clickAnswer;
    }
};

struct GuiDeleter
{
    // Tests hold the concrete type to reach its own methods, but deletion goes through the AAX
    // base class, the type the factory hands out.
    void operator()(AAX_CEffectGUI* gui) const { delete gui; }
};
using GuiPointer = std::unique_ptr<ZvShell_AAX_GUI, GuiDeleter>;

// Gives each test a data model set up against fresh host services and a real top-level window.
// Editors are opened by the tests themselves and must be closed before TearDown, which removes the
// effect and the window they depend on.
class AaxGui : public testing::Test
{
protected:
    void SetUp() override
    {
        // The toolkit expects its components to be used on the message thread, so the test's
        // thread takes that part before anything is created.
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        // Created through the factory by procedure id, the way a host gets it. The factory returns
        // an untyped procedure, which has to be cast to its real signature before the call.
        auto create = reinterpret_cast<AAX_CEffectParameters* (*)()>(effectFactory(AAX_eProcPtrID_Create_EffectParameters));
        effect.reset(static_cast<ZvShell_EffectParameters*>(create()));
        ASSERT_EQ(effect->Initialize(&controller, &automation, &transport), AAX_SUCCESS);
        ASSERT_TRUE(x.isOpen());
        parent = x.createTopLevel(800, 600);
        // An X11 window is a number, which the container carries in its pointer.
        container.window = reinterpret_cast<void*>(parent);
    }
    void TearDown() override
    {
        // The effect goes while the controller, automation and transport it was given are still
        // alive.
        effect->Uninitialize();
        effect.reset();
        x.destroy(parent);
    }

    // Follows the host's order: create, initialize with the data model and services, then attach.
    // With attach false the editor exists but has no parent window, which is enough for tests that
    // need no display.
    GuiPointer open(bool attach = true)
    {
        auto create = reinterpret_cast<AAX_CEffectGUI* (*)()>(effectFactory(AAX_eProcPtrID_Create_EffectGUI));
        GuiPointer gui(dynamic_cast<ZvShell_AAX_GUI*>(create()));
        EXPECT_NE(gui, nullptr);
        gui->Initialize(effect.get(), &controller, &transport);
        if (attach)
            gui->SetViewContainer(&container);
        return gui;
    }
    static void close(GuiPointer& gui)
    {
        // Uninitialize comes before deletion, and the pointer is null afterwards. Editor pointers
        // taken from shown must not be used after this.
        gui->Uninitialize();
        gui.reset();
    }
    // Null when there is no view yet, or when the view holds something other than the test editor.
    static TestPlugInEditor* shown(ZvShell_AAX_GUI& gui)
    {
        ZvShell_ViewComponent* view = gui.getViewComponent();
        return view == nullptr ? nullptr : dynamic_cast<TestPlugInEditor*>(view->getPlugInUI());
    }
    // Builds one single-click event at height 20. The press position equals the current position,
    // so a drag is expressed by the x values of successive events and not by the distance stored
    // in one of them.
    static juce::MouseEvent mouse(juce::Component& c, int x, juce::ModifierKeys mods)
    {
        const juce::Point<float> at(float(x), 20.0f);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, &c, &c, juce::Time(), at, juce::Time(), 1, false);
    }
    // Joining the host's window is not immediate, so messages are pumped until the view's window
    // has the expected parent.
    bool embedded(ZvShell_AAX_GUI& gui)
    {
        return shellgui::pumpUntil([&] { return x.parentOf(x.windowOf(*gui.getViewComponent())) == parent; });
    }

    // Declared first and so destroyed last, after everything else the fixture holds.
    shellgui::TestEditorScope editors;
    shellgui::XServerProbe x;
    aaxhost::Controller controller;
    aaxhost::Automation automation;
    aaxhost::Transport transport;
    std::unique_ptr<ZvShell_EffectParameters> effect;
    TestContainer container;
    unsigned long parent = 0;
};

TEST_F(AaxGui, OpensInTheHostsX11WindowShowsTheEditorAndLeavesTheWindowOnClose)
{
    // The fixture's effect is already counted here, so the editor object alone accounts for the
    // one more expected below.
    const int liveBefore = AAX_LiveObjectCount();
    GuiPointer gui = open(false);
    EXPECT_EQ(AAX_LiveObjectCount(), liveBefore + 1);
    ASSERT_NE(shown(*gui), nullptr);
    EXPECT_EQ(gui->getPlugIn(), effect->getPlugIn());
    EXPECT_EQ(shown(*gui)->GetPlugIn(), effect->getPlugIn());
    EXPECT_FALSE(gui->getViewComponent()->isOnDesktop());

    // Only a window container with a window is attached.
    for (const auto& [type, window] : {std::pair<std::int32_t, void*>{AAX_eViewContainer_Type_NSView, container.window},
                                       std::pair<std::int32_t, void*>{AAX_eViewContainer_Type_HWND, nullptr},
                                       std::pair<std::int32_t, void*>{AAX_eViewContainer_Type_NULL, container.window}})
    {
        TestContainer other;
        other.type = type;
        other.window = window;
        gui->SetViewContainer(&other);
        EXPECT_FALSE(gui->getViewComponent()->isOnDesktop()) << type;
        // The container lives for one pass of the loop, so the editor has to let go of it before
        // the pass ends.
        gui->SetViewContainer(nullptr);
    }

    gui->SetViewContainer(&container);
    ASSERT_TRUE(embedded(*gui));
    // Painting comes some time after embedding. More than two colours means that more than a plain
    // fill or a single text colour has been drawn.
    ASSERT_TRUE(shellgui::pumpUntil(
        [&] { return x.differentColours(parent, gui->getViewComponent()->getBounds()) > 2; }));
    x.saveScreenshot(parent, "aax_editor.png");

    // Detaching takes away the native window but not the editor: the same object must come back on
    // the second attach, with its state intact.
    TestPlugInEditor* first = shown(*gui);
    gui->SetViewContainer(nullptr);
    EXPECT_EQ(gui->getViewComponent()->getPeer(), nullptr);
    gui->SetViewContainer(&container);
    EXPECT_TRUE(embedded(*gui));
    EXPECT_EQ(shown(*gui), first);
    close(gui);
    EXPECT_EQ(AAX_LiveObjectCount(), liveBefore);
}

TEST_F(AaxGui, SizesTravelVerticalFirstBetweenHostAndEditor)
{
    GuiPointer gui = open();
    ZvShell_ViewComponent* view = gui->getViewComponent();
    AAX_Point size;
    ASSERT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.vert, float(view->getHeight()));
    EXPECT_EQ(size.horz, float(view->getWidth()));

    testing::internal::CaptureStdout();
    // An AAX_Point starts with the vertical size, so 600 and 400 must arrive as height 600 and
    // width 400. Unequal numbers make a swap visible.
    const AAX_Point offered{600.0f, 400.0f};
    EXPECT_EQ(gui->NotificationReceived(AAX_eNotificationEvent_ViewSize, &offered, sizeof offered), AAX_SUCCESS);
    EXPECT_EQ(view->getHostViewSize().width, 400);
    EXPECT_EQ(view->getHostViewSize().height, 600);
    // A notice without its point, or too short for one, changes nothing.
    const AAX_Point other{300.0f, 200.0f};
    // Three notices that must be ignored: no data, four bytes where a point needs two floats, and
    // an event of another kind with a complete point. The size set before has to survive all of
    // them.
    EXPECT_EQ(gui->NotificationReceived(AAX_eNotificationEvent_ViewSize, nullptr, 8), AAX_SUCCESS);
    EXPECT_EQ(gui->NotificationReceived(AAX_eNotificationEvent_ViewSize, &other, 4), AAX_SUCCESS);
    EXPECT_EQ(gui->NotificationReceived(0x41424344, &other, sizeof other), AAX_SUCCESS);
    EXPECT_EQ(view->getHostViewSize().width, 400);
    EXPECT_EQ(view->getHostViewSize().height, 600);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("ZvShell_AAX_GUI::Notification(1096316787, "), std::string::npos) << printed;

    testing::internal::CaptureStdout();
    // Attaching may already have asked for a size, so the log starts empty here.
    container.sizes.clear();
    // The first argument is the vertical size, as the logged pair of 500 and 800 shows.
    EXPECT_TRUE(gui->setViewContainerSize(500, 800));
    ASSERT_EQ(container.sizes.size(), 1u);
    EXPECT_EQ(container.sizes.back(), std::make_pair(500.0f, 800.0f));
    // A refusal by the host must come back as false and also be printed with its result code.
    container.sizeAnswer = -1;
    EXPECT_FALSE(gui->setViewContainerSize(500, 800));
    container.sizeAnswer = AAX_SUCCESS;
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ZvShell_AAX_GUI::setViewContainerSize result = -1"),
              std::string::npos);

    // The editor grows: the host is asked for the whole view, header included.
    testing::internal::CaptureStdout();
    // Width comes first here, so the host must see the height first: with a header 30 high, 290
    // vertically. Horizontally it sees 520, or the header's minimum width if that is larger.
    shown(*gui)->resizeEditor(520, 260);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(container.sizes.empty());
    EXPECT_EQ(container.sizes.back(), std::make_pair(float(view->getHeader().getHeight() + 260),
                                                     float(std::max(520, view->getHeader().getMinimumWidth()))));
    ASSERT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.vert, float(view->getHeight()));

    // Without a container there is nobody to ask, so the request fails.
    gui->SetViewContainer(nullptr);
    EXPECT_FALSE(gui->setViewContainerSize(500, 800));
    close(gui);

    // An object that was created but never initialized has no view and no plug-in. Its methods
    // must still answer without relying on either.
    GuiPointer bare(dynamic_cast<ZvShell_AAX_GUI*>(ZvShell_AAX_GUI::Create()));
    EXPECT_EQ(bare->GetViewSize(&size), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(bare->NotificationReceived(AAX_eNotificationEvent_ViewSize, &offered, sizeof offered), AAX_SUCCESS);
    EXPECT_EQ(bare->getPlugIn(), nullptr);
}

TEST_F(AaxGui, HostChangesAndHighlightsReachTheShownEditor)
{
    GuiPointer gui = open();
    TestPlugInEditor* editor = shown(*gui);
    ASSERT_EQ(effect->UpdateParameterNormalizedValue("wetd", 0.25, 0), AAX_SUCCESS);
    // The update itself may have reached the editor, so only what ParameterUpdated causes is
    // counted.
    editor->changes.clear();
    // The host passes only the id. The editor has to fetch the value from the data model, which is
    // why 0.25 was set there first.
    EXPECT_EQ(gui->ParameterUpdated("wetd"), AAX_SUCCESS);
    ASSERT_EQ(editor->changes.size(), 1u);
    EXPECT_NEAR(editor->shownValue, 0.25, 1e-6);
    // Ids that are short, empty, unknown or null are accepted with success but must not reach the
    // editor, so the count stays at 1.
    for (const char* id : {"we", "", "xxxx", static_cast<const char*>(nullptr)})
        EXPECT_EQ(gui->ParameterUpdated(id), AAX_SUCCESS);
    EXPECT_EQ(editor->changes.size(), 1u);

    EXPECT_EQ(gui->SetControlHighlightInfo("wetd", 1, AAX_eHighlightColor_Red), AAX_SUCCESS);
    EXPECT_EQ(editor->highlightedId, TestPlugInEditor::kDragged);
    // Switching off under an id that does not match must leave the highlight alone; only the full
    // id ends it.
    EXPECT_EQ(gui->SetControlHighlightInfo("we", 0, AAX_eHighlightColor_Red), AAX_SUCCESS);
    EXPECT_EQ(editor->highlightedId, TestPlugInEditor::kDragged);
    // Switched on in red and off in blue: the colour plays no part in ending a highlight.
    EXPECT_EQ(gui->SetControlHighlightInfo("wetd", 0, AAX_eHighlightColor_Blue), AAX_SUCCESS);
    EXPECT_EQ(editor->highlightedId, 0u);
    close(gui);
}

TEST_F(AaxGui, ADragTouchesSetsAndReleasesAndAnEditorClosedMidDragStillReleases)
{
    // Counts the logged calls of one kind at the moment it is called.
    const auto calls = [&](const std::string& kind) { return automation.only(kind).size(); };
    GuiPointer gui = open();
    TestPlugInEditor* editor = shown(*gui);
    automation.calls.clear();
    editor->mouseDown(mouse(*editor, 100, juce::ModifierKeys::leftButtonModifier));
    editor->mouseDrag(mouse(*editor, 150, juce::ModifierKeys::leftButtonModifier));
    editor->mouseUp(mouse(*editor, 150, {}));
    ASSERT_FALSE(automation.calls.empty());
    // The order is what counts: a touch opens the gesture before any value is set, and the release
    // comes after the last one.
    EXPECT_EQ(automation.calls.front(), (aaxhost::AutomationCall{"touch", "wetd", 0.0}));
    EXPECT_EQ(automation.calls.back(), (aaxhost::AutomationCall{"release", "wetd", 0.0}));
    EXPECT_GE(calls("set"), 1u);
    EXPECT_EQ(calls("touch"), calls("release"));

    // Both passes press the mouse and never let go, so the release has to come from the shell. The
    // first pass only detaches, which leaves the second pass with an editor that has no container
    // when it is closed.
    for (const bool detachFirst : {true, false})
    {
        SCOPED_TRACE(detachFirst ? "the host takes the window away" : "the editor closes");
        if (gui == nullptr)
            gui = open();
        editor = shown(*gui);
        automation.calls.clear();
        editor->mouseDown(mouse(*editor, 100, juce::ModifierKeys::leftButtonModifier));
        if (detachFirst)
            gui->SetViewContainer(nullptr);
        else
            close(gui);
        // After close the editor is gone, so only the automation log is read from here on.
        ASSERT_FALSE(automation.calls.empty());
        EXPECT_EQ(automation.calls.back().kind, "release");
        EXPECT_EQ(calls("touch"), calls("release"));
    }

    gui = open();
    editor = shown(*gui);
    container.modifiers = AAX_eModifiers_Shift;
    // The right click is offered to the host first. Its success answer means the host has dealt
    // with the click, and the editor is told so.
    editor->mouseDown(mouse(*editor, 10, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ(container.clicks.size(), 1u);
    EXPECT_EQ(container.clicks.back(), std::make_pair(std::string("wetd"), std::uint32_t(0x11)));
    EXPECT_TRUE(editor->hostTookClick);
    // Any failure answer leaves the click with the editor, although the host was still asked, so
    // the log grows to 2.
    container.clickAnswer = AAX_ERROR_UNIMPLEMENTED;
    editor->mouseDown(mouse(*editor, 10, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE(editor->hostTookClick);
    gui->SetViewContainer(nullptr);
    editor->mouseDown(mouse(*editor, 10, juce::ModifierKeys::rightButtonModifier));
    // Still 2: with no container attached, the third click never leaves the editor.
    EXPECT_EQ(container.clicks.size(), 2u);
    EXPECT_FALSE(editor->hostTookClick);
    close(gui);
}

TEST_F(AaxGui, TheHostsFiguresWithFallbacksWhenItGivesNone)
{
    GuiPointer gui = open(false);
    struct Case
    {
        double rate, tempo;
        AAX_EStemFormat in, out;
        double expectedRate, expectedTempo;
        int inputs, outputs;
    };
    // The two fallbacks are reached in different ways. The controller reports a rate of 0 as a
    // success, so the value itself must be rejected, while the transport fails for a tempo of 0.
    // They become 44100 and 120.
    for (const Case& c : {Case{96000.0, 90.0, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo, 96000.0, 90.0, 2, 2},
                          Case{0.0, 0.0, AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo, 44100.0, 120.0, 1, 2}})
    {
        // Changed while the editor is open, so the figures must be asked for at each call and not
        // kept from Initialize.
        controller.sampleRate = c.rate;
        transport.tempo = c.tempo;
        controller.inputStem = c.in;
        controller.outputStem = c.out;
        EXPECT_EQ(gui->getSampleRate(), c.expectedRate);
        EXPECT_EQ(gui->getTempo(), c.expectedTempo);
        EXPECT_EQ(gui->getNumInputChannels(), c.inputs);
        EXPECT_EQ(gui->getNumOutputChannels(), c.outputs);
    }
    close(gui);

    GuiPointer bare(dynamic_cast<ZvShell_AAX_GUI*>(ZvShell_AAX_GUI::Create()));
    // Null services must lead to the same fallbacks as a host that gives no figures.
    bare->Initialize(effect.get(), nullptr, nullptr);
    EXPECT_EQ(bare->getSampleRate(), 44100.0);
    EXPECT_EQ(bare->getTempo(), 120.0);
    EXPECT_EQ(bare->getPlugIn(), effect->getPlugIn());
}

TEST_F(AaxGui, EveryAaxEditorSharesOneTooltipWindowAndTheHostsTimerServesTheToolkit)
{
    ZvSharedTooltipWindow& tips = ZvSharedTooltipWindow::forAax();
    // Starts from zero only if earlier tests in the run closed their editors.
    EXPECT_EQ(tips.getUsers(), 0);
    GuiPointer a = open(false);
    GuiPointer b = open(false);
    EXPECT_EQ(tips.getUsers(), 2);
    // Opening alone leaves tips off, which is expressed as a very long delay of 100000; on means a
    // delay of 0.
    EXPECT_EQ(tips.getDelay(), 100000);
    a->setTooltipsEnabled(true);
    EXPECT_EQ(tips.getDelay(), 0);
    // One window serves both editors, so the last call decides: switching tips off in one editor
    // also affects the other.
    b->setTooltipsEnabled(false);
    EXPECT_EQ(tips.getDelay(), 100000);

    // No Linux host runs the module's loop: the host's timer hands the toolkit what waits.
    bool delivered = false;
    // Queued but not yet run. The flag is a local variable, so the message must be delivered
    // before the test returns.
    juce::MessageManager::callAsync([&] { delivered = true; });
    EXPECT_EQ(a->TimerWakeup(), AAX_SUCCESS);
    EXPECT_TRUE(delivered);

    close(a);
    EXPECT_EQ(tips.getUsers(), 1);
    close(b);
    EXPECT_EQ(tips.getUsers(), 0);
    // The last user is gone, and the delay of -1 differs from both the on and the off value.
    EXPECT_EQ(tips.getDelay(), -1);
}

TEST_F(AaxGui, OpenAndCloseCyclesLeaveNoWindowsColormapsOrEditorsBehind)
{
    const auto cycle = [&] {
        GuiPointer gui = open();
        // Only the waiting matters here: each cycle must get as far as a real embedded window, or
        // there would be nothing to leave behind.
        embedded(*gui);
        close(gui);
        // Lets work that closing has put in the queue finish before resources are counted.
        shellgui::pumpPending();
    };
    // Three cycles first, so that things created once and then kept for the run are already in the
    // starting count.
    for (int i = 0; i < 3; ++i)
        cycle();
    const auto before = x.serverResources();
    const int editorsBefore = TestPlugInEditor::liveCount();
    // Twenty cycles make a steady leak plain: one window left per cycle would show up as 20 more.
    for (int i = 0; i < 20; ++i)
        cycle();
    const auto after = x.serverResources();
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.colormaps, before.colormaps);
    EXPECT_EQ(TestPlugInEditor::liveCount(), editorsBefore);
}
}

namespace
{
// The toolkit's objects go at the end of the run, as at module exit.
class ToolkitTeardown final : public testing::Environment
{
public:
    void TearDown() override
    {
        // The order matters: the module's own objects go first, then the toolkit's remaining
        // objects, and the message manager last, since the earlier steps may still use it.
        releaseModuleObjects();
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
};
// Registered during static initialization, so it is in place before the tests run. The test
// framework takes ownership of the object and deletes it; the variable exists only to make the
// call happen.
[[maybe_unused]] testing::Environment* const teardown = testing::AddGlobalTestEnvironment(new ToolkitTeardown);
}
