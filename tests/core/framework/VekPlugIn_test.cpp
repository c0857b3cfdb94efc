/*
 * Drives one plug-in through its public calls and checks what it reports to a recording
 * environment, host and editor. OwnArrayFixture gives the type a static table and no parameter
 * values, so the plug-in keeps values in its own array; ValuesFixture supplies the product's
 * values, which snapshots, presets, undo and blending build on. Notices carry flag 0 for a
 * parameter change and 1 for a preset. The last tests add event sources made through the shared
 * maker, which SourceMakerScope installs and clears.
 */
#include "core/framework/VekPlugIn.h"

#include "core/framework/ZvPluginParameterTarget.h"
#include "core/log/ZvDebugLog.h"
#include "core/parameters/ParameterChangeList.h"
#include "core/undo/TezUndoManager.h"
#include "tests/core/PlugInTestSupport.h"
#include "tests/core/StubEventSource.h"
#include "tests/core/ValuesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace plugintest;

namespace
{
// Shared by the whole program, so a test sets it to 0 before counting.
int recordedValueCalls = 0;
void countSet(IVekPlugIn*, int, int, double) { ++recordedValueCalls; }

// The numbers after the texts start with minimum, maximum and default: Gain runs from -24 to 24
// and starts at 3, Mix from 0 to 100 and starts at 50. Mix has no set callback, so changing it
// leaves the counter alone.
const VekPlugInParameter kTable[] = {
    { "Bypass", nullptr, "", nullptr, nullptr, 0, 1, 0, 0, 1, 1, fourCC("mbyp"), 0, 0, countSet, 0, 1, 0, nullptr, 0, 0 },
    { "Gain", nullptr, "dB", nullptr, nullptr, -24, 24, 3, 0, 0.1, 1, fourCC("gain"), 0, 0, countSet, 0, 1, 0, nullptr, 0, 0 },
    { "Mix", nullptr, "%", nullptr, nullptr, 0, 100, 50, 0, 1, 10, fourCC("mix "), 0, 0, nullptr, 0, 1, 0, nullptr, 0, 0 },
};

// The product's values; applyPreset can be armed to fail after it has changed the values.
class FailingValues : public Zv::ZvGrolt_ParameterValues
{
public:
    // armed points at the fixture's flag, so a test can arm the failure after the plug-in has
    // already made its values. The flag must outlive this object.
    FailingValues(Zv::IZvParameterSet* set, bool* armed) : Zv::ZvGrolt_ParameterValues(set, 44100.0, 1), armed(armed) {}
    void applyPreset(const ZvGenericPreset& preset, ParameterChangeList* changes) override
    {
        // The base applies the preset first, so the throw comes when the values are already
        // changed. A plug-in that merely caught the exception would be left with the new values.
        Zv::ZvGrolt_ParameterValues::applyPreset(preset, changes);
        if (*armed)
        {
            *armed = false;
            // The flag was cleared before this throw, so a single call fails and the next one
            // succeeds.
            throw std::runtime_error("damaged payload");
        }
    }

private:
    bool* armed;
};

// makeValues stays unset here, which is what puts the plug-in on its own array. The plug-in comes
// last in the struct and is destroyed before the type and environment it points to.
struct OwnArrayFixture : ::testing::Test
{
    StubType type;
    RecordingEnvironment environment;
    std::unique_ptr<VekPlugIn> plugIn;
    void SetUp() override
    {
        type.table = kTable;
        type.tableCount = 3;
        plugIn = std::make_unique<VekPlugIn>(&type, nullptr, &environment);
    }
};

struct ValuesFixture : ::testing::Test
{
    valuestest::TestGroltSet set{ 1 };
    StubType type;
    RecordingEnvironment environment;
    bool failNextPreset = false;
    std::unique_ptr<VekPlugIn> plugIn;
    void SetUp() override
    {
        type.makeValues = [this] { return new FailingValues(&set, &failNextPreset); };
        plugIn = std::make_unique<VekPlugIn>(&type, nullptr, &environment);
        // Drops whatever construction reported, so a test counts just the notices it causes.
        environment.notices.clear();
    }
};
}

TEST_F(OwnArrayFixture, WorksOnItsOwnArrayWithoutValues)
{
    EXPECT_EQ(plugIn->getNumParameters(), 3);
    // 3.0 is the default from the table. Indexes 3 and -1 lie outside its three rows and read as
    // 0.0.
    EXPECT_EQ(plugIn->getParameterValue(1), 3.0);
    EXPECT_EQ(plugIn->getParameterValue(3), 0.0);
    EXPECT_EQ(plugIn->getParameterValue(-1), 0.0);

    recordedValueCalls = 0;
    plugIn->setParameterValue(1, 6.0);
    EXPECT_EQ(plugIn->getParameterValue(1), 6.0);
    // One set leads to one callback and one notice that names the changed index.
    EXPECT_EQ(recordedValueCalls, 1);
    ASSERT_EQ(environment.notices.size(), 1u);
    EXPECT_EQ(environment.notices[0].indices, std::vector<std::int32_t>{ 1 });
    EXPECT_EQ(environment.notices[0].flag, 0);

    EXPECT_EQ(plugIn->getBypassIndex(), 0);
    plugIn->setBypass(true);
    EXPECT_TRUE(plugIn->isBypassed());

    // A snapshot of the own array goes back in after other changes.
    std::unique_ptr<VekPlugInSnapshot> snapshot(plugIn->createSnapshot(0));
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(plugIn->acceptsSnapshot(snapshot.get()));
    // The snapshot was taken with Mix at its default of 50. Moving it to 10 makes the comparison
    // fail, and applying the snapshot brings back 50 and equality.
    plugIn->setParameterValue(2, 10.0);
    EXPECT_FALSE(plugIn->snapshotEqualsCurrent(snapshot.get()));
    plugIn->applySnapshot(snapshot.get());
    EXPECT_EQ(plugIn->getParameterValue(2), 50.0);
    EXPECT_TRUE(plugIn->snapshotEqualsCurrent(snapshot.get()));
}

TEST_F(OwnArrayFixture, OperationsThatNeedValuesAnswerNeutrally)
{
    EXPECT_EQ(plugIn->normalizedToValue(1, 0.5), 0.0);
    // On a linear scale from -24 to 24, the value 0.5 would come out near 0.51, so the 0 shows
    // that nothing is converted without values.
    EXPECT_EQ(plugIn->valueToNormalized(1, 0.5), 0.0);
    EXPECT_TRUE(plugIn->getBlendLists().empty());
    // There is no result to check; the call just has to return when there are no values to print.
    plugIn->dumpDefaultValues();
    EXPECT_EQ(plugIn->getSnapshotBlend(0), 0.5f);
    // Empty, unlike the "Nothing to Undo" that a plug-in with values answers when its history is
    // empty.
    EXPECT_EQ(plugIn->getUndoTitle(), "");
    EXPECT_EQ(plugIn->getActiveSnapshot(), -1);
    EXPECT_EQ(plugIn->getCurrentPreset(1).getValueCount(), 0u);
}

TEST_F(OwnArrayFixture, DisplayTitle)
{
    struct Case
    {
        const char *a, *b, *c, *expected;
    };
    // The first caption and " > " are always there, even when empty. The other two follow, with a
    // space between them only if both have text.
    const Case cases[] = {
        { "", "", "", " > " },
        { "Track", "Insert", "", "Track > Insert" },
        { "Track", "", "Slot", "Track > Slot" },
        { "Track", "Insert", "Slot", "Track > Insert Slot" },
    };
    for (const auto& c : cases)
    {
        plugIn->setCaption1(c.a);
        plugIn->setCaption2(c.b);
        plugIn->setCaption3(c.c);
        EXPECT_EQ(plugIn->getDisplayTitle(), c.expected) << c.a << "|" << c.b << "|" << c.c;
    }
}

TEST_F(OwnArrayFixture, ChannelsConnectionsAndUncheckedIndexes)
{
    RecordingHost host;
    plugIn->setProcessingHost(&host);
    // Never-connected channels read as the host's unconnected slot.
    EXPECT_EQ(plugIn->getInputSlot(0), 0);
    EXPECT_FALSE(plugIn->isOutputConnected(1));

    plugIn->connectInput(1, 5);
    plugIn->connectOutput(0, 7);
    // Slot 0 counts as unconnected, so the output reads back 0 and still reports no connection.
    plugIn->connectOutput(1, 0);
    EXPECT_TRUE(plugIn->isInputConnected(1));
    EXPECT_EQ(plugIn->getInputSlot(1), 5);
    EXPECT_TRUE(plugIn->isOutputConnected(0));
    EXPECT_FALSE(plugIn->isOutputConnected(1));
    EXPECT_EQ(plugIn->getOutputSlot(1), 0);

    plugIn->connectInput(2, 9); // outside the count: nothing
    // A channel outside the current count gives -1, which sets it apart from an existing channel
    // on slot 0.
    EXPECT_EQ(plugIn->getInputSlot(2), -1);
    EXPECT_FALSE(plugIn->isInputConnected(-1));
    EXPECT_EQ(plugIn->getInputChannelRole(2), -1);
    EXPECT_STREQ(plugIn->getOutputChannelName(-1), "");

    // 11 is the code whose error text is "Unsupported I/O Configuration for Plugin"; 0 means the
    // change was accepted.
    EXPECT_EQ(plugIn->setChannelConfig(3, 2), 11);
    EXPECT_EQ(plugIn->setChannelConfig(1, 1), 0);
    EXPECT_EQ(plugIn->getNumInputs(), 1);
    // With one input left, channel 1 is out of range and reads -1, but its slot is remembered and
    // shows again once the count is back at 2.
    EXPECT_EQ(plugIn->getInputSlot(1), -1);
    EXPECT_EQ(plugIn->setChannelConfig(2, 2), 0);
    EXPECT_EQ(plugIn->getInputSlot(1), 5); // kept through the change
    EXPECT_TRUE(plugIn->isOutputConnected(0));

    EXPECT_EQ(plugIn->getMeterRecord(0), nullptr);
    EXPECT_EQ(plugIn->updateMeters(), 0);
    // The host is a local of this test while the plug-in belongs to the fixture, so it must be
    // detached before the host goes out of scope.
    plugIn->setProcessingHost(nullptr);
}

TEST_F(OwnArrayFixture, ProcessingHostSequences)
{
    RecordingHost host;
    // Without a host this is just a wish. The buffer is allocated when the host is attached, which
    // is the single allocation counted below.
    plugIn->setAnalysisBufferEnabled(1);
    EXPECT_EQ(plugIn->setProcessingHost(&host), 0);
    ASSERT_NE(plugIn->getIOConnectionController(), nullptr);
    EXPECT_EQ(host.allocations, 1);
    VekRemoteBlock own = plugIn->allocateRemoteBuffer(16, "own");
    ASSERT_NE(own, nullptr);

    // The same host again: controller and blocks stay, the analysis buffer is not made twice.
    ZvIOConnectionController* controller = plugIn->getIOConnectionController();
    EXPECT_EQ(plugIn->setProcessingHost(&host), 0);
    EXPECT_EQ(plugIn->getIOConnectionController(), controller);
    // Two in total: the analysis buffer and the block named "own". Attaching the same host again
    // adds none.
    EXPECT_EQ(host.allocations, 2);
    EXPECT_EQ(plugIn->getRemoteBuffers().size(), 2u);

    // Detaching frees every block and forgets the analysis handle.
    plugIn->setProcessingHost(nullptr);
    EXPECT_EQ(host.frees, 2);
    EXPECT_TRUE(plugIn->getRemoteBuffers().empty());
    EXPECT_EQ(plugIn->getAnalysisBuffer(), nullptr);
    EXPECT_EQ(plugIn->getIOConnectionController(), nullptr);

    // Null on a plug-in without a host frees nothing.
    plugIn->setProcessingHost(nullptr);
    EXPECT_EQ(host.frees, 2);
    // 6 is the code for "No host available".
    EXPECT_EQ(plugIn->readPlugInState(0, 4, nullptr), 6);
}

TEST_F(ValuesFixture, SetParameterValueRangeAndNotices)
{
    const double before = plugIn->getParameterValue(valuestest::kWetDry);
    // The count itself is the first index out of range. Neither this call nor the one with -1
    // changes a value or sends a notice.
    plugIn->setParameterValue(plugIn->getNumParameters(), 1.0);
    plugIn->setParameterValue(-1, 1.0);
    EXPECT_TRUE(environment.notices.empty());
    EXPECT_EQ(plugIn->getParameterValue(valuestest::kWetDry), before);

    plugIn->setParameterValue(valuestest::kWetDry, before); // no change, still reported
    ASSERT_EQ(environment.notices.size(), 1u);
    EXPECT_EQ(environment.notices[0].flag, 0);

    // An unknown id gives -1 and no notice, so the count stays at 1.
    EXPECT_EQ(plugIn->setParameterValueById(fourCC("none"), 1.0), -1);
    EXPECT_EQ(environment.notices.size(), 1u);
}

TEST_F(ValuesFixture, BlendParameterMovesTheBlend)
{
    // The steps up to the clear leave snapshot 0 with wet/dry at 0 and snapshot 1 with it at 100.
    // The notices they cause are then dropped, so that the blend's own can be counted.
    plugIn->setParameterValue(valuestest::kWetDry, 0.0);
    plugIn->selectSnapshot(0, 2);
    plugIn->selectSnapshot(-1, 0);
    plugIn->setParameterValue(valuestest::kWetDry, 100.0);
    plugIn->selectSnapshot(1, 2);
    environment.notices.clear();

    plugIn->setParameterValue(valuestest::kBlend, 0.5);
    // -2 stands for a position between snapshots, as opposed to -1 for no active one. Halfway from
    // 0 to 100 gives 50.
    EXPECT_EQ(plugIn->getActiveSnapshot(), -2);
    EXPECT_NEAR(plugIn->getParameterValue(valuestest::kWetDry), 50.0, 1e-9);
    ASSERT_EQ(environment.notices.size(), 1u);
    const auto& notice = environment.notices[0];
    EXPECT_EQ(notice.flag, 0);
    // Only the blend parameter was set, yet the one notice also lists the wet/dry value that moved
    // with it.
    EXPECT_NE(std::find(notice.indices.begin(), notice.indices.end(), valuestest::kWetDry), notice.indices.end());
}

TEST_F(ValuesFixture, PresetsAndLocators)
{
    ZvGenericPreset preset = valuestest::productPreset();
    preset.setValue(plugIn->getParameterId(valuestest::kWetDry), 25.0);
    preset.setUID(ZvGenericPreset::kUIDFlag | 42);
    plugIn->applyPreset(preset);
    ASSERT_FALSE(environment.notices.empty());
    // The last notice is the one that matters, as applying a preset may send more than one.
    EXPECT_EQ(environment.notices.back().flag, 1);
    EXPECT_NEAR(plugIn->getParameterValue(valuestest::kWetDry), 25.0, 1e-9);
    EXPECT_EQ(plugIn->getCurrentPresetId().toUID(), ZvGenericPreset::kUIDFlag | 42);

    // A UID of 0 names no preset, so applying it also clears the locator left by the preset
    // before.
    preset.setUID(0);
    plugIn->applyPreset(preset);
    EXPECT_FALSE(plugIn->getCurrentPresetId().valid);

    plugIn->setCurrentPresetId(SettingLocator{ 5, 7, true, 0 });
    // The first number goes into the upper 32 bits and the second into the lower: 5 and 7 give
    // 21474836487.
    EXPECT_EQ(plugIn->getCurrentPreset(0).getUID(), (std::uint64_t(5) << 32) + 7);

    // This id leaves no valid locator and reads back as 0. The flag by itself also reads back as
    // 0, while the flag with 9 comes back unchanged.
    plugIn->setCurrentPresetUniqueId(ZvGenericPreset::kUIDFlag + 1);
    EXPECT_FALSE(plugIn->getCurrentPresetId().valid);
    EXPECT_EQ(plugIn->getCurrentPresetUniqueId(), 0u);
    plugIn->setCurrentPresetUniqueId(ZvGenericPreset::kUIDFlag);
    EXPECT_EQ(plugIn->getCurrentPresetId().toUID(), 0u);
    plugIn->setCurrentPresetUniqueId(ZvGenericPreset::kUIDFlag | 9);
    EXPECT_EQ(plugIn->getCurrentPresetUniqueId(), ZvGenericPreset::kUIDFlag | 9);
}

TEST_F(ValuesFixture, ApplySnapshotTakesAGenericPresetAsApplyPreset)
{
    ZvGenericPreset preset = valuestest::productPreset();
    preset.setValue(plugIn->getParameterId(valuestest::kWetDry), 30.0);
    preset.setUID(ZvGenericPreset::kUIDFlag | 3);
    plugIn->applySnapshot(reinterpret_cast<const VekPlugInSnapshot*>(&preset));
    EXPECT_NEAR(plugIn->getParameterValue(valuestest::kWetDry), 30.0, 1e-9);
    // Flag 1 and the UID below show that the call did what applyPreset does, and not just that the
    // value arrived.
    EXPECT_EQ(environment.notices.back().flag, 1);
    EXPECT_EQ(plugIn->getCurrentPresetUniqueId(), ZvGenericPreset::kUIDFlag | 3);
}

TEST_F(ValuesFixture, FailedPresetLeavesThePreviousState)
{
    plugIn->setParameterValue(valuestest::kWetDry, 40.0);
    plugIn->setCurrentPresetUniqueId(ZvGenericPreset::kUIDFlag | 5);
    ZvGenericPreset preset = valuestest::productPreset();
    preset.setValue(plugIn->getParameterId(valuestest::kWetDry), 80.0);
    preset.setUID(ZvGenericPreset::kUIDFlag | 2);
    environment.notices.clear();

    // FailingValues writes 80 before it throws, so reading 40 afterwards proves that the plug-in
    // put the old values back. The old preset id must stay as well, and the exception must not
    // leave applyPreset.
    failNextPreset = true;
    EXPECT_NO_THROW(plugIn->applyPreset(preset));
    EXPECT_NEAR(plugIn->getParameterValue(valuestest::kWetDry), 40.0, 1e-9);
    EXPECT_EQ(plugIn->getCurrentPresetUniqueId(), ZvGenericPreset::kUIDFlag | 5);
    // Even the failed attempt sends a notice with flag 1, and exactly one.
    ASSERT_EQ(environment.notices.size(), 1u);
    EXPECT_EQ(environment.notices[0].flag, 1);
}

// Hosts restore states often: each restore stays one undo step, and the history stays bounded.
TEST_F(ValuesFixture, RestoredStatesKeepTheUndoHistoryBounded)
{
    int gestures = 0;
    type.makeEditor = [&gestures](int, IVekPlugIn* p) { return new RecordingEditor(p, &gestures); };
    std::unique_ptr<IZvPlugInUI> editor(plugIn->createEditor(0));
    const int before = plugIn->getUndoCount();
    ZvGenericPreset state = valuestest::productPreset();
    plugIn->applyPreset(state);
    EXPECT_EQ(plugIn->getUndoCount(), before + 1);
    for (int i = 0; i < 1000; ++i)
    {
        // The last two rounds, 998 and 999, set 98 and 99, so one undo must lead back to 98.
        state.setValue(plugIn->getParameterId(valuestest::kWetDry), i % 100);
        plugIn->applyPreset(state);
    }
    // More restores than the limit leave the count at the limit. The newest steps are the ones
    // kept, as the undo below shows.
    EXPECT_EQ(plugIn->getUndoCount(), TezUndoManager::kDefaultMaxSteps);
    plugIn->undo();
    EXPECT_NEAR(plugIn->getParameterValue(valuestest::kWetDry), 98.0, 1e-9) << "undo still restores the state before";
}

TEST_F(ValuesFixture, UndoTitlesAndEditorLifetime)
{
    EXPECT_EQ(plugIn->getUndoTitle(), "Nothing to Undo");
    EXPECT_EQ(plugIn->getRedoTitle(), "Nothing to Redo");

    int gestures = 0;
    type.makeEditor = [&gestures](int, IVekPlugIn* p) { return new RecordingEditor(p, &gestures); };
    std::unique_ptr<IZvPlugInUI> editor(plugIn->createEditor(0));
    ASSERT_TRUE(editor);

    const double before = plugIn->getParameterValue(valuestest::kWetDry);
    // Begin and end enclose the change, which makes it a single undo step.
    plugIn->beginParameterEdit(valuestest::kWetDry);
    plugIn->setParameterValue(valuestest::kWetDry, 70.0);
    plugIn->endParameterEdit(valuestest::kWetDry);
    ASSERT_TRUE(plugIn->canUndo());
    // Found at position 0, so the title starts with "Undo "; a length above 5 means a description
    // follows.
    EXPECT_EQ(plugIn->getUndoTitle().rfind("Undo ", 0), 0u);
    EXPECT_GT(plugIn->getUndoTitle().size(), 5u);

    plugIn->undo();
    // Undo went through the editor, which counted one gesture. The count must still be 1 after the
    // redo at the end, when the editor no longer exists.
    EXPECT_EQ(gestures, 1);
    EXPECT_NEAR(plugIn->getParameterValue(valuestest::kWetDry), before, 1e-9);

    // Once the editor is gone, redo re-applies nothing through it (and reaches no deleted object).
    editor.reset();
    // Destroying the editor makes the plug-in forget it, so no dangling pointer is left for redo
    // to use.
    EXPECT_EQ(plugIn->getEditor(), nullptr);
    plugIn->redo();
    EXPECT_EQ(gestures, 1);
}

namespace
{
using FakeSource = StubEventSource;

// Installs the maker for the length of a scope. The destructor sets it to null and does not bring
// back an earlier one, so these scopes must not be nested.
struct SourceMakerScope
{
    SourceMakerScope()
    {
        eventSourceMaker() = [](const nlohmann::json& c) -> std::unique_ptr<ZvGenericEventSource> {
            // The maker refuses JSON without "cc" by returning null, which the "no source" case
            // below depends on.
            if (!c.is_object() || !c.contains("cc"))
                return nullptr;
            return std::make_unique<FakeSource>(c);
        };
    }
    ~SourceMakerScope() { eventSourceMaker() = nullptr; }
};
}

TEST_F(ValuesFixture, ParameterTargets)
{
    ZvPluginParameterTarget* target = plugIn->getParameterTarget(valuestest::kWetDry);
    ASSERT_NE(target, nullptr);
    // Index and id lead to the same object on every call, so an event source set through one is
    // found through the other.
    EXPECT_EQ(plugIn->getParameterTarget(valuestest::kWetDry), target);
    EXPECT_EQ(plugIn->getParameterTargetById(plugIn->getParameterId(valuestest::kWetDry)), target);
    EXPECT_EQ(plugIn->getParameterTarget(plugIn->getNumParameters()), nullptr);
    EXPECT_EQ(plugIn->getParameterTargetById(fourCC("none")), nullptr);
    EXPECT_EQ(target->getParameterIndex(), valuestest::kWetDry);
}

TEST_F(ValuesFixture, MidiMapSurvivesSnapshotOnAFreshPlugIn)
{
    SourceMakerScope maker;
    const std::uint32_t id = plugIn->getParameterId(valuestest::kWetDry);
    plugIn->getParameterTargetById(id)->setEventSource(std::make_unique<FakeSource>(nlohmann::json{ { "cc", 7 } }));
    std::unique_ptr<VekPlugInSnapshot> snapshot(plugIn->createSnapshot(1));
    ASSERT_TRUE(snapshot);

    // Starts without assignments, so a source found after applySnapshot can only have come from
    // the snapshot. The maker must be installed by then, as it builds the source from the saved
    // JSON.
    VekPlugIn fresh(&type, nullptr, &environment);
    fresh.applySnapshot(snapshot.get());
    ZvPluginParameterTarget* restored = fresh.getParameterTargetById(id);
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored->getEventSourceSlot(), nullptr);
    EXPECT_EQ(restored->getEventSourceSlot()->toJson(), (nlohmann::json{ { "cc", 7 } }));
    char name[64] = {};
    fresh.getParameterName(valuestest::kWetDry, name, sizeof name);
    // The restored source has been given the parameter's name. The cast holds because the maker
    // installed here produces nothing but StubEventSource objects.
    EXPECT_EQ(static_cast<StubEventSource*>(restored->getEventSourceSlot())->name, name);
}

TEST_F(ValuesFixture, MidiMapOddShapesAreReadSafely)
{
    SourceMakerScope maker;
    struct Case
    {
        const char* label;
        nlohmann::json map;
    };
    // The first two are no objects at all, the third has keys shorter than a four-character code,
    // and the last has a full key whose content the maker turns down.
    const Case cases[] = {
        { "array", nlohmann::json::array({ { { "cc", 1 } } }) },
        { "number", 5 },
        { "short names", nlohmann::json{ { "g", { { "cc", 1 } } }, { "", { { "cc", 2 } } } } },
        { "no source", nlohmann::json{ { "mbyp", { { "note", 1 } } } } },
    };
    for (const auto& c : cases)
    {
        ZvPluginParameterTarget* before = plugIn->getParameterTarget(0);
        // Puts a known source in place before each map, so an empty slot afterwards shows that
        // even an unusable map clears the old assignments.
        before->setEventSource(std::make_unique<FakeSource>(nlohmann::json{ { "cc", 9 } }));
        plugIn->getParameterValues()->setJsonProperty("parameterMap", c.map);
        plugIn->updateParameterControllerMapFromProperty();
        // Asked for again, so the check looks at the target in use after the update.
        ZvPluginParameterTarget* after = plugIn->getParameterTarget(0);
        EXPECT_EQ(after->getEventSourceSlot(), nullptr) << c.label;
    }
}
