/*
 * Exercises the value store of a plug-in through its public calls: setting values, accumulating
 * and flushing updates, undo gestures, properties, snapshots and presets. Each test builds its own
 * Fixture, so no state passes between tests. A flush adds one coefficient set to the fixture's
 * designed vector; its size therefore counts flushes and its last element shows what the newest
 * one computed. Several tests clear dirty marks or that vector after their setup, because
 * otherwise the setup's own effects would be counted. Undo, preset and snapshot checks compare the
 * state before and after an operation, including what must stay untouched when input is refused.
 */
#include "tests/core/ValuesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

using namespace valuestest;

namespace
{
// NaN compares false with both bounds, so a clamp built from comparisons alone can pass it on; it
// needs a finiteness check of its own.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
}

TEST(ZvParameterValues, StartsAtDefaultsAllDirty)
{
    Fixture f;
    EXPECT_EQ(f.values->getNumParameters(), kCount);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kAttackFreq1), 100.0);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kMixGain2), -12.0);
    // kCount is one past the last index. Reading there, or by an id that no parameter has, must
    // give 0.0.
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kCount), 0.0);
    EXPECT_DOUBLE_EQ(f.values->getParameterValueById(fourCC("zzzz")), 0.0);
    EXPECT_TRUE(f.values->isAllDirty());
    EXPECT_TRUE(f.values->isDirty(kBlend));
    EXPECT_EQ(f.values->getNumSnapshots(), 2);
    // -1 stands for no snapshot selected; 0 is already a real row, as selectSnapshot(0, ...) shows
    // in later tests.
    EXPECT_EQ(f.values->getActiveSnapshot(), -1);
    EXPECT_EQ(f.values->getBypassIndex(), kBypass);
    // With no undo step recorded the title is this fixed word, not an empty string.
    EXPECT_EQ(f.values->getUndoTitle(), "Unknown");
}

TEST(ZvParameterValues, SetValueClampsMarksChangesAndAlwaysFlushes)
{
    Fixture f;
    // A new store has everything marked dirty, so the marks go first; otherwise isDirty below
    // would hold without setValue having done anything.
    f.values->clearAllDirtyBits();
    f.values->setValue(kAttackFreq1, 1000.0);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kAttackFreq1), 440.0);
    // The set above has already flushed, yet the mark is still there: a flush does not clear dirty
    // marks, the caller does.
    EXPECT_TRUE(f.values->isDirty(kAttackFreq1));
    EXPECT_EQ(f.designed.size(), 1u);

    f.values->clearDirty(kAttackFreq1);
    // 440 is what the clamp stored for 1000, so nothing changes and no mark appears, but the
    // design count still goes from 1 to 2.
    f.values->setValue(kAttackFreq1, 440.0);
    EXPECT_FALSE(f.values->isDirty(kAttackFreq1));
    EXPECT_EQ(f.designed.size(), 2u);

    f.values->setValue(kCount + 3, 1.0); // out of range: ignored, still flushed
    EXPECT_EQ(f.designed.size(), 3u);
}

TEST(ZvParameterValues, NonFiniteValuesNeverReachTheDesign)
{
    const double bad[] = { kNaN, kInf, -kInf };
    for (const double v : bad)
    {
        // A new fixture for each bad value keeps the expected results at the defaults, whatever an
        // earlier pass did.
        Fixture f;
        f.values->setValue(kOutputGain, v);
        f.values->setParameterValue(kMixGain1, v, nullptr);
        // The array call is a separate way in, so it gets the same bad value as the two single
        // setters.
        const int indexes[] = { kWetDry };
        const double values[] = { v };
        f.values->setValues(1, indexes, values, nullptr);
        f.values->setParameterValue(kBlend, v, nullptr);
        // A rejected value leaves the default in place. An infinity is not clamped to the nearest
        // end of the range either.
        EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 0.0) << v;
        EXPECT_DOUBLE_EQ(f.values->getParameterValue(kMixGain1), 0.0) << v;
        EXPECT_DOUBLE_EQ(f.values->getParameterValue(kWetDry), 100.0) << v;
        EXPECT_DOUBLE_EQ(f.values->getParameterValue(kBlend), 0.0) << v;
        // The assertion has to stop the test here, because back() on an empty vector is undefined.
        ASSERT_FALSE(f.designed.empty());
        EXPECT_TRUE(std::isfinite(f.designed.back().outputGain));
        EXPECT_FLOAT_EQ(f.designed.back().wet, 1.0f);
    }
}

TEST(ZvParameterValues, NestedAccumulationFlushesOnceAtTheOuterEnd)
{
    Fixture f;
    f.values->beginAccumulate();
    // The depth is now 2. The first end takes it to 1 and must not flush; the second takes it to 0
    // and flushes everything set in between.
    f.values->beginAccumulate();
    f.values->setValue(kOutputGain, 6.0);
    f.values->setParameterValue(kWetDry, 50.0, nullptr);
    const double range[] = { 1.0, 2.0 };
    // The range fills consecutive indexes, so kOsc1 gets 1.0 and the index after it gets 2.0.
    f.values->setValueRange(kOsc1, range, 2);
    f.values->endAccumulate();
    EXPECT_TRUE(f.designed.empty());
    f.values->endAccumulate();
    ASSERT_EQ(f.designed.size(), 1u);
    // The wet share is the percentage over 100: 50 gives 0.5. This shows that the single design
    // already holds the values set while accumulating.
    EXPECT_FLOAT_EQ(f.designed[0].wet, 0.5f);

    try
    {
        f.values->endAccumulate();
        // FAIL returns from the test and throws nothing itself, so the handler below sees only
        // exceptions from endAccumulate.
        FAIL() << "unbalanced end did not throw";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "Unbalanced Accumulate/Flush Parameter Updates");
    }
    // The depth stayed at 0: the next set flushes at once.
    f.values->setValue(kOutputGain, 0.0);
    EXPECT_EQ(f.designed.size(), 2u);
}

// A range is taken whole or not at all: kOutputGain is a valid index, yet it stays at 0 when the
// run starting there would leave the set. A refused range does not flush, whereas setValue with a
// bad index does.
TEST(ZvParameterValues, SetValueRangeIgnoresRangesOutsideTheSet)
{
    Fixture f;
    const double values[] = { 5.0, 5.0, 5.0 };
    f.values->setValueRange(kOutputGain, values, 3); // runs past the end
    f.values->setValueRange(-1, values, 2);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 0.0);
    EXPECT_TRUE(f.designed.empty());
}

TEST(ZvParameterValues, ProductFlushDesignsOneNumberedSetPerChange)
{
    Fixture f;
    // Flushes without any change, so the first set shows the default parameters and gets number 1;
    // the three sets that follow get 2, 3 and 4.
    f.values->flushAll();
    f.values->setParameterValue(kOutputGain, 6.0, nullptr);
    f.values->setBypass(true, nullptr);
    f.values->setParameterValue(kOsc1, 0.0, nullptr);
    ASSERT_EQ(f.designed.size(), 4u);
    for (std::size_t i = 0; i < f.designed.size(); ++i)
        EXPECT_EQ(f.designed[i].sequence, int(i) + 1);

    const GroltCoefficients& defaults = f.designed[0];
    EXPECT_FLOAT_EQ(defaults.outputGain, 1.0f);
    EXPECT_FLOAT_EQ(defaults.wet, 1.0f);
    // Gains in dB become factors by 10^(dB/20): -12 dB gives about 0.251, and the 6 dB set below
    // gives about 1.995.
    EXPECT_FLOAT_EQ(defaults.osc2Gain, std::pow(10.0f, -12.0f / 20.0f));
    EXPECT_FLOAT_EQ(defaults.sampleRate, 44100.0f);
    EXPECT_NEAR(f.designed[1].outputGain, std::pow(10.0, 6.0 / 20.0), 1e-5);
    // Output Gain is still at 6 dB here. Bypass overrides it with a factor of 1 and the wet share
    // with 0, and leaves the parameters alone.
    EXPECT_FLOAT_EQ(f.designed[2].outputGain, 1.0f);
    EXPECT_FLOAT_EQ(f.designed[2].wet, 0.0f);
    EXPECT_TRUE(f.values->isBypassed());
    // A switched-off oscillator has a gain of exactly 0, hence the exact comparison. The switch
    // takes effect in the set even while bypass is on.
    EXPECT_EQ(f.designed[3].osc1Gain, 0.0f);
}

TEST(ZvParameterValues, SampleRateIsClampedAndOnlyANewRateRedesigns)
{
    struct Case
    {
        double rate;
        double stored;
        std::size_t designs;
    };
    // Finite rates are clamped to 44100 through 768000: 22050 lands on the current rate and so
    // designs nothing, while 1.0e6 becomes 768000. Positive infinity is ignored and does not
    // become 768000.
    const Case cases[] = {
        { 22050.0, 44100.0, 0 }, { 44100.0, 44100.0, 0 }, { kNaN, 44100.0, 0 },   { -kInf, 44100.0, 0 },
        { kInf, 44100.0, 0 },    { 96000.0, 96000.0, 1 }, { 1.0e6, 768000.0, 1 },
    };
    for (const Case& c : cases)
    {
        Fixture f;
        // Needed because a new store is all dirty; after this, isAllDirty tells whether the rate
        // change marked everything.
        f.values->clearAllDirty();
        f.values->setSampleRate(c.rate);
        EXPECT_DOUBLE_EQ(f.values->getSampleRate(), c.stored) << c.rate;
        EXPECT_EQ(f.designed.size(), c.designs) << c.rate;
        EXPECT_EQ(f.values->isAllDirty(), c.designs == 1) << c.rate;
        if (c.designs)
        {
            EXPECT_FLOAT_EQ(f.designed[0].sampleRate, float(c.stored));
        }
        // Sends a rate that ends up equal to the stored one. At 768000 the sum exceeds the limit,
        // so 2.0e6 is sent and clamps back to 768000; in the other cases the stored rate itself is
        // repeated. None may design again.
        f.values->setSampleRate(c.stored + 1.0 > 768000.0 ? 2.0e6 : c.stored);
        EXPECT_EQ(f.designed.size(), c.designs) << c.rate;
    }
}

TEST(ZvParameterValues, SetParameterValueReportsEverySetParameter)
{
    Fixture f;
    ParameterChangeList changes;
    f.values->setParameterValue(kOutputGain, 30.0, &changes);
    f.values->setParameterValue(kOutputGain, 24.0, &changes); // unchanged, still reported
    f.values->setParameterValue(kCount, 1.0, &changes);
    // Three calls give two entries: 30 is reported as the clamped 24, the repeated 24 is reported
    // again, and the index kCount is left out.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.indices()[0], kOutputGain);
    EXPECT_DOUBLE_EQ(changes.values()[0], 24.0);
    EXPECT_DOUBLE_EQ(changes.values()[1], 24.0);

    ParameterChangeList multi;
    // The first entry moves Wet/Dry from 100 to 50, the second finds it at 50 already, and the
    // third is no parameter, so one report remains. The array call thus reports differently from
    // setParameterValue above.
    const int indexes[] = { kWetDry, kWetDry, kCount + 1 };
    const double values[] = { 50.0, 50.0, 1.0 };
    f.values->setValues(3, indexes, values, &multi);
    ASSERT_EQ(multi.count(), 1); // only what changed
    EXPECT_EQ(multi.indices()[0], kWetDry);
}

TEST(ZvParameterValues, PropertyStoreKeepsKindsApart)
{
    Fixture f;
    f.values->setStringProperty("name", "Lead");
    f.values->setDataProperty("blob", { 0, 7, 255 });
    f.values->setJsonProperty("parameterMap", nlohmann::json{ { "gain", 3 } });

    std::string text;
    std::vector<std::uint8_t> bytes;
    nlohmann::json json;
    EXPECT_TRUE(f.values->getStringProperty("name", text));
    EXPECT_EQ(text, "Lead");
    EXPECT_TRUE(f.values->getDataProperty("blob", bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{ 0, 7, 255 }));
    EXPECT_TRUE(f.values->getJsonProperty("parameterMap", json));
    EXPECT_EQ(json["gain"], 3);
    // Names live per kind: the string "blob" does not exist.
    text = "stale";
    EXPECT_FALSE(f.values->getStringProperty("blob", text));
    // A failed read clears the output, so a caller that reuses a variable cannot mistake the old
    // text for the property.
    EXPECT_EQ(text, "");

    f.values->removeStringProperty("name");
    f.values->removeDataProperty("blob");
    f.values->removeJsonProperty("parameterMap");
    // The JSON library counts both null and an object without members as empty, so this does not
    // fix which of the two the store becomes.
    EXPECT_TRUE(f.values->getPropertyStore().empty());
}

TEST(ZvParameterValues, MissingJsonPropertyEmptiesTheOutputInItsOwnKind)
{
    Fixture f;
    const nlohmann::json outputs[] = { nlohmann::json{ { "a", 1 } }, nlohmann::json::array({ 1 }), "text", 5, true };
    // Copied by value because the call overwrites its output and the array is const.
    for (nlohmann::json out : outputs)
    {
        // Must be read before the call, since the output is replaced by it.
        const auto kind = out.type();
        EXPECT_FALSE(f.values->getJsonProperty("missing", out));
        EXPECT_EQ(out.type(), kind);
        // Building JSON from a type alone gives that type's default value: an object becomes {},
        // an array [], text an empty string, 5 becomes 0 and true becomes false.
        EXPECT_EQ(out, nlohmann::json(kind));
    }
    // Removing from an empty store does nothing.
    f.values->removeJsonProperty("missing");
    f.values->removeStringProperty("missing");
    // The store has to stay null; a removal that indexed the missing name could turn it into an
    // object.
    EXPECT_TRUE(f.values->getPropertyStore().is_null());
}

TEST(ZvParameterValues, PropertyOfTheWrongKindThrowsTheLibraryTypeError)
{
    Fixture f;
    ZvGenericPreset preset = productPreset();
    // The typed setters cannot store a wrong kind, so a preset payload brings it in. The prefixes
    // are the store's own keys: s_name is read as the string property "name", d_blob as the data
    // property "blob". applyPreset lets these entries through, and the error appears only on
    // reading.
    preset.setPayload({ { "s_name", 12 }, { "d_blob", "x" }, { "d_bad", { 1, 300 } } });
    f.values->applyPreset(preset, nullptr);

    std::string text = "kept";
    try
    {
        f.values->getStringProperty("name", text);
        FAIL();
    }
    catch (const nlohmann::json::type_error& e)
    {
        // 302 is the JSON library's id for reading a value as a type it does not have. The text is
        // searched for a part only, so its prefix may vary.
        EXPECT_EQ(e.id, 302);
        EXPECT_NE(std::string(e.what()).find("type must be string, but is number"), std::string::npos);
    }
    // A throwing read leaves the output as it was, while a read of a missing property clears it.
    EXPECT_EQ(text, "kept");
    std::vector<std::uint8_t> bytes;
    try
    {
        f.values->getDataProperty("blob", bytes);
        FAIL();
    }
    catch (const nlohmann::json::type_error& e)
    {
        EXPECT_EQ(e.id, 302);
        EXPECT_NE(std::string(e.what()).find("type must be array, but is string"), std::string::npos);
    }
    // Numbers that are not bytes read as a missing property.
    bytes = { 1 };
    EXPECT_FALSE(f.values->getDataProperty("bad", bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(ZvParameterValues, GestureRecordsOneUndoStepWithThePreviousValue)
{
    Fixture f;
    // Starts the gesture that joins the following sets into one undo step. The step keeps the
    // value from before the touch, 0, and the last one, -6; -2 and -4 cannot be reached by undo or
    // redo.
    f.values->beginParameterEdit(kMixGain1);
    EXPECT_TRUE(f.values->isParameterTouched(kMixGain1));
    f.values->setParameterValue(kMixGain1, -2.0, nullptr);
    f.values->setParameterValue(kMixGain1, -4.0, nullptr);
    f.values->setParameterValue(kMixGain1, -6.0, nullptr);
    // The title is available before the gesture ends, while the parameter is still touched.
    EXPECT_EQ(f.values->getUndoTitle(), "Set Osc 1 Mix Gain");
    f.values->endParameterEdit(kMixGain1);
    EXPECT_FALSE(f.values->isParameterTouched(kMixGain1));
    EXPECT_EQ(f.values->getUndoDepth(), 1);

    f.values->undo();
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kMixGain1), 0.0);
    EXPECT_EQ(f.values->getRedoTitle(), "Set Osc 1 Mix Gain");
    EXPECT_FALSE(f.values->canUndo());
    f.values->redo();
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kMixGain1), -6.0);
    // Replaying a step must not leave the parameter touched, or it would look as if a gesture were
    // still in progress.
    EXPECT_FALSE(f.values->isParameterTouched(kMixGain1));

    // A new gesture after an undo discards the redo step.
    f.values->undo();
    f.gesture(kOutputGain, 3.0);
    EXPECT_FALSE(f.values->canRedo());
}

TEST(ZvParameterValues, ReleaseWithoutTouchKeepsUndoWorking)
{
    Fixture f;
    // Two releases with no touch before them must not upset the undo group's depth; the gesture
    // after them has to be recorded as one step and leave no group open.
    f.values->endParameterEdit(kOutputGain);
    f.values->endParameterEdit(kOutputGain);
    EXPECT_FALSE(f.values->isParameterTouched(kOutputGain));
    f.gesture(kOutputGain, 3.0);
    EXPECT_EQ(f.values->getUndoDepth(), 1);
    EXPECT_FALSE(f.values->getUndoManager().isGroupOpen());
}

TEST(ZvParameterValues, WithoutEditorAnUndoneParameterStepIsGone)
{
    Fixture f;
    f.gesture(kOutputGain, 3.0);
    // With hasEditor false, undo uses up the step without setting the old value: 3.0 stays, and
    // there is nothing left to undo or redo.
    f.editor.hasEditor = false;
    f.values->undo();
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 3.0);
    EXPECT_FALSE(f.values->canUndo());
    EXPECT_FALSE(f.values->canRedo());
}

TEST(ZvParameterValues, CurrentPresetHoldsEveryParameterAndTheProductIds)
{
    Fixture f;
    f.values->setParameterValue(kOutputGain, -3.0, nullptr);
    ZvGenericPreset preset;
    // False leaves the payload out, so the preset carries parameter values and ids but no
    // properties or snapshots.
    f.values->getCurrentPreset(preset, false);
    EXPECT_EQ(preset.getValueCount(), 16u);
    EXPECT_TRUE(preset.hasValue(fourCC("abBl")));
    EXPECT_DOUBLE_EQ(preset.getValue(fourCC("gain")), -3.0);
    EXPECT_EQ(preset.getManufacturerCode(), fourCC("ZVL "));
    EXPECT_EQ(preset.getProductCode(), fourCC("GRLT"));
    EXPECT_EQ(preset.getTypeCode(), fourCC("****"));
    EXPECT_EQ(preset.getHeaderWord0(), 0u);
    EXPECT_TRUE(preset.getPayload().is_null());

    ZvGenericPreset defaults = f.values->getDefaultPreset();
    EXPECT_EQ(defaults.getValueCount(), 16u);
    EXPECT_DOUBLE_EQ(defaults.getValue(fourCC("gain")), 0.0);
    // The current gain is -3 and the default is 0, enough for a mismatch. The comparison with the
    // preset just taken shows the match.
    EXPECT_FALSE(f.values->presetEqualsCurrent(defaults));
    EXPECT_TRUE(f.values->presetEqualsCurrent(preset));
}

// A value set back by a host from its copy of the normalized value still matches the preset; an edit of one
// fine step does not. Osc 1 Mix Gain's taper turns a float's rounding at 0 dB into about 2e-5 dB.
TEST(ZvParameterValues, PresetsMatchValuesAHostSetsBackButNotAFineStep)
{
    // Two ways a host may keep a normalized value: as a single-precision number, or printed as
    // text and parsed again, which loses more.
    enum class Kept { asFloat, asSixDigits };
    auto keptByHost = [](double normalized, Kept kept) {
        const float single = float(normalized);
        if (kept == Kept::asFloat)
            return double(single);
        char text[32];
        // Without a precision, %g writes six significant digits: 0.70710678 becomes 0.707107.
        std::snprintf(text, sizeof text, "%g", double(single));
        return double(std::strtof(text, nullptr));
    };
    struct Case { const char* what; int index; double value; bool equal; };
    const Case cases[] = {
        {"Osc 1 Mix Gain at 0 dB", kMixGain1, 0.0, true},
        {"Osc 2 Mix Gain at -12 dB", kMixGain2, -12.0, true},
        {"Osc 1 Attack Frequency at 440 Hz", kAttackFreq1, 440.0, true},
        {"Output Gain at 0 dB", kOutputGain, 0.0, true},
    };
    for (const Case& c : cases)
        for (const Kept kept : {Kept::asFloat, Kept::asSixDigits})
        {
            SCOPED_TRACE(c.what);
            Fixture f;
            f.values->setParameterValue(c.index, c.value, nullptr);
            ZvGenericPreset preset;
            f.values->getCurrentPreset(preset, false);
            // Takes the full round trip: value to normalized, through the host's copy, and back to
            // a value. The result may differ slightly from c.value, and both comparisons must
            // tolerate that.
            const double back = f.values->normalizedToValue(
                c.index, keptByHost(f.values->valueToNormalized(c.index, c.value), kept));
            f.values->setParameterValue(c.index, back, nullptr);
            EXPECT_TRUE(f.values->presetEqualsCurrent(preset)) << "set back as " << back;
            ZvGenericPreset current;
            f.values->getCurrentPreset(current, false);
            EXPECT_TRUE(f.values->presetsEqual(current, preset));

            // An edit of 0.01 is about 500 times the 2e-5 dB of rounding mentioned above, so a
            // tolerance has room between the two.
            f.values->setParameterValue(c.index, c.value - 0.01, nullptr);
            EXPECT_FALSE(f.values->presetEqualsCurrent(preset)) << "an edit of 0.01 went unseen";
            f.values->getCurrentPreset(current, false);
            EXPECT_FALSE(f.values->presetsEqual(current, preset));
        }
}

TEST(ZvParameterValues, ApplyPresetFillsMissingIdsWithDefaultsAndFlushesOnce)
{
    Fixture f;
    f.values->setParameterValue(kWetDry, 10.0, nullptr);
    f.values->setParameterValue(kOutputGain, 10.0, nullptr);
    f.designed.clear();

    ZvGenericPreset preset = productPreset();
    preset.setValue(fourCC("gain"), -6.0);
    // Attack Frequency keeps its 300 from line to line and does not return to the default of 100:
    // a damaged value counts as present but unusable, a missing id as the default.
    preset.setValue(fourCC("afre"), kNaN); // damaged value: ignored
    preset.setValue(fourCC("abBl"), 0.7);  // read back; the blend does not run
    preset.setValue(fourCC("zzzz"), 1.0);  // unknown id
    preset.setUID(ZvGenericPreset::kUIDFlag | 42);
    // Set away from the default so that a kept value and a filled-in default can be told apart.
    // This set flushes too, hence the second clear below.
    f.values->setParameterValue(kAttackFreq1, 300.0, nullptr);
    f.designed.clear();

    ParameterChangeList changes;
    f.values->applyPreset(preset, &changes);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), -6.0);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kWetDry), 100.0);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kAttackFreq1), 300.0);
    EXPECT_DOUBLE_EQ(f.values->getParameterValue(kBlend), 0.7);
    // All values are written within one accumulation, so the load costs a single design.
    EXPECT_EQ(f.designed.size(), 1u);
    EXPECT_EQ(f.values->getCurrentPresetId(), ZvGenericPreset::kUIDFlag | 42);
    EXPECT_EQ(changes.count(), kCount - 1); // all but the damaged value
    EXPECT_EQ(f.values->getUndoTitle(), "Set Preset");
}

TEST(ZvParameterValues, ForeignPresetChangesNothing)
{
    struct Case
    {
        std::uint32_t manufacturer, product, version;
    };
    // Each case spoils one of the three fields and keeps the other two acceptable, so each field
    // is shown to be checked by itself.
    const Case cases[] = { { fourCC("XXXX"), fourCC("GRLT"), 0 },
                           { fourCC("ZVL "), fourCC("OTHR"), 0 },
                           { fourCC("ZVL "), fourCC("GRLT"), 1 } };
    for (const Case& c : cases)
    {
        Fixture f;
        ZvGenericPreset preset;
        preset.setManufacturerCode(c.manufacturer);
        preset.setProductCode(c.product);
        preset.setHeaderWord0(c.version);
        preset.setValue(fourCC("gain"), 12.0);
        EXPECT_FALSE(f.values->acceptsPreset(preset));
        f.values->applyPreset(preset, nullptr);
        EXPECT_DOUBLE_EQ(f.values->getParameterValue(kOutputGain), 0.0);
        // A refused preset leaves no undo step either, and it causes no flush.
        EXPECT_FALSE(f.values->canUndo());
        EXPECT_TRUE(f.designed.empty());
    }
    // The type's own product id is accepted as well as the product's.
    Fixture f;
    ZvGenericPreset own = productPreset();
    own.setProductCode(fourCC("GRT1"));
    EXPECT_TRUE(f.values->acceptsPreset(own));
}

TEST(ZvParameterValues, PresetsThatDifferOnlyInBypassOrBlendAreEqual)
{
    Fixture f;
    ZvGenericPreset a = f.values->getDefaultPreset();
    ZvGenericPreset b = a;
    b.setValue(fourCC("mbyp"), 1.0);
    b.setValue(fourCC("abBl"), 0.9);
    EXPECT_TRUE(f.values->presetsEqual(a, b));
    // A difference in an ordinary parameter must still count; without this check a comparison that
    // returned true for everything would pass.
    b.setValue(fourCC("wetd"), 50.0);
    EXPECT_FALSE(f.values->presetsEqual(a, b));
}

TEST(ZvParameterValues, UndoingAPresetLoadBringsBackTheWholeState)
{
    Fixture f;
    f.values->setParameterValue(kOutputGain, 4.0, nullptr);
    f.values->selectSnapshot(0, 2, nullptr);
    f.values->setParameterValue(kWetDry, 20.0, nullptr); // written into row A too
    f.values->setStringProperty("name", "before");
    f.values->setCurrentPresetId(ZvGenericPreset::kUIDFlag | 7);
    const std::vector<double> before = f.currentValues();
    ZvGenericPreset snapshotBefore;
    // True includes the payload, so the snapshot rows and properties can be compared after the
    // undo.
    f.values->getCurrentPreset(snapshotBefore, true);

    ZvGenericPreset loaded = productPreset();
    loaded.setValue(fourCC("gain"), -10.0);
    // Differs from the state before in name, row contents, populated flags and active row, so that
    // anything undo failed to restore would show.
    loaded.setPayload({ { "s_name", "after" },
                        { "mSnapshots", { std::vector<double>(16, 1.0), std::vector<double>(16, 1.0) } },
                        { "mSnapshotPopulated", { true, true } },
                        { "mActiveSnapshot", 1 } });
    loaded.setUID(ZvGenericPreset::kUIDFlag | 99);
    f.values->applyPreset(loaded, nullptr);
    ASSERT_EQ(f.values->getActiveSnapshot(), 1);
    // The plain sets, the snapshot selection and the property change above recorded nothing,
    // because no gesture was open; the preset load is the only step.
    ASSERT_EQ(f.values->getUndoDepth(), 1);

    f.values->undo();
    EXPECT_EQ(f.currentValues(), before);
    std::string name;
    EXPECT_TRUE(f.values->getStringProperty("name", name));
    EXPECT_EQ(name, "before");
    EXPECT_EQ(f.values->getActiveSnapshot(), 0);
    EXPECT_EQ(f.values->getCurrentPresetId(), ZvGenericPreset::kUIDFlag | 7);
    // Row 1 was empty before the load and filled by it, so undo must take the populated flag back
    // as well as the values.
    EXPECT_FALSE(f.values->isSnapshotPopulated(1));
    ZvGenericPreset after;
    f.values->getCurrentPreset(after, true);
    EXPECT_EQ(after.getPayload(), snapshotBefore.getPayload());
    EXPECT_EQ(f.values->getRedoTitle(), "Set Preset");
}

TEST(ZvParameterValues, DamagedPayloadIsRefusedWholeAndLeavesTheValuesWorking)
{
    Fixture f;
    f.values->selectSnapshot(0, 2, nullptr);
    f.values->setStringProperty("name", "kept");
    const std::vector<double> before = f.currentValues();
    const nlohmann::json storeBefore = f.values->getPropertyStore();
    f.designed.clear();

    ZvGenericPreset damaged = productPreset();
    // A valid value that would be visible if parameters were written before the payload had been
    // checked.
    damaged.setValue(fourCC("gain"), -10.0);
    // The rows are fine, the blend position is not: nothing may be committed.
    damaged.setPayload({ { "mSnapshots", { std::vector<double>(16, 1.0), std::vector<double>(16, 1.0) } },
                         { "mSnapshotPopulated", { true, true } },
                         { "mBlendX", "half" } });
    ParameterChangeList changes;
    try
    {
        f.values->applyPreset(damaged, &changes);
        FAIL() << "a wrong kind was accepted";
    }
    catch (const nlohmann::json::type_error& e)
    {
        EXPECT_EQ(e.id, 302);
        EXPECT_NE(std::string(e.what()).find("type must be number, but is string"), std::string::npos);
    }
    // All parts of the state are compared, since the exception must come before the first write:
    // values, store, snapshots, undo history, change list and designs.
    EXPECT_EQ(f.currentValues(), before);
    EXPECT_EQ(f.values->getPropertyStore(), storeBefore);
    EXPECT_FALSE(f.values->isSnapshotPopulated(1));
    EXPECT_EQ(f.values->getActiveSnapshot(), 0);
    EXPECT_FALSE(f.values->canUndo());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(f.designed.empty());
    // Accumulation depth and undo brackets are balanced: sets flush and gestures record again.
    f.gesture(kOutputGain, 2.0);
    EXPECT_EQ(f.designed.size(), 1u);
    EXPECT_EQ(f.values->getUndoDepth(), 1);
    // A depth of -1 means that no undo group is open.
    EXPECT_EQ(f.values->getUndoManager().getGroupDepth(), -1);
}

TEST(ZvParameterValues, DumpAsTableWritesAnInitialiser)
{
    Fixture f;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    f.values->dumpAsTable("Lead", file);
    // C requires a repositioning between writing to a stream and reading from it.
    std::rewind(file);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, file))
        text += buffer;
    std::fclose(file);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // The name passed in appears in the title and, after a k, as the array's name.
    EXPECT_EQ(text.rfind("// parameters for Lead \nstatic VekPlugInParameter kLead[] =  {\n\t", 0), 0u);
    // Numbers are right-aligned in 14 columns with eight decimals, followed by index, id and name.
    EXPECT_NE(text.find("\t  100.00000000,\t// 1 'afre' 'Osc 1 Attack Frequency'\n\t"), std::string::npos);
    // The last entry has a space where the others have a comma, which keeps the columns aligned.
    EXPECT_NE(text.find("\t    0.00000000 \t// 15 'abBl' 'AB Blend'\n\t\n};\n"), std::string::npos);
}
