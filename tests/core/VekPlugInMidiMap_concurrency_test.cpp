#include "core/VekPlugIn.h"

#include "presets/ZvPluginParameterTarget.h"
#include "tests/core/PlugInTestSupport.h"
#include "tests/core/ValuesTestSupport.h"
#include "tests/support/MessageThreadFixture.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace
{
class ListenerSource : public ZvGenericEventSourceBase
{
public:
    explicit ListenerSource(nlohmann::json c, EventListener* slot) : configuration(std::move(c)), slot(slot) {}
    nlohmann::json toJson() const override { return configuration; }
    void setEventListener(const std::string&, EventListener l) override { *slot = std::move(l); }
    void setName(const std::string&) override {}
    std::string getName() const override { return {}; }

private:
    nlohmann::json configuration;
    EventListener* slot;
};
}

// An event fired by a restored assignment reaches its target on the message thread, and a message still
// queued when a later restore replaced the target is dropped.
TEST(VekPlugInMidiMap, EventsReachOnlyLiveTargets)
{
    zvtest::MessageThread messageThread;
    ZvGenericEventSourceBase::EventListener listener;
    eventSourceMaker() = [&listener](const nlohmann::json& c) -> std::unique_ptr<ZvGenericEventSourceBase> {
        return std::make_unique<ListenerSource>(c, &listener);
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

    listener(0, 1.0);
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
    stale(0, 0.0);
    plugIn.updateParameterControllerMapFromProperty(); // deletes the target the queued message names
    release.set_value();
    messageThread.drain();
    EXPECT_DOUBLE_EQ(plugIn.getParameterValue(index), plugIn.getMaximum(index));

    eventSourceMaker() = nullptr;
}
