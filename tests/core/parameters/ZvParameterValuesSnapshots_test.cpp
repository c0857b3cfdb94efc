/*
 * Exercises the A/B rows of the parameter values, the blend between them, and the ways this state
 * is saved and restored. Many tests fill both rows through storeAB, then select, blend, copy or
 * undo, and read back the live values, the undo history and the active row: 0 or 1 for A or B, -1
 * for none, -2 for the blend. The payload and packed record tests carry the state into a second
 * Fixture and compare both sides. Input of the wrong kind has to throw without changing anything,
 * so those tests also look at the state afterwards.
 */
#include "tests/core/ValuesTestSupport.h"

#include "core/parameters/VekPlugInSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace valuestest;

namespace
{
// A and B stored through the compare control: A with `a` applied, B with `b`.
void storeAB(Fixture& f, const std::vector<std::pair<int, double>>& a, const std::vector<std::pair<int, double>>& b)
{
    // The values set for A stay in place as the base for B. A parameter named only in a is
    // therefore equal in both rows, and one named only in b keeps its earlier value in A.
    for (const auto& [i, v] : a)
        f.values->setParameterValue(i, v, nullptr);
    f.values->selectSnapshot(0, 2, nullptr);
    f.values->selectSnapshot(-1, 0, nullptr); // leave A, or the next sets land in it
    for (const auto& [i, v] : b)
        f.values->setParameterValue(i, v, nullptr);
    // Mode 2 stores the current values in the row and makes it active, so callers continue with B
    // active and B's values live.
    f.values->selectSnapshot(1, 2, nullptr);
}

nlohmann::json payloadOf(Fixture& f)
{
    // The payload holds the rows, their ids, the active row, the blend position and the string
    // properties, so comparing two payloads compares all of these at once.
    ZvGenericPreset preset;
    f.values->getCurrentPreset(preset, true);
    return preset.getPayload();
}

ZvGenericPreset presetWithPayload(const nlohmann::json& payload)
{
    ZvGenericPreset preset = productPreset();
    // The gain differs from its default of 0, so a test can tell from the live gain whether the
    // preset was applied.
    preset.setValue(fourCC("gain"), 1.0);
    preset.setPayload(payload);
    return preset;
}
}

TEST(ZvParameterValuesSnapshots, BlendFollowsEachParameterTaper)
{
    Fixture f;
    // kWetDry is set only for B, so A holds its default of 100 and the blend runs from 100 down to
    // 0.
    storeAB(f, { { kAttackFreq1, 100.0 }, { kOsc1, 0.0 }, { kBypass, 0.0 } },
            { { kAttackFreq1, 400.0 }, { kOsc1, 1.0 }, { kBypass, 1.0 }, { kWetDry, 0.0 } });
    // The frequency blends by ratio: half way from 100 to 400 is 200, the root of 100 * 400, where
    // a linear blend would give 250. kWetDry is linear and gives 50.
    f.values->setSnapshotBlend(0.5f, 0.5f, nullptr);
    EXPECT_EQ(f.values->getActiveSnapshot(), -2);
    EXPECT_NEAR(f.values->getParameterValue(kAttackFreq1), 200.0, 0.01);
    EXPECT_NEAR(f.values->getParameterValue(kWetDry), 50.0, 1e-9);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOsc1), 1.0); // the switch takes B at half way
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kBypass), 1.0); // never blended: stays as it was

    // Below half way the switch takes A's 0. The bypass still reads 1, which tells a parameter
    // left out of the blend from one that merely switches.
    f.values->setSnapshotBlend(0.25f, 0.25f, nullptr);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOsc1), 0.0);
    EXPECT_FLOAT_EQ(f.values->getSnapshotBlend(0), 0.25f);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kBypass), 1.0);
}

TEST(ZvParameterValuesSnapshots, BlendNeedsBothRowsAndFiniteCoordinates)
{
    Fixture f;
    f.values->selectSnapshot(0, 2, nullptr);
    // Only row A is filled, so the call changes neither the active row nor the stored position,
    // which stays at its initial 0.5.
    f.values->setSnapshotBlend(0.8f, 0.8f, nullptr);
    EXPECT_EQ(f.values->getActiveSnapshot(), 0);
    EXPECT_FLOAT_EQ(f.values->getSnapshotBlend(0), 0.5f);

    // A is already active here, so the values for A land in it directly and the first select
    // inside storeAB does nothing.
    storeAB(f, { { kOutputGain, 0.0 } }, { { kOutputGain, 10.0 } });
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    for (const float x : bad)
    {
        f.values->setSnapshotBlend(x, 0.5f, nullptr);
        // The blend parameter is a second way to the same position, so it has to refuse the same
        // numbers.
        f.values->setParameterValue(kBlend, double(x), nullptr);
        EXPECT_EQ(f.values->getActiveSnapshot(), 1);
        EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 10.0);
    }
    // The blend parameter moves the blend.
    ParameterChangeList changes;
    f.values->setParameterValue(kBlend, 0.5, &changes);
    EXPECT_EQ(f.values->getActiveSnapshot(), -2);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 5.0);
    // The list names only what changed, with the blend parameter ahead of the values that follow
    // from it. Parameters equal in both rows do not appear.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.indices()[0], kBlend);
    EXPECT_EQ(changes.indices()[1], kOutputGain);
}

TEST(ZvParameterValuesSnapshots, SelectStoresIntoEmptyRowsAndLoadsPopulatedOnes)
{
    Fixture f;
    f.values->setParameterValue(kOutputGain, 3.0, nullptr);
    f.values->selectSnapshot(0, 1, nullptr); // empty: stores
    EXPECT_TRUE(f.values->isSnapshotPopulated(0));
    // Filling an empty row leaves the live values alone, so there is nothing to undo.
    EXPECT_FALSE(f.values->canUndo());
    // Row B holds the same 3.0 at this point; the two rows differ only after the next line.
    f.values->selectSnapshot(1, 1, nullptr);
    f.values->setParameterValue(kOutputGain, -3.0, nullptr); // goes into row B
    f.values->selectSnapshot(0, 1, nullptr);                // populated: loads
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 3.0);
    EXPECT_EQ(f.values->getUndoTitle(), "Set Preset");
    // The depth is compared around both calls because selecting the active row again must not add
    // an undo step.
    const int depth = f.values->getUndoDepth();
    f.values->selectSnapshot(0, 2, nullptr); // already active: nothing, whatever the mode
    f.values->selectSnapshot(0, 1, nullptr);
    EXPECT_EQ(f.values->getUndoDepth(), depth);
    f.values->selectSnapshot(1, 1, nullptr);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), -3.0);

    // Undo brings back the active row together with the values. With the values alone, the next
    // edit would land in the wrong row.
    f.values->undo(); // back to A as it was
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 3.0);
    EXPECT_EQ(f.values->getActiveSnapshot(), 0);
}

TEST(ZvParameterValuesSnapshots, InvalidRowIndexesAreIgnored)
{
    Fixture f;
    // -1 and -2 are missing from this list because they are valid selections, none and the blend.
    // The bad numbers start right beside the valid range, at -3 and 2.
    const int bad[] = { -3, 2, 99, -1000 };
    for (const int row : bad)
    {
        f.values->selectSnapshot(row, 2, nullptr);
        f.values->storeSnapshot(row, f.values->getDefaultPreset(), nullptr);
        // The bad index is tried first as the source and then as the destination, each time with a
        // valid row on the other side.
        f.values->copySnapshot(row, 0, nullptr);
        f.values->copySnapshot(0, row, nullptr);
        EXPECT_EQ(f.values->getActiveSnapshot(), -1) << row;
        EXPECT_FALSE(f.values->isSnapshotPopulated(row)) << row;
    }
    // None counts as populated even in a fresh fixture, while the blend does not as long as the
    // rows are empty.
    EXPECT_TRUE(f.values->isSnapshotPopulated(-1));
    EXPECT_FALSE(f.values->isSnapshotPopulated(-2));
    f.values->selectSnapshot(-1, 2, nullptr); // "none" only switches
    EXPECT_FALSE(f.values->isSnapshotPopulated(0));
}

TEST(ZvParameterValuesSnapshots, SelectingTheBlendReappliesTheStoredPosition)
{
    Fixture f;
    f.values->selectSnapshot(-2, 0, nullptr); // rows empty: nothing, no undo step
    EXPECT_EQ(f.values->getActiveSnapshot(), -1);
    EXPECT_FALSE(f.values->canUndo());

    storeAB(f, { { kOutputGain, 0.0 } }, { { kOutputGain, 10.0 } });
    // No position has been set, so the initial 0.5 applies and gives 5, half way between 0 and 10.
    f.values->selectSnapshot(-2, 0, nullptr);
    EXPECT_EQ(f.values->getActiveSnapshot(), -2);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 5.0);
    f.designed.clear();
    // The blend is already active, so selecting it again must add nothing to the list that was
    // just cleared.
    f.values->selectSnapshot(-2, 0, nullptr);
    EXPECT_TRUE(f.designed.empty());
}

TEST(ZvParameterValuesSnapshots, StoreAndCopyIntoTheActiveRowApplyIt)
{
    Fixture f;
    // Mode 2 fills row A only. Row B stays empty until storeSnapshot writes to it below.
    f.values->selectSnapshot(0, 2, nullptr);
    ZvGenericPreset preset = productPreset();
    preset.setValue(fourCC("gain"), -5.0);
    preset.setUID(ZvGenericPreset::kUIDFlag | 5);
    f.values->storeSnapshot(1, preset, nullptr); // not active: row only
    EXPECT_TRUE(f.values->isSnapshotPopulated(1));
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 0.0);
    EXPECT_FALSE(f.values->canUndo());

    // The source comes first and the destination second. A is active, so the copy changes the live
    // values as well and takes one undo step.
    f.values->copySnapshot(1, 0, nullptr); // into the active row: applied, undoable
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), -5.0);
    EXPECT_EQ(f.values->getUndoDepth(), 1);
    f.values->undo();
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 0.0);
    // Leaving A and loading it again reads the row itself. The live values alone would not show
    // whether undo had restored the row too.
    f.values->selectSnapshot(1, 0, nullptr);
    f.values->selectSnapshot(0, 1, nullptr);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 0.0); // row A came back too

    preset.setValue(fourCC("gain"), 7.0);
    // A store into the active row also takes over the preset's id, which is checked below.
    f.values->storeSnapshot(0, preset, nullptr);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 7.0);
    EXPECT_EQ(f.values->getCurrentPresetId(), ZvGenericPreset::kUIDFlag | 5);
}

TEST(ZvParameterValuesSnapshots, SnapshotStateRoundTripsThroughAPresetPayload)
{
    Fixture source;
    storeAB(source, { { kOutputGain, -4.0 } }, { { kOutputGain, 8.0 }, { kAttackFreq1, 300.0 } });
    source.values->setCurrentPresetId(ZvGenericPreset::kUIDFlag | 3);
    // The two coordinates differ, so mixing them up on the way through the payload would show in
    // the checks below.
    source.values->setSnapshotBlend(0.75f, 0.25f, nullptr);
    source.values->setStringProperty("name", "Lead");
    ZvGenericPreset saved;
    source.values->getCurrentPreset(saved, true);

    Fixture target;
    target.values->applyPreset(saved, nullptr);
    EXPECT_EQ(payloadOf(target), payloadOf(source));
    EXPECT_EQ(target.values->getActiveSnapshot(), -2);
    EXPECT_FLOAT_EQ(target.values->getSnapshotBlend(0), 0.75f);
    EXPECT_FLOAT_EQ(target.values->getSnapshotBlend(1), 0.25f);
    // The live values are compared as well as the payload: the target has to sound like the source
    // and not just hold the same rows.
    EXPECT_EQ(target.currentValues(), source.currentValues());
    // Only the other properties stay in the store.
    EXPECT_EQ(target.values->getPropertyStore(), (nlohmann::json{ { "s_name", "Lead" } }));

    // A payload without the keys leaves the snapshots as they were.
    const nlohmann::json rowsBefore = payloadOf(target)["mSnapshots"];
    target.values->applyPreset(presetWithPayload({ { "s_name", "Other" } }), nullptr);
    EXPECT_EQ(payloadOf(target)["mSnapshots"], rowsBefore);
}

TEST(ZvParameterValuesSnapshots, SnapshotStateFromAPayloadIsNormalised)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        nlohmann::json payload;
        int rows;
        int active;
    };
    const std::vector<double> full(16, 2.0);
    // Odd sizes and ranges are repaired, not refused. One row is filled up to 2 and 1000 rows are
    // cut to 64. Id and populated lists follow the row count, so 4 ids become 2. An active row of
    // 7 or -5.5 becomes -1, while 1.9 loses its fraction and true counts as 1.
    const Case cases[] = {
        { "one row", { { "mSnapshots", { full } }, { "mSnapshotPopulated", { true } } }, 2, -1 },
        { "too many rows", { { "mSnapshots", std::vector<std::vector<double>>(1000, full) } }, 64, -1 },
        { "short rows", { { "mSnapshots", { { 2.0 }, { 2.0 } } }, { "mActiveSnapshot", 1 } }, 2, 1 },
        { "non-finite entries", { { "mSnapshots", { std::vector<double>(16, nan), full } } }, 2, -1 },
        { "active too large", { { "mActiveSnapshot", 7 } }, 2, -1 },
        { "active too small", { { "mActiveSnapshot", -5.5 } }, 2, -1 },
        { "active as float", { { "mActiveSnapshot", 1.9 } }, 2, 1 },
        { "active as bool", { { "mActiveSnapshot", true } }, 2, 1 },
        { "ids and bits too long", { { "mSnapshotsUIDs", { 1, 2, 3, 4 } }, { "mSnapshotPopulated", { true, true, true } } },
          2, -1 },
    };
    for (const Case& c : cases)
    {
        Fixture f;
        f.values->applyPreset(presetWithPayload(c.payload), nullptr);
        // Reading the state back through a new payload shows what was really kept, not what was
        // passed in.
        const nlohmann::json state = payloadOf(f);
        ASSERT_EQ(int(state["mSnapshots"].size()), c.rows) << c.what;
        EXPECT_EQ(int(state["mSnapshotsUIDs"].size()), c.rows) << c.what;
        EXPECT_EQ(int(state["mSnapshotPopulated"].size()), c.rows) << c.what;
        EXPECT_EQ(f.values->getActiveSnapshot(), c.active) << c.what;
        for (const auto& row : state["mSnapshots"])
        {
            // A hard assert, because a row of the wrong length makes the checks on its entries
            // pointless.
            ASSERT_EQ(row.size(), 16u) << c.what;
            for (const auto& v : row)
                EXPECT_TRUE(std::isfinite(v.get<double>())) << c.what;
        }
    }
    // Short rows and non-finite entries read as the parameters' defaults.
    Fixture f;
    // Row entries are in parameter order. Entry 0 is kept, entry 1 is not finite and becomes its
    // default of 100, and entry 8 is absent and becomes its default of -12.
    f.values->applyPreset(presetWithPayload({ { "mSnapshots", { std::vector<double>{ 1.0, nan }, full } } }), nullptr);
    const nlohmann::json row = payloadOf(f)["mSnapshots"][0];
    EXPECT_DOUBLE_EQ(row[0].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(row[1].get<double>(), 100.0);
    EXPECT_DOUBLE_EQ(row[8].get<double>(), -12.0);
}

TEST(ZvParameterValuesSnapshots, WrongKindsUnderSnapshotKeysThrowAndCommitNothing)
{
    struct Case
    {
        nlohmann::json payload;
        const char* text;
    };
    const std::vector<double> full(16, 2.0);
    // Wrong kinds are refused where wrong sizes are repaired. The populated list takes no numbers,
    // although the active row above accepts a boolean. The last case puts a valid active row
    // beside a null blend coordinate, so it fails if keys are committed one at a time.
    const Case cases[] = {
        { { { "mSnapshots", "rows" } }, "type must be array, but is string" },
        { { { "mSnapshots", { full, "row" } } }, "type must be array, but is string" },
        { { { "mSnapshots", { full, { 1.0, "x" } } } }, "type must be number, but is string" },
        { { { "mSnapshots", { full, full } }, { "mSnapshotsUIDs", 5 } }, "type must be array, but is number" },
        { { { "mSnapshots", { full, full } }, { "mSnapshotPopulated", { 1, 0 } } }, "type must be boolean, but is number" },
        { { { "mSnapshots", { full, full } }, { "mActiveSnapshot", "1" } }, "type must be number, but is string" },
        { { { "mActiveSnapshot", 1 }, { "mBlendY", nullptr } }, "type must be number, but is null" },
    };
    for (const Case& c : cases)
    {
        Fixture f;
        // Row A is filled and active beforehand, so a reset to the initial state would show up as
        // a change too.
        f.values->selectSnapshot(0, 2, nullptr);
        const nlohmann::json before = payloadOf(f);
        try
        {
            f.values->applyPreset(presetWithPayload(c.payload), nullptr);
            // Reached only when no exception was thrown; without it a payload that was wrongly
            // accepted could pass.
            ADD_FAILURE() << c.payload.dump();
        }
        catch (const nlohmann::json::type_error& e)
        {
            // 302 is the JSON library's id for reading a value as the wrong type.
            EXPECT_EQ(e.id, 302);
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
        EXPECT_EQ(payloadOf(f), before) << c.payload.dump();
        // The preset carries a gain of 1, so 0 shows that its plain values were held back along
        // with the payload.
        EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 0.0);
        EXPECT_EQ(f.values->getActiveSnapshot(), 0);
    }
}

TEST(ZvParameterValuesSnapshots, MovingTheBlendRecordsOneStepPerUndoGroup)
{
    Fixture f;
    storeAB(f, { { kOutputGain, 0.0 } }, { { kOutputGain, 10.0 } });
    // Two moves inside one group make one step, as when a control is dragged. The next group makes
    // a new step even though it is the same kind of change. storeAB itself adds none, so the depth
    // is 1 after the first group.
    f.values->beginUndoGroup();
    f.values->setSnapshotBlend(0.2f, 0.2f, nullptr);
    f.values->setSnapshotBlend(0.6f, 0.6f, nullptr);
    f.values->endUndoGroup();
    EXPECT_EQ(f.values->getUndoDepth(), 1);
    EXPECT_EQ(f.values->getUndoTitle(), "Set Snapshot Blend Amount");
    f.values->beginUndoGroup();
    f.values->setSnapshotBlend(0.9f, 0.9f, nullptr);
    f.values->endUndoGroup();
    EXPECT_EQ(f.values->getUndoDepth(), 2);

    // Takes back the second group only, which returns to the last position of the first group,
    // 0.6, and not to 0.2.
    f.values->undo();
    EXPECT_FLOAT_EQ(f.values->getSnapshotBlend(0), 0.6f);
    // Back to B, active before the first move, not the blend at its old position.
    f.values->undo();
    EXPECT_FLOAT_EQ(f.values->getSnapshotBlend(0), 0.5f);
    EXPECT_EQ(f.values->getActiveSnapshot(), 1);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 10.0);
    // Redo restores the position and the values that follow from it: 0.6 of the way from 0 to 10
    // is 6.
    f.values->redo();
    EXPECT_EQ(f.values->getActiveSnapshot(), -2);
    EXPECT_FLOAT_EQ(f.values->getSnapshotBlend(0), 0.6f);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 6.0);
}

TEST(ZvParameterValuesSnapshots, GestureFromTheBlendRecordsTheBlendFirst)
{
    Fixture f;
    storeAB(f, { { kOutputGain, 0.0 } }, { { kOutputGain, 10.0 } });
    f.values->setSnapshotBlend(0.3f, 0.3f, nullptr);
    // Clears the history of the setup, so the single undo below can only take back the gesture.
    f.values->clearUndoAndRedo();
    // Touching a parameter by hand ends the blend, since the values no longer match any position.
    // The active row becomes -1, not A or B.
    f.gesture(kWetDry, 40.0);
    EXPECT_EQ(f.values->getActiveSnapshot(), -1);
    f.values->undo();
    EXPECT_EQ(f.values->getActiveSnapshot(), -2);
    EXPECT_FLOAT_EQ(f.values->getSnapshotBlend(0), 0.3f);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kWetDry), 100.0);
    // The gesture and its undo together make a single call to the editor, the one for the touched
    // parameter.
    EXPECT_EQ(f.editor.calls, (std::vector<std::string>{ "parameter 13" }));
}

TEST(ZvParameterValuesSnapshots, PackedRecordsRoundTripAndCompare)
{
    Fixture source;
    storeAB(source, { { kOutputGain, -4.0 } }, { { kOutputGain, 8.0 } });
    source.values->setStringProperty("name", "Lead");
    source.values->setCurrentPresetId(ZvGenericPreset::kUIDFlag | 11);
    // The caller owns the returned record, hence the unique_ptr.
    std::unique_ptr<VekPlugInSnapshot> record(source.values->createSnapshot(true));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->productId, fourCC("GRT1"));
    EXPECT_EQ(record->manufacturerId, fourCC("ZVL "));
    // The record's timestamp field carries the preset id, which is how the id reaches the target
    // below.
    EXPECT_EQ(VekPlugInSnapshot::getTimestamp(record.get()), ZvGenericPreset::kUIDFlag | 11);
    EXPECT_TRUE(source.values->snapshotEqualsCurrent(record.get()));

    Fixture target;
    ParameterChangeList changes;
    target.values->applySnapshot(record.get(), &changes);
    EXPECT_EQ(target.currentValues(), source.currentValues());
    EXPECT_EQ(payloadOf(target), payloadOf(source));
    EXPECT_EQ(target.values->getCurrentPresetId(), ZvGenericPreset::kUIDFlag | 11);
    EXPECT_EQ(changes.count(), kCount); // fresh values: every parameter is dirty

    // Near values compare equal; the bypass never counts.
    std::unique_ptr<VekPlugInSnapshot> near(source.values->createSnapshot(false));
    near->values()[kOutputGain] += 0.00005;
    near->values()[kBypass] = 1.0;
    EXPECT_TRUE(source.values->snapshotEqualsCurrent(near.get()));
    EXPECT_TRUE(source.values->snapshotsEqual(record.get(), near.get()));
    near->values()[kOutputGain] += 0.001;
    EXPECT_FALSE(source.values->snapshotEqualsCurrent(near.get()));

    // A foreign-order copy is applied like the native one; another product's record is refused.
    std::unique_ptr<VekPlugInSnapshot> swapped(source.values->copySnapshotRecord(record.get()));
    // swapSnapshot reverses the byte order in place, so it works on a copy and the native record
    // stays usable for the refusal test below.
    source.values->swapSnapshot(swapped.get());
    // A swapped record fails this check in its present form, yet applySnapshot can still take it,
    // as the next lines show.
    EXPECT_FALSE(source.values->acceptsSnapshot(swapped.get()));
    Fixture again;
    again.values->applySnapshot(swapped.get(), nullptr);
    EXPECT_EQ(again.currentValues(), source.currentValues());

    TestGroltSet stereo(2);
    std::unique_ptr<Zv::IZvParameterValues> stereoValues(stereo.createParameterValues());
    EXPECT_FALSE(stereoValues->acceptsSnapshot(record.get()));
    // A refused record is ignored without an exception, so the gain keeps its default of 0 instead
    // of taking the record's 8.
    stereoValues->applySnapshot(record.get(), nullptr);
    EXPECT_DOUBLE_EQ(stereoValues->getParameterValue(kOutputGain), 0.0);
}

TEST(ZvParameterValuesSnapshots, DamagedTailLeavesTheValuesAsTheyWere)
{
    Fixture source;
    source.values->setStringProperty("name", "Lead");
    source.values->setParameterValue(kOutputGain, 9.0, nullptr);
    std::unique_ptr<VekPlugInSnapshot> record(source.values->createSnapshot(true));
    // The assert has to come first: the byte below is written right behind the last value, which
    // is inside the record only when it has a tail.
    ASSERT_TRUE(record && record->hasTail);
    // 0xC1 is never used in MessagePack.
    reinterpret_cast<unsigned char*>(record->values() + kCount)[0] = 0xC1;

    Fixture f;
    // The record's values are intact and hold a gain of 9. They still must not be applied when the
    // tail cannot be read, so values and properties change together or not at all.
    EXPECT_THROW(f.values->applySnapshot(record.get(), nullptr), nlohmann::json::parse_error);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 0.0);
    EXPECT_TRUE(f.values->getPropertyStore().is_null());
    // After the exception the object has to keep working: a normal change is still passed on,
    // exactly once.
    f.values->setValue(kOutputGain, 1.0);
    EXPECT_EQ(f.designed.size(), 1u);
}

TEST(ZvParameterValuesSnapshots, DefaultSnapshotHoldsDefaults)
{
    Fixture f;
    std::unique_ptr<VekPlugInSnapshot> empty(f.values->createDefaultSnapshot());
    EXPECT_FALSE(empty->hasTail);
    // Without a tail the record is a fixed part of 280 bytes followed by one 8-byte double per
    // parameter.
    EXPECT_EQ(VekPlugInSnapshot::getTotalLength(empty.get()), 280u + 8u * kCount);
    f.values->setParameterValue(kOutputGain, 9.0, nullptr);
    f.values->setStringProperty("name", "Lead");
    std::unique_ptr<VekPlugInSnapshot> record(f.values->createDefaultSnapshot());
    // Once the values hold a property the record gets a tail, but that tail reads back as null: it
    // describes the defaults and not the current name.
    EXPECT_TRUE(record->hasTail);
    EXPECT_EQ(VekPlugInSnapshot::getTimestamp(record.get()), 0u);
    EXPECT_DOUBLE_EQ(record->values()[kOutputGain], 0.0);
    EXPECT_DOUBLE_EQ(record->values()[kMixGain2], -12.0);
    EXPECT_TRUE(VekPlugInSnapshot::readTail(record.get()).is_null());
}

namespace
{
// The change list's last value for `index`, or NaN when it names it nowhere.
double lastChange(const ParameterChangeList& changes, int index)
{
    // NaN equals nothing, so a check against the result fails when the index is missing from the
    // list. The loop does not stop at the first match, because a later entry replaces an earlier
    // one.
    double found = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < changes.count(); ++i)
        if (changes.indices()[i] == index)
            found = changes.values()[i];
    return found;
}
}

// "AB Blend" holds the blend position whenever the values are the blend, and every way into the blend tells
// its change list; a state that is no blend leaves the blended state.
TEST(ZvParameterValuesSnapshots, TheBlendParameterHoldsThePositionWhileBlended)
{
    Fixture f;
    storeAB(f, { { kWetDry, 30.0 } }, { { kWetDry, 80.0 } });
    f.values->beginUndoGroup();
    ParameterChangeList press;
    f.values->selectSnapshot(-2, 1, &press); // Blend: the stored position, 0.5 at first
    f.values->endUndoGroup();
    EXPECT_EQ(f.values->getActiveSnapshot(), -2);
    // Half way from 30 to 80 is 55; the move to 0.25 below gives 30 + 0.25 * 50 = 42.5.
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kWetDry), 55.0);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kBlend), 0.5);
    EXPECT_DOUBLE_EQ(lastChange(press, kBlend), 0.5);

    ParameterChangeList move;
    f.values->setSnapshotBlend(0.25f, 0.25f, &move);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kBlend), 0.25);
    EXPECT_DOUBLE_EQ(lastChange(move, kBlend), 0.25);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kWetDry), 42.5);

    // A saved blended state comes back blended at its position, whatever its stored "AB Blend" says.
    ZvGenericPreset blended;
    f.values->getCurrentPreset(blended, true);
    // Makes the stored parameter disagree with the saved position of 0.25, to show which of the
    // two wins.
    blended.setValue(fourCC("abBl"), 0.0);
    Fixture other;
    ParameterChangeList load;
    other.values->applyPreset(blended, &load);
    EXPECT_EQ(other.values->getActiveSnapshot(), -2);
    EXPECT_DOUBLE_EQ(other.values->getParameterValue(kBlend), 0.25);
    EXPECT_DOUBLE_EQ(lastChange(load, kBlend), 0.25);

    // A preset without snapshot state, and the factory defaults, are no blend: Blend goes off.
    ZvGenericPreset plain = productPreset();
    plain.setValue(fourCC("wetd"), 64.0);
    other.values->applyPreset(plain, nullptr);
    EXPECT_EQ(other.values->getActiveSnapshot(), -1);
    EXPECT_DOUBLE_EQ(other.values->getParameterValue(kWetDry), 64.0);
    // Blends again at a new position, so that the defaults are applied to a state that is still
    // blended.
    f.values->setSnapshotBlend(0.4f, 0.4f, nullptr);
    std::unique_ptr<VekPlugInSnapshot> defaults(f.values->createDefaultSnapshot());
    f.values->applySnapshot(defaults.get(), nullptr);
    EXPECT_EQ(f.values->getActiveSnapshot(), -1);

    // Undo of the Blend press brings B and its "AB Blend" back; redo the blend and its position.
    Fixture g;
    storeAB(g, { { kWetDry, 30.0 } }, { { kWetDry, 80.0 } });
    g.values->beginUndoGroup();
    g.values->selectSnapshot(-2, 1, nullptr);
    g.values->endUndoGroup();
    ParameterChangeList undo;
    g.values->undo(&undo);
    EXPECT_EQ(g.values->getActiveSnapshot(), 1);
    // Row B was stored with the blend parameter at 0, so undo has to bring back that 0 and report
    // it in the change list, or a display would stay at 0.5.
    EXPECT_DOUBLE_EQ(g.values->getParameterValue(kBlend), 0.0);
    EXPECT_DOUBLE_EQ(lastChange(undo, kBlend), 0.0);
    ParameterChangeList redo;
    g.values->redo(&redo);
    EXPECT_EQ(g.values->getActiveSnapshot(), -2);
    EXPECT_DOUBLE_EQ(g.values->getParameterValue(kBlend), 0.5);
    EXPECT_DOUBLE_EQ(lastChange(redo, kBlend), 0.5);
    EXPECT_DOUBLE_EQ(g.values->getParameterValue(kWetDry), 55.0);
}
