/*
 * Shares a row's width among radio buttons and turns their clicks into one selected index. Left
 * clicks arrive through the button listener, while a segment passes right presses straight to its
 * owner. Parameter targets are stored by position and reach the segments only in resized, so a
 * layout must follow any change to them. A click also makes the segment's target the registry's
 * assignment target.
 */
#include "widgets/dialogs/ZvSegmentedSelectorButton.h"

#include "presets/midi/ZvParameterTargetRegistry.h"

#include <algorithm>

ZvTextButton::ZvTextButton(ZvSegmentedSelectorButton* o, const juce::String& text) : juce::TextButton(text), owner(o)
{
}

std::vector<ZvGenericParameterTarget*> ZvTextButton::getParameterTargets()
{
    // A missing target gives an empty list, not a list holding null, so callers need only test for
    // empty.
    if (target == nullptr)
        return {};
    return {target};
}

void ZvTextButton::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() && owner != nullptr)
    {
        // Returning before the base class sees the press keeps a right click from toggling the
        // segment or sending a click.
        owner->rightClicked(this, event);
        return;
    }
    juce::TextButton::mouseDown(event);
}

ZvSegmentedSelectorButton::ZvSegmentedSelectorButton() = default;

ZvSegmentedSelectorButton::~ZvSegmentedSelectorButton()
{
    for (auto& s : segments)
        s->removeListener(this);
}

int ZvSegmentedSelectorButton::addSegment(const juce::String& text, bool relayout)
{
    auto segment = std::make_unique<ZvTextButton>(this, text);
    segment->setWantsKeyboardFocus(false);
    segment->setClickingTogglesState(true);
    // A radio group reaches only buttons with the same parent, so several selectors can all use id
    // 1.
    segment->setRadioGroupId(1, juce::dontSendNotification);
    segment->addListener(this);
    addAndMakeVisible(*segment);
    // The vector moves only the unique_ptr, so the address already held by the child list stays
    // valid as the row grows.
    segments.push_back(std::move(segment));
    if (relayout)
        resized();
    return static_cast<int>(segments.size()) - 1;
}

void ZvSegmentedSelectorButton::setSelectedIndex(int index)
{
    if (segments.empty())
        return;
    // With three segments, 7 selects index 2 and -1 selects index 0.
    selectedIndex = std::clamp(index, 0, static_cast<int>(segments.size()) - 1);
    // The radio group turns the others off; no click is sent, since none of this is the user's.
    segments[static_cast<size_t>(selectedIndex)]->setToggleState(true, juce::dontSendNotification);
}

void ZvSegmentedSelectorButton::setSegmentTargets(std::vector<ZvGenericParameterTarget*> targets)
{
    // Only stores the list. Segments keep their earlier targets until resized runs.
    segmentTargets = std::move(targets);
}

std::vector<ZvGenericParameterTarget*> ZvSegmentedSelectorButton::getParameterTargets()
{
    if (selectedIndex >= 0 && selectedIndex < getNumSegments())
        return segments[static_cast<size_t>(selectedIndex)]->getParameterTargets();
    return {};
}

ZvTextButton* ZvSegmentedSelectorButton::getSegment(int index)
{
    return index >= 0 && index < getNumSegments() ? segments[static_cast<size_t>(index)].get() : nullptr;
}

int ZvSegmentedSelectorButton::indexOf(const juce::Button* button) const
{
    for (size_t i = 0; i < segments.size(); ++i)
        if (segments[i].get() == button)
            return static_cast<int>(i);
    return -1;
}

void ZvSegmentedSelectorButton::buttonClicked(juce::Button* button)
{
    const int index = indexOf(button);
    // The radio group's clicks of the segments it turns off are not choices.
    if (index < 0 || !button->getToggleState())
        return;
    // Done before the comparison with selectedIndex, so clicking the selected segment again still
    // makes its target the assignment target. A segment without a target passes null.
    auto targets = segments[static_cast<size_t>(index)]->getParameterTargets();
    ZvParameterTargetRegistry::selectAssignmentTarget(targets.empty() ? nullptr : targets.front());
    if (index == selectedIndex)
        return;
    // Updated before the calls, so getSelectedIndex already gives the new choice inside them.
    // Listener and handler both run if both are set.
    selectedIndex = index;
    if (selectionListener != nullptr)
        selectionListener->segmentSelected(this, index);
    if (onSelectionChanged)
        onSelectionChanged(index);
}

void ZvSegmentedSelectorButton::rightClicked(ZvTextButton* segment, const juce::MouseEvent& event)
{
    const int index = indexOf(segment);
    // Unlike a selection, a right click reaches only one receiver: the handler is used only when
    // no listener is set.
    if (rightClickListener != nullptr)
        rightClickListener->segmentRightClicked(this, index, event);
    else if (onRightClick)
        onRightClick(index, event);
}

void ZvSegmentedSelectorButton::resized()
{
    const int n = getNumSegments();
    if (n == 0)
        return;
    // Solves n * width - 2 * (n - 1) = total for the width. Three segments in 302 pixels are 102
    // wide, at 0, 100 and 200. In 300 pixels the division rounds down to 101, which leaves one
    // pixel free at the right.
    const int width = (getWidth() + 2 * n - 2) / n;
    for (int i = 0; i < n; ++i)
    {
        auto& s = *segments[static_cast<size_t>(i)];
        s.setBounds(i * (width - 2), 0, width, getHeight());
        // The first and last segments keep their outer edge unconnected, and a lone segment has no
        // connected edge.
        int edges = 0;
        if (i > 0)
            edges |= juce::Button::ConnectedOnLeft;
        if (i < n - 1)
            edges |= juce::Button::ConnectedOnRight;
        s.setConnectedEdges(edges);
        // Segments beyond the end of the list keep the target they had.
        if (static_cast<size_t>(i) < segmentTargets.size())
            s.setParameterTarget(segmentTargets[static_cast<size_t>(i)]);
    }
}
