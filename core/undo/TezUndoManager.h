#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/undo/TezCommand.h"

// Hears undo and redo runs of a manager.
class TezUndoListener
{
public:
    virtual ~TezUndoListener() = default;
    virtual void willUndo() {}
    virtual void didUndo() {}
    virtual void willRedo() {}
    virtual void didRedo() {}
};

// Undo and redo stacks of command groups. Undo and redo re-enter the manager through the commands'
// re-apply paths; the undoing/redoing flags and a fresh group collect what those paths record onto
// the other stack. Each stack keeps at most a number of groups and about a number of bytes: a group put
// on a full stack drops the oldest ones (the newest group always stays). No lock: used only on the message
// thread.
class TezUndoManager
{
public:
    using Group = std::vector<std::unique_ptr<TezCommand>>;

    static constexpr int kDefaultMaxSteps = 100;
    static constexpr std::size_t kDefaultMaxBytes = 16u << 20;

    TezUndoManager();
    ~TezUndoManager();

    TezUndoManager(const TezUndoManager&) = delete;
    TezUndoManager& operator=(const TezUndoManager&) = delete;

    // Takes ownership. Outside undo and redo a new command empties the redo stack. While recording is paused
    // the command is dropped and both stacks stay as they are.
    void addCommand(std::unique_ptr<TezCommand> command);
    // Pauses nest; recording resumes with the last resume.
    void pauseRecording() { ++pauses; }
    void resumeRecording() { pauses = pauses > 0 ? pauses - 1 : 0; }
    bool isRecordingPaused() const { return pauses > 0; }

    // Group brackets; they nest, and the outermost end puts a non-empty group on a stack.
    // An end without an open group is ignored.
    void beginGroup();
    void endGroup();

    void undo();
    void redo();

    // Bounds of each stack (steps at least 1); both stacks are trimmed to them at once.
    void setLimits(int maxSteps, std::size_t maxBytes);
    int getMaxSteps() const { return maxSteps; }
    std::size_t getMaxBytes() const { return maxBytes; }

    // The title of the step undo (redo) would take back; `out` is left alone when there is none.
    void getUndoTitle(std::string& out) const;
    void getRedoTitle(std::string& out) const;

    void clearUndo();
    void clearRedo();
    void clear();

    bool canUndo() const;
    bool canRedo() const;
    int getUndoDepth() const;
    int getRedoDepth() const;

    bool isUndoing() const { return undoing; }
    bool isRedoing() const { return redoing; }
    bool isGroupOpen() const { return currentGroup != nullptr; }
    int getGroupDepth() const { return depth; }

    // Applies the group's commands from the last to the first, deleting each.
    void execute(Group& group);

    void addListener(TezUndoListener* listener);
    void removeListener(TezUndoListener* listener);

private:
    static void clearStack(std::vector<std::unique_ptr<Group>>& stack);
    static std::size_t memorySize(const Group& group);
    void push(std::vector<std::unique_ptr<Group>>& stack, std::unique_ptr<Group> group);
    void trim(std::vector<std::unique_ptr<Group>>& stack);

    std::vector<std::unique_ptr<Group>> undoStack;
    std::vector<std::unique_ptr<Group>> redoStack;
    int maxSteps = kDefaultMaxSteps;
    std::size_t maxBytes = kDefaultMaxBytes;
    bool undoing = false;
    bool redoing = false;
    int depth = -1;
    int pauses = 0;
    std::unique_ptr<Group> currentGroup;
    std::unique_ptr<Group> savedGroup;
    Group* executingGroup = nullptr;
    std::set<TezUndoListener*> listeners;
};
