// Plug-in-side changes from an audio thread and a worker while the message thread delivers: every index ends
// with the last value its writer stored, batches stay ascending and whole.

#include "editor/ZvPlugInUIParameterHandler.h"

#include "core/product/ZvGrolt_PlugIn.h"
#include "tests/core/product/GroltPlugInRig.h"
#include "tests/support/NullPlugInUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class CheckingEditor : public NullPlugInUI
{
public:
    double last[16] = {};
    bool ordered = true;
    int batches = 0;
    void ParameterChanged(int index, double value) override
    {
        if (index >= 0 && index < 16)
            last[index] = value;
    }
    void ParametersChanged(int count, const std::int32_t* indices, const double* values) override
    {
        ++batches;
        for (int i = 0; i < count; ++i)
        {
            if (i > 0 && indices[i] <= indices[i - 1])
                ordered = false;
            last[indices[i]] = values[i];
        }
    }
};
} // namespace

TEST(ZvPlugInUIParameterHandlerConcurrency, AudioAndWorkerWritesWhileTheMessageThreadDrains)
{
    juce::ScopedJuceInitialiser_GUI gui;
    grolttest::PlugInRig rig(2);
    CheckingEditor editor;
    ZvPlugInUIParameterHandler handler(rig.plugIn, &editor);

    constexpr int kRounds = 20000;
    std::atomic<bool> go{false};
    std::atomic<int> running{2};
    // The audio thread writes the even indices, the worker the odd ones, in batches and singly; values rise.
    std::thread audio([&] {
        while (!go.load()) {}
        for (int r = 1; r <= kRounds; ++r)
        {
            const std::int32_t indices[] = {0, 2, 4, 6};
            const double values[] = {double(r), double(r), double(r), double(r)};
            handler.parametersChanged(4, indices, values, 0);
            handler.parameterChanged(8, double(r), 0);
        }
        running.fetch_sub(1);
    });
    std::thread worker([&] {
        while (!go.load()) {}
        for (int r = 1; r <= kRounds; ++r)
            for (int i = 1; i < 16; i += 2)
                handler.parameterChanged(i, double(r), 0);
        running.fetch_sub(1);
    });
    go.store(true);
    while (running.load() > 0)
        handler.deliverPending();
    audio.join();
    worker.join();
    handler.deliverPending();

    EXPECT_TRUE(editor.ordered);
    EXPECT_GT(editor.batches, 0);
    for (int i : {0, 2, 4, 6, 8, 1, 3, 5, 7, 9, 11, 13, 15})
        EXPECT_EQ(editor.last[i], double(kRounds)) << i;
    EXPECT_EQ(editor.last[10], 0.0);
}
