#include "shells/vst3/ZvVST3Editor.h"

#include "core/framework/IVekPlugIn.h"
#include "editor/update/ZvPluginCheckForUpdateService.h"
#include "shells/gui/ZvKeptEditorWindow.h"
#include "shells/gui/ZvSharedTooltipWindow.h"
#include "shells/gui/ZvShellParameterController.h"
#include "shells/gui/ZvShellViewHeaderSlot.h"
#include "shells/gui/ZvShell_ViewComponent.h"
#include "shells/gui/ZvX11Connection.h"
#include "shells/gui/ZvX11WindowResources.h"
#include "shells/vst3/ZvShellVST3.h"
#include "shells/vst3/ZvVst3HostRunLoop.h"
#include "shells/common/ZvModuleMessageThread.h"
#include "widgets/base/ZvWidget.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Zv::ZvModuleMessageThread;

namespace
{
// Hosts that place an embedded editor only after attaching it: the editor takes its own size again 200 ms
// later.
bool hostNeedsLateResize()
{
    const juce::String host =
        juce::File::getSpecialLocation(juce::File::hostApplicationPath).getFileName().toLowerCase();
    return host.contains("wavelab") || host.contains("resolve") || host.contains("digital performer");
}

// Wavelab hosts want the wrapper at (0, 0) after every size change.
bool hostIsWavelab()
{
    return juce::File::getSpecialLocation(juce::File::hostApplicationPath).getFileName().toLowerCase().contains(
        "wavelab");
}

void placeNativeWindow(juce::Component& component)
{
    if (auto* peer = component.getPeer())
        peer->setBounds(component.getBounds(), false);
}
}

class ZvVST3Editor::ContentWrapperComponent final : public juce::Component, private juce::Timer
{
public:
    // What a kept first frame shows: the shell, its plug-in and the value of every parameter.
    struct FirstFrameTag
    {
        std::uint64_t shell = 0;
        const IVekPlugIn* plugIn = nullptr;
        std::vector<double> values;

        bool operator==(const FirstFrameTag&) const = default;
    };

    static FirstFrameTag tagOf(const ZvShellVST3& shell)
    {
        FirstFrameTag tag{shell.getSerial(), shell.getPlugIn(), {}};
        if (IVekPlugIn* plugIn = shell.getPlugIn())
        {
            tag.values.resize(std::size_t(std::max(0, plugIn->getNumParameters())));
            for (std::size_t i = 0; i < tag.values.size(); ++i)
                tag.values[i] = plugIn->getParameterValue(int(i));
        }
        return tag;
    }

    // The first paint of an open: the picture the window showed last, until the window's own paint follows. A
    // paint counts once the window is viewable (a paint before reaches no screen).
    class FirstFramePicture final : public juce::Component
    {
    public:
        FirstFramePicture(const juce::Image& frame, std::function<bool()> isShown, std::function<void()> whenPainted)
            : picture(frame), shown(std::move(isShown)), painted(std::move(whenPainted))
        {
            setOpaque(true);
            setInterceptsMouseClicks(false, false);
            setBounds(picture.getBounds());
        }

        void paint(juce::Graphics& g) override
        {
            g.drawImageAt(picture, 0, 0);
            if (posted || !shown())
                return;
            posted = true;
            juce::MessageManager::callAsync([safe = SafePointer<FirstFramePicture>(this)] {
                ZvModuleMessageThread::ScopedUiLock lock;
                if (safe != nullptr)
                    safe->painted();
            });
        }

        bool wasPainted() const { return posted; }

    private:
        juce::Image picture;
        std::function<bool()> shown;
        std::function<void()> painted;
        bool posted = false;
    };

    ContentWrapperComponent()
    {
        setOpaque(true);
        setBroughtToFrontOnMouseClick(true);
        setVisible(true);
    }

    ~ContentWrapperComponent() override { dropView(); }

    // Keeps a picture of the window as it stands, for the first paint of a later open that shows `tag`.
    void keepFirstFrame(FirstFrameTag tag)
    {
        dropFirstFrame();
        if (view != nullptr && ZvKeptEditorWindow::paintFirstFrame(*this, firstFrame))
            firstFrameTag = std::move(tag);
        else
            firstFrameTag = {};
    }

    // Shows the kept picture until the window's own first paint, when it shows `tag` at the window's size.
    bool showFirstFrame(const FirstFrameTag& tag)
    {
        dropFirstFrame();
        if (view == nullptr || !firstFrame.isValid() || firstFrame.getBounds() != getLocalBounds()
            || tag != firstFrameTag || !ZvKeptEditorWindow::paintsUnscaled(*this))
            return false;
        firstFramePicture = std::make_unique<FirstFramePicture>(
            firstFrame, [this] { return ZvKeptEditorWindow::isViewable(*this); },
            [this] {
                // Once the X server has the frame, the window's own paint follows.
                waitsForFrame = 0;
                startTimer(1);
            });
        addAndMakeVisible(*firstFramePicture);
        // Painted as soon as the window is viewable, not at the toolkit's next display tick.
        waitsForFrame = 0;
        startTimer(1);
        return true;
    }

    // No kept picture stands for a later open (the picture's pages stay for the next one).
    void forgetFirstFrame()
    {
        dropFirstFrame();
        firstFrameTag = {};
    }

    // The window's own paint takes over from the first frame.
    void dropFirstFrame()
    {
        stopTimer();
        if (firstFramePicture == nullptr)
            return;
        removeChildComponent(firstFramePicture.get());
        firstFramePicture.reset();
    }

    juce::Component* getFirstFrame() const { return firstFramePicture.get(); }

    // The view is handed to the glue (not owned), so the parameter finder and host-side changes reach it.
    void adopt(ZvVST3Editor& owner)
    {
        editor = &owner;
        view = std::make_unique<ZvShell_ViewComponent>(editor);
        editor->setViewComponent(view.get());
        addAndMakeVisible(*view);
        setBounds(view->getLocalBounds());
        if (editor->getFrame() != nullptr)
        {
            editor->setViewContainerSize(view->getHeight(), view->getWidth());
            if (hostIsWavelab())
                setBounds(0, 0, view->getWidth(), view->getHeight());
        }
    }

    // The view goes; the window (kept for the next open) stays.
    void dropView()
    {
        dropFirstFrame();
        if (view == nullptr)
            return;
        juce::PopupMenu::dismissAllActiveMenus();
        view->endOpenGestures();
        editor->setViewComponent(nullptr);
        view.reset();
        editor = nullptr;
    }

    ZvShell_ViewComponent* getView() const { return view.get(); }

    // The host's rectangle from onSize; the view takes it too.
    void setBoundsFromHost(juce::Rectangle<int> bounds)
    {
        const juce::ScopedValueSetter<bool> fromHost(followingHost, true);
        setBounds(bounds);
    }

    // Without a view (a window made ahead), its first frame, so that the picture's pages are the frame's.
    void paint(juce::Graphics& g) override
    {
        if (view == nullptr && firstFrame.isValid())
            g.drawImageAt(firstFrame, 0, 0);
        else
            g.fillAll(juce::Colour(0xFF000000u));
    }
    // A host that resizes the native window (an embedder laying out, before or after its own layout) moves
    // the wrapper only: the view keeps the editor's size and nothing is asked of the host.
    void resized() override
    {
        if (firstFramePicture != nullptr && firstFramePicture->getBounds() != getLocalBounds())
            dropFirstFrame();
        if (view != nullptr && followingHost)
            view->setBounds(getLocalBounds());
    }
    void childBoundsChanged(juce::Component* child) override
    {
        if (child == view.get())
            fitToView();
    }

    void fitToView()
    {
        if (view == nullptr)
            return;
        setSize(view->getWidth(), view->getHeight());
        if (editor->getFrame() != nullptr)
        {
            editor->setViewContainerSize(view->getHeight(), view->getWidth());
            if (hostIsWavelab())
                setBounds(0, 0, view->getWidth(), view->getHeight());
        }
    }

private:
    void timerCallback() override
    {
        ZvModuleMessageThread::ScopedUiLock lock;
        if (firstFramePicture == nullptr)
        {
            stopTimer();
            return;
        }
        if (!firstFramePicture->wasPainted())
        {
            auto* peer = getPeer();
            if (++waitsForFrame > 500 || peer == nullptr)
                stopTimer();
            else if (ZvKeptEditorWindow::isViewable(*this))
            {
                peer->repaint(getLocalBounds());
                peer->performAnyPendingRepaintsNow();
            }
            return;
        }
        if (++waitsForFrame < 100 && ZvKeptEditorWindow::paintPending(*this))
            return;
        dropFirstFrame();
    }

    ZvVST3Editor* editor = nullptr;
    std::unique_ptr<ZvShell_ViewComponent> view;
    bool followingHost = false;
    juce::Image firstFrame;
    FirstFrameTag firstFrameTag;
    std::unique_ptr<FirstFramePicture> firstFramePicture;
    int waitsForFrame = 0;
};

ZvVST3Editor* ZvVST3Editor::create(ZvShellVST3* shell, FIDString name)
{
    if (shell == nullptr || name == nullptr || std::strcmp(name, "editor") != 0 || !shellOffersPlugInEditor())
        return nullptr;
    return new ZvVST3Editor(shell);
}

void ZvVST3Editor::prepareDesktop()
{
    juce::MessageManager::callAsync([] {
        ZvModuleMessageThread::ScopedUiLock lock;
        if (ZvX11Connection::prepareToolkitDisplay())
            juce::Desktop::getInstance();
    });
}

void ZvVST3Editor::prepareAhead(ZvShellVST3* shell)
{
    ZvModuleMessageThread::ScopedUiLock lock;
    if (ZvKeptEditorWindow::hasKept() || !ZvX11Connection::prepareToolkitDisplay())
        return;
    juce::Desktop::getInstance();
    // The editor an open would make, painted once into its first frame; the window keeps the frame. Never
    // shown, it starts no update check.
    const ZvPluginCheckForUpdateService::ScopedNoRequests noCheck;
    ZvVST3Editor* editor = create(shell, "editor");
    if (editor == nullptr)
        return;
    ContentWrapperComponent* content = editor->ensureWrapper();
    content->keepFirstFrame(ContentWrapperComponent::tagOf(*shell));
    content->dropView();
    std::unique_ptr<juce::Component> window(editor->wrapper.release());
    ZvKeptEditorWindow::keepAhead(window);
    if (window != nullptr && window->getPeer() != nullptr)
        removeFromDesktopFreeingColormap(*window);
    window.reset();
    editor->release();
}

ZvVST3Editor::ZvVST3Editor(ZvShellVST3* owner) : EditorView(owner), shell(owner)
{
    ZvSharedTooltipWindow::forVst3().acquire();
    shell->editorCreated(this);
}

ZvVST3Editor::~ZvVST3Editor()
{
    ZvModuleMessageThread::ScopedUiLock lock;
    stopTimer();
    if (wrapper != nullptr && ZvKeptEditorWindow::isParked(*wrapper))
    {
        // Off the host's window already: the window waits for the next open, with the first frame a new view of
        // this plug-in paints (its displays as a new view starts them, nothing hovered), which the next open's
        // view paints too. The frame is let go first, so that the new view asks nothing of the host.
        wrapper->dropView();
        if (!ZvKeptEditorWindow::hasKept())
        {
            releaseFrameRunLoop();
            EditorView::setFrame(nullptr);
            const ZvPluginCheckForUpdateService::ScopedNoRequests noCheck;
            wrapper->adopt(*this);
            wrapper->keepFirstFrame(ContentWrapperComponent::tagOf(*shell));
            wrapper->dropView();
        }
        std::unique_ptr<juce::Component> window(wrapper.release());
        if (!ZvKeptEditorWindow::keep(window))
            removeFromDesktopFreeingColormap(*window);
    }
    else if (wrapper != nullptr && wrapper->getPeer() != nullptr)
        removeFromDesktopFreeingColormap(*wrapper);
    wrapper.reset();
    shell->editorDeleted(this);
    ZvSharedTooltipWindow::forVst3().release();
    releaseFrameRunLoop();
}

tresult PLUGIN_API ZvVST3Editor::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr || iid == nullptr)
        return kInvalidArgument;
    ZV_VST3_QUERY_INTERFACE(iid, obj, IPlugViewContentScaleSupport, IPlugViewContentScaleSupport)
    ZV_VST3_QUERY_INTERFACE(iid, obj, IParameterFinder, IParameterFinder)
    ZV_VST3_QUERY_INTERFACE(iid, obj, IPlugView, IPlugView)
    return EditorView::queryInterface(iid, obj);
}

tresult PLUGIN_API ZvVST3Editor::attached(void* parent, FIDString type)
{
    return guardedHostCall([&] {
        ZvModuleMessageThread::ScopedUiLock lock;
        if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue)
            return tresult(kResultFalse);
        // Reattached after removed: the frame's run loop serves again.
        attachFrameRunLoop();
        ContentWrapperComponent* content = ensureWrapper();
        // The host's X11 window is the parent of the wrapper's own window.
        ZvX11Connection::prepareToolkitDisplay();
        if (ZvKeptEditorWindow::isParked(*content))
        {
            // The picture of the window's last open stands for its first paint while nothing it shows changed.
            content->showFirstFrame(ContentWrapperComponent::tagOf(*shell));
            ZvKeptEditorWindow::showIn(*content, reinterpret_cast<unsigned long>(parent));
        }
        else
            content->addToDesktop(0, parent);
        content->setVisible(true);
        const tresult told = EditorView::attached(parent, type);
        if (told == kResultOk && hostNeedsLateResize())
            startTimer(200);
        return told;
    }, kResultFalse);
}

tresult PLUGIN_API ZvVST3Editor::removed()
{
    return guardedHostCall([&] {
        ZvModuleMessageThread::ScopedUiLock lock;
        stopTimer();
        if (wrapper != nullptr)
        {
            // A drag the host cut short by closing the window still ends toward the host.
            if (auto* view = wrapper->getView())
                view->endOpenGestures();
            // Its window waits in a holder of ours, so that the next open paints into the same pages; a reattach
            // shows this view again and so no first frame (the editor's end paints the next open's).
            wrapper->forgetFirstFrame();
            if (!ZvKeptEditorWindow::park(*wrapper))
                removeFromDesktopFreeingColormap(*wrapper);
        }
        // Nothing of the module stays in the host's loop once the view is off its window.
        releaseFrameRunLoop();
        return EditorView::removed();
    }, kResultFalse);
}

tresult PLUGIN_API ZvVST3Editor::getSize(ViewRect* size)
{
    return guardedHostCall([&] {
        ZvModuleMessageThread::ScopedUiLock lock;
        ContentWrapperComponent* content = ensureWrapper();
        if (size == nullptr || content == nullptr)
            return tresult(kResultFalse);
        // The editor's size, whatever the host made of the native window meanwhile.
        const juce::Component* shown = content->getView();
        if (shown == nullptr)
            shown = content;
        *size = ViewRect(0, 0, shown->getWidth(), shown->getHeight());
        placeNativeWindow(*content);
        return tresult(kResultOk);
    }, kResultFalse);
}

tresult PLUGIN_API ZvVST3Editor::onSize(ViewRect* newSize)
{
    return guardedHostCall([&] {
        ZvModuleMessageThread::ScopedUiLock lock;
        if (newSize == nullptr)
            return tresult(kResultFalse);
        setRect(*newSize);
        if (wrapper == nullptr)
            return tresult(kResultOk);
        const int requestedWidth = requestedSize.right - requestedSize.left;
        const int requestedHeight = requestedSize.bottom - requestedSize.top;
        const int dw = requestedWidth - newSize->getWidth();
        const int dh = requestedHeight - newSize->getHeight();
        if (std::abs(dw) > 2 || std::abs(dh) > 2)
            wrapper->setBoundsFromHost({newSize->left, newSize->top, newSize->getWidth(), newSize->getHeight()});
        else
            wrapper->setBoundsFromHost({newSize->left, newSize->top, requestedWidth, requestedHeight});
        placeNativeWindow(*wrapper);
        return tresult(kResultOk);
    }, kResultFalse);
}

tresult PLUGIN_API ZvVST3Editor::setFrame(IPlugFrame* frame)
{
    return guardedHostCall([&] {
        ZvModuleMessageThread::ScopedUiLock lock;
        if (frame != getFrame())
            releaseFrameRunLoop();
        EditorView::setFrame(frame);
        attachFrameRunLoop();
        return tresult(kResultOk);
    }, kResultFalse);
}

tresult PLUGIN_API ZvVST3Editor::setContentScaleFactor(ScaleFactor) { return kResultFalse; }

tresult PLUGIN_API ZvVST3Editor::findParameter(int32 x, int32 y, ParamID& resultTag)
{
    return guardedHostCall([&] {
        ZvModuleMessageThread::ScopedUiLock lock;
        ZvShell_ViewComponent* view = getViewComponent();
        if (view == nullptr)
            return tresult(kResultFalse);
        for (juce::Component* at = view->getComponentAt(int(x), int(y)); at != nullptr && at != view;
             at = at->getParentComponent())
            if (auto* widget = dynamic_cast<ZvWidget*>(at))
            {
                const std::uint32_t id = widget->GetParameterID(0);
                if (id == 0xFFFFFFFFu)
                    return tresult(kResultFalse);
                const int index = shell->mapParameterId(id);
                if (index < 0)
                    return tresult(kResultFalse);
                resultTag = ParamID(index);
                return tresult(kResultOk);
            }
        return tresult(kResultFalse);
    }, kResultFalse);
}

juce::Component* ZvVST3Editor::getContent() const { return wrapper.get(); }

juce::Component* ZvVST3Editor::getFirstFrame() const { return wrapper == nullptr ? nullptr : wrapper->getFirstFrame(); }

ZvVST3Editor::ContentWrapperComponent* ZvVST3Editor::ensureWrapper()
{
    if (wrapper == nullptr)
    {
        std::unique_ptr<juce::Component> kept = ZvKeptEditorWindow::take();
        if (auto* window = dynamic_cast<ContentWrapperComponent*>(kept.get()))
        {
            kept.release();
            wrapper.reset(window);
        }
        else
        {
            if (kept != nullptr)
                removeFromDesktopFreeingColormap(*kept);
            wrapper = std::make_unique<ContentWrapperComponent>();
        }
        wrapper->adopt(*this);
    }
    return wrapper.get();
}

void ZvVST3Editor::attachFrameRunLoop()
{
    if (getFrame() == nullptr || frameRunLoop != nullptr)
        return;
    // The frame's run loop, else the host context's, at the pace a shown view needs (the shell's own
    // attachment to the context's loop ticks slowly). A loop that holds the shell's descriptors gets no
    // second set of them.
    ZvVst3HostRunLoop* context = shell->getHostRunLoop();
    const IPtr<Linux::IRunLoop> offered = getRunLoop();
    Linux::IRunLoop* loop = offered != nullptr ? offered.get() : context != nullptr ? context->getLoop() : nullptr;
    frameRunLoop = ZvVst3HostRunLoop::attach(loop, ZvVst3HostRunLoop::kViewTickMs,
                                             context == nullptr || !context->servesDescriptors());
}

void ZvVST3Editor::releaseFrameRunLoop()
{
    if (frameRunLoop == nullptr)
        return;
    frameRunLoop->detach();
    frameRunLoop->release();
    frameRunLoop = nullptr;
}

void ZvVST3Editor::timerCallback()
{
    stopTimer();
    ViewRect rect;
    getSize(&rect);
    onSize(&rect);
}

IVekPlugIn* ZvVST3Editor::getPlugIn() { return shell->getPlugIn(); }

bool ZvVST3Editor::setViewContainerSize(int height, int width)
{
    IPlugFrame* frame = getFrame();
    if (frame == nullptr)
        return true;
    requestedSize = ViewRect(0, 0, width, height);
    // A host that answers with onSize inside resizeView may make the content ask again: one request at a time.
    if (askingFrame)
        return true;
    askingFrame = true;
    ViewRect asked = requestedSize;
    frame->resizeView(this, &asked);
    askingFrame = false;
    return true;
}

void ZvVST3Editor::setTooltipsEnabled(bool on) { ZvSharedTooltipWindow::forVst3().setEnabled(on); }

double ZvVST3Editor::getSampleRate() { return shell->getHostSampleRate(); }

double ZvVST3Editor::getTempo() { return shell->getTempo(); }

int ZvVST3Editor::getNumInputChannels() { return shell->getMainInputChannelCount(); }

int ZvVST3Editor::getNumOutputChannels() { return shell->getMainInputChannelCount(); }

bool ZvVST3Editor::handleParameterMouseDown(std::uint32_t parameterId, const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        return false;
    IComponentHandler* handler = shell->getComponentHandler();
    IComponentHandler3* menus = nullptr;
    if (handler == nullptr
        || handler->queryInterface(IComponentHandler3::iid, reinterpret_cast<void**>(&menus)) != kResultOk
        || menus == nullptr)
        return false;
    const ParamID hostId = ParamID(shell->mapParameterId(parameterId));
    IContextMenu* menu = menus->createContextMenu(this, &hostId);
    if (menu == nullptr)
    {
        menus->release();
        return false;
    }
    const juce::Point<int> at = event.getEventRelativeTo(event.eventComponent->getTopLevelComponent()).getPosition();
    menu->popup(UCoord(at.x), UCoord(at.y));
    menu->release();
    menus->release();
    return true;
}

void ZvVST3Editor::setParameterValue(std::uint32_t parameterId, double value) { shell->uiPerformEdit(parameterId, value); }

void ZvVST3Editor::parameterChangedByHost(std::uint32_t parameterId, double value)
{
    ZvShell_ViewComponent* view = getViewComponent();
    IVekPlugIn* plugIn = shell->getPlugIn();
    if (view == nullptr || plugIn == nullptr)
        return;
    if (IZvPlugInUI* editor = view->getPlugInUI())
        editor->ParameterChanged(plugIn->getParameterIndex(parameterId), value);
}

double ZvVST3Editor::getParameterValue(std::uint32_t parameterId)
{
    IVekPlugIn* plugIn = shell->getPlugIn();
    const int index = shell->mapParameterId(parameterId);
    if (plugIn == nullptr || index < 0)
        return 0.0;
    return plugIn->valueToNormalized(index, plugIn->getParameterValue(index));
}

void ZvVST3Editor::beginParameterGesture(std::uint32_t parameterId)
{
    const int index = shell->mapParameterId(parameterId);
    if (index < 0)
        return;
    gestureHostIds[parameterId] = ParamID(index);
    static_cast<SingleComponentEffect*>(shell)->beginEdit(ParamID(index));
}

void ZvVST3Editor::endParameterGesture(std::uint32_t parameterId)
{
    const auto open = gestureHostIds.find(parameterId);
    if (open == gestureHostIds.end())
        return;
    const ParamID hostId = open->second;
    gestureHostIds.erase(open);
    // The host id kept at the begin: the end reaches the host even when the plug-in has gone meanwhile.
    static_cast<SingleComponentEffect*>(shell)->endEdit(hostId);
    shell->checkLatency();
}
