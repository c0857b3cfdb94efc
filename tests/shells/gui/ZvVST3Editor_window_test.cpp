// The VST3 editor view driven as a host drives it, in this process, with a real X11 parent window: view
// names and window types, sizes in both directions, embedding, gestures that always end, host-side changes,
// the host's context menu, and open/close cycles that leave no X resources behind.
#include "shells/common/ZvModuleMessageThread.h"
#include "shells/gui/ZvKeptEditorWindow.h"
#include "shells/gui/ZvShell_ViewComponent.h"
#include "shells/vst3/ZvShellVST3.h"
#include "shells/vst3/ZvVST3Editor.h"
#include "tests/shells/gui/ShellGuiTestSupport.h"
#include "tests/shells/gui/XServerProbe.h"
#include "tests/support/SamePixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using shellgui::TestComponentHandler;
using shellgui::TestFrame;

namespace
{
// Drives a VST3 editor view through the calls a host makes and checks what comes out on three
// sides: the edits the component handler records, the sizes the frame is asked for, and the pixels
// and window parents the X server reports. Tests make views with open() or createView, and close()
// undoes the attachment, the frame and the reference in that order. Embedding and painting finish
// later than the calls that start them, so tests pump the message loop until a condition holds.
// The kept editor window is reached through static calls rather than the fixture, so two tests
// empty it before they start.
class Vst3Editor : public testing::Test
{
protected:
    void SetUp() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        // The host's context offers its run loop, as the frame does: the test thread is the toolkit's only
        // message thread, and the module's own thread never dispatches beside the test's pump.
        hostContext = new TestFrame();
        shell = new ZvShellVST3();
        ASSERT_EQ(shell->initialize(static_cast<Steinberg::IPlugFrame*>(hostContext)), kResultOk);
        ASSERT_FALSE(Zv::ZvModuleMessageThread::isRunning());
        // The largest block announced here is 256 samples, which is also the block play() sends.
        ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
        ASSERT_EQ(shell->setupProcessing(setup), kResultOk);
        handler = new TestComponentHandler();
        shell->setComponentHandler(handler);
        frame = new TestFrame();
        ASSERT_TRUE(x.isOpen());
        parent = x.createTopLevel(800, 600);
    }
    void TearDown() override
    {
        // The handler is detached before the shell terminates, and the test's own references go
        // after that. The parent window is destroyed last, when nothing should be embedded in it
        // any more.
        shell->setComponentHandler(nullptr);
        shell->terminate();
        shell->release();
        handler->release();
        frame->release();
        hostContext->release();
        x.destroy(parent);
    }

    // The caller owns the one reference that createView hands out and gives it back through
    // close(). With attach false the view has its frame but no window, so the caller can choose
    // the parent. The checks are EXPECT because ASSERT needs a function returning void.
    ZvVST3Editor* open(bool attach = true)
    {
        IPlugView* view = shell->createView("editor");
        EXPECT_NE(view, nullptr);
        auto* editor = static_cast<ZvVST3Editor*>(view);
        editor->setFrame(frame);
        if (attach)
        {
            // The X11 window id travels as the pointer's value; it is not an address to be read.
            EXPECT_EQ(editor->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
        }
        return editor;
    }
    // Works on a view in either state: removed() is skipped when the view was never attached or
    // the host has already removed it. The pointer must not be used afterwards.
    static void close(ZvVST3Editor* editor)
    {
        if (editor->isAttached())
            editor->removed();
        editor->setFrame(nullptr);
        editor->release();
    }
    // Null when the view component is gone or its plug-in editor is not the test's own class, so
    // callers check it or compare it before use.
    static TestPlugInEditor* shown(ZvVST3Editor* editor)
    {
        ZvShell_ViewComponent* view = editor->getViewComponent();
        return view == nullptr ? nullptr : dynamic_cast<TestPlugInEditor*>(view->getPlugInUI());
    }
    // The same point serves as current position and as mouse-down position, so an event made at
    // 150 after a press at 100 carries no drag distance. A widget can only learn of the movement
    // by comparing events.
    static juce::MouseEvent mouse(juce::Component& c, int x, juce::ModifierKeys mods)
    {
        const juce::Point<float> at(float(x), 20.0f);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, &c, &c, juce::Time(), at, juce::Time(), 1, false);
    }

    // What the screen shows of the editor's window.
    juce::Image onScreen(ZvVST3Editor* editor)
    {
        juce::Component& content = *editor->getContent();
        return x.grab(x.windowOf(content), content.getLocalBounds());
    }
    // The window's next paint, done now: the first frame while the view waits under it.
    static void paintNow(ZvVST3Editor* editor)
    {
        // The whole area is marked first, because the flush that follows paints only what is
        // pending.
        juce::Component& content = *editor->getContent();
        content.getPeer()->repaint(content.getLocalBounds());
        content.getPeer()->performAnyPendingRepaintsNow();
    }
    // The first frame gives way to the view's own paint, which reaches the screen.
    bool ownPaintShown(ZvVST3Editor* editor)
    {
        // Two waits, because a counted paint call is not yet a picture on the server. First the
        // first frame must be gone and the view painted at least once; then nothing may be pending
        // and the server's window must show more than two colours. The result is false if either
        // wait gives up.
        return shellgui::pumpUntil([&] { return editor->getFirstFrame() == nullptr && shown(editor)->paintCount > 0; })
               && shellgui::pumpUntil([&] {
                      return !ZvKeptEditorWindow::paintPending(*editor->getContent())
                             && x.differentColours(x.windowOf(*editor->getContent()),
                                                   editor->getContent()->getLocalBounds()) > 2;
                  });
    }

    // Blocks of `samples` in all, as a host that plays sends them.
    void play(int samples, std::int32_t mode)
    {
        // One stereo bus each way, with silent input; each process call reuses the same buffers.
        std::vector<float> left(256, 0.0f), right(256, 0.0f), outLeft(256), outRight(256);
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        AudioBusBuffers inBus{}, outBus{};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = in;
        outBus.numChannels = 2;
        outBus.channelBuffers32 = out;
        ProcessData data{};
        data.processMode = mode;
        data.symbolicSampleSize = kSample32;
        data.numSamples = 256;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        // The count rounds up to whole blocks: 12288 samples are exactly 48 blocks, while 100
        // would still send one full block of 256.
        for (int done = 0; done < samples; done += 256)
            ASSERT_EQ(shell->process(data), kResultOk);
    }

    // Members are built before SetUp and destroyed after TearDown, so the probe still exists when
    // TearDown destroys the parent window.
    shellgui::TestEditorScope editors;
    shellgui::XServerProbe x;
    ZvShellVST3* shell = nullptr;
    TestComponentHandler* handler = nullptr;
    TestFrame* frame = nullptr;
    TestFrame* hostContext = nullptr;
    unsigned long parent = 0;
};

// Names and window types must match exactly: another case, a trailing space, a longer word, an
// empty string and null are each refused.
TEST_F(Vst3Editor, OnlyTheNameEditorMakesAViewAndOnlyX11WindowsAreAccepted)
{
    for (const char* name : {"Editor", "editor ", "editorial", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(shell->createView(name), nullptr) << (name ? name : "null");
    IPlugView* a = shell->createView("editor");
    IPlugView* b = shell->createView("editor");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    for (const char* type : {"HWND", "NSView", "HIView", "x11embedwindowid", "X11EmbedWindowID ",
                             static_cast<const char*>(nullptr)})
    {
        EXPECT_EQ(a->isPlatformTypeSupported(type), kResultFalse) << (type ? type : "null");
        // The parent is a real window here, so the refusal can only come from the type. The null
        // parent further down is the reverse: right type, no window.
        EXPECT_EQ(a->attached(reinterpret_cast<void*>(parent), type), kResultFalse);
    }
    EXPECT_EQ(a->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    EXPECT_EQ(a->attached(nullptr, "X11EmbedWindowID"), kResultFalse);
    EXPECT_EQ(a->canResize(), kResultFalse);
    // The scaling interface is offered, yet a factor of 2 is declined. The query adds a reference,
    // hence the release of its own.
    IPlugViewContentScaleSupport* scale = nullptr;
    ASSERT_EQ(a->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scale)), kResultOk);
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultFalse);
    scale->release();
    a->release();
    b->release();
}

TEST_F(Vst3Editor, SizesAreTakenFromTheContentAndTheHostsRectangleIsKeptNearTheAskedSize)
{
    IPlugView* view = shell->createView("editor");
    auto* editor = static_cast<ZvVST3Editor*>(view);
    // Counted after createView, so the rise by one shows that getSize builds the plug-in's editor,
    // before any window is attached.
    const int before = TestPlugInEditor::liveCount();
    ViewRect rect;
    ASSERT_EQ(editor->getSize(&rect), kResultOk);
    EXPECT_EQ(TestPlugInEditor::liveCount(), before + 1);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.getWidth(), editor->getContent()->getWidth());
    EXPECT_EQ(rect.getHeight(), editor->getContent()->getHeight());
    EXPECT_EQ(editor->getSize(nullptr), kResultFalse);

    // Without a frame nothing is asked.
    EXPECT_TRUE(editor->setViewContainerSize(300, 600));
    EXPECT_EQ(editor->getRequestedSize().getWidth(), 0);

    // With the frame's own answer off, the onSize calls below are the only ones, each with a
    // rectangle the test picks.
    frame->answerWithOnSize = false;
    editor->setFrame(frame);
    // The height comes first: (300, 600) reaches the frame as 600 wide and 300 high.
    EXPECT_TRUE(editor->setViewContainerSize(300, 600));
    ASSERT_FALSE(frame->requests.empty());
    EXPECT_EQ(frame->requests.back().getWidth(), 600);
    EXPECT_EQ(frame->requests.back().getHeight(), 300);
    struct Case
    {
        ViewRect given;
        juce::Rectangle<int> taken;
    };
    // A ViewRect holds left, top, right and bottom; the expected rectangle holds position and
    // size. The first case gives 601 by 301, one pixel over the requested 600 by 300, and the
    // requested size stays. The second gives 604 by 301: the width is 4 off, so the host's size is
    // taken whole, including the height that is only 1 off. The position is the host's in both.
    for (const Case& c : {Case{{10, 20, 611, 321}, {10, 20, 600, 300}}, Case{{10, 20, 614, 321}, {10, 20, 604, 301}}})
    {
        ViewRect given = c.given;
        ASSERT_EQ(editor->onSize(&given), kResultOk);
        EXPECT_EQ(editor->getContent()->getBounds(), c.taken);
    }
    EXPECT_EQ(editor->onSize(nullptr), kResultFalse);
    close(editor);
}

TEST_F(Vst3Editor, AttachingEmbedsTheContentAndAReattachShowsTheSameEditor)
{
    ZvVST3Editor* editor = open();
    TestPlugInEditor* first = shown(editor);
    ASSERT_NE(first, nullptr);
    // The toolkit's window is moved under the host's by the X server, so the parent is polled
    // instead of checked once.
    ASSERT_TRUE(shellgui::pumpUntil([&] { return x.parentOf(x.windowOf(*editor->getContent())) == parent; }));
    // Under the XEmbed protocol this flag tells the embedder that the client window wants to be
    // mapped.
    EXPECT_TRUE(x.announcesXEmbedMapped(x.windowOf(*editor->getContent())));
    ASSERT_TRUE(shellgui::pumpUntil([&] { return x.differentColours(parent, editor->getContent()->getBounds()) > 2; }));
    x.saveScreenshot(parent, "vst3_editor_in_process.png");

    EXPECT_EQ(editor->removed(), kResultOk);
    // Checked without pumping: by the time removed() returns, the window must already be out of
    // the host's window, which the host may destroy next.
    EXPECT_FALSE(x.isWithin(x.windowOf(*editor->getContent()), parent));
    EXPECT_EQ(editor->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
    // The same pointer shows that removing the view kept the editor alive instead of building a
    // second one.
    EXPECT_EQ(shown(editor), first);
    EXPECT_TRUE(shellgui::pumpUntil([&] { return x.parentOf(x.windowOf(*editor->getContent())) == parent; }));
    close(editor);
}

// A closed editor's window waits hidden, off the host's window, and the next open shows it in its own host
// window; when the host destroyed its window before the close, the next open makes a window of its own.
TEST_F(Vst3Editor, TheNextOpenShowsTheClosedEditorsWindowUnlessTheHostDestroyedItFirst)
{
    // Opens into a chosen parent and returns only after waiting for the embedding and for a
    // visible picture, so the window id read afterwards belongs to a window in use.
    const auto openShown = [&](unsigned long into) {
        ZvVST3Editor* editor = open(false);
        EXPECT_EQ(editor->attached(reinterpret_cast<void*>(into), kPlatformTypeX11EmbedWindowID), kResultOk);
        EXPECT_NE(shown(editor), nullptr);
        EXPECT_TRUE(shellgui::pumpUntil([&] { return x.parentOf(x.windowOf(*editor->getContent())) == into; }));
        EXPECT_TRUE(shellgui::pumpUntil(
            [&] { return x.differentColours(into, editor->getContent()->getBounds()) > 2; }));
        return editor;
    };
    ZvVST3Editor* editor = openShown(parent);
    const unsigned long first = x.windowOf(*editor->getContent());
    close(editor);
    // Lets work that the close left on the message queue run before the window's place is checked.
    shellgui::pumpPending();
    EXPECT_FALSE(x.isWithin(first, parent));
    // Being off this host's window is not enough: the kept window must not sit inside any visible
    // top-level either.
    for (const unsigned long shownWindow : x.viewableTopLevels())
        EXPECT_FALSE(x.isWithin(first, shownWindow));

    const unsigned long second = x.createTopLevel(800, 600);
    editor = openShown(second);
    // An equal id under a different parent shows that the window itself was reused, not just its
    // contents.
    EXPECT_EQ(x.windowOf(*editor->getContent()), first);
    // The host destroys its window (and with it the editor's) before it closes the editor.
    x.destroy(second);
    close(editor);
    shellgui::pumpPending();

    editor = openShown(parent);
    EXPECT_NE(x.windowOf(*editor->getContent()), first);
    close(editor);
}

// Playing a quarter of a second in real time after the activation paints the editor ahead, into a hidden
// window: the first open shows that window with the picture first, then the view's own paint shows the same
// pixels.
TEST_F(Vst3Editor, TheFirstOpenAfterPlayingShowsTheEditorPaintedAhead)
{
    // Drops a window left from earlier, so that hasKept() below can turn true only through the
    // playing.
    ZvKeptEditorWindow::take().reset();
    ASSERT_EQ(shell->setActive(true), kResultOk);
    // 12288 samples at 48000 Hz are 0.256 seconds, just over the quarter second needed.
    play(12288, kRealtime);
    // Nothing is kept until the message loop has run, so the wait pumps it rather than checking
    // straight after the last block.
    ASSERT_TRUE(shellgui::pumpUntil([] { return ZvKeptEditorWindow::hasKept(); }));

    ZvVST3Editor* editor = open();
    // Opening took the kept window, which leaves none for another editor.
    EXPECT_FALSE(ZvKeptEditorWindow::hasKept());
    const unsigned long own = x.windowOf(*editor->getContent());
    ASSERT_NE(editor->getFirstFrame(), nullptr);
    paintNow(editor);
    // A count of zero after a forced paint shows that the picture came from the first frame and
    // not from the view beneath it.
    EXPECT_EQ(shown(editor)->paintCount, 0);
    ASSERT_TRUE(shellgui::pumpUntil([&] { return x.parentOf(own) == parent; }));
    // Grabbed again on each poll, so it ends up holding the latest grab, made just before the
    // colour check passes.
    juce::Image first;
    ASSERT_TRUE(shellgui::pumpUntil([&] {
        first = onScreen(editor);
        return x.differentColours(own, editor->getContent()->getLocalBounds()) > 2;
    }));
    EXPECT_EQ(editor->getContent()->getBounds(), editor->getViewComponent()->getBounds());
    ASSERT_TRUE(ownPaintShown(editor));
    EXPECT_TRUE(zvtest::samePixels(onScreen(editor), first)) << "the view's own paint differs from the picture made ahead";
    close(editor);
    ASSERT_EQ(shell->setActive(false), kResultOk);
}

// A reopen's first paint is the picture a new view painted when the last editor went (the pixels the window
// showed), while the view's own paint waits under it; then the view paints the same pixels. A parameter changed
// meanwhile, or another plug-in taking the window, makes the first paint the view's own.
TEST_F(Vst3Editor, AReopensFirstFrameIsTheClosedEditorsPictureWhileNothingItShowsChanged)
{
    ZvKeptEditorWindow::take().reset();
    // Fixes the value the picture is made with, so the later change to 0.75 is sure to be a
    // change.
    ASSERT_EQ(shell->setParamNormalized(TestPlugInEditor::kDraggedHostId, 0.25), kResultOk);
    ZvVST3Editor* editor = open();
    ASSERT_TRUE(ownPaintShown(editor));
    const juce::Image closed = onScreen(editor);
    close(editor);
    shellgui::pumpPending();

    editor = open();
    ASSERT_NE(editor->getFirstFrame(), nullptr);
    paintNow(editor);
    EXPECT_EQ(shown(editor)->paintCount, 0) << "the view painted under the first frame";
    ASSERT_TRUE(shellgui::pumpUntil([&] { return zvtest::samePixels(onScreen(editor), closed); }))
        << "the first frame is not the closed editor's picture";
    ASSERT_TRUE(ownPaintShown(editor));
    EXPECT_TRUE(zvtest::samePixels(onScreen(editor), closed)) << "the view's own paint differs from its first frame";
    close(editor);
    shellgui::pumpPending();

    // Changed while the editor was closed: the view paints itself at once.
    ASSERT_EQ(shell->setParamNormalized(TestPlugInEditor::kDraggedHostId, 0.75), kResultOk);
    editor = open();
    EXPECT_EQ(editor->getFirstFrame(), nullptr);
    ASSERT_TRUE(ownPaintShown(editor));
    close(editor);
    shellgui::pumpPending();

    // Another plug-in's editor takes the window, never its picture.
    auto* other = new ZvShellVST3();
    ASSERT_EQ(other->initialize(static_cast<Steinberg::IPlugFrame*>(hostContext)), kResultOk);
    // Makes sure the last close left a window to take; without one, the missing first frame below
    // would prove nothing.
    ASSERT_TRUE(ZvKeptEditorWindow::hasKept());
    auto* view = static_cast<ZvVST3Editor*>(other->createView("editor"));
    ASSERT_NE(view, nullptr);
    view->setFrame(frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_FALSE(ZvKeptEditorWindow::hasKept());
    EXPECT_EQ(view->getFirstFrame(), nullptr);
    close(view);
    other->terminate();
    other->release();
}

// A whole drag and a press cut short must record the same three entries. The press alone therefore
// already performs a value, and the end comes from the mouse or from whatever interrupted it.
TEST_F(Vst3Editor, ADragReachesTheHostAsBeginPerformEndAndEveryBeginGetsItsEnd)
{
    const std::string id = std::to_string(TestPlugInEditor::kDraggedHostId);
    const std::vector<std::string> gesture = {"begin " + id, "perform " + id, "end " + id};
    ZvVST3Editor* editor = open();
    TestPlugInEditor* target = shown(editor);
    target->mouseDown(mouse(*target, 100, juce::ModifierKeys::leftButtonModifier));
    target->mouseDrag(mouse(*target, 150, juce::ModifierKeys::leftButtonModifier));
    target->mouseUp(mouse(*target, 150, {}));
    EXPECT_EQ(handler->foldedEdits(), gesture);

    struct Case
    {
        const char* name;
        std::function<void()> interrupt;
    };
    // The cases run in order on one editor variable, captured by reference. The first leaves the
    // view unattached, the second leaves null, and the loop restores either state before the next
    // press.
    const std::vector<Case> cases = {
        {"the host removes the view", [&] { editor->removed(); }},
        {"the editor closes", [&] { close(editor); editor = nullptr; }},
        {"the plug-in goes first", [&] {
             // Going from stereo to mono makes the shell swap its plug-in. The open view follows
             // only after pumping, so the case waits until the shown editor belongs to the new
             // one.
             SpeakerArrangement mono = SpeakerArr::kMono;
             ASSERT_EQ(shell->setBusArrangements(&mono, 1, &mono, 1), kResultTrue);
             ASSERT_TRUE(shellgui::pumpUntil([&] { return shown(editor) && shown(editor)->GetPlugIn() == shell->getPlugIn(); }));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (editor == nullptr)
            editor = open();
        else if (!editor->isAttached())
            editor->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID);
        // Cleared after any reopening, so only this case's press and its end are compared.
        handler->edits.clear();
        target = shown(editor);
        target->mouseDown(mouse(*target, 100, juce::ModifierKeys::leftButtonModifier));
        c.interrupt();
        // The interruption may have deleted the pressed editor, so its pointer is compared before
        // it is used. Where it survives, the late mouse-up must not add a second end.
        if (editor != nullptr && shown(editor) == target)
            target->mouseUp(mouse(*target, 100, {}));
        EXPECT_EQ(handler->foldedEdits(), gesture);
    }
    if (editor != nullptr)
        close(editor);
}

TEST_F(Vst3Editor, HostSideChangesReachTheShownEditor)
{
    ZvVST3Editor* editor = open();
    ASSERT_EQ(shell->setParamNormalized(TestPlugInEditor::kDraggedHostId, 0.25), kResultOk);
    // Read without pumping: a change set on the message thread must have reached the editor when
    // the call returns.
    TestPlugInEditor* target = shown(editor);
    ASSERT_FALSE(target->changes.empty());
    EXPECT_EQ(target->changes.back().first, TestPlugInEditor::kDraggedHostId);
    EXPECT_NEAR(target->shownValue, 0.25, 1e-9);
    close(editor);
}

TEST_F(Vst3Editor, OnlyARightClickOpensTheHostsContextMenuAndOnlyWhenItOffersOne)
{
    ZvVST3Editor* editor = open();
    TestPlugInEditor* target = shown(editor);
    target->mouseDown(mouse(*target, 10, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE(target->hostTookClick);
    EXPECT_EQ(handler->menusShown, 1);
    EXPECT_EQ(handler->menuParameter, ParamID(TestPlugInEditor::kDraggedHostId));
    // With no menu on offer the click is left to the plug-in, and the count stays at 1 from the
    // first click.
    handler->offersMenus = false;
    target->mouseDown(mouse(*target, 10, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE(target->hostTookClick);
    EXPECT_EQ(handler->menusShown, 1);
    // No widget under the point: the finder finds nothing.
    IParameterFinder* finder = nullptr;
    ASSERT_EQ(editor->queryInterface(IParameterFinder::iid, reinterpret_cast<void**>(&finder)), kResultOk);
    ParamID found = 12345;
    EXPECT_EQ(finder->findParameter(5, 200, found), kResultFalse);
    finder->release();
    close(editor);
}

TEST_F(Vst3Editor, FiftyOpenAndCloseCyclesLeaveNoWindowsColormapsOrEditorsBehind)
{
    const auto cycle = [&] {
        ZvVST3Editor* editor = open();
        // Waits for the embedding, so that a cycle closes a window that was really attached. The
        // result is ignored because only leftovers are measured here.
        shellgui::pumpUntil([&] { return x.parentOf(x.windowOf(*editor->getContent())) == parent; });
        close(editor);
        shellgui::pumpPending();
    };
    // Warm-up: caches filled once and the window kept after a close belong in the baseline, or
    // they would count as leaks.
    for (int i = 0; i < 3; ++i)
        cycle();
    const auto before = x.serverResources();
    const long rssBefore = shellgui::residentKiB();
    const int editorsBefore = TestPlugInEditor::liveCount();
    for (int i = 0; i < 50; ++i)
        cycle();
    const auto after = x.serverResources();
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.colormaps, before.colormaps);
    EXPECT_EQ(TestPlugInEditor::liveCount(), editorsBefore);
    // Resident memory is noisy, so it gets a limit and not equality: 4096 KiB over 50 cycles
    // allows about 82 KiB a cycle.
    EXPECT_LT(shellgui::residentKiB() - rssBefore, 4096) << "resident memory grew over 50 cycles";
}
}
