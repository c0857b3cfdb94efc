#include "core/framework/VekPlugIn.h"

#include "core/framework/ZvPluginParameterTarget.h"
#include "tests/core/PlugInTestSupport.h"
#include "tests/core/StubEventSource.h"
#include "tests/core/ValuesTestSupport.h"
#include "tests/support/MessageThreadFixture.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

// An event fired by a restored assignment reaches its target on the message thread, and a message still
// queued when a later restore replaced its source is dropped.
TEST(VekPlugInMidiMap, EventsReachOnlyLiveTargets)
{
    zvtest::MessageThread messageThread;
    ZvGenericEventSource::EventListener listener;
    // The maker MIDI control installed once, if any, comes back for the tests after this one.
    const ZvEventSourceMaker installed = eventSourceMaker();
    eventSourceMaker() = [&listener](const nlohmann::json& c) -> std::unique_ptr<ZvGenericEventSource> {
        return std::make_unique<StubEventSource>(c, &listener);
    };

    valuestest::TestGroltSet set{ 1 };
    plugintest::StubType type;
    type.makeValues = [&set] { return set.createParameterValues(); };
    VekPlugIn plugIn(&type, nullptr, nullptr);
    const int index = valuestest::kWetDry;
    char idText[5];
    const nlohmann::json map{ { fourCCToText(plugIn.getParameterId(index), idText), { { "cc", 1 } } } };
    plugIn.getParameterValues()->setJsonProperty("parameterMap", map);
    plugIn.updateParameterControllerMapFromProperty();
    ASSERT_TRUE(listener);

    listener(ZvGenericEventSource::kSetValue, plugIn.getMaximum(index));
    messageThread.drain();
    EXPECT_DOUBLE_EQ(plugIn.getParameterValue(index), plugIn.getMaximum(index));

    // Hold the message thread so the next event stays queued while the map is restored again.
    std::promise<void> release;
    std::promise<void> holding;
    juce::MessageManager::callAsync([&] {
        holding.set_value();
        release.get_future().wait();
    });
    holding.get_future().wait();
    auto stale = std::move(listener);
    stale(ZvGenericEventSource::kSetValue, plugIn.getMinimum(index));
    plugIn.updateParameterControllerMapFromProperty(); // replaces the source the queued message came from
    release.set_value();
    messageThread.drain();
    EXPECT_DOUBLE_EQ(plugIn.getParameterValue(index), plugIn.getMaximum(index));

    eventSourceMaker() = installed;
}
