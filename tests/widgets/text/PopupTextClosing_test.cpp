// The popup text editor closes (as Escape would: nothing applied) when its widget moves, is resized or hidden,
// when the top-level component holding it is resized, and when either goes; moving the top-level keeps it.
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/text/ZvPopupTextWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace popupclosing
{
TEST(ZvPopupTextWidgetClosing, AMoveOrResizeOfItsWidgetOrWindowClosesIt)
{
    struct Case
    {
        const char* change;
        std::function<void(juce::Component& top, juce::Component& widget)> apply;
        int result; // -1: still open
    };
    const Case cases[] = {
        { "widget resized", [](juce::Component&, juce::Component& w) { w.setSize(90, 30); }, 0 },
        { "widget moved", [](juce::Component&, juce::Component& w) { w.setTopLeftPosition(40, 40); }, 0 },
        { "widget hidden", [](juce::Component&, juce::Component& w) { w.setVisible(false); }, 0 },
        { "top-level resized", [](juce::Component& t, juce::Component&) { t.setSize(400, 300); }, 0 },
        { "top-level moved", [](juce::Component& t, juce::Component&) { t.setTopLeftPosition(50, 50); }, -1 },
    };
    for (const auto& c : cases)
    {
        juce::Component top;
        top.setBounds(0, 0, 300, 300);
        ZvParameterReadoutWidget readout;
        top.addAndMakeVisible(readout);
        readout.setBounds(10, 10, 80, 24);
        readout.SetMinValue(0.0);
        readout.SetMaxValue(100.0);
        readout.SetValue(12.0, 0, false);
        auto* editor = ZvPopupTextWidget::open("12", &readout, 0);
        ASSERT_EQ(editor->getResult(), -1);
        editor->setText("40");
        c.apply(top, readout);
        EXPECT_EQ(editor->getResult(), c.result) << c.change;
        EXPECT_EQ(readout.GetOpenTextEditor() == editor, c.result == -1) << c.change;
        EXPECT_DOUBLE_EQ(readout.GetDisplayedValue(0), 12.0) << c.change;
        if (c.result == -1)
            editor->escapePressed();
        ZvPopupTextWidget::deleteClosedEditors();
    }

    // The top-level component goes first: the editor closes and outlives it safely.
    auto top = std::make_unique<juce::Component>();
    top->setBounds(0, 0, 300, 300);
    ZvParameterReadoutWidget readout;
    top->addAndMakeVisible(readout);
    readout.setBounds(10, 10, 80, 24);
    auto* editor = ZvPopupTextWidget::open("12", &readout, 0);
    top.reset();
    EXPECT_EQ(editor->getResult(), 0);
    ZvPopupTextWidget::deleteClosedEditors();
}
}
