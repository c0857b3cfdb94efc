/*
 * One plug-in rig is set up with two differing snapshots and a blend, and its preset goes to disk
 * through one manager, back through a second one that shares only the folders and the filter, and
 * into another rig. The two rigs are then compared in three stages: state right after loading,
 * state after selecting each snapshot, and rendered audio. Both rigs must get the same calls in
 * the same order from there on, since each comparison is exact.
 */
#include "presets/ZvGenericPresetFilter.h"
#include "presets/ZvGenericPresetManager.h"
#include "tests/core/product/GroltPlugInRig.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using grolttest::PlugInRig;

namespace
{
// The 80 Hz tone alternates between full level and a tenth of it every 2400 samples. At 48000 Hz
// and 0.5 seconds that is 24000 samples, so five rounds of 50 ms loud and 50 ms quiet, which gives
// level-dependent processing something to react to.
grolttest::Channels sine(double seconds, double rate)
{
    grolttest::Channels out(2, std::vector<float>(std::size_t(seconds * rate)));
    for (std::size_t i = 0; i < out[0].size(); ++i)
        out[0][i] = out[1][i] = float(0.5 * std::sin(2 * 3.141592653589793 * 80.0 * double(i) / rate)
                                      * (i % 4800 < 2400 ? 1.0 : 0.1));
    return out;
}

void expectSameState(IVekPlugIn& a, IVekPlugIn& b)
{
    // The loop below takes its bound from `a`, so differing counts must end the comparison here.
    // The assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.getNumParameters(), b.getNumParameters());
    for (int i = 0; i < a.getNumParameters(); ++i)
        EXPECT_EQ(a.getParameterValue(i), b.getParameterValue(i)) << "parameter " << i;
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ(a.isSnapshotPopulated(s), b.isSnapshotPopulated(s)) << "snapshot " << s;
    EXPECT_EQ(a.getSnapshotBlend(0), b.getSnapshotBlend(0));
    EXPECT_EQ(a.getSnapshotBlend(1), b.getSnapshotBlend(1));
}
}

// The plug-in's state saved through the manager and loaded into a fresh plug-in gives the same
// parameters, snapshots and sound.
TEST(PresetRoundTrip, SavedFromThePlugInAndLoadedIntoAFreshOneSoundsTheSame)
{
    zvtest::TempFolder temp;
    PlugInRig original(2);
    original.set("afre", 180.0);
    original.set("mgan", -6.0);
    original.set("rlse", 300.0);
    original.plugIn->storeSnapshot(0, original.plugIn->getCurrentPreset(0));
    original.set("sfre", 45.0);
    original.set("wetd", 70.0);
    original.set("gain", -3.0);
    original.plugIn->storeSnapshot(1, original.plugIn->getCurrentPreset(0));
    original.plugIn->setSnapshotBlend(0.25f, 0.25f);

    // Both managers get the address of this filter, so it is declared before them and destroyed
    // after them.
    ZvGenericPresetFilter filter(fourCC("ZVL "), fourCC("GRLT"), fourCC("****"));
    filter.setAcceptAnyManufacturer(true);
    filter.setAcceptAnyProduct(true);
    filter.setAcceptAnyType(true);
    ZvGenericPresetManager manager(PortableDirectoryIterator::create, &filter);
    manager.setPresetFolderName("Zv Grolt");
    manager.setRootPaths(temp.path() / "factory", temp.path() / "user");
    manager.rescan();
    ASSERT_TRUE(manager.createCategory("Low"));
    ASSERT_TRUE(manager.savePresetAs(0x20001, "Round Trip", original.plugIn->getCurrentPreset(1)));

    // A second manager, as another editor would hold it, finds the file.
    ZvGenericPresetManager reader(PortableDirectoryIterator::create, &filter);
    reader.setRootPaths(temp.path() / "factory", temp.path() / "user");
    reader.rescan();
    ASSERT_EQ(reader.getNumPresets(), 1);
    const SettingLocator locator = reader.getPresetLocator(0);
    const ZvGenericPreset* loaded = reader.getPreset(locator);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(reader.getPresetName(locator), "Round Trip");

    PlugInRig fresh(2);
    ASSERT_TRUE(fresh.plugIn->acceptsPresetData(*loaded));
    fresh.plugIn->applyPreset(*loaded);
    expectSameState(*original.plugIn, *fresh.plugIn);
    EXPECT_EQ(fresh.plugIn->getCurrentPresetId(), locator);
    for (int s = 0; s < 2; ++s)
    {
        // Both rigs switch together. This compares what the snapshots hold, which the current
        // parameter values alone would not show, and leaves both rigs on the same selection for
        // the render.
        original.plugIn->selectSnapshot(s, 0);
        fresh.plugIn->selectSnapshot(s, 0);
        expectSameState(*original.plugIn, *fresh.plugIn);
    }

    const double rate = 48000;
    original.prepare(rate);
    fresh.prepare(rate);
    const auto input = sine(0.5, rate);
    const auto a = original.render(input);
    const auto b = fresh.render(input);
    double energy = 0;
    for (float v : a[0])
        energy += double(v) * v;
    // Two silent outputs would also be equal, so the comparison below proves something only when
    // there is signal.
    EXPECT_GT(energy, 1.0); // the tone is there
    EXPECT_EQ(a, b);
}
