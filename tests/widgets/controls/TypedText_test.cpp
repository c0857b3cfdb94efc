// Typed texts: a text that does not start with a number is refused by the transformer, and the readout
// keeps its value and tells the host nothing; numbers keep their suffixes, signs and clamping.
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/controls/ZvParameterControlWidget.h"
#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/controls/ZvParameterTextTransformer.h"

#include <gtest/gtest.h>

namespace typedtext
{
struct Case
{
    const char* text;
    bool ok;
    double value;
};

TEST(TypedText, TheTransformerRefusesTextsWithoutANumber)
{
    const Case cases[] = {
        {"12", true, 12.0},      {" -3.5 dB", true, -3.5}, {"+4", true, 4.0},     {".5", true, 0.5},
        {"1,5k", true, 1500.0},  {"100 ms", true, 0.1},    {"inf", true, HUGE_VAL}, {"25%", true, 25.0},
        {"abc", false, 0.0},     {"x", false, 0.0},        {"", false, 0.0},      {"   ", false, 0.0},
        {"dB", false, 0.0},      {"-", false, 0.0},        {".", false, 0.0},     {"k5", false, 0.0},
        {"nan", false, 0.0},     {"- 3", false, 0.0},
    };
    ZvParameterTextTransformer t;
    for (const Case& c : cases)
    {
        bool ok = !c.ok;
        const double v = t.textToValue(juce::String::fromUTF8(c.text), ok);
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
        }
    }
}

template <typename W> void expectTexts(W& w, double before)
{
    zvwidgettest::RecordingController controller;
    w.SetParameterID(0, fourCC("gain"));
    w.SetParameterController(&controller);
    for (const char* refused : {"abc", "x", "", "dB", "\xe2\x88\x9e"})
    {
        controller.calls.clear();
        w.SetValueFromText(juce::String::fromUTF8(refused));
        EXPECT_TRUE(controller.hostCalls().empty()) << '"' << refused << '"';
        EXPECT_DOUBLE_EQ(w.GetDisplayedValue(0), before) << '"' << refused << '"';
    }
    // Numbers out of range are clamped, "-inf" is the minimum.
    w.SetValueFromText("9");
    EXPECT_DOUBLE_EQ(w.GetDisplayedValue(0), 6.0);
    w.SetValueFromText("-12.5 dB");
    EXPECT_DOUBLE_EQ(w.GetDisplayedValue(0), -12.5);
    w.SetParameterController(nullptr);
}

TEST(TypedText, TheReadoutKeepsItsValueForARefusedText)
{
    ZvParameterReadoutWidget readout;
    readout.SetMinValue(-60.0);
    readout.SetMaxValue(6.0);
    readout.SetValue(-3.0, 0, false);
    expectTexts(readout, -3.0);
}
}
