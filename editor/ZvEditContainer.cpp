/*
 * Runs the layout edit mode for the components below this container. Switching it on puts a handle
 * on each component marked editable, and switching it off deletes the handles. They are not kept
 * in a list but found by walking the child tree whenever needed. A lasso reports its hits into
 * lassoSelection, whose change callback copies them to the handles' own selected flags; alignment
 * keys and commands read those flags.
 */
#include "editor/ZvEditContainer.h"

#include "editor/ZvComponentDragger.h"
#include "editor/ZvDumpableLayout.h"
#include "editor/ZvEditAlignment.h"

#include "widgets/base/ZvWidgetSettings.h"

#include <cstdio>

namespace
{
// One flag for the whole process, so toggling it in one container changes it for the others too.
bool processDebugFlag = false;

void collectDraggers(juce::Component& parent, std::vector<ZvComponentDragger*>& out)
{
    for (auto* child : parent.getChildren())
    {
        collectDraggers(*child, out);
        if (auto* dragger = dynamic_cast<ZvComponentDragger*>(child))
            out.push_back(dragger);
    }
}

void collectEditable(juce::Component& parent, std::vector<juce::Component*>& out)
{
    for (auto* child : parent.getChildren())
    {
        if (dynamic_cast<ZvComponentDragger*>(child) != nullptr)
            continue;
        // Children are searched before their parent is tested, so nested editable components each
        // get a handle, inner ones first. A component without the property reads as false.
        collectEditable(*child, out);
        if (static_cast<bool>(child->getProperties()[ZvWidgetSettings::editableComponentProperty()]))
            out.push_back(child);
    }
}
} // namespace

ZvEditContainer::ZvEditContainer() { lassoSelection.addChangeListener(this); }

ZvEditContainer::~ZvEditContainer()
{
    lassoSelection.removeChangeListener(this);
    // The weak reference is null if the top-level component has already gone.
    if (auto* host = keyListenerHost.get())
        host->removeKeyListener(this);
    lasso.reset();
    // JUCE does not delete the children of a destroyed component, so remaining handles are deleted
    // here. Each one gives its target back its click settings.
    for (auto* dragger : findDraggers())
        delete dragger;
}

bool ZvEditContainer::debugFlag() { return processDebugFlag; }

void ZvEditContainer::setEditMode(bool on)
{
    // Without this check a repeated "on" would put a second handle on each target.
    if (on == editMode)
        return;
    editMode = on;
    if (on)
    {
        std::vector<juce::Component*> editable;
        // Collecting comes before creating, because each new handle changes its target's child
        // list, which the walk is still reading.
        collectEditable(*this, editable);
        for (auto* c : editable)
            new ZvComponentDragger(*c); // owned by its target's child list, deleted by edit mode off
    }
    else
    {
        // The selection holds plain pointers to the handles. Emptying it before they are deleted
        // means the change callback, which JUCE delivers later, finds none of them.
        lassoSelection.deselectAll();
        for (auto* dragger : findDraggers())
            delete dragger;
    }
}

std::vector<ZvComponentDragger*> ZvEditContainer::findDraggers()
{
    std::vector<ZvComponentDragger*> out;
    collectDraggers(*this, out);
    return out;
}

void ZvEditContainer::selectAllDraggers(bool selected)
{
    // This sets the handles' flags only and leaves lassoSelection as it is.
    for (auto* dragger : findDraggers())
        dragger->setSelected(selected);
}

void ZvEditContainer::beginLayoutLasso(const juce::MouseEvent& e)
{
    if (!e.mods.isShiftDown())
        selectAllDraggers(false);
    lasso = std::make_unique<juce::LassoComponent<ZvComponentDragger*>>();
    // JUCE needs the lasso to have a parent before beginLasso. It is added hidden and shown by the
    // first drag, so a plain click draws nothing.
    addChildComponent(*lasso);
    lasso->toFront(false);
    lasso->beginLasso(e, this);
}

void ZvEditContainer::dragLayoutLasso(const juce::MouseEvent& e)
{
    if (lasso != nullptr)
        lasso->dragLasso(e);
}

void ZvEditContainer::endLayoutLasso()
{
    if (lasso == nullptr)
        return;
    lasso->endLasso();
    lasso.reset();
}

void ZvEditContainer::mouseDown(const juce::MouseEvent& e)
{
    if (editMode)
        beginLayoutLasso(e);
}

void ZvEditContainer::mouseDrag(const juce::MouseEvent& e)
{
    if (editMode)
        dragLayoutLasso(e);
}

void ZvEditContainer::mouseUp(const juce::MouseEvent&)
{
    if (editMode)
        endLayoutLasso();
}

void ZvEditContainer::parentHierarchyChanged()
{
    auto* top = getTopLevelComponent();
    // An unchanged top-level component keeps its listener; otherwise the old one is left before
    // the new one is joined, so a key is not heard through two windows.
    if (top == keyListenerHost.get())
        return;
    if (auto* old = keyListenerHost.get())
        old->removeKeyListener(this);
    keyListenerHost = nullptr;
    // As its own top level the container hears its keys without a listener.
    if (top != nullptr && top != this)
    {
        top->addKeyListener(this);
        keyListenerHost = top;
    }
}

bool ZvEditContainer::keyPressed(const juce::KeyPress& key) { return handleAlignmentKey(key); }

// Needs edit mode and Alt; other keys return false and travel on. A matching key is consumed even
// when nothing is selected, in which case both lists are empty and nothing moves.
bool ZvEditContainer::handleAlignmentKey(const juce::KeyPress& key)
{
    if (!editMode || !key.getModifiers().isAltDown())
        return false;
    using ZvEditAlignment::Key;
    Key which;
    const int code = key.getKeyCode();
    const auto character = key.getTextCharacter();
    if (code == '-' || character == '-')
        which = Key::centreLine;
    else if (code == '|' || character == '|')
        which = Key::centreColumn;
    else if (code == juce::KeyPress::leftKey)
        which = Key::left;
    else if (code == juce::KeyPress::upKey)
        which = Key::top;
    else if (code == juce::KeyPress::rightKey)
        which = Key::right;
    else if (code == juce::KeyPress::downKey)
        which = Key::bottom;
    else
        return false;

    // Both lists grow together and align keeps the order, so aligned[i] belongs to chosen[i].
    std::vector<ZvComponentDragger*> chosen;
    std::vector<juce::Rectangle<int>> bounds;
    for (auto* dragger : findDraggers())
        if (dragger->isSelected())
        {
            chosen.push_back(dragger);
            bounds.push_back(dragger->getTarget()->getBounds());
        }
    const auto aligned = ZvEditAlignment::align(which, bounds);
    for (size_t i = 0; i < chosen.size(); ++i)
    {
        chosen[i]->getTarget()->setBounds(aligned[i]);
        chosen[i]->refit();
    }
    return true;
}

juce::ApplicationCommandTarget* ZvEditContainer::getNextCommandTarget()
{
    // Commands not handled here go on to the nearest parent that is a command target.
    return findFirstTargetParentComponent();
}

void ZvEditContainer::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (juce::CommandID id : {kEditModeCommand, kDebugFlagCommand, kDumpLayoutCommand,
                               static_cast<juce::CommandID>(juce::StandardApplicationCommandIDs::selectAll),
                               static_cast<juce::CommandID>(juce::StandardApplicationCommandIDs::deselectAll)})
        commands.add(id);
}

void ZvEditContainer::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    switch (id)
    {
        case kEditModeCommand: info.setActive(true); info.setTicked(editMode); break;
        case kDebugFlagCommand: info.setActive(true); info.setTicked(processDebugFlag); break;
        case kDumpLayoutCommand: info.setActive(true); info.setTicked(false); break;
        case juce::StandardApplicationCommandIDs::selectAll: info.setActive(editMode); info.setTicked(false); break;
        case juce::StandardApplicationCommandIDs::deselectAll:
        {
            // Deselect all is offered only in edit mode and with at least one handle selected.
            bool any = false;
            for (auto* dragger : findDraggers())
                any = any || dragger->isSelected();
            info.setActive(editMode && any);
            info.setTicked(false);
            break;
        }
        default: break;
    }
}

bool ZvEditContainer::perform(const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case kEditModeCommand: setEditMode(!editMode); return true;
        case kDebugFlagCommand:
            processDebugFlag = !processDebugFlag;
            if (!processDebugFlag)
                repaint();
            return true;
        case kDumpLayoutCommand:
            if (dumpTarget != nullptr)
                dumpTarget->DumpLayout();
            // The command counts as handled even without a dump target, so it is not passed on.
            return true;
        case juce::StandardApplicationCommandIDs::selectAll: selectAllDraggers(true); return true;
        case juce::StandardApplicationCommandIDs::deselectAll: selectAllDraggers(false); return true;
        default: return false;
    }
}

void ZvEditContainer::findLassoItemsInArea(juce::Array<ZvComponentDragger*>& items, const juce::Rectangle<int>& area)
{
    std::printf("===================\n");
    std::printf("Comp Area = %d, %d; %d, %d\n", area.getX(), area.getY(), area.getWidth(), area.getHeight());
    for (auto* dragger : findDraggers())
    {
        const auto b = dragger->getTarget()->getBounds();
        // The comparisons are strict, so touching edges do not count: an area from x 0 to 10
        // misses a target starting at 10. An area or target without width or height never hits.
        const bool hit = area.getWidth() > 0 && area.getHeight() > 0 && b.getWidth() > 0 && b.getHeight() > 0 &&
                         b.getX() < area.getRight() && b.getY() < area.getBottom() && area.getX() < b.getRight() &&
                         area.getY() < b.getBottom();
        if (hit)
            items.add(dragger);
        std::printf("%sDrag Area = %d, %d; %d, %d\n", hit ? "* " : "  ", b.getX(), b.getY(), b.getWidth(),
                    b.getHeight());
    }
    std::fflush(stdout);
}

void ZvEditContainer::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // Clearing first drops the handles that the lasso no longer covers; those still in the
    // selection are then set again.
    selectAllDraggers(false);
    for (auto* dragger : lassoSelection)
        dragger->setSelected(true);
}
