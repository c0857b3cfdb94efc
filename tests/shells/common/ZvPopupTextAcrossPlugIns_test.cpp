// A text field committed just before the module's last plug-in goes (its deletion still queued) goes with the
// toolkit's helpers. Kept, its caret's timer stays registered with the timer thread that went, and deleting it in
// the next plug-in's time takes another timer off the new timer thread's queue: an editor that no longer
// repaints, and a crash when the helpers go again.
#include "shells/common/ZvModuleMessageThread.h"
#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/text/ZvPopupTextWidget.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

using Zv::ZvModuleMessageThread;

namespace
{
struct Counter final : juce::Timer
{
    void timerCallback() override { ++calls; }
    int calls = 0;
};

// What the host's run loop does for the editor: runs what is queued until `done` holds (false after 30 s).
template <typename Done>
bool serveUntil(Done done)
{
    const double limit = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    while (!done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > limit)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return true;
}

// A readout of an editor's window; a value typed into it and committed with Return.
struct Window
{
    Window()
    {
        top.setBounds(0, 0, 300, 200);
        top.addAndMakeVisible(readout);
        readout.setBounds(10, 10, 80, 24);
        readout.SetMinValue(0.0);
        readout.SetMaxValue(100.0);
    }
    juce::Component::SafePointer<ZvPopupTextWidget> commit(const char* text)
    {
        auto* editor = ZvPopupTextWidget::open("12", &readout, 0);
        editor->setText(text);
        editor->returnPressed();
        EXPECT_EQ(editor->getResult(), 1);
        EXPECT_DOUBLE_EQ(readout.GetDisplayedValue(0), 40.0);
        return editor;
    }
    juce::Component top;
    ZvParameterReadoutWidget readout;
};
}

TEST(PopupTextAcrossPlugIns, AFieldCommittedAsTheLastPlugInGoesTakesNoTimerOfTheNextPlugIn)
{
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    // The first plug-in's editor: the host's run loop serves the toolkit on this thread.
    ZvModuleMessageThread::acquire();
    ZvModuleMessageThread::hostLoopAttached();
    juce::Component::SafePointer<ZvPopupTextWidget> first;
    {
        Window window;
        first = window.commit("40");
    }
    // The editor closes and the plug-in goes before the module's own loop has run what was queued.
    {
        ZvModuleMessageThread::ScopedUiLock ui;
        ZvModuleMessageThread::hostLoopDetached();
        ZvModuleMessageThread::release();
    }
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr) << "the toolkit's helpers stayed";
    EXPECT_EQ(first.getComponent(), nullptr) << "the committed text field outlived the toolkit's helpers";

    // The next plug-in's editor, with timers of its own (a window's repaint, its meters): a text field committed
    // and deleted leaves every one of them running.
    ZvModuleMessageThread::acquire();
    ZvModuleMessageThread::hostLoopAttached();
    std::vector<std::unique_ptr<Counter>> counters;
    for (int i = 0; i < 16; ++i)
    {
        counters.push_back(std::make_unique<Counter>());
        counters.back()->startTimer(5 + i);
    }
    {
        Window window;
        const auto second = window.commit("40");
        EXPECT_TRUE(serveUntil([&] { return second.getComponent() == nullptr; })) << "the text field was never deleted";
    }
    for (auto& counter : counters)
        counter->calls = 0;
    EXPECT_TRUE(serveUntil([&] {
        return std::all_of(counters.begin(), counters.end(), [](const auto& c) { return c->calls >= 3; });
    })) << "a timer stopped when the text field went";

    counters.clear();
    ZvModuleMessageThread::hostLoopDetached();
    ZvModuleMessageThread::release();
    ZvModuleMessageThread::shutdown();
}
