/*
 * Carries one widget's edits, gestures and background between the toolkit and the plug-in. A value
 * given to SetParameterValue goes to the controller when ids are bound and a controller is set,
 * and to the notification center otherwise; BeginTouch and EndTouch bracket such edits and pass on
 * the outermost pair per slot. DrawPaintCache keeps a picture of what lies behind the widget by
 * having a root component paint back through it, with renderingCache stopping the recursion. The
 * id, state and range lists take their length from the slot count, which therefore has to be set
 * before slots are bound. The keyboard functions at the end walk the component tree to choose
 * whose text editor opens next.
 */
#include "widgets/base/ZvWidget.h"

#include "widgets/base/ZvSoftwarePaint.h"

#include "widgets/base/ZvCachingComponentInterface.h"
#include "widgets/base/ZvTabContainer.h"
#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/text/ZvPopupTextWidget.h"

#include "core/framework/IZvParameterController.h"
#include "core/framework/IZvPlugInUI.h"

#include <cmath>
#include <cstdio>

ZvWidget::ZvWidget() { setMouseCursor(juce::MouseCursor::NormalCursor); }

ZvWidget::~ZvWidget()
{
    // ShowTextEditor hands the popup a pointer to this widget, so an editor that is still open
    // hears of the end first, while the members are intact.
    if (openTextEditor != nullptr)
        openTextEditor->widgetGoingAway();
    // Null takes the removing half of the setter and adds nothing, so the controller is not left
    // listing a destroyed widget.
    SetParameterController(nullptr);
}

void ZvWidget::mouseMove(const juce::MouseEvent&) { updateMouseCursor(); }
void ZvWidget::mouseEnter(const juce::MouseEvent&) { updateMouseCursor(); }

void ZvWidget::setName(const juce::String& newName)
{
    if (newName == getName())
        return;
    juce::Component::setName(newName);
    repaint();
}

// The cached picture shows the old look; without it the next DrawPaintCache has to rebuild.
void ZvWidget::lookAndFeelChanged() { ClearPaintCache(); }

void ZvWidget::paint(juce::Graphics& g) { g.drawRect(GetDrawingBounds(0), 1); }

// HasBoundIds tests only that the id list exists, so a slot nobody bound still counts as routed
// and travels with kUnbound as its id.
bool ZvWidget::hasRoute() { return HasBoundIds() && controller != nullptr; }

void ZvWidget::SetParameterValue(unsigned int slot, double value, bool notify)
{
    if (!notify)
        return;
    if (hasRoute())
    {
        const auto id = GetParameterID(slot);
        if (auto* ui = FindEditor())
        {
            // The editor may refuse the value: then neither the controller nor
            // DidSetParameterValue is called, though the value-changed handlers below still run.
            if (ui->WillSetParameterValue(id, value))
            {
                controller->setMode(1);
                controller->setParameterValue(id, value);
                controller->setMode(0);
                ui->DidSetParameterValue(id, value);
            }
        }
        else
        {
            controller->setMode(1);
            controller->setParameterValue(id, value);
            controller->setMode(0);
        }
    }
    else
    {
        // Without a route the observers receive slot and value directly; the widget stores
        // neither.
        notificationCenter.broadcast(0, this, slot, value);
    }
    // A handler may add handlers; index so that the vector may grow.
    for (size_t i = 0; i < valueChangedHandlers.size(); ++i)
        if (valueChangedHandlers[i])
            valueChangedHandlers[i](this);
}

// The controller is the only source of a value, so an unrouted widget answers 0.0 even after a
// SetParameterValue.
double ZvWidget::GetParameterValue(unsigned int slot)
{
    if (hasRoute())
        return controller->getParameterValue(GetParameterID(slot));
    return 0.0;
}

void ZvWidget::SetParameterState(unsigned int slot, bool flag, int value)
{
    // A negative count is raised to 0 before the cast; -1 as unsigned would let nearly every slot
    // through.
    if (slot < static_cast<unsigned>(std::max(slotCount, 0)))
    {
        // Both state lists are sized together, so testing the length of one covers the other.
        // Until they are sized the getters answer false and 0.
        if (stateFlags.size() < static_cast<size_t>(slotCount))
        {
            stateFlags.resize(static_cast<size_t>(slotCount), false);
            stateValues.resize(static_cast<size_t>(slotCount), 0);
        }
        stateFlags[slot] = flag;
        stateValues[slot] = value;
    }
    // Runs for a slot out of range too, so an override cannot take the call as proof that
    // something was stored.
    ParameterStateChanged();
}

bool ZvWidget::GetParameterStateFlag(unsigned int slot) const
{
    return slot < stateFlags.size() && stateFlags[slot];
}

int ZvWidget::GetParameterStateValue(unsigned int slot) const
{
    return slot < stateValues.size() ? stateValues[slot] : 0;
}

void ZvWidget::SetWidgetEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    setEnabled(enabled);
    repaint();
}

void ZvWidget::SetParameterID(unsigned int slot, std::uint32_t id)
{
    const int count = GetNumParameters();
    const auto size = static_cast<size_t>(std::max(count, 0));
    // A changed slot count restarts all three lists, dropping earlier ids and states. With two
    // slots, binding slot 0 gives {id, kUnbound}; binding slot 1 then finds size 2 and keeps the
    // first id.
    if (parameterIds.size() != size)
    {
        parameterIds.assign(size, kUnbound);
        stateFlags.assign(size, false);
        stateValues.assign(size, 0);
    }
    if (slot < size)
        parameterIds[slot] = id;
}

std::uint32_t ZvWidget::GetParameterID(unsigned int slot)
{
    // The list has the length of the last SetParameterID call while GetNumParameters is virtual
    // and may have grown since, so both limits are tested.
    if (HasBoundIds() && slot < static_cast<unsigned>(std::max(GetNumParameters(), 0)) && slot < parameterIds.size())
        return parameterIds[slot];
    return kUnbound;
}

void ZvWidget::SetParameterController(IZvParameterController* newController)
{
    // The old controller lets go before the new one is told, so the widget is registered with one
    // at a time; setting the same controller again removes and re-adds it.
    if (controller != nullptr)
        controller->removeWidget(this);
    controller = newController;
    if (controller != nullptr)
        controller->addWidget(this);
}

void ZvWidget::AddNotificationTarget(ZvWidgetNotificationTarget* target) { notificationCenter.addTarget(target); }

void ZvWidget::SetGenericParameterTarget(ZvGenericParameterTarget* target)
{
    parameterTargets.clear();
    if (target != nullptr)
        parameterTargets.push_back(target);
}

IZvPlugInUI* ZvWidget::FindEditor()
{
    // A failed search is not remembered, so a widget asked before it sits under an editor looks
    // again next time.
    if (editor == nullptr)
        for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
            if (auto* ui = dynamic_cast<IZvPlugInUI*>(c))
            {
                editor = ui;
                break;
            }
    return editor;
}

bool ZvWidget::HandleParameterMouseDown(std::uint32_t id, const juce::MouseEvent& event)
{
    return controller != nullptr && controller->handleParameterMouseDown(id, event);
}

void ZvWidget::BeginTouch(unsigned int slot)
{
    const int count = GetNumParameters();
    if (slot >= static_cast<unsigned>(std::max(count, 0)))
        return;
    touchCounts.resize(static_cast<size_t>(count), 0);
    ++widgetTouchCount;
    // Only the step from 0 to 1 goes further. Two nested begins and ends count 1, 2, 1, 0, and the
    // host sees one begin and one end.
    if (++touchCounts[slot] != 1)
        return;
    if (auto hook = ZvWidgetSettings::assignmentTargetsHook())
        hook(parameterTargets);
    auto* ui = FindEditor();
    // The editor is addressed by parameter index, the controller by id. EndTouch makes this choice
    // afresh, so the controller, the ids and gesturesThroughEditor have to stay the same during a
    // gesture for both halves to reach the same receiver.
    if (ui != nullptr && HasBoundIds() && gesturesThroughEditor)
        ui->BeginParameterEdit(ui->GetParameterIndex(GetParameterID(slot)));
    else if (hasRoute())
        controller->beginParameterGesture(GetParameterID(slot));
    if (touchHandler)
        touchHandler(this, true, slot);
}

void ZvWidget::EndTouch(unsigned int slot)
{
    const int count = GetNumParameters();
    if (slot >= static_cast<unsigned>(std::max(count, 0)))
        return;
    touchCounts.resize(static_cast<size_t>(count), 0);
    --touchCounts[slot];
    --widgetTouchCount;
    const bool stray = touchCounts[slot] < 0;
    if (stray)
        std::printf("Error: param[%d] touches = %d\n", static_cast<int>(slot), touchCounts[slot]);
    if (widgetTouchCount < 0)
        std::printf("Error: widget touches = %d\n", widgetTouchCount);
    if (stray || widgetTouchCount < 0)
        std::fflush(stdout);
    // A stray end is reported and dropped: a count left negative would swallow every later gesture.
    if (stray)
    {
        // Gives back what the stray end took from the widget's total. If another slot is held, the
        // total goes 1, 0 and back to 1, so that gesture still counts; with nothing held it goes
        // 0, -1, 0.
        touchCounts[slot] = 0;
        widgetTouchCount = std::max(widgetTouchCount + 1, 0);
        return;
    }
    widgetTouchCount = std::max(widgetTouchCount, 0);
    // An inner end: an outer gesture still holds the slot, so the host hears nothing yet.
    if (touchCounts[slot] != 0)
        return;
    auto* ui = FindEditor();
    if (ui != nullptr && HasBoundIds() && gesturesThroughEditor)
        ui->EndParameterEdit(ui->GetParameterIndex(GetParameterID(slot)));
    else if (hasRoute())
        controller->endParameterGesture(GetParameterID(slot));
    if (touchHandler)
        touchHandler(this, false, slot);
}

// A slot outside the list asks about the whole widget instead. Before the first touch the list is
// empty and the total is 0, so the answer is false.
bool ZvWidget::IsTouched(unsigned int slot)
{
    if (slot < touchCounts.size())
        return touchCounts[slot] != 0;
    return widgetTouchCount != 0;
}

int ZvWidget::GetTouchCount(unsigned int slot) const { return slot < touchCounts.size() ? touchCounts[slot] : 0; }

// One setter sizes all three lists, filling new entries with 0.0. The 1.0 that GetMaxValue falls
// back to therefore holds only until the first default, minimum or maximum is set.
void ZvWidget::resizeRangeLists()
{
    const auto size = static_cast<size_t>(std::max(GetNumParameters(), 0));
    defaultValues.resize(size, 0.0);
    minValues.resize(size, 0.0);
    maxValues.resize(size, 0.0);
}

void ZvWidget::SetDefaultValue(double value, unsigned int slot)
{
    if (GetNumParameters() < 1)
        return;
    resizeRangeLists();
    if (slot < defaultValues.size())
        defaultValues[slot] = value;
}

void ZvWidget::SetMinValue(double value, unsigned int slot)
{
    if (GetNumParameters() < 1)
        return;
    resizeRangeLists();
    if (slot < minValues.size())
        minValues[slot] = value;
}

void ZvWidget::SetMaxValue(double value, unsigned int slot)
{
    if (GetNumParameters() < 1)
        return;
    resizeRangeLists();
    if (slot < maxValues.size())
        maxValues[slot] = value;
}

void ZvWidget::SetValue(double value, unsigned int slot, bool notify) { SetParameterValue(slot, value, notify); }

double ZvWidget::GetDefaultValue(unsigned int slot) { return slot < defaultValues.size() ? defaultValues[slot] : 0.0; }
double ZvWidget::GetMinValue(unsigned int slot) { return slot < minValues.size() ? minValues[slot] : 0.0; }
double ZvWidget::GetMaxValue(unsigned int slot) { return slot < maxValues.size() ? maxValues[slot] : 1.0; }

// The upper limit is applied last and wins if the limits are reversed: with -12 to 6, 9 becomes 6
// and -20 becomes -12; with a minimum of 5 and a maximum of 2, 3 becomes 5, then 2.
double ZvWidget::ClampToRange(unsigned int slot, double value)
{
    value = std::max(value, GetMinValue(slot));
    return std::min(value, GetMaxValue(slot));
}

void ZvWidget::SetTextAlignment(int horizontal, int vertical)
{
    if (horizontal == horizontalAlignment && vertical == verticalAlignment)
        return;
    horizontalAlignment = horizontal;
    verticalAlignment = vertical;
    repaint();
}

void ZvWidget::SetHorizontalAlignment(int horizontal)
{
    if (horizontal == horizontalAlignment)
        return;
    horizontalAlignment = horizontal;
    repaint();
}

juce::Justification ZvWidget::GetJustification() const
{
    // On each axis 0, 1 and 2 run from left or top through centre to right or bottom. Another code
    // adds no flag for its axis; the initial 1 and 1 centre the text both ways.
    int flags = 0;
    switch (horizontalAlignment)
    {
        case 0: flags |= juce::Justification::left; break;
        case 1: flags |= juce::Justification::horizontallyCentred; break;
        case 2: flags |= juce::Justification::right; break;
        default: break;
    }
    switch (verticalAlignment)
    {
        case 0: flags |= juce::Justification::top; break;
        case 1: flags |= juce::Justification::verticallyCentred; break;
        case 2: flags |= juce::Justification::bottom; break;
        default: break;
    }
    return juce::Justification(flags);
}

void ZvWidget::SetTextColor(juce::Colour colour)
{
    // The same colour still goes through while useTextColor is off, because this call also
    // switches it on.
    if (colour == textColor && useTextColor)
        return;
    textColor = colour;
    textColorSet = true;
    useTextColor = true;
    repaint();
}

void ZvWidget::SetUseTextColor(bool on)
{
    if (on == useTextColor)
        return;
    useTextColor = on;
    repaint();
}

juce::Colour ZvWidget::GetTextColor()
{
    // Depends on whether a colour was ever set, not on useTextColor, so switching that off does
    // not change this answer.
    if (textColorSet)
        return textColor;
    return ZvColorSource::GetTextColor();
}

juce::Colour ZvWidget::GetBaseColor()
{
    if (auto* source = findAncestorSource(this))
        return source->GetBaseColor();
    return juce::Colour(208, 208, 208);
}

juce::Font ZvWidget::GetWidgetFont() const
{
    if (customFont != nullptr)
        return *customFont;
    return juce::Font(static_cast<float>(ZvWidgetSettings::widgetFontSize()),
                      ZvWidgetSettings::defaultFontStyleFlags());
}

void ZvWidget::SetReadoutBounds(juce::Rectangle<int> bounds)
{
    readoutBounds[0] = static_cast<float>(bounds.getX());
    readoutBounds[1] = static_cast<float>(bounds.getY());
    readoutBounds[2] = static_cast<float>(bounds.getWidth());
    readoutBounds[3] = static_cast<float>(bounds.getHeight());
}

juce::Rectangle<int> ZvWidget::GetReadoutBounds() const
{
    // Floats hold whole numbers exactly up to 16777216, so ordinary pixel bounds come back as they
    // were set.
    const auto r = [](float v) { return static_cast<int>(std::nearbyint(v)); };
    return {r(readoutBounds[0]), r(readoutBounds[1]), r(readoutBounds[2]), r(readoutBounds[3])};
}

void ZvWidget::SetDeferUpdates(bool on)
{
    const bool was = deferUpdates;
    deferUpdates = on;
    // Only the step from on to off flushes. The flag is already off by then, so an override of
    // FlushDeferredUpdate sees updates as no longer deferred.
    if (was && !on)
        FlushDeferredUpdate();
}

void ZvWidget::ClearPaintCache()
{
    if (!cacheValid)
        return;
    paintCache = juce::Image();
    cacheValid = false;
}

void ZvWidget::UpdatePaintCache(float scale)
{
    if (cacheValid)
        return;
    // Written as a negated comparison so that NaN is caught along with zero and negative scales.
    if (!(scale > 0.0f) || !std::isfinite(scale))
        scale = 1.0f;
    setBufferedToImage(false);
    // The toolkit leaves out what lies beneath an opaque child. The widget must not be opaque
    // here, or the root would skip the very background this picture is meant to hold.
    setOpaque(false);
    auto* root = ZvWidgetSettings::paintRoot()(this);
    if (root == nullptr)
        root = this;
    auto* caching = dynamic_cast<ZvCachingComponentInterface*>(root);
    if (caching != nullptr)
        caching->SetRenderingCache(true);

    // The widget's place in the root's coordinates. For a 100 by 30 widget at (40, 20) and scale
    // 2, the picture is 200 by 60 and the root's point (40, 20) lands on its first pixel.
    const auto area = root == this ? getLocalBounds() : root->getLocalArea(this, getLocalBounds());
    // Fractions are cut off, so 31 at scale 1.5 gives 46; the minimum of 1 keeps the image valid
    // for an empty widget.
    const int w = std::max(1, static_cast<int>(static_cast<float>(getWidth()) * scale));
    const int h = std::max(1, static_cast<int>(static_cast<float>(getHeight()) * scale));
    // Cleared: a root that does not paint every pixel must not show stale memory.
    paintCache = juce::Image(juce::Image::ARGB, w, h, true);
    paintCache.getProperties()->set("opaque", true);
    {
        juce::Graphics g(paintCache);
        g.addTransform(juce::AffineTransform::scale(scale));
        // The clip is set before the origin moves, while coordinates are still the widget's own;
        // afterwards the same numbers would mean the root's corner.
        g.reduceClipRegion(0, 0, getWidth(), getHeight());
        g.setOrigin(-area.getX(), -area.getY());
        // The root's painting reaches this widget's own paint again. The flag makes DrawPaintCache
        // return false there; cacheValid is still false, so without it the cache would be rebuilt
        // without end.
        renderingCache = true;
        root->paintEntireComponent(g, false);
        renderingCache = false;
    }
    if (caching != nullptr)
        caching->SetRenderingCache(false);
    cacheValid = true;
    cacheScale = scale;
    // The picture now includes the background, so the toolkit can skip painting what is behind the
    // widget.
    setOpaque(true);
}

namespace
{
// A cache with no see-through pixel is copied instead of blended, with the same pixels (a fully opaque source
// replaces what is beneath either way): kept in the format it is painted into, as an RGB picture where that
// is unknown. Looked at once per cache.
void usePictureWithoutAlpha(juce::Image& cache, juce::Image::PixelFormat target)
{
    if (cache.getFormat() != juce::Image::ARGB || cache.getProperties()->contains("alphaChecked"))
    {
        // A cache turned into RGB for an earlier target is turned back when the target is ARGB,
        // since rows can be copied only between equal formats. The new picture gets its marks
        // again, so it is not scanned.
        if (cache.getFormat() == juce::Image::RGB && target == juce::Image::ARGB)
        {
            auto picture = cache.convertedToFormat(juce::Image::ARGB);
            picture.getProperties()->set("opaque", true);
            picture.getProperties()->set("alphaChecked", true);
            picture.getProperties()->set("withoutAlpha", true);
            cache = picture;
        }
        return;
    }
    // Marked before the scan, so that a picture with a see-through pixel, which leaves from inside
    // the loop, is not scanned again at each paint.
    cache.getProperties()->set("alphaChecked", true);
    {
        const juce::Image::BitmapData data(cache, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < data.height; ++y)
        {
            const auto* pixel = reinterpret_cast<const juce::PixelARGB*>(data.getLinePointer(y));
            for (int x = 0; x < data.width; ++x)
                if (pixel[x].getAlpha() != 255)
                    return;
        }
    }
    if (target == juce::Image::ARGB)
    {
        cache.getProperties()->set("withoutAlpha", true);
        return;
    }
    // Once the cache is RGB, the format test at the top ends later calls early.
    auto picture = cache.convertedToFormat(juce::Image::RGB);
    picture.getProperties()->set("opaque", true);
    cache = picture;
}
} // namespace

bool ZvWidget::DrawPaintCache(juce::Graphics& g)
{
    if (renderingCache)
        return false;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (!cacheValid || cacheScale != scale)
    {
        // UpdatePaintCache returns at once while the cache is valid, so a picture of the wrong
        // scale has to be dropped first.
        ClearPaintCache();
        UpdatePaintCache(scale);
    }
    if (paintCache.isValid())
    {
        usePictureWithoutAlpha(paintCache, zvPaintedFormat(g));
        juce::Graphics::ScopedSaveState state(g);
        // The picture is in physical pixels. Undoing the context's scale puts them one to one: at
        // scale 2, a picture 200 wide is drawn at 0.5 times 2, still 200 physical pixels.
        g.addTransform(juce::AffineTransform::scale(1.0f / cacheScale));
        if (!zvCopyOpaqueImage(g, paintCache, 0, 0))
            g.drawImageAt(paintCache, 0, 0);
    }
    return true;
}

bool ZvWidget::ShouldUseWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const int mode = ZvWidgetSettings::mouseWheelMode();
    if (mode == 1)
        return true;
    if (mode == 2 && event.mods.isAltDown())
        return true;
    // The toolkit's version passes the wheel to the parent, so an enclosing viewport can scroll. A
    // caller that gets false has nothing left to forward.
    juce::Component::mouseWheelMove(event, wheel);
    return false;
}

void ZvWidget::SetSelected(bool on)
{
    if (on == selected)
        return;
    selected = on;
    repaint();
}

namespace
{
int focusOrderOf(juce::Component* c)
{
    const int order = c->getExplicitFocusOrder();
    return order > 0 ? order : 1073741823;
}

struct FocusOrderComparator
{
    static int compareElements(juce::Component* a, juce::Component* b)
    {
        const auto key = [](juce::Component* c) {
            // Explicit order decides first, then top to bottom, then left to right. Unnumbered
            // siblings at (200, 5), (10, 40) and (10, 5) come out as (10, 5), (200, 5), (10, 40).
            // Positions are relative to the shared parent, so only siblings may be compared.
            return std::tuple(focusOrderOf(c), c->getY(), c->getX());
        };
        const auto ka = key(a);
        const auto kb = key(b);
        return ka < kb ? -1 : (kb < ka ? 1 : 0);
    }
};

void collectFocus(juce::Component& parent, std::vector<ZvWidget*>& out)
{
    juce::Array<juce::Component*> sorted;
    FocusOrderComparator comparator;
    for (int i = parent.getNumChildComponents(); --i >= 0;)
    {
        auto* child = parent.getChildComponent(i);
        // A hidden or disabled child takes its whole subtree out of the focus list.
        if (child->isVisible() && child->isEnabled())
            sorted.addSorted(comparator, child);
    }
    for (auto* child : sorted)
    {
        if (auto* widget = dynamic_cast<ZvWidget*>(child); widget != nullptr && widget->CanEditText())
            out.push_back(widget);
        // A nested tab container has a cycle of its own, so its contents stay out of this one.
        // Other children are searched right after being listed, which puts a parent before its
        // descendants.
        if (dynamic_cast<ZvTabContainer*>(child) == nullptr)
            collectFocus(*child, out);
    }
}
} // namespace

std::vector<ZvWidget*> ZvWidget::collectFocusList(juce::Component& container)
{
    std::vector<ZvWidget*> list;
    collectFocus(container, list);
    return list;
}

void ZvWidget::MoveFocus(bool forward)
{
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        // The nearest tab container decides alone: the search ends there even if its list is
        // empty.
        if (dynamic_cast<ZvTabContainer*>(c) == nullptr)
            continue;
        const auto list = collectFocusList(*c);
        if (list.empty())
            return;
        const auto n = static_cast<long>(list.size());
        const auto it = std::find(list.begin(), list.end(), this);
        long index = 0;
        // A widget that is hidden or no longer editable is missing from the list, and focus enters
        // at the near end. Otherwise adding n keeps the remainder from going negative: from index
        // 0 of 3 backwards, (0 - 1 + 3) % 3 gives 2.
        if (it == list.end())
            index = forward ? 0 : n - 1;
        else
            index = ((it - list.begin()) + (forward ? 1 : -1) + n) % n;
        list[static_cast<size_t>(index)]->ShowTextEditor(0);
        return;
    }
    // With no tab container above, only siblings are tried, in child order instead of focus order.
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    const int n = parent->getNumChildComponents();
    const int self = parent->getIndexOfChildComponent(this);
    // The last step, n, comes back to this widget, so it reopens its own editor when no sibling
    // qualifies.
    for (int step = 1; step <= n; ++step)
    {
        // A remainder in C++ keeps the sign of its left side, hence the second one: from index 0
        // of 4 backwards, -1 becomes 3.
        const int index = ((self + (forward ? step : -step)) % n + n) % n;
        auto* widget = dynamic_cast<ZvWidget*>(parent->getChildComponent(index));
        if (widget != nullptr && widget->CanEditText() && widget->GetNumTextFields() > 0)
        {
            // Going backwards enters at the last field, so that text fields are also passed in
            // reverse.
            widget->ShowTextEditor(forward ? 0u : static_cast<unsigned>(widget->GetNumTextFields() - 1));
            return;
        }
    }
}

void ZvWidget::ShowTextEditor(unsigned int slot)
{
    if (!CanEditText())
        return;
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        auto* viewport = dynamic_cast<juce::Viewport*>(c);
        // The nearest viewport with content is the only one scrolled; those further out stay put.
        if (viewport == nullptr || viewport->getViewedComponent() == nullptr)
            continue;
        // Measured in the viewed content's coordinates, as the view area is, so the edges can be
        // compared directly.
        const auto bounds = viewport->getViewedComponent()->getLocalArea(this, getLocalBounds());
        const auto visible = viewport->getViewArea();
        // The smallest move that brings the outlying edge to the view's edge. With rows 0 to 100
        // in view, a widget from 120 to 150 gives dy = 50; with the view starting at 50, a widget
        // starting at 30 gives -20.
        int dx = 0;
        int dy = 0;
        if (bounds.getX() < visible.getX())
            dx = bounds.getX() - visible.getX();
        else if (bounds.getRight() > visible.getRight())
            dx = bounds.getRight() - visible.getRight();
        if (bounds.getY() < visible.getY())
            dy = bounds.getY() - visible.getY();
        else if (bounds.getBottom() > visible.getBottom())
            dy = bounds.getBottom() - visible.getBottom();
        if (dx != 0 || dy != 0)
            viewport->setViewPosition(viewport->getViewPosition() + juce::Point<int>(dx, dy));
        break;
    }
    // Opened after the scroll, when the widget is at its final place.
    ZvPopupTextWidget::open(GetValueText(slot), this, static_cast<int>(slot));
}
