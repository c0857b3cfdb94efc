#include <gtest/gtest.h>

// The X headers come through the toolkit's own include, which must see this first (and gtest before them).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/base/ZvTabContainer.h"
#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/text/ZvPopupTextWidget.h"

using namespace zvwidgettest;

namespace
{
::Display* display() { return juce::XWindowSystem::getInstance()->getDisplay(); }

// An editor embedded in a host's frame, an X window of its own.
class EmbeddedEditor : public juce::Component, public ZvTabContainer
{
public:
    explicit EmbeddedEditor(::Window frame)
    {
        setBounds(0, 0, 400, 300);
        addToDesktop(0, reinterpret_cast<void*>(frame));
        setVisible(true);
    }
    ~EmbeddedEditor() override
    {
        ZvPopupTextWidget::deleteClosedEditors();
        deleteAllChildren();
    }
};
} // namespace

// The text field opened while its window could not take the X focus (the frame not viewable yet; a window manager
// that moves the focus to the frame between the field's request and its check looks the same): once the frame
// has the focus, with the pointer over the editor, the field takes it and the typed value arrives.
TEST(TextFieldFocus, AFieldOpenedWithoutTheFocusTakesItOnceTheFrameHasIt)
{
    ::Display* d = display();
    ASSERT_NE(d, nullptr);
    auto* x = juce::X11Symbols::getInstance();
    const auto frame = x->xCreateWindow(d, x->xDefaultRootWindow(d), 100, 100, 400, 300, 0, CopyFromParent,
                                        InputOutput, nullptr, 0, nullptr);
    ASSERT_NE(frame, 0u);
    x->xMapWindow(d, frame);
    x->xSync(d, False);
    {
        RecordingController controller;
        EmbeddedEditor editor(frame);
        auto* readout = new ZvParameterReadoutWidget();
        readout->SetMinValue(-60.0);
        readout->SetMaxValue(6.0);
        readout->SetDisplayStep(0.01);
        readout->SetParameterID(0, fourCC("gain"));
        readout->SetParameterController(&controller);
        readout->setBounds(20, 20, 80, 20);
        editor.addAndMakeVisible(readout);
        ASSERT_TRUE(pumpUntil([&] { return editor.isShowing() && editor.getPeer() != nullptr; }));
        juce::Desktop::setMousePosition(editor.getScreenBounds().getCentre());
        ASSERT_TRUE(pumpUntil([&] { return editor.getScreenBounds().contains(juce::Desktop::getMousePosition()); }))
            << "the pointer never reached the editor";

        x->xUnmapWindow(d, frame);
        x->xSync(d, False);
        readout->ShowTextEditor(0);
        ZvPopupTextWidget* field = readout->GetOpenTextEditor();
        ASSERT_NE(field, nullptr);
        ASSERT_FALSE(field->hasKeyboardFocus(false)) << "the field took the focus of a window that is not viewable";

        x->xMapWindow(d, frame);
        x->xSetInputFocus(d, frame, RevertToParent, CurrentTime);
        x->xSync(d, False);
        ASSERT_TRUE(pumpUntil([&] { return field->hasKeyboardFocus(false); }))
            << "the field never took the focus from the frame";
        EXPECT_EQ(readout->GetOpenTextEditor(), field);
        for (auto c : juce::String("-12"))
            field->keyPressed(juce::KeyPress(static_cast<int>(c), {}, c));
        field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_EQ(controller.values.size(), 1u);
        EXPECT_DOUBLE_EQ(controller.values[0], -12.0);
        readout->SetParameterController(nullptr);
    }
    x->xDestroyWindow(d, frame);
    x->xSync(d, False);
}
