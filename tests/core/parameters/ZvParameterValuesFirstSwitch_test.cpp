#include "tests/core/ValuesTestSupport.h"

#include <gtest/gtest.h>

using namespace valuestest;

// The first A/B click on values that belong to no row: the row left behind keeps the sound from before it,
// whichever row is chosen first; Alt (store without load) fills only the chosen row.
TEST(ZvParameterValuesFirstSwitch, TheSoundBeforeTheFirstSwitchStaysOnTheOtherRow)
{
    for (const int first : { 1, 0 })
    {
        SCOPED_TRACE(first == 1 ? "B first" : "A first");
        Fixture f;
        const int other = 1 - first;
        f.values->setParameterValue(kWetDry, 25.0, nullptr);
        f.values->selectSnapshot(first, 1, nullptr);
        EXPECT_TRUE(f.values->isSnapshotPopulated(other));
        f.values->setParameterValue(kWetDry, 80.0, nullptr);

        f.values->selectSnapshot(other, 1, nullptr);
        EXPECT_EQ(f.values->getActiveSnapshot(), other);
        EXPECT_DOUBLE_EQ(f.values->getParameterValue(kWetDry), 25.0);
        f.values->selectSnapshot(first, 1, nullptr);
        EXPECT_DOUBLE_EQ(f.values->getParameterValue(kWetDry), 80.0);
    }

    // Once a row is active, an empty row takes the current values and the others stay as they are.
    Fixture f;
    f.values->selectSnapshot(0, 2, nullptr);
    EXPECT_FALSE(f.values->isSnapshotPopulated(1));
    f.values->setParameterValue(kWetDry, 60.0, nullptr);
    f.values->selectSnapshot(1, 1, nullptr);
    EXPECT_TRUE(f.values->isSnapshotPopulated(1));
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kWetDry), 60.0);
}
