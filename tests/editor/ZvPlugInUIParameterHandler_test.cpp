/*
 * Checks how the handler carries parameter changes from the plug-in to the editor. A change from
 * the message thread goes through at once; one from another thread waits, keeping the latest value
 * for each index, until deliverPending hands over all waiting values as one batch in ascending
 * order. The editor here turns each call into a line of text, so both order and values can be
 * compared.
 */
#include "tests/editor/EditorTestSupport.h"

#include "editor/ZvPlugInUIParameterHandler.h"

#include <gtest/gtest.h>

#include <thread>

using namespace zveditortest;

namespace
{
class BatchEditor : public juce::Component, public NullPlugInUI
{
public:
    std::vector<std::string> calls;
    void ParameterChanged(int index, double value) override
    {
        calls.push_back("one " + std::to_string(index) + "=" + juce::String(value, 2).toStdString());
    }
    void ParametersChanged(int count, const std::int32_t* indices, const double* values) override
    {
        std::string line = "batch";
        for (int i = 0; i < count; ++i)
            line += " " + std::to_string(indices[i]) + "=" + juce::String(values[i], 2).toStdString();
        calls.push_back(line);
    }
};

// Runs f on a second thread and waits for its end. The handler sees a foreign thread, yet the test
// stays free of races, because nothing else runs meanwhile.
template <typename F>
void elsewhere(F f)
{
    std::thread t(f);
    t.join();
}
} // namespace

TEST(ZvPlugInUIParameterHandler, ChangesFromAnotherThreadArriveAsOneAscendingBatch)
{
    PlugInRig rig(2);
    BatchEditor editor;
    ZvPlugInUIParameterHandler handler(rig.plugIn, &editor);

    elsewhere([&] {
        for (int i = 0; i < 10; ++i)
            handler.parameterChanged(3, 0.1 * i, 0);
        handler.parameterChanged(7, 7.0, 0);
        handler.parameterChanged(2, 2.0, 0);
        const std::int32_t indices[] = {5, 2};
        const double values[] = {5.0, 2.5};
        handler.parametersChanged(2, indices, values, 0);
        handler.parameterChanged(999, 1.0, 0); // outside the plug-in: dropped
        handler.parameterChanged(-1, 1.0, 0);
    });
    EXPECT_TRUE(editor.calls.empty());
    EXPECT_TRUE(handler.hasPending());
    handler.deliverPending();
    // Index 3 was written ten times and keeps the last value, 0.1 * 9 = 0.90. Index 2 was set to
    // 2.0 and then to 2.5 by the batch, and it comes first although it was written after 3 and 7.
    // The indices 999 and -1 leave no trace.
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"batch 2=2.50 3=0.90 5=5.00 7=7.00"}));
    EXPECT_FALSE(handler.hasPending());

    // A tick with nothing waiting delivers nothing.
    handler.deliverPending();
    EXPECT_EQ(editor.calls.size(), 1u);
}

TEST(ZvPlugInUIParameterHandler, MessageThreadDeliversAtOnceAndTheNewestValueWins)
{
    PlugInRig rig(2);
    BatchEditor editor;
    ZvPlugInUIParameterHandler handler(rig.plugIn, &editor);

    elsewhere([&] {
        handler.parameterChanged(4, 0.2, 0);
        handler.parameterChanged(6, 0.6, 0);
    });
    handler.parameterChanged(4, 0.7, 0);
    // C++ has no arrays of length zero, so one unused element stands behind the count of 0.
    const std::int32_t none[1] = {0};
    handler.parametersChanged(0, none, nullptr, 0);
    // The value 0.7 goes out at once and cancels the waiting 0.2 for index 4, while index 6 goes
    // on waiting. An empty batch is still passed on, even with no values pointer.
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"one 4=0.70", "batch"}));
    handler.deliverPending();
    // The older 0.2 never overwrites 0.7.
    EXPECT_EQ(editor.calls.back(), "batch 6=0.60");
}

TEST(ZvPlugInUIParameterHandler, ForwardsRateAndGoingAwayAtOnce)
{
    PlugInRig rig(1);
    struct Editor : BatchEditor
    {
        double rate = 0;
        int gone = 0;
        void SetSampleRate(double r) override { rate = r; }
        void PlugInGoingAway() override { ++gone; }
    } editor;
    ZvPlugInUIParameterHandler handler(rig.plugIn, &editor);
    const double rate = 96000.0;
    handler.sampleRateChanged(rate);
    handler.plugInGoingAway();
    handler.parameterTouched(1);
    EXPECT_EQ(editor.rate, 96000.0);
    EXPECT_EQ(editor.gone, 1);
    // Nothing called deliverPending, so rate and going away did not wait, and the touch caused no
    // value notice.
    EXPECT_TRUE(editor.calls.empty());
}
