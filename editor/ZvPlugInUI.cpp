/*
 * Relays between one plug-in, an optional host view and the derived editor's hooks, and paints the
 * scaled background. A single edit goes to the parameter controller by id, then to the plug-in by
 * index, then to a hook; a value coming the other way reaches the host first and the hook after
 * it. The plug-in, environment, host and controller are not owned and may be null, so calls to
 * them are guarded and queries without a plug-in give a neutral answer. Painting records the pixel
 * scale that the two prepare functions use to make the same copy early, under the same key.
 */
#include "editor/ZvPlugInUI.h"

#include "editor/ZvPlugInUIParameterHandler.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInEnvironment.h"
#include "core/framework/IZvParameterController.h"
#include "core/framework/IZvPlugInUIHost.h"
#include "presets/record/SettingLocator.h"
#include "presets/record/ZvGenericPreset.h"
#include "widgets/base/ZvWidget.h"
#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/resources/ZvImageStore.h"
#include "widgets/resources/ZvResources.h"
#include "widgets/style/ZvStyleDrawing.h"
#include "widgets/text/ZvFontWarmUp.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>

ZvPlugInUI::ZvPlugInUI(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment)
    : ZvParentColorSource(this), plugIn(plugIn), environment(environment)
{
    // No font work of an editor while the fonts are being made ahead.
    ZvFontWarmUp::finish();
    setDumpTarget(this);
    ZvWidgetSettings::paintRoot() = &ZvPlugInUI::cacheParentFor;
    setWantsKeyboardFocus(true);
    // Made before it is added as a listener, so a notification sent during addListener finds it
    // complete.
    parameterHandler = std::make_unique<ZvPlugInUIParameterHandler>(plugIn, this);
    if (environment != nullptr)
        environment->addListener(parameterHandler.get());
}

ZvPlugInUI::~ZvPlugInUI()
{
    // The handler leaves the environment before it is destroyed; in the other order the
    // environment would keep a dangling listener. After PlugInGoingAway both pointers are null and
    // these calls are skipped.
    if (environment != nullptr)
        environment->removeListener(parameterHandler.get());
    parameterHandler.reset();
    if (plugIn != nullptr)
        plugIn->editorGoingAway(this);
    if (auto* h = host)
    {
        host = nullptr;
        h->removePlugInUI();
    }
}

juce::Component* ZvPlugInUI::cacheParentFor(ZvWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    // The search starts at the widget's parent, and the nearest editor wins. The fallback is the
    // widget itself when it has no parent.
    if (auto* editor = widget->findParentComponentOfClass<ZvPlugInUI>())
        return editor;
    return widget->getTopLevelComponent();
}

// Without a host the editor deletes itself, so it must have been made with new and must not be
// touched after this call. With a host it only asks to be removed; clearing the pointer first
// keeps the destructor from asking a second time.
void ZvPlugInUI::Close()
{
    if (auto* h = host)
    {
        host = nullptr;
        h->removePlugInUI();
        return;
    }
    delete this;
}

IVekPlugInType* ZvPlugInUI::GetPlugInType() const { return plugIn != nullptr ? plugIn->getType() : nullptr; }

void ZvPlugInUI::SetHelpEnabled(bool on)
{
    helpEnabled = on;
    if (host != nullptr)
        host->notifyUIFlag(on);
}

void ZvPlugInUI::notifyHostFlag(bool on)
{
    if (host != nullptr)
        host->notifyUIFlag(on);
}

void ZvPlugInUI::SetDisplayMode(int mode)
{
    if (mode == displayMode)
        return;
    // Stored before the hook runs, so the hook can read the new mode through GetDisplayMode.
    displayMode = mode;
    displayModeChanged(mode);
}

void ZvPlugInUI::SetMagnification(int percent)
{
    if (percent == magnificationPercent)
        return;
    magnificationPercent = percent;
    magnificationChanged(percent);
}

void ZvPlugInUI::setMagnificationChoices(int displayModes, int first, int last, int step)
{
    numDisplayModes = displayModes;
    if (step <= 0)
        return;
    // The values 50, 200, 50 append 50, 100, 150 and 200, while 50, 180, 50 stop at 150. The
    // counter is wider than int so that adding the step near the largest int cannot overflow.
    for (long long v = first; v <= last; v += step)
        magnificationChoices.push_back(static_cast<int>(v));
}

void ZvPlugInUI::ParameterChanged(int index, double value)
{
    if (host != nullptr)
        host->parameterChangedByUI(index, value);
    // The parameter handler also sends index -1 for a change of the whole state, so overrides of
    // this hook must cope with an index that names no parameter.
    parameterValueChanged(index, value);
}

void ZvPlugInUI::ParametersChanged(int count, const std::int32_t* indices, const double* values)
{
    if (host == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        host->parameterChangedByUI(indices[i], values[i]);
        parameterValueChanged(indices[i], values[i]);
    }
}

void ZvPlugInUI::RefreshAllParameters()
{
    if (plugIn == nullptr)
        return;
    // A negative count is taken as zero, since its conversion to size_t would ask for a huge
    // vector.
    const int n = std::max(plugIn->getNumParameters(), 0);
    std::vector<std::int32_t> indices(static_cast<size_t>(n));
    std::vector<double> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        indices[static_cast<size_t>(i)] = i;
        values[static_cast<size_t>(i)] = plugIn->getParameterValue(i);
    }
    // Goes through the virtual method, so a derived editor's override gets the whole set in one
    // call.
    ParametersChanged(n, indices.data(), values.data());
}

VekPlugInSnapshot* ZvPlugInUI::CreateSnapshotWithHostInfo()
{
    return plugIn != nullptr ? plugIn->createSnapshotWithHostInfo() : nullptr;
}

VekPlugInSnapshot* ZvPlugInUI::CreateSnapshot() { return plugIn != nullptr ? plugIn->createSnapshot(0) : nullptr; }

void ZvPlugInUI::ApplySnapshot(const VekPlugInSnapshot* snapshot)
{
    if (plugIn == nullptr)
        return;
    // Begin and end must stay paired around the change; the reload hook runs only after the
    // bracket is closed.
    BeginParameterUpdates();
    plugIn->applySnapshot(snapshot);
    EndParameterUpdates();
    parametersReloaded();
}

void ZvPlugInUI::SetCurrentPresetById(std::uint64_t id)
{
    if (plugIn != nullptr)
        plugIn->setCurrentPresetUniqueId(id);
}

bool ZvPlugInUI::SnapshotsEqual(const VekPlugInSnapshot* first, const VekPlugInSnapshot* second)
{
    return plugIn != nullptr && plugIn->snapshotsEqualExceptBypass(first, second);
}

bool ZvPlugInUI::SnapshotEqualsCurrent(const VekPlugInSnapshot* snapshot)
{
    return plugIn != nullptr && plugIn->snapshotEqualsCurrent(snapshot);
}

bool ZvPlugInUI::HasGenericPresets() { return plugIn != nullptr && plugIn->hasGenericPresets(); }

void ZvPlugInUI::ApplyPreset(const ZvGenericPreset& preset)
{
    if (plugIn != nullptr)
    {
        BeginParameterUpdates();
        plugIn->applyPreset(preset);
        EndParameterUpdates();
        parametersReloaded();
    }
    // Index -1 names no parameter: it tells the host that the state as a whole has changed.
    if (host != nullptr)
        host->parameterChangedByUI(-1, 0.0);
}

void ZvPlugInUI::GetCurrentPreset(ZvGenericPreset& out)
{
    out = plugIn != nullptr ? plugIn->getCurrentPreset(0) : ZvGenericPreset{};
}

void ZvPlugInUI::GetPresetSnapshot(ZvGenericPreset& out)
{
    // Despite the method's name, the result is the plug-in's default preset, not the current
    // values.
    out = plugIn != nullptr ? plugIn->getDefaultPreset() : ZvGenericPreset{};
}

bool ZvPlugInUI::ComparePreset(const ZvGenericPreset& preset)
{
    return plugIn != nullptr && plugIn->presetEqualsCurrent(preset);
}

bool ZvPlugInUI::AcceptsPresetData(const ZvGenericPreset& preset)
{
    return plugIn != nullptr && plugIn->acceptsPresetData(preset);
}

bool ZvPlugInUI::RequestUIBounds(const ZvUIRect& bounds) { return host != nullptr && host->setUIBounds(bounds); }

void ZvPlugInUI::BeginParameterUpdates()
{
    if (plugIn != nullptr)
        plugIn->beginParameterUpdates();
}

void ZvPlugInUI::EndParameterUpdates()
{
    if (plugIn != nullptr)
        plugIn->endParameterUpdates();
}

std::uint32_t ZvPlugInUI::GetParameterId(int index) const
{
    return plugIn != nullptr ? plugIn->getParameterId(index) : 0xFFFFFFFFu;
}

int ZvPlugInUI::GetParameterIndex(std::uint32_t parameterId) const
{
    return plugIn != nullptr ? plugIn->getParameterIndex(parameterId) : -1;
}

// The edit is ended even if WillSetParameterValue turns the value down, so the begun gesture does
// not stay open.
void ZvPlugInUI::SetParameterValueAsGesture(int index, double value)
{
    BeginParameterEdit(index);
    SetParameterValue(index, value);
    EndParameterEdit(index);
}

void ZvPlugInUI::SetSnapshotBlend(double position)
{
    // Only the first blend argument is new; the second is read back from the plug-in and passed on
    // as it was.
    if (plugIn != nullptr)
        plugIn->setSnapshotBlend(static_cast<float>(position), plugIn->getSnapshotBlend(1));
    if (host != nullptr)
        host->parameterChangedByUI(-1, 0.0);
}

// The attach and detach hooks run while the member still holds the old host, the connect hooks
// after the switch and the walk over the widgets. Passing the current host again skips the first
// pair but still redraws and calls HostConnected.
void ZvPlugInUI::SetHost(IZvPlugInUIHost* newHost)
{
    if (newHost != host)
    {
        if (newHost != nullptr)
            HostAttached(newHost);
        else
            HostDetached(host);
    }
    host = newHost;
    if (newHost != nullptr)
    {
        // A std::function, because the lambda has to call itself. The walk also goes through
        // components that are not widgets, as widgets may sit inside them.
        std::function<void(juce::Component&)> visit = [&](juce::Component& parent) {
            for (auto* child : parent.getChildren())
            {
                visit(*child);
                if (auto* widget = dynamic_cast<ZvWidget*>(child))
                {
                    widget->ClearPaintCache();
                    widget->repaint();
                }
            }
        };
        visit(*this);
    }
    if (host != nullptr)
        HostConnected(host);
    else
        HostDisconnected();
}

void ZvPlugInUI::BeginParameterEdit(int index)
{
    if (parameterController != nullptr)
        parameterController->beginParameterGesture(GetParameterId(index));
    if (plugIn != nullptr)
        plugIn->beginParameterEdit(index);
    editBegan(index);
}

void ZvPlugInUI::EndParameterEdit(int index)
{
    if (parameterController != nullptr)
        parameterController->endParameterGesture(GetParameterId(index));
    if (plugIn != nullptr)
        plugIn->endParameterEdit(index);
    editEnded(index);
}

void ZvPlugInUI::SetParameterValue(int index, double value)
{
    const auto id = GetParameterId(index);
    // The value is passed by reference, so an override may change it, and the controller, the
    // plug-in and DidSetParameterValue then get the changed value. Returning false stops the edit
    // before any of them.
    if (!WillSetParameterValue(id, value))
        return;
    if (parameterController != nullptr)
        parameterController->setParameterValue(id, value);
    if (plugIn != nullptr)
        plugIn->setParameterValue(index, value);
    DidSetParameterValue(id, value);
}

void ZvPlugInUI::SetParameterValueById(std::uint32_t parameterId, double value)
{
    SetParameterValue(GetParameterIndex(parameterId), value);
}

// Goes straight to the plug-in, without the controller and without the Will and Did hooks that
// SetParameterValue runs.
void ZvPlugInUI::SetParameterValues(int count, const std::int32_t* indices, const double* values)
{
    if (plugIn != nullptr)
        plugIn->setParameterValues(count, indices, values);
}

void ZvPlugInUI::SetBypass(bool on)
{
    if (plugIn != nullptr)
        plugIn->setBypass(on);
}

bool ZvPlugInUI::IsBypassed() { return plugIn != nullptr && plugIn->isBypassed(); }

void ZvPlugInUI::SetCurrentPresetLocator(const SettingLocator& locator)
{
    if (plugIn != nullptr)
        plugIn->setCurrentPresetId(locator);
}

void ZvPlugInUI::GetCurrentPresetLocator(SettingLocator& out)
{
    out = plugIn != nullptr ? plugIn->getCurrentPresetId() : SettingLocator{};
}

bool ZvPlugInUI::AcceptsSnapshot(const VekPlugInSnapshot* snapshot)
{
    return plugIn != nullptr && plugIn->acceptsSnapshot(snapshot);
}

bool ZvPlugInUI::HasSidechainInput()
{
    if (plugIn == nullptr)
        return false;
    for (int i = 0; i < plugIn->getNumInputs(); ++i)
        if (plugIn->getInputChannelRole(i) == 15)
            return true;
    return false;
}

void ZvPlugInUI::PlugInGoingAway()
{
    // The handler is removed as a listener but not destroyed, because this call comes from inside
    // its own plugInGoingAway. The null pointers make later calls and the destructor skip both
    // objects.
    if (environment != nullptr)
        environment->removeListener(parameterHandler.get());
    environment = nullptr;
    plugIn = nullptr;
}

juce::Colour ZvPlugInUI::GetBaseColor()
{
    return ownColourSet ? ownColour : ZvParentColorSource::GetBaseColor();
}

namespace
{
// The pixel scale editors were last painted at (the first paint of an editor most likely has it too).
// Written by paints; read by a plug-in being made too.
std::atomic<float> lastPixelScale{1.0f};

struct ScaledBackground
{
    juce::String key;
    float rx = 1.0f, ry = 1.0f;
    bool needed = false;
};

// Gives the factors from the picture to W x H device pixels: 1000 x 600 shown at 1500 x 900 has
// factors of 1.5 and a key ending in 1500x900. An exact fit or an empty target needs no copy. The
// key holds only name and size, so different pictures need different names.
ScaledBackground scaledBackgroundFor(const juce::Image& picture, const juce::String& name, int W, int H)
{
    ScaledBackground b;
    b.rx = static_cast<float>(W) / static_cast<float>(picture.getWidth());
    b.ry = static_cast<float>(H) / static_cast<float>(picture.getHeight());
    b.needed = !(b.rx == 1.0f && b.ry == 1.0f) && W > 0 && H > 0;
    b.key = name + juce::String::formatted("%dx%d", W, H);
    return b;
}

// The copy a background is drawn from; runs on the image store's worker too.
juce::Image scaledCopy(const juce::Image& picture, float rx, float ry, const juce::Identifier& opaque)
{
    auto scaled = scaleImageDown(picture, rx, ry);
    scaled.getProperties()->set(opaque, true);
    return scaled;
}

// The property's name is made here, on the message thread.
const juce::Identifier& opaqueName()
{
    static const juce::Identifier name("opaque");
    return name;
}

std::function<juce::Image()> scaleMaker(const juce::Image& picture, float rx, float ry)
{
    // Everything is captured by value, so the maker does not depend on the editor when it runs on
    // the worker.
    return [picture, rx, ry, opaque = opaqueName()] { return scaledCopy(picture, rx, ry, opaque); };
}
} // namespace

void ZvPlugInUI::prepareBackgroundAhead(const juce::File& picture, const juce::String& name, int width, int height)
{
    // Truncated exactly as in paint, so that both arrive at the same key: a width of 501 at scale
    // 1.5 becomes 751. With another rounding the copy made ahead would not be found.
    const int W = static_cast<int>(static_cast<float>(width) * lastPixelScale.load());
    const int H = static_cast<int>(static_cast<float>(height) * lastPixelScale.load());
    if (W <= 0 || H <= 0)
        return;
    // The factors are the paint's, from the picture's size once it is decoded.
    ZvImageStore::instance().prepareScaledFile(
        picture, name + juce::String::formatted("%dx%d", W, H), [W, H, opaque = opaqueName()](const juce::Image& source) {
            // The name is left empty because the key is already given above and only the factors
            // are used here.
            const auto b = scaledBackgroundFor(source, {}, W, H);
            return b.needed ? scaledCopy(source, b.rx, b.ry, opaque) : juce::Image();
        });
}

void ZvPlugInUI::prepareBackground()
{
    if (!backgroundImage.isValid())
        return;
    // Before the editor has a size both are 0, and nothing is queued.
    const int W = static_cast<int>(static_cast<float>(getWidth()) * lastPixelScale.load());
    const int H = static_cast<int>(static_cast<float>(getHeight()) * lastPixelScale.load());
    const auto b = scaledBackgroundFor(backgroundImage, backgroundImageName, W, H);
    if (b.needed)
        ZvImageStore::instance().prepareScaled(b.key, backgroundImage, scaleMaker(backgroundImage, b.rx, b.ry));
}

void ZvPlugInUI::resized() { prepareBackground(); }

void ZvPlugInUI::paint(juce::Graphics& g)
{
    if (!backgroundImage.isValid())
    {
        g.fillAll(GetBaseColor());
        return;
    }
    const float s = getContextPixelScale(g);
    if (s > 0.0f)
        lastPixelScale.store(s);
    const int W = static_cast<int>(static_cast<float>(getWidth()) * s);
    const int H = static_cast<int>(static_cast<float>(getHeight()) * s);
    // The copy is fetched again only when the device size or the picture changes; other repaints
    // reuse it. Images compare equal when they share the same pixel data.
    if (W != scaledWidth || H != scaledHeight || backgroundImage != scaledFrom)
    {
        scaledWidth = W;
        scaledHeight = H;
        scaledFrom = backgroundImage;
        const auto b = scaledBackgroundFor(backgroundImage, backgroundImageName, W, H);
        if (b.rx == 1.0f && b.ry == 1.0f)
            scaledBackground = backgroundImage;
        else
            scaledBackground = b.needed ? ZvImageStore::instance().scaled(b.key, backgroundImage,
                                                                          scaleMaker(backgroundImage, b.rx, b.ry))
                                        : juce::Image();
    }
    if (!scaledBackground.isValid() || !(s > 0.0f))
        return;
    // At scale 2 a clip from x = 10 to 30 grows to 9 to 31 and becomes picture pixels 18 to 62,
    // cut to the picture's bounds.
    if (s == 1.0f || s == 2.0f)
    {
        // Only the part under the clip: the toolkit builds the coverage of a whole picture row by row. At these
        // scales the part lands on the same whole device pixels as the picture would.
        const auto part = (g.getClipBounds().expanded(1).toFloat() * s)
                              .getSmallestIntegerContainer()
                              .getIntersection(scaledBackground.getBounds());
        if (part.isEmpty())
            return;
        juce::Graphics::ScopedSaveState state(g);
        // Undoes the context's scale, so one picture pixel covers one device pixel and the part's
        // position can be used as it stands.
        g.addTransform(juce::AffineTransform::scale(1.0f / s));
        g.drawImageAt(scaledBackground.getClippedImage(part), part.getX(), part.getY());
        return;
    }
    // At other scales, such as 1.5, a part's edges need not land on whole device pixels, so the
    // whole picture is drawn.
    g.drawImageTransformed(scaledBackground, juce::AffineTransform::scale(1.0f / s));
}
