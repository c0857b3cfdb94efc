/*
 * Turns each undo or redo into a step for the opposite direction by collecting whatever the
 * applied commands record. Recorded commands land in currentGroup, and endGroup moves a finished
 * group to redoStack while undoing is set, otherwise to undoStack. depth is -1 with no group open
 * and counts nested brackets from 0. undo and redo therefore have their flag and a group in place
 * before applying anything, and close their own group before clearing the flag, also when a
 * command throws.
 */
#include "core/undo/TezUndoManager.h"

#include <cstdio>
#include <new>

namespace
{
// Runs its action when the scope ends, also when a command throws.
template <typename F>
class ScopeExit
{
public:
    explicit ScopeExit(F f) : action(std::move(f)) {}
    ~ScopeExit() { action(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F action;
};

// Deletes the newest command first, an order that destroying the vector itself would not promise.
void deleteBackToFront(TezUndoManager::Group& group)
{
    while (!group.empty())
        group.pop_back();
}
}

TezUndoManager::TezUndoManager() = default;

TezUndoManager::~TezUndoManager()
{
    clear();
    if (currentGroup)
        deleteBackToFront(*currentGroup);
    if (savedGroup)
        deleteBackToFront(*savedGroup);
}

void TezUndoManager::addCommand(std::unique_ptr<TezCommand> command)
{
    if (!command || pauses > 0)
        return;
    command->attach(*this);
    // Commands recorded by a running redo must not clear the stack: after three undos, one redo
    // still leaves two steps to redo.
    if (!undoing && !redoing && !redoStack.empty())
        clearRedo();
    if (currentGroup)
    {
        currentGroup->push_back(std::move(command));
        return;
    }
    try
    {
        currentGroup = std::make_unique<Group>();
        currentGroup->push_back(std::move(command));
    }
    catch (const std::bad_alloc&)
    {
        // depth has not been changed yet, so dropping the group is enough to be back in the closed
        // state.
        std::fputs("....Dropping command\n", stderr);
        currentGroup.reset();
        return;
    }
    // Poses as one open bracket, so endGroup counts down to -1 and pushes the single command as
    // its own group.
    depth = 0;
    endGroup();
}

void TezUndoManager::beginGroup()
{
    if (depth++ == -1)
        currentGroup = std::make_unique<Group>();
}

void TezUndoManager::endGroup()
{
    if (depth < 0)
        return;
    // Inner ends only count down: two begins raise depth to 1, the first end gives 0, and the
    // second gives -1 and closes the group.
    if (--depth != -1)
        return;
    std::unique_ptr<Group> group = std::move(currentGroup);
    // A group that recorded nothing is discarded here, so it never becomes an empty undo step.
    if (group && !group->empty())
        push(undoing ? redoStack : undoStack, std::move(group));
}

std::size_t TezUndoManager::memorySize(const Group& group)
{
    // Counts the reserved slots, not just the used ones. sizeof does not evaluate front(), so an
    // empty group is fine.
    std::size_t bytes = sizeof group + group.capacity() * sizeof group.front();
    for (const auto& command : group)
        bytes += command ? command->getMemorySize() : 0;
    return bytes;
}

void TezUndoManager::push(std::vector<std::unique_ptr<Group>>& stack, std::unique_ptr<Group> group)
{
    stack.push_back(std::move(group));
    trim(stack);
}

void TezUndoManager::trim(std::vector<std::unique_ptr<Group>>& stack)
{
    std::size_t bytes = 0;
    for (const auto& g : stack)
        bytes += memorySize(*g);
    std::size_t drop = 0;
    // Drops from the oldest end. With the default 16 MiB bound, three groups of 10 MiB go from 30
    // to 20 to 10, so two are dropped. The first condition keeps the newest group even when it
    // alone exceeds the bound.
    while (stack.size() - drop > 1 &&
           (stack.size() - drop > static_cast<std::size_t>(maxSteps) || bytes > maxBytes))
    {
        bytes -= memorySize(*stack[drop]);
        deleteBackToFront(*stack[drop]);
        ++drop;
    }
    stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(drop));
}

void TezUndoManager::setLimits(int steps, std::size_t bytes)
{
    maxSteps = steps > 0 ? steps : 1;
    maxBytes = bytes;
    trim(undoStack);
    trim(redoStack);
}

void TezUndoManager::undo()
{
    // Inside an open group, undo takes back just that group's last command, and what it records
    // becomes a separate redo step.
    if (currentGroup)
    {
        if (currentGroup->empty())
            return;
        for (auto* l : listeners)
            l->willUndo();
        std::unique_ptr<TezCommand> command = std::move(currentGroup->back());
        currentGroup->pop_back();
        // Set aside so the opposite command is collected in a fresh group instead of the one still
        // being recorded.
        savedGroup = std::move(currentGroup);
        const int savedDepth = depth;
        {
            ScopeExit restore([this, savedDepth] {
                // Forces the outermost level, so endGroup pushes even if a command left its
                // brackets unbalanced. This must happen before savedGroup returns, or the user's
                // open group would be pushed instead.
                depth = 0;
                endGroup();
                currentGroup = std::move(savedGroup);
                depth = savedDepth;
                undoing = false;
            });
            undoing = true;
            depth = 0;
            currentGroup = std::make_unique<Group>();
            command->apply(*this);
            command.reset();
        }
        for (auto* l : listeners)
            l->didUndo();
        return;
    }

    if (undoStack.empty())
        return;
    for (auto* l : listeners)
        l->willUndo();
    // Taken off the stack before it runs, so trimming or clearing the stack from a command cannot
    // delete it midway.
    std::unique_ptr<Group> group = std::move(undoStack.back());
    undoStack.pop_back();
    {
        ScopeExit restore([this] {
            depth = 0;
            endGroup();
            // Cleared after endGroup, which reads the flag to choose the redo stack.
            undoing = false;
        });
        depth = 0;
        currentGroup = std::make_unique<Group>();
        undoing = true;
        execute(*group);
        group.reset();
    }
    for (auto* l : listeners)
        l->didUndo();
}

void TezUndoManager::redo()
{
    if (redoStack.empty())
        return;
    for (auto* l : listeners)
        l->willRedo();
    std::unique_ptr<Group> group = std::move(redoStack.back());
    redoStack.pop_back();
    const int savedDepth = depth;
    {
        ScopeExit restore([this, savedDepth] {
            // At -1 redo opened the group itself and closes it onto undoStack. Otherwise the
            // recorded commands stay in the caller's open group, and restoring depth leaves its
            // brackets as they were.
            if (savedDepth == -1)
            {
                depth = 0;
                endGroup();
            }
            else
            {
                depth = savedDepth;
            }
            redoing = false;
        });
        if (depth++ == -1)
            currentGroup = std::make_unique<Group>();
        redoing = true;
        execute(*group);
        group.reset();
    }
    for (auto* l : listeners)
        l->didRedo();
}

void TezUndoManager::execute(Group& group)
{
    executingGroup = &group;
    ScopeExit restore([this] { executingGroup = nullptr; });
    while (!group.empty())
    {
        // Leaves the group before being applied, so after a throw the group holds just the
        // commands not yet run.
        std::unique_ptr<TezCommand> command = std::move(group.back());
        group.pop_back();
        command->apply(*this);
    }
}

void TezUndoManager::getUndoTitle(std::string& out) const
{
    if (currentGroup)
    {
        // Names the command that undo would take next from the open group.
        if (!currentGroup->empty())
            currentGroup->back()->getTitle(out);
        return;
    }
    if (!undoStack.empty() && !undoStack.back()->empty())
        undoStack.back()->back()->getTitle(out);
}

void TezUndoManager::getRedoTitle(std::string& out) const
{
    if (!redoStack.empty() && !redoStack.back()->empty())
        redoStack.back()->back()->getTitleText(out);
}

void TezUndoManager::clearStack(std::vector<std::unique_ptr<Group>>& stack)
{
    while (!stack.empty())
    {
        deleteBackToFront(*stack.back());
        stack.pop_back();
    }
}

void TezUndoManager::clearUndo()
{
    clearStack(undoStack);
}

void TezUndoManager::clearRedo()
{
    clearStack(redoStack);
}

void TezUndoManager::clear()
{
    clearUndo();
    clearRedo();
}

bool TezUndoManager::canUndo() const
{
    return (currentGroup && !currentGroup->empty()) || !undoStack.empty();
}

bool TezUndoManager::canRedo() const
{
    return !redoStack.empty();
}

int TezUndoManager::getUndoDepth() const
{
    return static_cast<int>(undoStack.size()) + ((currentGroup && !currentGroup->empty()) ? 1 : 0);
}

int TezUndoManager::getRedoDepth() const
{
    return static_cast<int>(redoStack.size());
}

// Listeners are not owned and must be removed before they are destroyed. Adding the same one twice
// still gives one call per event.
void TezUndoManager::addListener(TezUndoListener* listener)
{
    if (listener)
        listeners.insert(listener);
}

void TezUndoManager::removeListener(TezUndoListener* listener)
{
    listeners.erase(listener);
}
