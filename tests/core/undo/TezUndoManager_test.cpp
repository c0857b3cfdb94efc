/*
 * Tests the undo manager with a small document in which undo and redo work by running the ordinary
 * edit again. An edit gives the manager a command holding the old value; applying that command
 * calls edit once more, which records the value being replaced, and during an undo that new record
 * becomes the redo step. The tests cover grouping, commands that throw or record nothing,
 * clearing, and the limits on steps and memory.
 */
#include "core/undo/TezUndoManager.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// A small document whose edits go through one path that records undo steps, as an editor does:
// the first touch of a value records its old value; a re-apply runs the same path.
struct Document
{
    // Recorded commands keep a reference to this Document, so it must stay at its address while
    // the manager holds them.
    TezUndoManager manager;
    std::map<int, double> values;
    bool recordsOnReapply = true;
    std::vector<std::string> applied;

    void edit(int key, double value);
};

class SetValueCommand : public TezCommand
{
public:
    SetValueCommand(Document& doc, int key, double value) : doc(doc), key(key), value(value) {}

    void apply(TezUndoManager&) override
    {
        doc.applied.push_back(std::to_string(key));
        if (key < 0)
            throw std::runtime_error("damaged");
        // With recording off the value stays unchanged too, since edit does both.
        if (doc.recordsOnReapply)
            doc.edit(key, value);
    }
    void getTitle(std::string& out) const override { out = "Set " + std::to_string(key); }

private:
    Document& doc;
    int key;
    double value;
};

void Document::edit(int key, double value)
{
    manager.beginGroup();
    // The old value must be read before the assignment below. The map inserts an unseen key as
    // 0.0, so undoing its first edit gives 0.0.
    manager.addCommand(std::make_unique<SetValueCommand>(*this, key, values[key]));
    values[key] = value;
    manager.endGroup();
}

std::string undoTitle(const TezUndoManager& m)
{
    // The manager leaves the string alone when it has no title to give, so a test that sees
    // Unknown knows no command was found.
    std::string t = "Unknown";
    m.getUndoTitle(t);
    return t;
}

std::string redoTitle(const TezUndoManager& m)
{
    std::string t = "Unknown";
    m.getRedoTitle(t);
    return t;
}
}

TEST(TezUndoManager, GestureUndoesAndRedoes)
{
    Document doc;
    doc.values[4] = 0.0;
    doc.edit(4, -6.0);
    EXPECT_TRUE(doc.manager.canUndo());
    EXPECT_EQ(undoTitle(doc.manager), "Set 4");

    // The step holds 0.0; applying it runs edit(4, 0.0), which records -6.0 for the redo below.
    doc.manager.undo();
    EXPECT_DOUBLE_EQ(doc.values[4], 0.0);
    EXPECT_FALSE(doc.manager.canUndo());
    EXPECT_EQ(doc.manager.getRedoDepth(), 1);
    EXPECT_EQ(redoTitle(doc.manager), "Set 4");

    doc.manager.redo();
    EXPECT_DOUBLE_EQ(doc.values[4], -6.0);
    EXPECT_EQ(doc.manager.getUndoDepth(), 1);
    EXPECT_FALSE(doc.manager.canRedo());
    EXPECT_FALSE(doc.manager.isUndoing());
    EXPECT_FALSE(doc.manager.isRedoing());
    // Depth -1 means no group is open, 0 one group, 1 a group nested in another.
    EXPECT_EQ(doc.manager.getGroupDepth(), -1);
}

TEST(TezUndoManager, NewEditAfterUndoDiscardsRedo)
{
    Document doc;
    doc.edit(1, 1.0);
    doc.edit(2, 2.0);
    doc.manager.undo();
    ASSERT_TRUE(doc.manager.canRedo());
    doc.edit(3, 3.0);
    EXPECT_FALSE(doc.manager.canRedo());
    EXPECT_EQ(doc.manager.getUndoDepth(), 2);
}

TEST(TezUndoManager, GroupAppliesItsCommandsLastFirstAsOneStep)
{
    Document doc;
    doc.manager.beginGroup();
    doc.edit(1, 10.0);
    doc.edit(2, 20.0);
    doc.edit(1, 11.0);
    doc.manager.endGroup();
    EXPECT_EQ(doc.manager.getUndoDepth(), 1);

    // Key 1 shows the order: its commands hold 0.0 and then 10.0, so last first takes it from 11
    // to 10 to 0, while first to last would end at 10.
    doc.manager.undo();
    EXPECT_EQ(doc.applied, (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_DOUBLE_EQ(doc.values[1], 0.0);
    EXPECT_DOUBLE_EQ(doc.values[2], 0.0);
    // What the undo recorded comes back as one redo step.
    EXPECT_EQ(doc.manager.getRedoDepth(), 1);
    // The undo recorded 11, 20 and 10; redo also runs backwards, so key 1 passes through 10 and
    // ends at 11.
    doc.manager.redo();
    EXPECT_DOUBLE_EQ(doc.values[1], 11.0);
    EXPECT_DOUBLE_EQ(doc.values[2], 20.0);
}

TEST(TezUndoManager, UndoInsideOpenGroupTakesBackOnlyItsLastCommand)
{
    Document doc;
    doc.edit(9, 9.0);
    doc.manager.beginGroup();
    doc.edit(1, 1.0);
    doc.edit(2, 2.0);
    doc.manager.undo();
    EXPECT_DOUBLE_EQ(doc.values[2], 0.0);
    EXPECT_DOUBLE_EQ(doc.values[1], 1.0);
    EXPECT_TRUE(doc.manager.isGroupOpen());
    EXPECT_EQ(doc.manager.getGroupDepth(), 0);
    EXPECT_EQ(undoTitle(doc.manager), "Set 1");
    EXPECT_EQ(doc.manager.getRedoDepth(), 1);
    doc.manager.endGroup();
    // The two steps are the edit of key 9 and the closed group, now holding only key 1.
    EXPECT_EQ(doc.manager.getUndoDepth(), 2);
    EXPECT_DOUBLE_EQ(doc.values[9], 9.0);
}

TEST(TezUndoManager, EmptyOpenGroupBlocksUndoButStillCountsStack)
{
    Document doc;
    doc.edit(1, 1.0);
    doc.manager.beginGroup();
    // canUndo counts the finished step, while the title and undo look only into the open, empty
    // group.
    EXPECT_TRUE(doc.manager.canUndo());
    EXPECT_EQ(undoTitle(doc.manager), "Unknown");
    doc.manager.undo();
    EXPECT_DOUBLE_EQ(doc.values[1], 1.0);
    doc.manager.endGroup();
    // The empty group left both stacks as they were.
    EXPECT_EQ(doc.manager.getUndoDepth(), 1);
    EXPECT_EQ(doc.manager.getRedoDepth(), 0);
    EXPECT_EQ(undoTitle(doc.manager), "Set 1");
}

TEST(TezUndoManager, StepIsGoneWhenReapplyRecordsNothing)
{
    Document doc;
    doc.edit(1, 1.0);
    doc.recordsOnReapply = false;
    doc.manager.undo();
    EXPECT_DOUBLE_EQ(doc.values[1], 1.0);
    EXPECT_FALSE(doc.manager.canUndo());
    EXPECT_FALSE(doc.manager.canRedo());
    EXPECT_EQ(redoTitle(doc.manager), "Unknown");
}

TEST(TezUndoManager, ThrowingCommandLeavesManagerUsable)
{
    Document doc;
    doc.edit(1, 1.0);
    doc.manager.beginGroup();
    doc.manager.addCommand(std::make_unique<SetValueCommand>(doc, 2, 0.0));
    doc.manager.addCommand(std::make_unique<SetValueCommand>(doc, -1, 0.0));
    doc.manager.endGroup();

    // The command for key -1 was added last, so it runs first and throws before key 2 is reached;
    // the whole step is dropped.
    EXPECT_THROW(doc.manager.undo(), std::runtime_error);
    EXPECT_FALSE(doc.manager.isUndoing());
    EXPECT_EQ(doc.manager.getGroupDepth(), -1);
    EXPECT_FALSE(doc.manager.isGroupOpen());

    // The next step still undoes and records normally.
    doc.manager.undo();
    EXPECT_DOUBLE_EQ(doc.values[1], 0.0);
    EXPECT_EQ(doc.manager.getRedoDepth(), 1);

    // Inside an open group the group and its depth come back after a throw.
    doc.manager.beginGroup();
    doc.manager.beginGroup();
    doc.manager.addCommand(std::make_unique<SetValueCommand>(doc, -1, 0.0));
    EXPECT_THROW(doc.manager.undo(), std::runtime_error);
    EXPECT_TRUE(doc.manager.isGroupOpen());
    EXPECT_EQ(doc.manager.getGroupDepth(), 1);
    EXPECT_FALSE(doc.manager.isUndoing());
    doc.manager.endGroup();
    doc.manager.endGroup();
    EXPECT_EQ(doc.manager.getGroupDepth(), -1);
}

TEST(TezUndoManager, UnbalancedEndAndClearing)
{
    Document doc;
    // An end without a begin is ignored and does not lower the depth to -2.
    doc.manager.endGroup();
    EXPECT_EQ(doc.manager.getGroupDepth(), -1);
    doc.edit(1, 1.0);
    doc.edit(2, 2.0);
    doc.manager.undo();
    doc.manager.clearUndo();
    EXPECT_FALSE(doc.manager.canUndo());
    EXPECT_TRUE(doc.manager.canRedo());
    doc.manager.clear();
    EXPECT_FALSE(doc.manager.canRedo());
    doc.manager.undo();
    doc.manager.redo();
    EXPECT_DOUBLE_EQ(doc.values[1], 1.0);
}

namespace
{
// A command that holds a given number of bytes.
class HeavyCommand : public TezCommand
{
public:
    explicit HeavyCommand(std::size_t bytes) : bytes(bytes) {}
    // The size is only reported, never allocated.
    std::size_t getMemorySize() const override { return bytes; }

private:
    std::size_t bytes;
};
}

TEST(TezUndoManager, HistoryKeepsTheNewestStepsWithinItsBounds)
{
    Document doc;
    for (int i = 1; i <= 250; ++i)
        doc.edit(1, i);
    EXPECT_EQ(doc.manager.getUndoDepth(), TezUndoManager::kDefaultMaxSteps);
    while (doc.manager.canUndo())
        doc.manager.undo();
    // The command of edit i holds i - 1, so with N steps kept the oldest one left holds 250 - N.
    EXPECT_DOUBLE_EQ(doc.values[1], 250.0 - TezUndoManager::kDefaultMaxSteps) << "the oldest steps were dropped";
    EXPECT_EQ(doc.manager.getRedoDepth(), TezUndoManager::kDefaultMaxSteps);
    doc.manager.redo();
    EXPECT_DOUBLE_EQ(doc.values[1], 251.0 - TezUndoManager::kDefaultMaxSteps);

    // Tighter bounds trim both stacks at once.
    doc.manager.setLimits(10, TezUndoManager::kDefaultMaxBytes);
    // The single redo left one step here; the limit of 10 applies to each stack separately.
    EXPECT_EQ(doc.manager.getUndoDepth(), 1);
    EXPECT_EQ(doc.manager.getRedoDepth(), 10);

    // The memory bound drops old steps too, but never the newest one.
    TezUndoManager heavy;
    heavy.setLimits(100, 10000);
    // Outside a group each command is its own step. Three take 9000 of the 10000 bytes and a
    // fourth would make 12000, so three remain.
    for (int i = 0; i < 20; ++i)
        heavy.addCommand(std::make_unique<HeavyCommand>(3000));
    EXPECT_EQ(heavy.getUndoDepth(), 3);
    heavy.addCommand(std::make_unique<HeavyCommand>(50000));
    EXPECT_EQ(heavy.getUndoDepth(), 1);
    EXPECT_TRUE(heavy.canUndo());
}
