/*
 * Searches the editor's component tree afresh for each lasso query and each selection change, so
 * no widget list is cached, and copies the selection set into the widgets' selected flags.
 */
#include "editor/ZvSelectableLassoSource.h"

namespace
{
void collect(juce::Component& parent, std::vector<ZvSelectable*>& out)
{
    for (auto* child : parent.getChildren())
    {
        collect(*child, out);
        if (auto* s = dynamic_cast<ZvSelectable*>(child); s != nullptr && s->IsSelectable())
            out.push_back(s);
    }
}
} // namespace

ZvSelectableLassoSource::ZvSelectableLassoSource(juce::Component& owner, std::function<void()> changed)
    : owner(owner), changed(std::move(changed))
{
    selection.addChangeListener(this);
}

ZvSelectableLassoSource::~ZvSelectableLassoSource() { selection.removeChangeListener(this); }

std::vector<ZvSelectable*> ZvSelectableLassoSource::findSelectables()
{
    std::vector<ZvSelectable*> out;
    collect(owner, out);
    return out;
}

void ZvSelectableLassoSource::findLassoItemsInArea(juce::Array<ZvSelectable*>& items, const juce::Rectangle<int>& area)
{
    for (auto* s : findSelectables())
    {
        const auto b = s->GetBounds();
        // Edges that merely touch do not count: an area covering x 0 to 10 misses a widget
        // starting at x 10, as 10 < 10 fails.
        if (area.getWidth() > 0 && area.getHeight() > 0 && b.getWidth() > 0 && b.getHeight() > 0 &&
            b.getX() < area.getRight() && b.getY() < area.getBottom() && area.getX() < b.getRight() &&
            area.getY() < b.getBottom())
            items.add(s);
    }
}

void ZvSelectableLassoSource::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // The flags are set first, so `changed` finds the widgets already in step with the set.
    for (auto* s : findSelectables())
        s->SetSelected(selection.isSelected(s));
    if (changed)
        changed();
}
