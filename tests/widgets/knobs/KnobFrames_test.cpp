#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/knobs/ZvKnobFrames.h"
#include "widgets/knobs/ZvKnobStripWidget.h"
#include "widgets/resources/ZvResources.h"

#include <gtest/gtest.h>

#include <string>

using namespace zvwidgettest;

namespace
{
struct Look
{
    int style;
    int width, height;
    int labelPosition;
    float position;
    bool enabled;
};

// A knob inside a parent, away from its corner, as an editor holds it.
struct Placed
{
    juce::Component parent;
    ZvKnobStripWidget knob;

    // `own`: buffered in the knob's own picture (as the product editors buffer it); else in the toolkit's.
    Placed(const Look& look, bool own)
    {
        parent.setBounds(0, 0, look.width + 20, look.height + 20);
        parent.addAndMakeVisible(knob);
        apply(look);
        if (own)
            knob.SetBufferedToImage(true);
        else
            knob.juce::Component::setBufferedToImage(true);
    }
    void apply(const Look& look)
    {
        parent.setSize(look.width + 20, look.height + 20);
        knob.SetKnobStyle(look.style);
        knob.SetLabelPosition(look.labelPosition);
        knob.setBounds(13, 7, look.width, look.height);
        knob.SetPosition(look.position, false);
        knob.setEnabled(look.enabled);
        knob.setName("Threshold");
    }
};

// The pixels of a fresh paint: the toolkit's own picture of a knob of that look.
juce::Image freshPaint(const Look& look, float scale)
{
    Placed fresh(look, false);
    return paintToImage(fresh.parent, scale);
}

std::string firstDifference(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return "sizes differ";
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       a.getPixelAt(x, y).toDisplayString(true).toStdString() + " instead of " +
                       b.getPixelAt(x, y).toDisplayString(true).toStdString();
    return {};
}

const Look kLooks[] = {
    {1, 66, 90, 1, 0.37f, true},  {1, 66, 90, 1, 0.37f, false}, {8, 50, 70, 2, 1.0f, true},
    {9, 80, 80, 1, 0.0f, true},   {7, 57, 83, 2, 0.61f, true},  {0, 71, 95, 1, 0.5f, false},
    {4, 45, 64, 1, 0.93f, true},
};
// The shipped strips, and no copy kept before or after.
class ZvKnobFrames : public testing::Test
{
protected:
    void SetUp() override
    {
        setResourceFolderOverride(juce::File(ZV_TEST_RESOURCE_DIR));
        ::ZvKnobFrames::clear();
    }
    void TearDown() override
    {
        ::ZvKnobFrames::clear();
        setResourceFolderOverride({});
    }
};
} // namespace

TEST_F(ZvKnobFrames, AKnobPaintedAgainFromItsKeptFrameGivesTheFreshPixels)
{
    for (const float scale : {1.0f, 2.0f, 1.5f})
        for (const auto& look : kLooks)
        {
            SCOPED_TRACE("style " + std::to_string(look.style) + ", " + std::to_string(look.width) + " x " +
                         std::to_string(look.height) + ", scale " + std::to_string(scale) +
                         (look.enabled ? "" : ", disabled"));
            ::ZvKnobFrames::clear();
            const auto fresh = freshPaint(look, scale);
            const int made = ::ZvKnobFrames::madeCount();
            {
                Placed first(look, true); // makes the copy
                EXPECT_EQ(firstDifference(paintToImage(first.parent, scale), fresh), "");
            }
            const int kept = scale == 1.5f ? 0 : 1; // fractional scales draw the strip as before
            EXPECT_EQ(::ZvKnobFrames::madeCount(), made + kept);
            EXPECT_EQ(::ZvKnobFrames::heldCount(), kept);
            // An editor opened again: a new knob of the same look is painted from the kept copy.
            Placed again(look, true);
            EXPECT_EQ(firstDifference(paintToImage(again.parent, scale), fresh), "");
            EXPECT_EQ(::ZvKnobFrames::madeCount(), made + kept);
        }
}

TEST_F(ZvKnobFrames, ChangesOfValueSizeStateAndScaleGiveTheFreshPixels)
{
    ::ZvKnobFrames::clear();
    Look look{1, 66, 90, 1, 0.37f, true};
    Placed placed(look, true);
    paintToImage(placed.parent, 1.0f);
    const int made = ::ZvKnobFrames::madeCount();
    const auto check = [&](const char* what, float scale) {
        SCOPED_TRACE(what);
        placed.apply(look);
        EXPECT_EQ(firstDifference(paintToImage(placed.parent, scale), freshPaint(look, scale)), "");
    };
    look.position = 0.8f;
    check("another value", 1.0f);
    look.enabled = false;
    check("disabled", 1.0f);
    look.width = 58;
    look.height = 80;
    check("another size", 1.0f);
    look.style = 8;
    check("another strip", 1.0f);
    check("pixel scale 2", 2.0f);
    check("back at pixel scale 1", 1.0f);
    // Later paints of a knob look kept copies up and make none.
    EXPECT_EQ(::ZvKnobFrames::madeCount(), made);
    // The copy made at the first paint still serves a new knob of the first look.
    Placed again({1, 66, 90, 1, 0.37f, true}, true);
    EXPECT_EQ(firstDifference(paintToImage(again.parent, 1.0f), freshPaint({1, 66, 90, 1, 0.37f, true}, 1.0f)), "");
    EXPECT_EQ(::ZvKnobFrames::madeCount(), made);
}

TEST_F(ZvKnobFrames, KeptCopiesStayWithinTheirBudget)
{
    ::ZvKnobFrames::clear();
    juce::Image strip(juce::Image::ARGB, 128, 128, true);
    strip.clear(strip.getBounds(), juce::Colours::orange);
    juce::Image target(juce::Image::ARGB, 600, 600, true);
    for (int i = 0; i < 200; ++i)
    {
        juce::Graphics g(target);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        ASSERT_TRUE(::ZvKnobFrames::draw(g, strip, {0, 0, 300, 300}, {0, 0, 200 + i / 2, 200}, {0, 0, 128, 128},
                                         1.0f, 2.0f, true));
    }
    EXPECT_LE(::ZvKnobFrames::heldBytes(), std::size_t{16} << 20);
    EXPECT_LT(::ZvKnobFrames::heldCount(), 200);
    EXPECT_GT(::ZvKnobFrames::heldCount(), 0);
    // Without a copy kept and none to be made, nothing is drawn.
    juce::Graphics g(target);
    EXPECT_FALSE(::ZvKnobFrames::draw(g, strip, {0, 0, 40, 40}, {0, 0, 30, 30}, {0, 0, 128, 128}, 1.0f, 1.0f, false));
    EXPECT_FALSE(::ZvKnobFrames::draw(g, strip, {0, 0, 40, 40}, {0, 0, 30, 30}, {0, 0, 128, 128}, 1.0f, 1.5f, true));
    EXPECT_FALSE(::ZvKnobFrames::draw(g, strip, {0, 0, 40, 40}, {20, 0, 30, 30}, {0, 0, 128, 128}, 1.0f, 1.0f, true));
    ::ZvKnobFrames::clear();
    EXPECT_EQ(::ZvKnobFrames::heldCount(), 0);
    EXPECT_EQ(::ZvKnobFrames::heldBytes(), 0u);
}
