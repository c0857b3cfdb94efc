/*
 * Builds an editor from static tables and keeps it in step with the plug-in. Initialize indexes
 * descriptors and help texts by id, then walks the areas; each area makes a widget, perhaps with a
 * companion, and binds it. Binding fills the index that later routes a parameter change to its
 * widget slots, and grows the extents from which the editor takes its size. Value changes pass
 * through a deferral set that is flushed once per change or batch. Rescaling starts again from the
 * design rectangle stored in each widget, and mouse input goes to the layout lasso or the
 * selection lasso.
 */
#include "editor/ZvWidgetPluginUI.h"

#include "editor/PluginUIParameterNT.h"
#include "editor/ZvLayoutDump.h"
#include "editor/ZvLayoutDump.h"
#include "editor/ZvWidgetFactory.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IZvPlugInUIHost.h"
#include "displays/meters/ZvMeterWidget.h"
#include "core/framework/ZvPluginParameterTarget.h"
#include "widgets/base/ZvClock.h"
#include "widgets/base/ZvWidget.h"
#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/menus/ZvPopupMenuWidget.h"
#include "widgets/style/ZvUIStyle.h"

#include <algorithm>
#include <cmath>

namespace
{
// XOR with this bit gives a companion its own id, and applying it again gives back the main one:
// 0x61000000 becomes 0x41000000 and the reverse.
constexpr std::uint32_t kCompanionBit = 0x20000000u;

bool hasText(const char* text) { return text != nullptr && text[0] != '\0'; }

// Asks the plug-in for one text per whole step, with `below` excluded: from 0 and below 4 give the
// names of 0, 1, 2 and 3. The list is empty when `below` is not above `from`.
juce::StringArray valueNames(IVekPlugIn& plugIn, int index, double from, double below)
{
    juce::StringArray names;
    for (double v = from; v < below; v += 1.0)
    {
        char buffer[128] = {};
        plugIn.formatValue(index, v, buffer, static_cast<int>(sizeof buffer));
        names.add(juce::String::fromUTF8(buffer));
    }
    return names;
}
} // namespace

// The lambda calls a virtual method, so a subclass's selectionChanged runs after each selection
// change.
ZvWidgetPluginUI::ZvWidgetPluginUI(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment, ZvControlAreaTable areas,
                                   ZvWidgetDescriptorTable descriptors, ZvHelpTextTable help, ZvSpareTable spare)
    : ZvPlugInUI(plugIn, environment),
      areaTable(areas),
      descriptorTable(descriptors),
      helpTable(help),
      spareTable(spare),
      readoutTextColour(getSharedUIStyle().getColour(7)),
      selection(*this, [this] { selectionChanged(); })
{
}

// JUCE does not own child components added by pointer, so the widgets are deleted here; each takes
// itself out of this parent as it dies.
ZvWidgetPluginUI::~ZvWidgetPluginUI()
{
    selectionLasso.reset();
    for (auto* widget : widgets)
        delete widget;
    widgets.clear();
}

// Reaches the widgets that exist at the time of the call; bindWidget hands a new widget the sample
// rate but not the controller.
void ZvWidgetPluginUI::SetParameterController(IZvParameterController* controller)
{
    ZvPlugInUI::SetParameterController(controller);
    for (auto* widget : widgets)
        widget->SetParameterController(controller);
}

void ZvWidgetPluginUI::SetSampleRate(double rate)
{
    ZvPlugInUI::SetSampleRate(rate);
    for (auto* widget : widgets)
        widget->SetSampleRate(static_cast<float>(rate));
}

bool ZvWidgetPluginUI::Initialize()
{
    if (!ZvPlugInUI::Initialize())
        return false;
    descriptorsById.clear();
    helpById.clear();
    // The maps keep pointers into the tables, not copies. If two rows share an id, the later one
    // wins.
    for (std::uint64_t i = 0; i < descriptorTable.count; ++i)
        descriptorsById[descriptorTable.rows[i].id] = &descriptorTable.rows[i];
    for (std::uint64_t i = 0; i < helpTable.count; ++i)
        helpById[helpTable.rows[i].id] = &helpTable.rows[i];
    // The all-zero row that ends each table marks the end: it places no widget.
    for (std::uint64_t i = 0; i < areaTable.count; ++i)
        if (areaTable.rows[i].id != 0)
            createAreaWidget(areaTable.rows[i]);
    initialized = true;
    // The size can be read only now, because the extents behind GetSize grow as each widget is
    // bound.
    const auto size = GetSize();
    setSize(size.getWidth(), size.getHeight());
    for (auto* widget : widgets)
        widget->SetBufferedToImage(true);
    return true;
}

void ZvWidgetPluginUI::createAreaWidget(const TezControlAreaDescriptor& area)
{
    // Without a plug-in nothing is bound and nothing placed.
    const auto found = descriptorsById.find(area.id);
    if (plugIn == nullptr || found == descriptorsById.end())
        return;
    const ZvWidgetDescriptor& descriptor = *found->second;
    const auto helpFound = helpById.find(descriptor.id);
    const ZvControlHelpText* help = helpFound != helpById.end() ? helpFound->second : nullptr;

    ZvWidget* widget = nullptr;
    ZvWidget* companion = nullptr;
    makeWidget(descriptor, widget, companion);
    if (widget == nullptr)
        return;

    // The companion is bound first, so it lies behind the main widget where the two overlap.
    if (companion != nullptr)
    {
        // By default the readout sits directly on top of the area: with top 100, no row offset and
        // a label height of 16 it covers 84 to 100.
        int top = area.top + rowOffset - labelHeight, left = area.left, width = area.width;
        if (descriptor.type == 21)
        {
            left = area.left - 3;
            width = area.width + 6;
            // Dividing by the scale keeps the distance at about 9 screen pixels at any scale: at
            // 1.5 the readout starts 6 design units above the area, which is 9 pixels.
            top = static_cast<int>(static_cast<float>(area.top + rowOffset) - 9.0f / scale);
        }
        if (auto* readout = dynamic_cast<ZvParameterReadoutWidget*>(companion))
        {
            readout->SetTextColor(readoutTextColour);
            readout->SetReadoutMode(0);
        }
        // The copy differs only in its id, so the companion binds to the same parameters as the
        // main widget and both follow each value change.
        ZvWidgetDescriptor flipped = descriptor;
        flipped.id ^= kCompanionBit;
        bindWidget(companion, flipped, top, left, width, labelHeight, help);
        widgetsById[flipped.id] = companion;
    }

    int top = area.top + rowOffset, left = area.left, width = area.width, height = area.height;
    // A row offset moves the layout down and frees a strip at the top for these three ids, as
    // squares with a margin of 3 above and below. With an offset of 30 the side is 24 and the left
    // edges are 4, 32 and 60. The offset must exceed 6 for the squares to have any size.
    if (rowOffset != 0)
    {
        const int side = rowOffset - 6;
        if (area.id == zvFourCC("help"))
            top = 3, left = 4, width = side, height = side;
        else if (area.id == zvFourCC("smlB"))
            top = 3, left = rowOffset + 2, width = side, height = side;
        else if (area.id == zvFourCC("grph"))
            top = 3, left = 2 * rowOffset, width = side, height = side;
    }
    bindWidget(widget, descriptor, top, left, width, height, help);

    bool metered = false;
    const auto meters = static_cast<std::uint32_t>(descriptor.meterCount);
    for (std::uint32_t i = 0; i < meters && descriptor.meterIds != nullptr; ++i)
    {
        const auto id = descriptor.meterIds[i];
        const int index = plugIn->getMeterIndex(id);
        // A skipped entry still uses up its slot number: if the second of three ids is unknown,
        // the others feed slots 0 and 2.
        if (index == -1 || id == kZvEmptySlotId)
            continue;
        widget->SetDataSource(i, plugIn->getMeterRecord(index));
        metered = true;
        if (const auto* row = plugIn->getMeterRow(index); row != nullptr && row->kind >= 2 && row->kind <= 4)
            if (auto* meter = dynamic_cast<ZvMeterWidget*>(widget))
                meter->SetReductionStyle(true);
    }
    // A widget with no meter still joins the tick when its descriptor asks for refresh. Companions
    // are not added.
    if (metered || descriptor.refresh != 0)
        liveWidgets.push_back(widget);
    widgetsById[descriptor.id] = widget;
}

// Needs a non-null plugIn, which createAreaWidget has checked. Companions and main widgets both
// pass through here, and the widget belongs to this editor from the push into `widgets` on.
void ZvWidgetPluginUI::bindWidget(ZvWidget* widget, const ZvWidgetDescriptor& d, int top, int left, int width,
                                  int height, const ZvControlHelpText* help)
{
    widget->SetSampleRate(static_cast<float>(sampleRate));
    const auto count = static_cast<std::uint32_t>(d.parameterCount);
    std::map<std::uint32_t, int> slotMap;
    for (std::uint32_t i = 0; i < count && d.parameterIds != nullptr; ++i)
    {
        const auto id = d.parameterIds[i];
        if (id == kZvEmptySlotId)
            continue;
        const int index = plugIn->getParameterIndex(id);
        // An id the plug-in does not know leaves the slot unbound: the plug-in's accessors are never asked
        // about index -1.
        if (index < 0)
            continue;
        // The generic target comes from the first slot alone; if that slot is empty or unknown,
        // none is set.
        if ((count == 1 || count == 2) && i == 0)
            widget->SetGenericParameterTarget(plugIn->getParameterTarget(index));
        widget->SetParameterID(i, id);
        // Step and scale take no slot number, so with several parameters the last bound one sets
        // them.
        widget->SetDisplayStep(plugIn->getFineStep(index));
        widget->SetDisplayScale(plugIn->getCoarseStep(index));
        const double minimum = plugIn->getMinimum(index), maximum = plugIn->getMaximum(index);
        switch (d.type)
        {
            case 7: case 8: case 16: case 22: case 23: case 47: case 49:
                widget->SetMenuItems(valueNames(*plugIn, index, static_cast<int>(minimum), maximum + 1.0));
                break;
            default: break;
        }
        widget->SetMinValue(minimum, i);
        widget->SetMaxValue(maximum, i);
        widget->SetDefaultValue(plugIn->getDefault(index), i);
        widget->SetValue(plugIn->getParameterValue(index), i, false);
        if (!hasText(d.label))
        {
            char name[128] = {};
            plugIn->getParameterName(index, name, static_cast<int>(sizeof name));
            widget->setName(juce::String::fromUTF8(name));
        }
        // A multimap, because one parameter may drive several widgets or several slots of one
        // widget.
        bindings.emplace(index, std::make_pair(widget, i));
        // A single parameter gets its own notifier; otherwise the bound slots are collected and
        // one notifier after the loop serves them all. Unbound slots are missing from that map.
        if (count == 1)
            widget->AddNotificationTarget(new PluginUIParameterNT(this, index));
        else
            slotMap[i] = index;
        // Here the list starts at 0 instead of the minimum, so entry n names value n: with a range
        // of 1 to 3 it has four entries, not three.
        if (d.type == 22 || d.type == 23 || d.type == 47 || d.type == 54)
            if (dynamic_cast<ZvPopupMenuWidget*>(widget) != nullptr)
                widget->SetMenuItems(valueNames(*plugIn, index, 0.0, maximum + 1.0));
    }
    if (count > 1)
        widget->AddNotificationTarget(new PluginUIParameterMultipleNT(this, slotMap));
    if (hasText(d.label) && d.type != 22)
        widget->setName(juce::String::fromUTF8(d.label));
    widget->SetWidgetID(d.id);
    if (help != nullptr && help->text != nullptr)
        widget->setTooltip(juce::String::fromUTF8(help->text));
    // This keeps the unscaled rectangle, which placeScaled reads back on every rescale.
    widget->SetReadoutBounds({left, top, width, height});
    // Edges are rounded, not sizes, so neighbouring areas meet without gap or overlap. At scale
    // 1.5, left 1 and width 1 give edges 2 and 3, and the neighbour at left 2 starts at 3; a
    // rounded width of 2 would have reached 4.
    const int x0 = static_cast<int>(std::roundf(static_cast<float>(left) * scale));
    const int y0 = static_cast<int>(std::roundf(static_cast<float>(top) * scale));
    const int x1 = static_cast<int>(std::roundf(static_cast<float>(left + width) * scale));
    const int y1 = static_cast<int>(std::roundf(static_cast<float>(top + height) * scale));
    widget->SetWidgetBounds(x0, y0, x1 - x0, y1 - y0);
    scaledRight = std::max(scaledRight, x1);
    scaledBottom = std::max(scaledBottom, y1);
    designRight = std::max(designRight, left + width);
    designBottom = std::max(designBottom, top + height);
    addAndMakeVisible(widget);
    widgets.push_back(widget);
}

void ZvWidgetPluginUI::makeWidget(const ZvWidgetDescriptor& descriptor, ZvWidget*& widget, ZvWidget*& companion)
{
    createWidget(this, &descriptor, widget, companion);
}

ZvWidget* ZvWidgetPluginUI::findWidget(std::uint32_t id) const
{
    const auto found = widgetsById.find(id);
    return found != widgetsById.end() ? found->second : nullptr;
}

// Works from the stored design rectangle, not the current bounds, so rounding does not build up
// over repeated rescales. The extents only grow here; applyScale is what resets them.
void ZvWidgetPluginUI::placeScaled(ZvWidget* widget)
{
    const auto b = widget->GetReadoutBounds();
    const float x = static_cast<float>(b.getX()), y = static_cast<float>(b.getY());
    const float w = static_cast<float>(b.getWidth()), h = static_cast<float>(b.getHeight());
    widget->SetWidgetBounds(static_cast<int>(std::roundf(x * scale)), static_cast<int>(std::roundf(y * scale)),
                            static_cast<int>(std::roundf(w * scale)), static_cast<int>(std::roundf(h * scale)));
    scaledRight = std::max(scaledRight, static_cast<int>((x + w) * scale));
    scaledBottom = std::max(scaledBottom, static_cast<int>((y + h) * scale));
    designRight = std::max(designRight, b.getRight());
    designBottom = std::max(designBottom, b.getBottom());
}

void ZvWidgetPluginUI::applyScale(float requested)
{
    if (requested == scale)
        return;
    float limit = 1000.0f;
    // A layout without extent has nothing to fit.
    if (host != nullptr && designRight > 0 && designBottom > 0)
    {
        const auto view = host->getHostViewSize();
        // The tighter side decides: a 900 by 600 view and a 600 by 500 design give min(1.2, 1.5),
        // so a request for 2 ends at 1.2.
        limit = std::min(static_cast<float>(view.height) / static_cast<float>(designBottom),
                         static_cast<float>(view.width) / static_cast<float>(designRight));
    }
    scale = std::min(limit, requested);
    // The extents must be zeroed after the limit has used them and before the loop, since
    // placeScaled can only raise them and a smaller scale would otherwise keep the old size.
    scaledRight = scaledBottom = designRight = designBottom = 0;
    for (auto* child : getChildren())
        if (auto* widget = dynamic_cast<ZvWidget*>(child))
            placeScaled(widget);
}

void ZvWidgetPluginUI::relayoutWidget(ZvWidget* widget)
{
    if (widget != nullptr)
        placeScaled(widget);
}

void ZvWidgetPluginUI::flushDeferred()
{
    for (auto* widget : deferredWidgets)
        widget->SetDeferUpdates(false);
    deferredWidgets.clear();
}

void ZvWidgetPluginUI::ParameterChanged(int index, double value)
{
    ZvPlugInUI::ParameterChanged(index, value);
    const auto range = bindings.equal_range(index);
    for (auto it = range.first; it != range.second; ++it)
    {
        auto* widget = it->second.first;
        const auto slot = it->second.second;
        // A touched slot skips this value and nothing here keeps it for later; the widget's other
        // slots are still updated.
        if (widget->IsTouched(slot))
            continue;
        // Updates are held until flushDeferred. The set holds a widget once, so three changed
        // parameters of one widget in a batch end in a single release.
        widget->SetDeferUpdates(true);
        deferredWidgets.insert(widget);
        widget->SetValue(value, slot, false);
    }
    if (!inBatch)
        flushDeferred();
}

void ZvWidgetPluginUI::ParametersChanged(int count, const std::int32_t* indices, const double* values)
{
    // While this is set, the nested ParameterChanged calls leave the flush to the end of the loop.
    inBatch = true;
    for (int i = 0; i < count; ++i)
        ParameterChanged(indices[i], values[i]);
    flushDeferred();
    inBatch = false;
}

void ZvWidgetPluginUI::UpdateMeters()
{
    const double now = ZvClock::nowMs() * 0.001;
    const double elapsed = now - lastMeterTick;
    lastMeterTick = now;
    if (plugIn != nullptr)
        plugIn->updateMeters();
    // After a gap of a second or more the live widgets sit out one tick, though the plug-in's
    // meters are still updated. The next tick at normal pace refreshes them again.
    if (elapsed < 1.0)
        for (auto* widget : liveWidgets)
            widget->ParameterChanged();
}

void ZvWidgetPluginUI::SetControlHighlightInfo(std::uint32_t parameterId, bool on, int colourCode)
{
    if (plugIn == nullptr)
        return;
    // An unknown id yields a negative index, which matches nothing because bindWidget never stores
    // one.
    const auto range = bindings.equal_range(plugIn->getParameterIndex(parameterId));
    for (auto it = range.first; it != range.second; ++it)
        it->second.first->SetParameterState(it->second.second, on, colourCode);
}

void ZvWidgetPluginUI::DumpLayout()
{
    ZvLayoutDump::printHeader();
    const float inverse = 1.0f / scale;
    for (auto* child : getChildren())
        if (auto* widget = dynamic_cast<ZvWidget*>(child))
        {
            // Takes the bounds on screen, so widgets moved since the build are printed where they
            // now stand. Near edges round down and far edges up: at scale 2, x 3 to 9 becomes left
            // 1 and width 4.
            const auto b = widget->getBounds();
            const int left = static_cast<int>(std::floor(static_cast<float>(b.getX()) * inverse));
            const int top = static_cast<int>(std::floor(static_cast<float>(b.getY()) * inverse));
            const int width = static_cast<int>(std::ceil(static_cast<float>(b.getRight()) * inverse)) - left;
            const int height = static_cast<int>(std::ceil(static_cast<float>(b.getBottom()) * inverse)) - top;
            ZvLayoutDump::printRow(widget->GetWidgetID(), top, left, width, height);
        }
    ZvLayoutDump::printFooter();
}

void ZvWidgetPluginUI::mouseDown(const juce::MouseEvent& e)
{
    if (isEditMode())
    {
        beginLayoutLasso(e);
        return;
    }
    if (!selectionEnabled)
        return;
    // Shift skips this call, so the new lasso can extend the selection already there.
    if (!e.mods.isShiftDown())
        selectAllDraggers(false);
    selectionLasso = std::make_unique<juce::LassoComponent<ZvSelectable*>>();
    // Added hidden and brought to the front, so that it draws over the widgets once a drag shows
    // it.
    addChildComponent(*selectionLasso);
    selectionLasso->toFront(false);
    selectionLasso->beginLasso(e, &selection);
}

void ZvWidgetPluginUI::mouseDrag(const juce::MouseEvent& e)
{
    if (isEditMode())
        dragLayoutLasso(e);
    else if (selectionEnabled && selectionLasso != nullptr)
        selectionLasso->dragLasso(e);
}

void ZvWidgetPluginUI::mouseUp(const juce::MouseEvent&)
{
    // Unlike mouseDrag, this does not ask selectionEnabled, so a lasso already begun is still
    // ended if selection is switched off during the drag.
    if (isEditMode())
        endLayoutLasso();
    else if (selectionLasso != nullptr)
    {
        selectionLasso->endLasso();
        selectionLasso.reset();
    }
}
