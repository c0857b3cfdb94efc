#pragma once

#include <cstddef>
#include <string>

namespace Zv
{
class ZvParameterValues;
}
class TezUndoManager;

// An undoable command: it remembers the state before a change and, when applied, asks its object to
// re-apply that state through the ordinary editing paths (which record the opposite command).
// Commands are owned by the undo manager's groups; everything runs on the message thread.
class TezCommand
{
public:
    explicit TezCommand(Zv::ZvParameterValues* directObject = nullptr) : directObject(directObject) {}
    virtual ~TezCommand() = default;

    TezCommand(const TezCommand&) = delete;
    TezCommand& operator=(const TezCommand&) = delete;

    virtual void apply(TezUndoManager& manager);
    // Points the command at a new object when it acted on the old one.
    virtual void retarget(Zv::ZvParameterValues* oldObject, Zv::ZvParameterValues* newObject);
    // Called when the command is added to a manager.
    virtual void attach(TezUndoManager& manager);
    virtual void getTitle(std::string& out) const;
    virtual void getTitleText(std::string& out) const;
    // About how many bytes the command holds, for the manager's memory bound.
    virtual std::size_t getMemorySize() const { return 64; }
    // Writes one diagnostic line to the standard error stream.
    virtual void dump() const;

    Zv::ZvParameterValues* getDirectObject() const { return directObject; }

protected:
    Zv::ZvParameterValues* directObject;
};
