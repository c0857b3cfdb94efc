/*
 * Restores saved states into a plug-in and reads back which event sources its parameters hold. The
 * fixture builds the plug-in from a stub type, and the shared maker behind eventSourceMaker()
 * turns saved JSON into stub sources. Tests set sources with assign and compare the whole result
 * of assignments with an expected map, so a surplus assignment fails as surely as a lost one.
 */
#include "core/framework/VekPlugIn.h"

#include "core/framework/ZvPluginParameterTarget.h"
#include "tests/core/PlugInTestSupport.h"
#include "tests/core/StubEventSource.h"
#include "tests/core/ValuesTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace plugintest;

namespace
{
struct HostStateFixture : ::testing::Test
{
    // set, type and environment are declared before plugIn, so they outlive the plug-in that is
    // handed pointers to them.
    valuestest::TestGroltSet set{ 1 };
    StubType type;
    RecordingEnvironment environment;
    std::unique_ptr<VekPlugIn> plugIn;

    void SetUp() override
    {
        eventSourceMaker() = [](const nlohmann::json& c) -> std::unique_ptr<ZvGenericEventSource> {
            return c.is_object() && c.contains("cc") ? std::make_unique<StubEventSource>(c) : nullptr;
        };
        type.makeValues = [this] { return new Zv::ZvGrolt_ParameterValues(&set, 44100.0, 1); };
        plugIn = std::make_unique<VekPlugIn>(&type, nullptr, &environment);
    }
    void TearDown() override
    {
        // The plug-in goes while the maker and the objects it was given still exist; clearing the
        // maker keeps it out of later tests.
        plugIn.reset();
        eventSourceMaker() = nullptr;
    }

    void assign(int index, int cc)
    {
        plugIn->getParameterTarget(index)->setEventSource(std::make_unique<StubEventSource>(nlohmann::json{ { "cc", cc } }));
    }
    // The assignment of every parameter that has one.
    std::map<int, nlohmann::json> assignments()
    {
        std::map<int, nlohmann::json> found;
        for (int i = 0; i < plugIn->getNumParameters(); ++i)
            if (const ZvGenericEventSource* source = plugIn->getParameterTarget(i)->getEventSourceSlot())
                found[i] = source->toJson();
        return found;
    }
};
}

// A host's state is the session that was saved: its assignments replace the current ones, none included; a
// preset load keeps them, and a state that is refused changes nothing.
TEST_F(HostStateFixture, AHostStateBringsBackExactlyItsAssignments)
{
    const ZvGenericPreset withoutAssignments = plugIn->getCurrentPreset(1);
    assign(valuestest::kOutputGain, 7);
    const ZvGenericPreset withGain = plugIn->getCurrentPreset(1);
    const std::map<int, nlohmann::json> gainOnly{ { valuestest::kOutputGain, { { "cc", 7 } } } };

    // withGain holds no wet/dry source, so this one must vanish on restore.
    assign(valuestest::kWetDry, 11);
    ASSERT_TRUE(plugIn->applyHostState(withGain));
    EXPECT_EQ(assignments(), gainOnly);

    ASSERT_TRUE(plugIn->applyPreset(withoutAssignments));
    EXPECT_EQ(assignments(), gainOnly) << "a preset load dropped the assignments";

    // Differs in its manufacturer code alone from a preset that was just accepted, so the code is
    // what gets it refused.
    ZvGenericPreset foreign = withoutAssignments;
    foreign.setManufacturerCode(fourCC("xxxx"));
    EXPECT_FALSE(plugIn->applyHostState(foreign));
    EXPECT_EQ(assignments(), gainOnly) << "a refused state changed the assignments";

    ASSERT_TRUE(plugIn->applyHostState(withoutAssignments));
    EXPECT_TRUE(assignments().empty());
    // Saved again, the state is the one restored.
    EXPECT_EQ(plugIn->getCurrentPreset(1).getPayload(), withoutAssignments.getPayload());
}
