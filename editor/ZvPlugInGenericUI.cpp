/*
 * Builds an editor from the plug-in's parameter list alone. Initialize counts the parameters that
 * take a cell, lays them out in a centred grid and lets makeControl pick a widget by taper. Each
 * control is recorded under its parameter index, and later value, sample rate, controller and
 * highlight calls reach the widgets through that map. The united bounds of the controls give the
 * editor its size.
 */
#include "editor/ZvPlugInGenericUI.h"

#include "editor/PluginUIParameterNT.h"
#include "editor/ZvLayoutDump.h"
#include "editor/ZvLayoutRecords.h"
#include "editor/ZvLogParameterTextTransformer.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/framework/ZvPluginParameterTarget.h"
#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/buttons/ZvGraphicToggleButton.h"
#include "widgets/knobs/ZvKnobStripWidget.h"
#include "widgets/menus/ZvFlatPopupMenuWidget.h"


namespace
{
bool takesNoCell(std::uint32_t id) { return id == zvFourCC("mbyp") || id == zvFourCC("abBl"); }

juce::String parameterName(IVekPlugIn& plugIn, int index)
{
    // Zeroed first, so a call that writes nothing yields an empty name.
    char buffer[128] = {};
    plugIn.getParameterName(index, buffer, static_cast<int>(sizeof buffer));
    return juce::String::fromUTF8(buffer);
}
} // namespace

ZvPlugInGenericUI::ZvPlugInGenericUI(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment)
    : ZvPlugInUI(plugIn, environment)
{
}

ZvPlugInGenericUI::~ZvPlugInGenericUI()
{
    // The toolkit's parent does not own its children, so the controls are deleted here; clearing
    // the map leaves no dangling pointers for the rest of destruction.
    for (auto& [index, control] : controls)
        delete control;
    controls.clear();
}

void ZvPlugInGenericUI::installAsGenericEditor()
{
    VekPlugInEnvironment::setGenericEditorFactory(
        [](IVekPlugIn* plugIn, IVekPlugInEnvironment* environment) -> IZvPlugInUI* {
            return new ZvPlugInGenericUI(plugIn, environment);
        });
}

// Returns a new widget that the caller must own, or null for a taper outside 0..3. Tapers 0, 1 and
// 3 give a knob; taper 2 gives a toggle when the maximum is exactly 1 and a menu otherwise.
ZvWidget* ZvPlugInGenericUI::makeControl(int k)
{
    const int taper = plugIn->getTaper(k);
    const double maximum = plugIn->getMaximum(k);
    if (taper == 0 || taper == 1 || taper == 3)
    {
        ZvKnobStyleRecord style;
        style.style = -1;
        style.ringMode = 2;
        style.red = 179, style.green = 187, style.blue = 188, style.alpha = 255;
        style.thickness = 0.1f;
        style.gap = 0.1f;
        style.labelPosition = 1;
        style.curveMode = taper == 0 ? 0 : 1;
        style.flags = 63;
        auto* knob = new ZvKnobStripWidget(&style);
        knob->SetMinValue(plugIn->getMinimum(k), 0);
        knob->SetMaxValue(maximum, 0);
        knob->SetDefaultValue(plugIn->getDefault(k), 0);
        knob->SetValue(plugIn->getParameterValue(k), 0, false);
        knob->SetDisplayScale(1.0);
        knob->SetDisplayStep(plugIn->getFineStep(k));
        knob->SetRingThickness(0.12f);
        knob->SetShowFilmStrip(false);
        // Taper 0 shows the plain value and taper 1 decibels; taper 3 is given no transformer.
        if (taper == 0)
            knob->SetTextTransformer(new ZvParameterTextTransformer());
        else if (taper == 1)
            knob->SetTextTransformer(new ZvLogParameterTextTransformer());
        return knob;
    }
    if (taper == 2 && maximum != 1.0)
    {
        auto* menu = new ZvFlatPopupMenuWidget("");
        juce::StringArray items;
        // The added 1 takes in the maximum itself: a maximum of 3 gives entries for 0, 1, 2 and 3,
        // so an entry's position equals its value.
        for (double v = 0.0; v < maximum + 1.0; v += 1.0)
        {
            char buffer[128] = {};
            plugIn->formatValue(k, v, buffer, static_cast<int>(sizeof buffer));
            items.add(juce::String::fromUTF8(buffer));
        }
        menu->SetMenuItems(items);
        return menu;
    }
    if (taper == 2)
    {
        auto* toggle = new ZvGraphicToggleButton();
        toggle->SetColorVariant(4);
        return toggle;
    }
    return nullptr;
}

bool ZvPlugInGenericUI::Initialize()
{
    if (!ZvPlugInUI::Initialize())
        return false;
    if (plugIn != nullptr)
    {
        const int n = plugIn->getNumParameters();
        // Counted before any placement, because the column count and the centring of the last row
        // depend on the total.
        unsigned j = 0;
        for (int k = 0; k < n; ++k)
            j += takesNoCell(plugIn->getParameterId(k)) ? 0u : 1u;
        if (j > 0)
        {
            unsigned cols = static_cast<unsigned>(std::max(plugIn->getGenericUIColumns(), 0));
            if (cols == 0)
                cols = 8;
            cols = std::min(j, cols);
            // Cells are 69 apart and controls 64 wide. Ten cells in 8 columns give row 567 and
            // half 283, so full rows start at 10 and the last row, with two controls, at 217.
            // Neither control row is wider than this width, so the unsigned subtractions cannot
            // wrap.
            const unsigned row = cols * 69 + 15;
            const unsigned half = row < 250 ? 125 : row / 2;
            const unsigned fullLeft = half - (cols * 69 - 5) / 2;
            const unsigned lastLeft = half - (((j - 1) % cols) * 69 + 64) / 2;
            const unsigned lastRow = (j - 1) / cols;
            unsigned m = 0;
            for (int k = 0; k < n; ++k)
            {
                const auto id = plugIn->getParameterId(k);
                if (takesNoCell(id))
                    continue;
                const unsigned r = m / cols;
                // Rows are 82 apart and controls 70 high: the tops are at 10, 92 and so on.
                const int cy = static_cast<int>(r * 82 + 45);
                const int cx = static_cast<int>((m % cols) * 69 + 32 + (r == lastRow ? lastLeft : fullLeft));
                // Advanced before the null check, so a parameter without a widget leaves its cell
                // blank and the others keep the places counted for them.
                ++m;
                auto* control = makeControl(k);
                if (control == nullptr)
                    continue;
                control->setName(parameterName(*plugIn, k));
                // Menus and toggles leave makeControl without a value, so it is set here for every
                // kind.
                control->SetValue(plugIn->getParameterValue(k), 0, false);
                control->AddNotificationTarget(new PluginUIParameterNT(this, k));
                control->SetWidgetID(id);
                const juce::Rectangle<int> bounds(cx - 32, cy - 35, 64, 70);
                control->setBounds(bounds);
                extent = extent.isEmpty() ? bounds : extent.getUnion(bounds);
                addAndMakeVisible(control);
                controls.emplace(k, control);
                // Lets the layout edit mode give this control a drag handle.
                control->getProperties().set(ZvWidgetSettings::editableComponentProperty(), true);
                control->SetGenericParameterTarget(plugIn->getParameterTarget(k));
            }
        }
    }
    initialized = true;
    // Read only after the loop, when the extent is complete.
    const auto size = GetSize();
    setSize(size.getWidth(), size.getHeight());
    return true;
}

// With no controls the extent is empty and the size is 10 x 10. A filled row of 8 ends at 557,
// giving a width of 567.
ZvUIRect ZvPlugInGenericUI::GetSize() const { return {0, 0, extent.getRight() + 10, extent.getBottom() + 10}; }

std::vector<ZvWidget*> ZvPlugInGenericUI::getControls(int index) const
{
    std::vector<ZvWidget*> out;
    const auto range = controls.equal_range(index);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second);
    return out;
}

void ZvPlugInGenericUI::SetParameterController(IZvParameterController* controller)
{
    ZvPlugInUI::SetParameterController(controller);
    for (auto& [index, control] : controls)
        control->SetParameterController(controller);
}

void ZvPlugInGenericUI::SetSampleRate(double rate)
{
    ZvPlugInUI::SetSampleRate(rate);
    for (auto& [index, control] : controls)
        control->SetSampleRate(static_cast<float>(rate));
}

void ZvPlugInGenericUI::ParameterChanged(int index, double value)
{
    ZvPlugInUI::ParameterChanged(index, value);
    // A control the user is touching keeps its own value, so an incoming change does not pull it
    // away.
    const auto range = controls.equal_range(index);
    for (auto it = range.first; it != range.second; ++it)
        if (!it->second->IsTouched(static_cast<unsigned>(-1)))
            it->second->SetValue(value, 0, false);
}

void ZvPlugInGenericUI::ParametersChanged(int count, const std::int32_t* indices, const double* values)
{
    // Both arrays must hold count entries; going through ParameterChanged keeps the rule for
    // touched controls.
    for (int i = 0; i < count; ++i)
        ParameterChanged(indices[i], values[i]);
}

void ZvPlugInGenericUI::SetControlHighlightInfo(std::uint32_t parameterId, bool on, int colourCode)
{
    if (plugIn == nullptr)
        return;
    // The index finds the controls, then the id is compared slot by slot, so other parameters
    // shown by the same widget keep their state.
    const auto range = controls.equal_range(plugIn->getParameterIndex(parameterId));
    for (auto it = range.first; it != range.second; ++it)
        for (int s = 0; s < it->second->GetNumParameters(); ++s)
            if (it->second->GetParameterID(static_cast<unsigned>(s)) == parameterId)
                it->second->SetParameterState(static_cast<unsigned>(s), on, colourCode);
}

void ZvPlugInGenericUI::DumpLayout()
{
    ZvLayoutDump::printHeader();
    // Walks the direct children rather than the map, reading their present bounds, so handles and
    // other non-widgets are skipped and moved controls print where they now sit.
    for (auto* child : getChildren())
        if (auto* widget = dynamic_cast<ZvWidget*>(child))
        {
            const auto b = widget->getBounds();
            ZvLayoutDump::printRow(widget->GetWidgetID(), b.getY(), b.getX(), b.getWidth(), b.getHeight());
        }
    ZvLayoutDump::printFooter();
}
