/*
 * Stacks the header over the editor's holder, keeps the host window at their joint size and drives
 * the editor from one tick. Sizes start at setUIBounds or setLeftInset, pass through relayout to
 * the children, and reach the view through childBoundsChanged and the host through the glue. When
 * the view itself is resized, placingChildren blocks that way back. displayFrame and timerCallback
 * share framesTick, which decides which of them calls tick. Changing the editor first ends its
 * open gestures, while the controller can still reach the glue.
 */
#include "shells/gui/ZvShell_ViewComponent.h"

#include "core/framework/IVekPlugIn.h"
#include "presets/ZvSettingsFiles.h"
#include "shells/gui/ZvShellParameterController.h"
#include "shells/gui/ZvShell_GUI.h"
#include "core/text/ZvTextUtilities.h"
#include "editor/ZvPlugInUI.h"
#include "editor/ZvPlugInUIParameterHandler.h"
#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/text/ZvFontWarmUp.h"

#include <algorithm>

namespace
{
// Without a frame for this long the timer ticks again.
constexpr int kFrameWatchMs = 250;

// Gives null for no editor and for one that is not a ZvPlugInUI, so callers must test the result.
ZvPlugInUIParameterHandler* parameterHandlerOf(IZvPlugInUI* editor)
{
    auto* ui = dynamic_cast<ZvPlugInUI*>(editor);
    return ui != nullptr ? ui->GetParameterHandler() : nullptr;
}

void installLookAndFeel()
{
    ZvLookAndFeel::makeDefault();
    ZvLookAndFeel& look = ZvLookAndFeel::getInstance();
    // Removing the saturation keeps the HSB brightness, which is the largest channel (0xFF), so
    // this pale blue becomes plain white.
    look.setColour(0x1000100, juce::Colour(0xFFEEEEFFu).withSaturation(0.0f));
    look.setColour(0x1000101, juce::Colour::fromRGB(63, 154, 250));
    look.setColour(0x1000102, juce::Colour(0xFF000000u));
    look.setColour(0x1000103, juce::Colour(0xFFFFFFFFu));
    look.setColour(0x1000202, juce::Colour::fromRGB(150, 195, 241));
    look.setColour(0x1000205, juce::Colour::fromRGB(208, 208, 208));
    look.setColour(0x1000206, juce::Colour::fromRGB(150, 195, 241));
    // The fonts made ahead are taken over before any text is measured.
    ZvFontWarmUp::finish();
    look.useSansSerifFamily(ZvFontWarmUp::preferredSansFamily());
}

// The header measures its text as it is made: the look and feel that resolves its fonts comes first.
std::unique_ptr<ZvShellViewHeaderSlot> makeHeaderAfterLookAndFeel()
{
    installLookAndFeel();
    return makeShellViewHeader();
}
}

ZvWindowLayerFlags& windowLayerFlags()
{
    static ZvWindowLayerFlags flags;
    return flags;
}

ZvShell_ViewComponent::ZvShell_ViewComponent(ZvShell_GUI* owner) : header(makeHeaderAfterLookAndFeel()), glue(owner)
{
    controller = std::make_unique<ZvShellParameterController>(glue);
    ZvWindowLayerFlags& flags = windowLayerFlags();
    flags.useLayer = getPluginsSettingBool("useLayer", true);
    flags.useAsync = getPluginsSettingBool("useAsync", false);
    flags.useBackingImages = getPluginsSettingBool("useBackingImages", true);
    ZvWidgetSettings::mouseWheelMode() = 1;

    setOpaque(true);
    addAndMakeVisible(holder);
    addAndMakeVisible(*header);
    addAndMakeVisible(shadower);
    // The glue takes the height first. The width adds the inset because the holder starts to the
    // right of it.
    resizeHostContainer = [this] {
        return glue->setViewContainerSize(header->getHeight() + holder.getHeight(), holder.getWidth() + leftInset);
    };
    tooltipSwitch = [this](bool on) { glue->setTooltipsEnabled(on); };

    createPlugInUI();
    // After the editor, which has asked for its images by now; placed even when the size stays.
    if ((missingResources = ZvMissingResourcesNotice::createIfMissing()) != nullptr)
        addAndMakeVisible(*missingResources);
    // An attached editor has normally sized the view through setUIBounds by now; without an
    // editor, these calls give the window its first size.
    resizeHostContainer();
    setSize(std::max(header->getWidth(), holder.getWidth()), header->getHeight() + holder.getHeight());
    resized();
    startTimerHz(30);
    frames = juce::VBlankAttachment(this, [this] { displayFrame(); });
}

ZvShell_ViewComponent::~ZvShell_ViewComponent()
{
    // Frames and timer stop first, so no tick can make a new editor or touch the controller during
    // the teardown.
    frames = juce::VBlankAttachment();
    stopTimer();
    // Nothing of the teardown resizes the host's window.
    resizeHostContainer = nullptr;
    tooltipSwitch = nullptr;
    controller->endOpenGestures();
    holder.setPlugInUI(nullptr);
    // Clears the base class's pointer while the editor still exists. Otherwise the base
    // destructor, which runs after ownedEditor is gone, would call SetHost on a deleted editor.
    ZvPlugInUIHost::setPlugInUI(nullptr, nullptr, false);
    ownedEditor.reset();
    controller.reset();
    header->setPlugInUI(nullptr, nullptr, -1);
}

IZvPlugInUI* ZvShell_ViewComponent::createPlugInUI()
{
    IVekPlugIn* plugIn = glue->getPlugIn();
    if (plugIn == nullptr)
        return nullptr;
    IZvPlugInUI* editor = makeShellPlugInEditor(plugIn);
    if (editor == nullptr)
        return nullptr;
    // The rate is set before attaching, because attaching runs Initialize and the first parameter
    // refresh.
    editor->SetSampleRate(plugIn->getSampleRate());
    setPlugInUI(editor, nullptr, false);
    editor->SetParameterController(controller.get());
    header->setParameterController(controller.get());
    return editor;
}

void ZvShell_ViewComponent::setPlugInUI(IZvPlugInUI* editor, void* context, bool flag)
{
    // Resetting ownedEditor with the pointer it already holds would delete the editor in use, so a
    // repeated call ends here.
    if (editor != nullptr && editor == ownedEditor.get())
        return;
    // Gestures of the editor that goes are closed toward the host.
    controller->endOpenGestures();
    ZvPlugInUIHost::setPlugInUI(editor, context, flag);
    holder.setPlugInUI(editor);
    // The previous editor is deleted only here, after the base class has cleared its host and the
    // holder has let go of it.
    ownedEditor.reset(editor);
    header->setPlugInUI(editor, context, editor == nullptr ? -1 : 0);
    if (editor != nullptr)
        setUIBounds(editor->GetSize());
}

void ZvShell_ViewComponent::removePlugInUI()
{
    if (holder.getPlugInUI() == nullptr)
        return;
    controller->endOpenGestures();
    // This only detaches: the editor object stays in ownedEditor until another setPlugInUI call or
    // the view's destructor deletes it.
    ZvPlugInUIHost::removePlugInUI();
    holder.setPlugInUI(nullptr);
    header->setPlugInUI(nullptr, nullptr, -1);
}

bool ZvShell_ViewComponent::setUIBounds(const ZvUIRect& bounds)
{
    if (bounds == uiBounds)
        return true;
    uiBounds = bounds;
    relayout();
    return true;
}

void ZvShell_ViewComponent::notifyUIFlag(bool on)
{
    if (tooltipSwitch)
        tooltipSwitch(on);
}

void ZvShell_ViewComponent::parameterChangedByUI(int index, double value) { header->parameterChanged(index, value); }

void ZvShell_ViewComponent::setLeftInset(std::int32_t width)
{
    if (width == leftInset)
        return;
    leftInset = width;
    relayout();
}

bool ZvShell_ViewComponent::updateHostContainerSize() { return resizeHostContainer ? resizeHostContainer() : true; }

void ZvShell_ViewComponent::endOpenGestures() { controller->endOpenGestures(); }

void ZvShell_ViewComponent::setControlHighlightInfo(const char* parameterIdText, bool on, int colourCode)
{
    IZvPlugInUI* editor = holder.getPlugInUI();
    // A parameter id takes four characters, so shorter text is dropped before it is converted.
    if (editor == nullptr || parameterIdText == nullptr || std::char_traits<char>::length(parameterIdText) < 4)
        return;
    editor->SetControlHighlightInfo(parameterIdFromName(parameterIdText), on, colourCode);
}

void ZvShell_ViewComponent::relayout()
{
    // The header may need more room than the editor. With a 600 wide editor, an inset of 40 and a
    // header minimum of 700, the view becomes 700 wide and the holder 660, which centres the
    // editor with 30 on each side.
    const int width = std::max(uiBounds.getWidth() + leftInset, header->getMinimumWidth());
    const int height = uiBounds.getHeight();
    header->setSize(width, header->getHeight());
    // JUCE does not call resized when a size stays the same, so the holder is told directly to fit
    // its viewport to the editor again.
    if (holder.getWidth() == width - leftInset && holder.getHeight() == height)
        holder.resized();
    else
        holder.setSize(width - leftInset, height);
    // A new inset at an unchanged width does not resize the view: place the children here.
    resized();
    if (resizeHostContainer)
        resizeHostContainer();
}

// The view is declared opaque, so this must cover its whole area with a solid colour.
void ZvShell_ViewComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colour::fromRGB(127, 127, 127)); }

void ZvShell_ViewComponent::resized()
{
    // The children follow the view here; their changes must not size the view back.
    const juce::ScopedValueSetter<bool> placing(placingChildren, true);
    const int headerHeight = header->getHeight();
    header->setBounds(0, 0, getWidth(), headerHeight);
    holder.setBounds(leftInset, headerHeight, getWidth() - leftInset, getHeight() - headerHeight);
    shadower.setBounds(0, headerHeight, getWidth(), 4);
    if (missingResources != nullptr)
    {
        missingResources->setBounds(0, getHeight() - ZvMissingResourcesNotice::kHeight, getWidth(),
                                    ZvMissingResourcesNotice::kHeight);
        missingResources->toFront(false);
    }
}

void ZvShell_ViewComponent::childBoundsChanged(juce::Component* child)
{
    if (placingChildren)
        return;
    if (child == &holder)
        setSize(holder.getWidth() + leftInset, holder.getHeight() + header->getHeight());
    else if (child == header.get())
        setSize(header->getWidth(), header->getHeight() + holder.getHeight());
}

void ZvShell_ViewComponent::timerCallback()
{
    if (framesTick)
    {
        // The check runs every 250 ms. If the last frame came 10 ms after one check, the next
        // check sees 240 ms and waits, and the one after sees 490 ms and switches, so the timer
        // takes over within about half a second.
        if (juce::Time::getMillisecondCounterHiRes() - lastFrameMs < kFrameWatchMs)
            return;
        // No frame came for a while (the window left the desktop): the timer ticks again.
        followFrames(false);
    }
    tick();
}

void ZvShell_ViewComponent::displayFrame()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    // Stored for each frame, including those the gate turns down, because the watch measures
    // whether frames arrive and not whether they tick.
    lastFrameMs = now;
    if (!framesTick)
    {
        frameTicks.restart(now);
        followFrames(true);
    }
    if (frameTicks.frame(now))
        tick();
}

void ZvShell_ViewComponent::followFrames(bool on)
{
    // One timer serves both modes, and starting it again only changes its interval. The handler is
    // told at the same time, so that it knows whether tick will deliver its values.
    framesTick = on;
    if (on)
        startTimer(kFrameWatchMs);
    else
        startTimerHz(30);
    if (auto* handler = parameterHandlerOf(getPlugInUI()))
        handler->setTickedByCaller(on);
}

void ZvShell_ViewComponent::tick()
{
    IVekPlugIn* plugIn = glue->getPlugIn();
    IZvPlugInUI* attached = getPlugInUI();
    // With no plug-in and no editor nothing happens. A plug-in without an attached editor gets
    // another attempt on each tick, so an editor that could not be made earlier can still appear.
    if (attached == nullptr || attached->GetPlugIn() != plugIn)
    {
        // The shell replaced (or lost) its plug-in: the old editor goes, a new one comes when it can.
        if (attached != nullptr && plugIn == nullptr)
            setPlugInUI(nullptr, nullptr, false);
        else if (plugIn != nullptr)
            createPlugInUI();
    }
    // The editor is looked up again because the step above may have replaced it. While the timer
    // ticks this stays null, and pending values are not delivered from here.
    auto* handler = framesTick ? parameterHandlerOf(getPlugInUI()) : nullptr;
    if (handler != nullptr)
    {
        // An editor made since takes its values from this tick too.
        handler->setTickedByCaller(true);
        handler->deliverPending();
    }
    holder.updateMeters();
}
