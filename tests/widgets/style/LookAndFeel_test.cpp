/*
 * Style code is run against small transparent images and judged by single pixels, because the
 * effect of a look-and-feel method shows only in what it paints. A paint callback goes through
 * draw(), and the image that comes back is probed at chosen points, by exact colour, by alpha or
 * through near() where blending rounds. The tooltip cases compare rectangles instead, and the
 * first test follows which look is the toolkit's default. That default and the style colour index
 * are shared by the whole process, so a test that changes one puts it back before it ends.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/style/ZvDrawingRoutines.h"
#include "widgets/style/ZvLookAndFeel.h"
#include "widgets/style/ZvUIStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace zvwidgettest;

namespace
{
juce::Image draw(int w, int h, const std::function<void(juce::Graphics&)>& paint)
{
    // Cleared to transparent, so alpha in the result comes from the paint callback and a pixel
    // left at zero was not touched.
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    paint(g);
    return image;
}

int inkedPixels(const juce::Image& image)
{
    // Even the faintest antialiased pixel counts, so a result of 0 means that nothing at all was
    // drawn.
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}

bool near(juce::Colour a, juce::Colour b, int tolerance = 3)
{
    // The channels are bytes that are promoted to int before the subtraction, so a negative
    // difference does not wrap. Alpha is compared as well: the right colour at the wrong opacity
    // fails.
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Stands in for a widget that places its own tip. It ignores the mouse coordinates it is given and
// returns whatever the test last stored, so one object can serve several placements.
class Positioned : public juce::Component, public IZvToolTipPositioner
{
public:
    TooltipPosition position;
    TooltipPosition getTooltipPosition(int, int) override { return position; }
};
} // namespace

TEST(ZvLookAndFeel, MadeTheDefaultExplicitlyAndGivenBack)
{
    juce::Component before;
    // Has to be checked before makeDefault(), since a component without a look of its own asks for
    // the current default when called.
    EXPECT_EQ(dynamic_cast<ZvLookAndFeel*>(&before.getLookAndFeel()), nullptr); // the toolkit's own is not ours
    ZvLookAndFeel::makeDefault();
    juce::Component after;
    auto& lnf = after.getLookAndFeel();
    EXPECT_EQ(&lnf, &ZvLookAndFeel::getInstance());
    EXPECT_EQ(lnf.findColour(juce::TooltipWindow::backgroundColourId), juce::Colour(0xffeeeeee));
    juce::ScrollBar bar(true);
    bar.setSize(12, 200);
    EXPECT_EQ(lnf.getMinimumScrollbarThumbSize(bar), 12);
    EXPECT_EQ(lnf.getDefaultScrollbarWidth(), 12);
    ZvLookAndFeel::releaseDefault();
    EXPECT_NE(&juce::LookAndFeel::getDefaultLookAndFeel(), &ZvLookAndFeel::getInstance());
    // Releasing while another look is the default leaves that one alone.
    juce::LookAndFeel_V2 other;
    // A look installed by someone else: releaseDefault() may take back only its own instance.
    juce::LookAndFeel::setDefaultLookAndFeel(&other);
    ZvLookAndFeel::releaseDefault();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &other);
    // The default still points at the local look, so it has to be cleared before that object goes
    // out of scope. With null the toolkit falls back to its built-in look.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST(ZvLookAndFeel, ButtonBackgroundPerState)
{
    auto& lnf = ZvLookAndFeel::getInstance();
    const juce::Colour base(0xff304050);
    // The base colour is opaque, so an alpha below 1 in the result is put there by the look and
    // not by the caller.
    const auto paintButton = [&](juce::TextButton& b, bool over, bool down) {
        return draw(b.getWidth(), b.getHeight(),
                    [&](juce::Graphics& g) { lnf.drawButtonBackground(g, b, base, over, down); });
    };
    juce::TextButton b;
    // A face one pixel wide or one pixel high must leave the image untouched.
    for (const auto size : {juce::Point<int>(1, 20), juce::Point<int>(40, 1)})
    {
        b.setSize(size.x, size.y);
        EXPECT_EQ(inkedPixels(paintButton(b, false, false)), 0) << size.x << "x" << size.y;
    }
    b.setSize(40, 20);
    const auto normal = paintButton(b, false, false);
    const auto hovered = paintButton(b, true, false);
    const auto pressed = paintButton(b, false, true);
    // Hovering alone changes nothing; pressing turns a dark face light.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(normal.getPixelAt(x, y), hovered.getPixelAt(x, y));
    EXPECT_GT(pressed.getPixelAt(20, 10).getBrightness(), normal.getPixelAt(20, 10).getBrightness() + 0.1f);
    // The state sets the opacity of the face: about 0.9 when enabled and 0.5 when disabled.
    EXPECT_NEAR(normal.getPixelAt(20, 10).getFloatAlpha(), 0.9f, 0.02f);
    b.setEnabled(false);
    EXPECT_NEAR(paintButton(b, false, false).getPixelAt(20, 10).getFloatAlpha(), 0.5f, 0.02f);
    // Needed for the connected case below: a disabled face has an alpha of about 0.5 * 255 = 128
    // and would miss the limit of 150.
    b.setEnabled(true);
    // Corners are rounded, except where the button is connected.
    EXPECT_LT(normal.getPixelAt(0, 0).getAlpha(), 60);
    // Joining on the left squares both left corners, probed one pixel in from the edges at rows 1
    // and 18 of 20. The right side is not connected, so its corner must stay nearly clear.
    b.setConnectedEdges(juce::Button::ConnectedOnLeft);
    const auto connected = paintButton(b, false, false);
    EXPECT_GT(connected.getPixelAt(1, 1).getAlpha(), 150);
    EXPECT_GT(connected.getPixelAt(1, 18).getAlpha(), 150);
    EXPECT_LT(connected.getPixelAt(39, 0).getAlpha(), 60);
}

TEST(ZvLookAndFeel, TickBoxColoursPerState)
{
    auto& lnf = ZvLookAndFeel::getInstance();
    juce::ToggleButton owner;
    const auto box = [&](bool ticked, bool enabled, bool down) {
        return draw(70, 70, [&](juce::Graphics& g) {
            lnf.drawTickBox(g, owner, 0.0f, 0.0f, 70.0f, 70.0f, ticked, enabled, false, down);
        });
    };
    // Both points belong to the 70 x 70 box used here and have to be moved if that size changes.
    const juce::Point<int> onCheck(17, 42), onFill(40, 55); // the middle of the check's first stroke; the box
    EXPECT_TRUE(near(box(true, true, false).getPixelAt(onCheck.x, onCheck.y), juce::Colours::black));
    EXPECT_TRUE(near(box(true, false, false).getPixelAt(onCheck.x, onCheck.y), juce::Colour(0xff808080)));
    // Unticked and disabled, the fill itself fades to 0.3, while the enabled one below is opaque.
    EXPECT_NEAR(box(false, false, false).getPixelAt(onFill.x, onFill.y).getFloatAlpha(), 0.3f, 0.02f);
    const auto up = box(false, true, false).getPixelAt(onFill.x, onFill.y);
    const auto held = box(false, true, true).getPixelAt(onFill.x, onFill.y);
    EXPECT_EQ(up.getAlpha(), 255);
    EXPECT_GT(up.getBrightness(), held.getBrightness()); // held down the box is darker
    EXPECT_EQ(inkedPixels(box(false, true, false)) > 0, true);
    // The same point that is black when ticked must show the light fill here, which proves that
    // the earlier black came from the check and not from the box.
    EXPECT_GT(box(false, true, false).getPixelAt(onCheck.x, onCheck.y).getBrightness(), 0.5f); // no check
}

TEST(ZvDrawingRoutines, LevelBarsFillTowardsTheProportion)
{
    const juce::Colour fill(0xff20e040);
    // The three routines have one signature, so a plain function pointer lets them share the
    // table.
    const auto bar = [&](void (*routine)(juce::Graphics&, juce::Rectangle<int>, float, juce::Colour), float p) {
        return draw(102, 12, [&](juce::Graphics& g) { routine(g, {0, 0, 102, 12}, p, fill); });
    };
    const struct
    {
        void (*routine)(juce::Graphics&, juce::Rectangle<int>, float, juce::Colour);
        float proportion;
        // In a bar 102 wide, a proportion p ends near x = 100p: at 0.5, 40 is lit and 70 is dark.
        // The centred bar grows from the middle instead: 0.75 lights 55 and 70 but not 45 or 85,
        // and 0.25 lights 30 and 45 but not 15 or 57. At 0.5 it keeps a thin mark at 51. NaN has
        // to look like an empty bar.
        std::vector<int> lit, dark; // x positions on the middle row
    } cases[] = {
        {drawLevelBar, 0.5f, {10, 40}, {70, 95}},
        {drawLevelBar, 0.0f, {}, {10, 50, 95}},
        {drawLevelBar, std::nanf(""), {}, {10, 50, 95}},
        {drawFlatLevelBar, 0.75f, {10, 60}, {90}},
        {drawCentredLevelBar, 0.5f, {51}, {20, 45, 57, 80}},
        {drawCentredLevelBar, 0.75f, {55, 70}, {20, 45, 85}},
        {drawCentredLevelBar, 0.25f, {30, 45}, {15, 57, 80}},
    };
    for (const auto& c : cases)
    {
        const auto image = bar(c.routine, c.proportion);
        for (int x : c.lit)
            EXPECT_TRUE(near(image.getPixelAt(x, 6), fill)) << c.proportion << " lit at " << x;
        for (int x : c.dark)
            EXPECT_TRUE(near(image.getPixelAt(x, 6), juce::Colours::black)) << c.proportion << " dark at " << x;
    }
}

TEST(ZvShadower, DarkEdgeFollowsOrientationAndEdge)
{
    const struct
    {
        // Edge 0 is the top of a horizontal shadow and the left of a vertical one; edge 1 is the
        // bottom or the right. A shape at least as wide as it is high counts as horizontal, so 40
        // x 10 with edge 1 is darkest in row 9, and 10 x 40 with edge 1 in column 9.
        int w, h, edge;
        juce::Point<int> darkest, lightest;
    } cases[] = {
        {20, 20, 0, {10, 0}, {10, 19}}, // square counts as horizontal
        {40, 10, 1, {20, 9}, {20, 0}},
        {10, 40, 0, {0, 20}, {9, 20}},
        {10, 40, 1, {9, 20}, {0, 20}},
    };
    for (const auto& c : cases)
    {
        ZvShadower shadow(c.edge);
        shadow.setSize(c.w, c.h);
        const auto image = draw(c.w, c.h, [&](juce::Graphics& g) { shadow.paint(g); });
        // The shadow starts at an alpha of about 0.4 on the dark edge and has faded to almost
        // nothing at the opposite one.
        EXPECT_NEAR(image.getPixelAt(c.darkest.x, c.darkest.y).getFloatAlpha(), 0.4f, 0.05f) << c.w << "x" << c.h;
        EXPECT_LT(image.getPixelAt(c.lightest.x, c.lightest.y).getFloatAlpha(), 0.05f) << c.w << "x" << c.h;
    }
    ZvShadower shadow(0);
    // Both start as true, so they can end up false only if the call wrote them. The shadow must
    // let clicks through to what lies under it.
    bool self = true, children = true;
    shadow.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children);
}

TEST(ZvDrawingRoutines, ArrowsCornersAndPills)
{
    // Arrows: up above the centre, down below; a box lower than 10 draws nothing (never inverted).
    const auto arrows = draw(50, 30, [](juce::Graphics& g) {
        g.setColour(juce::Colours::white);
        drawUpDownArrows(g, {0.0f, 0.0f, 50.0f, 30.0f});
    });
    // The box's middle is at y = 15, so rows 10 and 19 fall inside the upper and the lower arrow,
    // and row 3 lies above both.
    EXPECT_GT(arrows.getPixelAt(25, 10).getAlpha(), 200);
    EXPECT_GT(arrows.getPixelAt(25, 19).getAlpha(), 200);
    EXPECT_EQ(arrows.getPixelAt(25, 3).getAlpha(), 0);
    EXPECT_EQ(inkedPixels(draw(50, 8, [](juce::Graphics& g) {
                  g.setColour(juce::Colours::white);
                  drawUpDownArrows(g, {0.0f, 0.0f, 50.0f, 8.0f});
              })),
              0);

    // Rounded-corner masks: a set bit rounds (bit 0 TL, 1 TR, 2 BL, 3 BR); pills take the square corners.
    const auto corners = [](const juce::Image& image) {
        // The results are in the order of the mask bits, so the index is the bit number. True
        // means that the outermost pixel is mostly covered, which makes the corner square.
        const int r = image.getWidth() - 1, b = image.getHeight() - 1;
        return std::vector<bool>{image.getPixelAt(0, 0).getAlpha() > 128, image.getPixelAt(r, 0).getAlpha() > 128,
                                 image.getPixelAt(0, b).getAlpha() > 128, image.getPixelAt(r, b).getAlpha() > 128};
    };
    // No corner, one corner, both diagonal pairs and all four. Mask 6 sets bits 1 and 2: the
    // filled rectangle rounds top right and bottom left, while the pill squares just those two.
    for (int mask : {0, 1, 6, 9, 15})
    {
        const auto filled = draw(40, 20, [mask](juce::Graphics& g) {
            g.setColour(juce::Colours::white);
            fillRoundedRectangleCorners(g, {0.0f, 0.0f, 40.0f, 20.0f}, 6.0f, mask);
        });
        const auto square = corners(filled);
        for (int bit = 0; bit < 4; ++bit)
            EXPECT_EQ(square[static_cast<size_t>(bit)], (mask & (1 << bit)) == 0) << mask << " corner " << bit;
        const auto pill = draw(40, 20, [mask](juce::Graphics& g) {
            drawBevelledPillButton(g, mask, {0.0f, 0.0f, 40.0f, 20.0f}, juce::Colours::white, juce::Colours::white,
                                   juce::Colours::black, {}, 1, false, false);
        });
        const auto pillSquare = corners(pill);
        for (int bit = 0; bit < 4; ++bit)
            EXPECT_EQ(pillSquare[static_cast<size_t>(bit)], (mask & (1 << bit)) != 0) << mask << " pill corner " << bit;
    }
}

TEST(ZvDrawingRoutines, AbbreviationCases)
{
    const juce::Font font(14.0f);
    // Limits are measured in the font passed to the call, so a limit equal to the width of the
    // expected text also checks that an exact fit is accepted.
    const auto width = [&](const char* s) { return font.getStringWidthFloat(s); };
    const struct
    {
        // Lower-case vowels and spaces go first, from the end, and only until the text fits.
        // "Output Gain" loses i, a, the space and the second u to become "OutptGn"; the first u
        // stays because the limit is met by then.
        const char* text;
        float maxWidth;
        bool ellipsis;
        const char* expected;
        bool changed;
    } cases[] = {
        {"Gain", 1000.0f, true, "Gain", false},           // fits: untouched
        {"Output Gain", width("OutptGn"), false, "OutptGn", true},
        {"AEIOU", width("AEI"), false, "AEI", true},      // upper-case vowels only go with the tail
        {"Drive", width("Drv"), false, "Drv", true},
        {"XYZ", 0.5f, false, "", true},                   // room for nothing, no ellipsis
    };
    for (const auto& c : cases)
    {
        juce::String text(c.text);
        // The text is shortened in place and the result says whether it changed, so each case
        // works on its own copy and compares it after the call.
        EXPECT_EQ(abbreviateText(text, c.maxWidth, font, c.ellipsis), c.changed) << c.text;
        EXPECT_EQ(text, juce::String(c.expected)) << c.text;
    }
    // With the ellipsis, the text plus "…" fits.
    juce::String text("Frequency");
    // The limit covers the ellipsis too, so fewer letters remain than the three it was measured
    // from.
    EXPECT_TRUE(abbreviateText(text, width("Frq"), font, true));
    EXPECT_TRUE(text.endsWith(juce::String::fromUTF8("\xe2\x80\xa6")));
    EXPECT_LE(font.getStringWidthFloat(text), width("Frq"));
}

TEST(ZvLookAndFeel, TooltipBoundsAgainstTheComponentUnderTheMouse)
{
    ZvLookAndFeel lnf;
    const juce::Rectangle<int> area(0, 0, 1000, 800);
    const juce::String text("Tip");
    juce::Component* under = nullptr;
    // Replaces the lookup of the component under the mouse. It captures the pointer by reference,
    // so assigning it later changes what the next call finds.
    lnf.componentAt = [&under](juce::Point<int>) { return under; };
    // An area this large cannot constrain the tip, so this gives its natural size. Only the width
    // and height are used below.
    const auto size = lnf.getTooltipBounds(text, {500, 400}, {-10000, -10000, 20000, 20000});

    // Over nothing: beside the mouse, away from the area's centre.
    auto tip = lnf.getTooltipBounds(text, {100, 100}, area);
    // The mouse is left of and above the area's centre (500, 400), so the tip goes right and down:
    // 100 + 24 and 100 + 6.
    EXPECT_EQ(tip.getPosition(), juce::Point<int>(124, 106));
    tip = lnf.getTooltipBounds(text, {900, 700}, area);
    // Past the centre the tip flips to the other side, and its own size plus gaps of 12 and 6 are
    // taken off the mouse position.
    EXPECT_EQ(tip.getPosition(), juce::Point<int>(900 - size.getWidth() - 12, 700 - size.getHeight() - 6));

    // A component that places its own tip; below unless that passes the area's bottom.
    Positioned positioned;
    positioned.setBounds(0, 0, 10, 10);
    // The tip is centred on x = 300. Its top is at 500 when it goes below and at 200 when it has
    // to go above.
    positioned.position = {true, 300, 500, 200};
    under = &positioned;
    tip = lnf.getTooltipBounds(text, {5, 5}, area);
    EXPECT_EQ(tip.getX(), 300 - size.getWidth() / 2);
    EXPECT_EQ(tip.getY(), 500);
    // One pixel too low: the bottom would fall at 801 in an area that ends at 800, so the tip
    // takes the upper position.
    positioned.position.yBelow = 800 - size.getHeight() + 1;
    EXPECT_EQ(lnf.getTooltipBounds(text, {5, 5}, area).getY(), 200);
    // Constrained within the area.
    positioned.position = {true, 2, 10, 0};
    EXPECT_TRUE(area.contains(lnf.getTooltipBounds(text, {5, 5}, area)));

    // Drawn on its background with an outline.
    const auto image = draw(size.getWidth(), size.getHeight(), [&](juce::Graphics& g) { lnf.drawTooltip(g, text, size.getWidth(), size.getHeight()); });
    // Three pixels from the right edge there is margin and no text, so the background must match
    // exactly. The corner pixel carries the outline blended over it.
    EXPECT_EQ(image.getPixelAt(size.getWidth() - 3, size.getHeight() / 2), juce::Colour(0xffeeeeee));
    EXPECT_TRUE(near(image.getPixelAt(0, 0),
                     juce::Colour(0xffeeeeee).overlaidWith(lnf.findColour(juce::TooltipWindow::outlineColourId))));
}

TEST(ZvLookAndFeel, CallOutAndKeyMapButton)
{
    ZvLookAndFeel lnf;
    juce::Label content;
    content.setSize(60, 40);
    juce::Component parent; // with a parent the box stays off the desktop
    parent.setSize(400, 400);
    juce::CallOutBox box(content, {150, 150, 10, 10}, &parent);
    // The constructor has already sized the box round its content; this makes it match the 100 x
    // 80 image painted below.
    box.setSize(100, 80);
    juce::Path path;
    path.addRectangle(20.0f, 20.0f, 60.0f, 40.0f);
    juce::Image cache;
    const auto saved = styleColourIndex();
    // The index is shared state reached through a reference, so it is restored right after the
    // paint, before the checks.
    styleColourIndex() = 1;
    const auto image = draw(100, 80, [&](juce::Graphics& g) { lnf.drawCallOutBoxBackground(box, g, path, cache); });
    styleColourIndex() = saved;
    EXPECT_TRUE(cache.isValid()); // the shadow is kept for the next paint
    const auto fill = image.getPixelAt(50, 40);
    // The style colour at alpha 0.9 over the shadow (black at 0.5).
    const auto expected = juce::Colours::black.withAlpha(0.5f).overlaidWith(getSharedUIStyle().getColour(1).withAlpha(0.9f));
    // Two layers at 0.5 and 0.9 give an alpha of 1 - 0.5 * 0.1 = 0.95. Rounding in the blending
    // needs a little more tolerance than the default.
    EXPECT_TRUE(near(fill, expected, 4)) << fill.toString() << " " << expected.toString();
    // The path ends at y = 60, so ink in row 63 can only be shadow.
    EXPECT_GT(image.getPixelAt(50, 61 + 2).getAlpha(), 0); // the shadow below the box
    EXPECT_GT(image.getPixelAt(50, 20).getBrightness(), 0.7f); // the white outline

    // Without a key: a plus sign cut out of a disc.
    juce::TextButton key;
    key.setSize(104, 104);
    const auto plus = draw(104, 104, [&](juce::Graphics& g) { lnf.drawKeymapChangeButton(g, 104, 104, key, {}); });
    // The centre lies in the plus and must be clear. (30, 30) is about 31 from the centre, inside
    // the disc and between the arms; (1, 1) is about 72 away, outside a disc that fits in 104.
    EXPECT_EQ(plus.getPixelAt(52, 52).getAlpha(), 0);
    EXPECT_GT(plus.getPixelAt(30, 30).getAlpha(), 0);
    EXPECT_EQ(plus.getPixelAt(1, 1).getAlpha(), 0);
}
