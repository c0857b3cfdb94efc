/*
 * Builds a row of pill segments of which at most one is lit as the selection. SetMaxValue on slot
 * 0 decides how many segments exist, resized parents, places and styles them, and
 * SetParameterValue lights the one whose index equals the value. A press comes back through the
 * segment's handler to segmentPressed, which turns it into an index and sets that as the
 * selector's value within a touch.
 */
#include "widgets/buttons/ZvRadioSelector.h"

#include "widgets/controls/ZvParameterControlWidget.h"

#include <cmath>

// A segment offers a press to the host through the selector before it takes it.
class ZvRadioSelector::Segment : public ZvPillToggleButton
{
public:
    explicit Segment(ZvRadioSelector& owner) : owner(owner) {}
    void mouseDown(const juce::MouseEvent& e) override
    {
        // The ID is the selector's own for slot 0, because the selector holds the binding. A true
        // result ends the press here and the base class never sees it.
        if (isEnabled() && owner.HasBoundIds() && owner.HandleParameterMouseDown(owner.GetParameterID(0), e))
            return;
        ZvPillToggleButton::mouseDown(e);
    }

private:
    ZvRadioSelector& owner;
};

ZvRadioSelector::ZvRadioSelector() { SetSlotCount(1); }

ZvRadioSelector::~ZvRadioSelector() = default;

void ZvRadioSelector::SetMaxValue(double value, unsigned int slot)
{
    ZvWidget::SetMaxValue(value, slot);
    if (slot != 0 || !std::isfinite(value))
        return;
    // The maximum is the last index, so 3 asks for four segments and -1 for none. Clamping before
    // the cast keeps huge values within int range.
    const int count = static_cast<int>(std::clamp(value + 1.0, 0.0, static_cast<double>(kMaxButtons)));
    if (static_cast<int>(buttons.size()) > count)
        buttons.resize(static_cast<size_t>(count));
    // Segments that already exist are kept with their names and colours; only the missing ones are
    // made.
    for (int i = static_cast<int>(buttons.size()); i < count; ++i)
    {
        auto button = std::make_unique<Segment>(*this);
        button->SetOnColor(onColour);
        button->SetOffColor(offColour);
        // A segment without a label shows its position, counted from 1.
        button->setName(i < labels.size() ? labels[i] : juce::String(i + 1));
        if (i < tooltips.size())
            button->setTooltip(tooltips[i]);
        button->SetStateless(true);
        button->SetPressHandler([this](ZvTrackedMultistateButtonWidget* b) { return segmentPressed(b); });
        // Lights a segment created after its value was set, so the value may arrive before the
        // maximum.
        if (i == selected)
            button->SetValue(1, 0, true);
        buttons.push_back(std::move(button));
    }
    // New segments get their parent and bounds only in resized, and remaining ones must share out
    // the width again.
    resized();
}

// Names are read when SetMaxValue creates a segment, so set them first; existing segments keep
// theirs.
void ZvRadioSelector::SetMenuItems(const juce::StringArray& newLabels) { labels = newLabels; }

// Tooltips reach existing segments at once, and segments beyond the end of the list lose theirs.
void ZvRadioSelector::SetLabels(const juce::StringArray& newTooltips)
{
    tooltips = newTooltips;
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setTooltip(static_cast<int>(i) < tooltips.size() ? tooltips[static_cast<int>(i)] : juce::String());
}

void ZvRadioSelector::SetParameterValue(unsigned int slot, double value, bool notify)
{
    if (slot == 0)
    {
        // A non-finite value selects nothing, as -1 does. Fractions are cut, so 2.9 selects 2, and
        // a value past the last segment is kept but lights none.
        selected = std::isfinite(value) ? static_cast<int>(std::clamp(value, -1.0, static_cast<double>(kMaxButtons)))
                                        : -1;
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->SetValue(static_cast<int>(i) == selected ? 1 : 0, 0, true);
        // The base class receives the clamped whole number, so it is given the same value that
        // GetParameterValue returns.
        value = selected;
    }
    ZvWidget::SetParameterValue(slot, value, notify);
}

double ZvRadioSelector::GetParameterValue(unsigned int slot)
{
    return slot == 0 ? static_cast<double>(selected) : ZvWidget::GetParameterValue(slot);
}

void ZvRadioSelector::SetMargin(int pixels)
{
    if (pixels == margin)
        return;
    margin = pixels;
    resized();
}

void ZvRadioSelector::SetFlatStyle(bool on)
{
    if (on == flat)
        return;
    flat = on;
    // resized is what hands the style on to the segments.
    resized();
}

void ZvRadioSelector::SetOnColor(juce::Colour colour)
{
    if (colour == onColour)
        return;
    onColour = colour;
    for (auto& b : buttons)
        b->SetOnColor(colour);
}

// Affects one existing segment only; if it is removed and made again, it starts from offColour.
void ZvRadioSelector::SetButtonOffColor(int index, juce::Colour colour)
{
    if (auto* b = GetButton(index))
        b->SetOffColor(colour);
}

ZvPillToggleButton* ZvRadioSelector::GetButton(int index) const
{
    return index >= 0 && index < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(index)].get() : nullptr;
}

int ZvRadioSelector::indexOf(const ZvTrackedMultistateButtonWidget* button) const
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == button)
            return static_cast<int>(i);
    return -1;
}

void ZvRadioSelector::resized()
{
    const int n = static_cast<int>(buttons.size());
    if (n == 0)
        return;
    const auto area = GetDrawingBounds(0);
    int r = std::max(0, area.getWidth() - 2 * margin);
    // The extra pixel makes neighbours overlap by one, so their edges coincide. With r = 100 and n
    // = 4 the slice is 26, the segments start at 0, 25, 50 and 75, and the last is 25 wide, ending
    // at 100.
    const int slice = r / n + 1;
    const int height = std::max(0, area.getHeight() - 2 * margin);
    int x = area.getX() + margin;
    for (int i = 0; i < n; ++i)
    {
        auto& b = *buttons[static_cast<size_t>(i)];
        const int width = std::min(r, slice);
        b.setBounds(x, area.getY() + margin, width, height);
        r -= width;
        x += width;
        // The default inset would leave gaps between neighbouring pills.
        b.SetInset(0);
        b.SetFlatStyle(flat);
        if (b.getParentComponent() != this)
            addAndMakeVisible(b);
        b.setVisible(true);
        // Stepping back one pixel produces the overlap, and r grows by the same pixel so that it
        // still measures the space right of x.
        r += 1;
        x -= 1;
        // Set bits square a corner: 10 squares the right side of the first segment, 5 the left
        // side of the last, and 15 all corners of a middle or lone one. Only the row's outer ends
        // stay round.
        const int flags = n == 1 ? 15 : (i == 0 ? 10 : (i == n - 1 ? 5 : 15));
        b.SetShapeFlags(flags);
    }
}

// True while the user holds the keys that stop a press on the selected segment from advancing.
bool ZvRadioSelector::isKeepChord(const juce::ModifierKeys& mods)
{
#if JUCE_LINUX
    if (mods.isCtrlDown() && mods.isShiftDown())
        return true;
#endif
    return mods.isAltDown();
}

bool ZvRadioSelector::segmentPressed(ZvTrackedMultistateButtonWidget* button)
{
    int index = indexOf(button);
    if (index < 0)
        return false;
    const int n = static_cast<int>(buttons.size());
    // Pressing the selected segment moves to the next and wraps: with n = 3, index 2 goes to 0.
    // Two segments thus act as a toggle.
    if (advanceOnReselect && !isKeepChord(juce::ModifierKeys::currentModifiers) && index == selected)
        index = (index + 1) % n;
    BeginTouch(0);
    SetValue(index, 0, true);
    EndTouch(0);
    return false;
}

// The tint goes over the children because the segments would cover anything drawn beneath them.
void ZvRadioSelector::paintOverChildren(juce::Graphics& g)
{
    if (!GetParameterStateFlag(0))
        return;
    g.setColour(ZvParameterControlWidget::stateColour(GetParameterStateValue(0)).withAlpha(0.25f));
    g.fillRect(GetDrawingBounds(0));
}
