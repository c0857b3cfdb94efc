/*
 * Checks how linked groups of parameters follow one another's movements, and how a counter for
 * nested brackets behaves. The fixture keeps the values in a map and reports each write by the
 * manager back to it as a normal change, so a missing guard against feedback would show up as
 * extra writes. Counting reads reveals when the manager captures the values it measures movements
 * from.
 */
#include "core/messaging/ZvRefCount.h"
#include "core/parameters/LinkManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

namespace
{
// Three groups of three positions, a link switch per group and a master selector.
constexpr int selector = 1;
// Group 1, position 2 has key 22, and the switch of group 1 has key 29. Positions must stay below
// 9 to keep clear of the switch.
constexpr int keyOf(int group, int position) { return 10 * (group + 1) + position; }
constexpr int switchOf(int group) { return 10 * (group + 1) + 9; }

// Stands in for the parameter values: keeps the values, counts reads, and reports every write back to
// the manager as an ordinary change, as the values do.
class LinkedValues : public testing::Test
{
protected:
    struct Access : LinkManager::ParameterAccess
    {
        explicit Access(LinkedValues& o) : owner(o) {}
        // Reads are counted because a capture has no other visible effect: one group costs three
        // reads.
        double getValue(int key) override
        {
            ++owner.reads;
            return owner.values[key];
        }
        // Calls back into the manager while it is still propagating, so the manager has to cope
        // with being entered again.
        void setValue(int key, double value, int) override
        {
            ++owner.writes;
            owner.change(key, value);
        }
        LinkedValues& owner;
    };

    explicit LinkedValues(bool propagateAlways = false)
    {
        // Group 1, position 2 starts at 12. The values must be in place before the manager is
        // built, as it reads them through Access.
        for (int g = 0; g < 3; ++g)
            for (int p = 0; p < 3; ++p)
                values[keyOf(g, p)] = 10.0 * g + p;
        manager = std::make_unique<LinkManager>(
            std::make_unique<Access>(*this), selector,
            std::vector<std::vector<int>> { { keyOf(0, 0), keyOf(0, 1), keyOf(0, 2) },
                                            { keyOf(1, 0), keyOf(1, 1), keyOf(1, 2) },
                                            { keyOf(2, 0), keyOf(2, 1), keyOf(2, 2) } },
            std::vector<int> { switchOf(0), switchOf(1), switchOf(2) }, propagateAlways);
    }

    void change(int key, double value, bool quiet = false)
    {
        // Stored first, so that a capture triggered by this change reads the new value.
        values[key] = value;
        manager->parameterChanged(key, value, quiet);
    }

    std::map<int, double> values;
    int reads = 0;
    int writes = 0;
    // Declared last and so destroyed first, while the values its access object refers to still
    // exist.
    std::unique_ptr<LinkManager> manager;
};

TEST_F(LinkedValues, LinkedGroupFollowsTheMasterAndKeepsItsOwnOffset)
{
    change(switchOf(0), 1);
    change(switchOf(1), 1);
    change(selector, 1);
    // Masters are numbered from 1, so 1 means group 0, and 0 means that there is none.
    ASSERT_EQ(manager->getMaster(), 1);

    // Moves A from 2 to 5. Linked B follows by the same 3, from 12 to 15.
    change(keyOf(0, 2), values[keyOf(0, 2)] + 3);
    EXPECT_DOUBLE_EQ(values[keyOf(1, 2)], 12 + 3);
    EXPECT_DOUBLE_EQ(values[keyOf(2, 2)], 22) << "an unlinked group stays";
    EXPECT_DOUBLE_EQ(values[keyOf(1, 1)], 11) << "other positions stay";

    // B moves on its own: A stays, and B keeps its new offset to A's movement.
    const int writesBefore = writes;
    change(keyOf(1, 2), 40);
    EXPECT_DOUBLE_EQ(values[keyOf(0, 2)], 5);
    EXPECT_EQ(writes, writesBefore);
    // A moves from 5 to 6, so B goes from its own new value 40 to 41. It does not return to the
    // old distance.
    change(keyOf(0, 2), 6);
    EXPECT_DOUBLE_EQ(values[keyOf(1, 2)], 41);

    // Quiet changes re-base nothing and move nothing.
    change(keyOf(0, 2), 100, true);
    EXPECT_DOUBLE_EQ(values[keyOf(1, 2)], 41);
}

TEST_F(LinkedValues, UnlinkedGroupStopsFollowingAndRelinkingCapturesItFirst)
{
    change(switchOf(0), 1);
    change(switchOf(1), 1);
    change(selector, 1);

    change(switchOf(1), 0);
    EXPECT_FALSE(manager->isGroupLinked(1));
    change(keyOf(0, 0), 1);
    EXPECT_DOUBLE_EQ(values[keyOf(1, 0)], 10) << "unlinked B does not follow";

    // Moved while unlinked, so the manager has to read this value again when the group is linked.
    change(keyOf(1, 0), 50);
    reads = 0;
    change(switchOf(1), 1);
    EXPECT_EQ(reads, 3) << "linking captures the group's current values";
    reads = 0;
    // A switch at 0.5 still counts as on, so the group stays linked.
    change(switchOf(1), 0.5);
    EXPECT_EQ(reads, 0) << "a group already linked is not captured again";

    // A's base is still 0, from before its step to 1, because relinking read only B's three
    // values. A at 2 thus counts as a movement of 2, and B goes from 50 to 52.
    change(keyOf(0, 0), 2);
    EXPECT_DOUBLE_EQ(values[keyOf(1, 0)], 50 + 2) << "B follows from the value captured at relinking";
}

TEST_F(LinkedValues, SelectorCapturesOnlyWhenTheMasterChangesAndIgnoresValuesOutsideTheGroups)
{
    change(switchOf(2), 1);
    reads = 0;
    // The fraction is dropped, so 2.7 selects master 2, which is group 1. Three reads for it and
    // three for linked group 2 make six.
    change(selector, 2.7);
    EXPECT_EQ(manager->getMaster(), 2);
    EXPECT_EQ(reads, 6) << "the new master and every linked group";

    reads = 0;
    change(selector, 2);
    EXPECT_EQ(reads, 0) << "the master already selected captures nothing";

    // With three groups, 1 to 3 are valid. Converting 1e12 or NaN to int would be undefined
    // behaviour, so the range has to be settled on the double.
    for (double outside : { 0.0, 4.0, -1.0, 1e12, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE(outside);
        // Selects a real master again, so that every round tests the step from a master to none.
        change(selector, 2);
        reads = 0;
        change(selector, outside);
        EXPECT_EQ(manager->getMaster(), 0);
        EXPECT_EQ(reads, 0);
        // Read afresh in each round, because the changes below raise both values by 1 every time.
        const double linkedBefore = values[keyOf(2, 1)];
        const double formerMasterBefore = values[keyOf(1, 1)];
        change(keyOf(1, 1), formerMasterBefore + 1);
        EXPECT_DOUBLE_EQ(values[keyOf(2, 1)], linkedBefore) << "with no master nothing propagates";
        change(keyOf(2, 1), linkedBefore + 1);
        EXPECT_DOUBLE_EQ(values[keyOf(1, 1)], formerMasterBefore + 1);
    }
}

// Uses the same groups and values, but lets any linked group drive the others with no master
// selected.
class PropagateAlways : public LinkedValues
{
protected:
    PropagateAlways() : LinkedValues(true) {}
};

TEST_F(PropagateAlways, EveryLinkedGroupDrivesTheOthersOnceWithoutAMaster)
{
    change(switchOf(0), 1);
    change(switchOf(1), 1);

    // B moves from 11 to 15, so linked A goes from 1 to 5 in one write. That write comes back as a
    // change of A and must not move B again.
    change(keyOf(1, 1), 11 + 4);
    EXPECT_DOUBLE_EQ(values[keyOf(0, 1)], 1 + 4);
    EXPECT_DOUBLE_EQ(values[keyOf(2, 1)], 21);
    EXPECT_EQ(writes, 1) << "the write that comes back does not propagate again";

    // A goes from 5 to 7 and B from 15 to 17, which is 6 above where each started.
    change(keyOf(0, 1), 1 + 6);
    EXPECT_DOUBLE_EQ(values[keyOf(1, 1)], 11 + 6);
    change(keyOf(2, 1), 0);
    EXPECT_EQ(writes, 2) << "an unlinked group drives nothing";
}

TEST(LinkManager, BadGroupIndexesAndMissingAccessThrowTheirTexts)
{
    // A null access object and an empty switch list are both accepted here. The first matters only
    // once values have to be captured.
    LinkManager withoutAccess(nullptr, 0, { { 1, 2 }, { 3, 4 } }, {});
    EXPECT_EQ(withoutAccess.GetParameterGroup(1), (std::vector<int> { 3, 4 }));
    // The two nearest invalid indexes for two groups, one on each side of the range.
    for (int bad : { -1, 2 })
    {
        SCOPED_TRACE(bad);
        try
        {
            withoutAccess.GetParameterGroup(bad);
            ADD_FAILURE();
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "LinkManager::GetParameterGroup index out of range");
        }
        // The index is checked before the access object, so a bad index gives out_of_range even
        // though nothing could be captured.
        EXPECT_THROW(withoutAccess.CaptureParameterGroup(bad), std::out_of_range);
    }
    try
    {
        withoutAccess.CaptureParameterGroup(0);
        ADD_FAILURE();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "LinkManager::CaptureParameterGroup: a parameter access interface must be provided");
    }
    // The selector has key 0, so this picks the first group as master. With no access object it
    // must pass quietly and not throw as the direct capture does.
    EXPECT_NO_THROW(withoutAccess.parameterChanged(0, 1, false));
    EXPECT_NO_THROW(withoutAccess.parameterChanged(1, 5, false));

    // Refused in turn: groups of different length, a key that occurs in two groups, and one switch
    // for two groups.
    EXPECT_THROW(LinkManager(nullptr, 0, { { 1, 2 }, { 3 } }, {}), std::invalid_argument);
    EXPECT_THROW(LinkManager(nullptr, 0, { { 1, 2 }, { 2, 3 } }, {}), std::invalid_argument);
    EXPECT_THROW(LinkManager(nullptr, 0, { { 1 }, { 2 } }, { 9 }), std::invalid_argument);
}

TEST(ZvRefCount, CountsNestedBracketsAndRefusesToGoBelowZero)
{
    ZvRefCount count;
    EXPECT_FALSE(count.isHeld());
    try
    {
        count.release();
        ADD_FAILURE();
    }
    catch (const std::underflow_error& error)
    {
        EXPECT_STREQ(error.what(), "ZvRefCount over-released");
    }
    EXPECT_FALSE(count.isHeld()) << "the count stays 0";

    count.retain();
    count.retain();
    EXPECT_TRUE(count.isHeld());
    // Goes from 2 to 1 and returns false. Only the release that brings the count to 0 returns
    // true, which tells the caller that the outermost bracket has closed.
    EXPECT_FALSE(count.release());
    EXPECT_TRUE(count.isHeld());
    EXPECT_TRUE(count.release());
    EXPECT_FALSE(count.isHeld());
    EXPECT_THROW(count.release(), std::underflow_error);
}
}
