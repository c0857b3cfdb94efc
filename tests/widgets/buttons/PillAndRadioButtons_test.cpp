/*
 * Checks the radio selector, from the number, names and layout of its buttons to the gesture a
 * click sends, and then the pill and graphic buttons by their computed state and painted pixels. A
 * selector makes its buttons from its maximum value, so tests set that before they fetch or click
 * one. Clicks go straight to a button's mouse handlers and come out as the selector's own
 * parameter calls, which a recording controller keeps. The graphic button is given solid images,
 * so one pixel tells which was used.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/buttons/ZvGraphicToggleButton.h"
#include "widgets/buttons/ZvPillToggleButton.h"
#include "widgets/buttons/ZvRadioSelector.h"
#include "widgets/resources/ZvResources.h"

#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

using namespace zvwidgettest;
using testing::ElementsAre;

namespace
{
constexpr auto kMode = fourCC("mode");

std::vector<std::string> names(const ZvRadioSelector& s)
{
    std::vector<std::string> out;
    for (int i = 0; i < s.GetNumButtons(); ++i)
        out.push_back(s.GetButton(i)->getName().toStdString());
    return out;
}

// The buttons' states in index order, 1 for lit, so that a test can compare the whole row at once.
std::vector<int> lit(const ZvRadioSelector& s)
{
    std::vector<int> out;
    for (int i = 0; i < s.GetNumButtons(); ++i)
        out.push_back(s.GetButton(i)->GetState());
    return out;
}

// Presses and releases at the component's centre, with no window or message loop. The keys in mods
// go into the events only; ModifierKeys::currentModifiers stays as the caller set it.
void click(juce::Component& c, juce::ModifierKeys mods = {})
{
    auto& b = dynamic_cast<juce::MouseListener&>(c);
    const auto at = c.getLocalBounds().getCentre().toFloat();
    b.mouseDown(mouseAt(c, at, mods));
    b.mouseUp(mouseAt(c, at, mods));
}

// Writes one solid 20 x 20 image per name into a resource folder that lives as long as the object.
class ResourceImages
{
public:
    explicit ResourceImages(std::initializer_list<std::pair<const char*, juce::uint32>> images)
    {
        // The folder member, though declared last, already exists when the constructor's body
        // runs.
        const juce::File dir(juce::String(folder.path().string()));
        for (const auto& [name, argb] : images)
        {
            juce::Image image(juce::Image::ARGB, 20, 20, true);
            image.clear(image.getBounds(), juce::Colour(argb));
            // Leaving the loop body closes the file, which completes it before any button can load
            // it.
            juce::FileOutputStream out(dir.getChildFile(name));
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
        setResourceFolderOverride(dir);
    }
    // The override is lifted first; the folder member is destroyed only after this body has run.
    ~ResourceImages() { setResourceFolderOverride({}); }

private:
    zvtest::TempFolder folder;
};
} // namespace

TEST(ZvRadioSelector, MakesOneButtonPerIndexNamedByLabelsOrNumbers)
{
    ZvRadioSelector plain;
    // The buttons stand for the values 0 to the maximum, so 2 makes three, and their default names
    // count from 1.
    plain.SetMaxValue(2);
    EXPECT_THAT(names(plain), ElementsAre("1", "2", "3"));
    plain.SetMaxValue(0);
    EXPECT_THAT(names(plain), ElementsAre("1"));

    ZvRadioSelector labelled;
    // Names are given when a button is made, so the items and labels have to be there before the
    // maximum. The third button has no item and falls back to its number; the second has no label
    // and gets an empty tooltip.
    labelled.SetMenuItems(juce::StringArray{"Low", "Mid"});
    labelled.SetLabels(juce::StringArray{"low band"});
    labelled.SetMaxValue(2);
    EXPECT_THAT(names(labelled), ElementsAre("Low", "Mid", "3"));
    EXPECT_EQ(labelled.GetButton(0)->getTooltip(), "low band");
    EXPECT_EQ(labelled.GetButton(1)->getTooltip(), "");
    labelled.SetMenuItems(juce::StringArray{"A", "B", "C"}); // existing buttons keep their names
    EXPECT_EQ(labelled.GetButton(0)->getName(), "Low");
}

TEST(ZvRadioSelector, ButtonCountsFromBadMaximaStayInRange)
{
    // Negative maxima leave no buttons and large ones stop at the limit. One more than the largest
    // int would overflow, so the limit has to act before the count is formed. NaN and infinity
    // change nothing.
    const struct
    {
        double max;
        int buttons;
    } cases[] = {{-1.0, 0},
                 {-7.5, 0},
                 {63.0, ZvRadioSelector::kMaxButtons},
                 {1.0e12, ZvRadioSelector::kMaxButtons},
                 {static_cast<double>(std::numeric_limits<int>::max()), ZvRadioSelector::kMaxButtons},
                 {std::numeric_limits<double>::quiet_NaN(), 3},
                 {std::numeric_limits<double>::infinity(), 3}};
    for (const auto& c : cases)
    {
        ZvRadioSelector selector;
        selector.setSize(100, 20);
        // Three buttons to begin with, so that an ignored maximum shows as 3 and cannot be
        // mistaken for an empty selector.
        selector.SetMaxValue(2);
        selector.SetMaxValue(c.max);
        EXPECT_EQ(selector.GetNumButtons(), c.buttons) << c.max;
    }
}

TEST(ZvRadioSelector, LaysOutOneSegmentedBar)
{
    ZvRadioSelector selector;
    selector.setSize(100, 30);
    selector.SetMaxValue(2);
    std::vector<juce::Rectangle<int>> bounds;
    std::vector<int> flags;
    for (int i = 0; i < 3; ++i)
    {
        bounds.push_back(selector.GetButton(i)->getBounds());
        flags.push_back(selector.GetButton(i)->GetShapeFlags());
        EXPECT_EQ(selector.GetButton(i)->GetInset(), 0);
        EXPECT_EQ(selector.GetButton(i)->getParentComponent(), &selector);
    }
    // A margin of 4 leaves 92 x 22. The segments step by 30, the whole part of 92 / 3, and are 31
    // wide, so neighbours share one column and the last ends at 95.
    EXPECT_THAT(bounds, ElementsAre(juce::Rectangle<int>(4, 4, 31, 22), juce::Rectangle<int>(34, 4, 31, 22),
                                    juce::Rectangle<int>(64, 4, 31, 22)));
    // The end segments have 10 and 5, which together make the 15 of the middle one; a lone button
    // below also gets 15.
    EXPECT_THAT(flags, ElementsAre(10, 15, 5));

    selector.SetFlatStyle(true);
    selector.SetMaxValue(0);
    EXPECT_EQ(selector.GetButton(0)->GetShapeFlags(), 15);
    EXPECT_TRUE(selector.GetButton(0)->GetFlatStyle());
    // A single button takes the full 92, without the extra column that joins neighbours.
    EXPECT_EQ(selector.GetButton(0)->getBounds(), juce::Rectangle<int>(4, 4, 92, 22));

    selector.SetMaxValue(-1);
    selector.setSize(0, 0); // nothing to lay out, nothing divided
    EXPECT_EQ(selector.GetNumButtons(), 0);
}

TEST(ZvRadioSelector, ValueLightsExactlyTheSelectedButton)
{
    ZvRadioSelector selector;
    selector.setSize(100, 20);
    selector.SetMaxValue(2);
    selector.SetValue(1, 0, false);
    EXPECT_THAT(lit(selector), ElementsAre(0, 1, 0));
    EXPECT_EQ(selector.GetParameterValue(0), 1.0);
    // -1 is a valid value meaning no selection, so every button goes dark.
    selector.SetValue(-1, 0, false);
    EXPECT_THAT(lit(selector), ElementsAre(0, 0, 0));
    selector.SetValue(std::numeric_limits<double>::quiet_NaN(), 0, false);
    // NaN lights nothing and the value still reads -1; it must not reach a conversion to a button
    // index.
    EXPECT_EQ(selector.GetParameterValue(0), -1.0);
}

TEST(ZvRadioSelector, AClickSetsTheSelectorsValueInOneGesture)
{
    RecordingController controller;
    ZvRadioSelector selector;
    selector.SetParameterController(&controller);
    selector.SetParameterID(0, kMode);
    selector.setSize(100, 20);
    selector.SetMaxValue(2);
    // Set silently, so that the first recorded gesture is the click's.
    selector.SetValue(0, 0, false);

    click(*selector.GetButton(2));
    EXPECT_THAT(controller.hostCalls(), ElementsAre("begin mode", "set mode 2.000000", "end mode"));
    EXPECT_THAT(lit(selector), ElementsAre(0, 0, 1));

    // Reselecting without the advance flag sends the same index again.
    controller.calls.clear();
    click(*selector.GetButton(2));
    // The button clicked is a toggle that is already on, yet it must not go off: the selector
    // sends its index again.
    EXPECT_THAT(controller.hostCalls(), ElementsAre("begin mode", "set mode 2.000000", "end mode"));

    // With it, the selected last button wraps to the first; the keep chords (Alt, and Ctrl+Shift, which
    // window managers leave to applications) keep the selection.
    selector.SetAdvanceOnReselect(true);
    using M = juce::ModifierKeys;
    for (const int chord : {int(M::altModifier), int(M::ctrlModifier | M::shiftModifier)})
    {
        controller.calls.clear();
        // The selector looks for the chord in this process-wide state, as the click passes no
        // keys. It is reset right after the click so that later clicks are plain ones.
        juce::ModifierKeys::currentModifiers = M(chord);
        click(*selector.GetButton(2));
        juce::ModifierKeys::currentModifiers = M();
        EXPECT_THAT(controller.hostCalls(), ElementsAre("begin mode", "set mode 2.000000", "end mode")) << chord;
    }
    controller.calls.clear();
    click(*selector.GetButton(2));
    // From index 2 of three buttons the next is 3, which wraps to 0.
    EXPECT_THAT(controller.hostCalls(), ElementsAre("begin mode", "set mode 0.000000", "end mode"));
    EXPECT_THAT(lit(selector), ElementsAre(1, 0, 0));

    // A press the host takes goes no further.
    controller.takesMouseDown = true;
    controller.calls.clear();
    // The release is still sent after the taken press, and it must not start or finish a gesture
    // of its own.
    click(*selector.GetButton(1));
    EXPECT_TRUE(controller.hostCalls().empty());
    EXPECT_THAT(lit(selector), ElementsAre(1, 0, 0));
}

TEST(ZvRadioSelector, OnAndOffColoursReachTheButtons)
{
    ZvRadioSelector selector;
    selector.setSize(100, 20);
    selector.SetMaxValue(1);
    selector.SetOnColor(juce::Colours::orange);
    // The on colour goes to all the buttons, an off colour to one; button 0 keeps its default grey
    // of 211.
    selector.SetButtonOffColor(1, juce::Colours::grey);
    selector.SetButtonOffColor(5, juce::Colours::grey); // no such button
    EXPECT_EQ(selector.GetButton(0)->GetOnColor(), juce::Colours::orange);
    EXPECT_EQ(selector.GetButton(1)->GetOnColor(), juce::Colours::orange);
    EXPECT_EQ(selector.GetButton(0)->GetOffColor(), juce::Colour(211, 211, 211));
    EXPECT_EQ(selector.GetButton(1)->GetOffColor(), juce::Colours::grey);
}

TEST(ZvPillToggleButton, FillsThePillInTheColourOfItsLook)
{
    ZvPillToggleButton pill;
    pill.setSize(60, 24);
    pill.SetFlatStyle(true);
    pill.SetOffColor(juce::Colour(20, 40, 60));
    pill.SetColorIndex(2);
    EXPECT_EQ(pill.GetOnColor(), juce::Colour(0, 0, 255));
    pill.SetColorIndex(9); // out of the table: ignored
    EXPECT_EQ(pill.GetColorIndex(), 2);
    // The inset is 4 on each side: 60 - 8 = 52 wide and 24 - 8 = 16 high.
    EXPECT_EQ(pill.PillArea(), juce::Rectangle<int>(4, 4, 52, 16));

    // Near the bottom of the pill the gradient has reached the bottom colour; the inset stays clear.
    auto image = paintToImage(pill);
    EXPECT_EQ(image.getPixelAt(30, 17), juce::Colour(20, 40, 60));
    EXPECT_EQ(image.getPixelAt(2, 12).getAlpha(), 0);
    EXPECT_EQ(pill.CurrentLook(), 0);
    pill.SetValue(1, 0, false);
    // While on, the look is the colour index; 0 is the off look.
    EXPECT_EQ(pill.CurrentLook(), 2);
    EXPECT_EQ(paintToImage(pill).getPixelAt(30, 17), juce::Colour(0, 0, 255));
    pill.SetWidgetEnabled(false); // on but disabled looks off
    EXPECT_EQ(pill.CurrentLook(), 0);

    ZvPillToggleButton tiny;
    tiny.setSize(6, 6);
    // 6 - 8 would be negative, so the size stops at 0. Painting such an empty pill has to work
    // too, which the call below tries without checking pixels.
    EXPECT_EQ(tiny.PillArea(), juce::Rectangle<int>(4, 4, 0, 0));
    paintToImage(tiny);
}

TEST(ZvPillToggleButton, GlyphPainterGetsItsAreaAndTheState)
{
    for (bool background : {true, false})
    {
        ZvPillToggleButton pill;
        pill.setSize(50, 25);
        pill.SetGlyphBackground(background);
        pill.SetValue(1, 0, false);
        juce::Rectangle<int> area;
        // A state no button has, so the 1 checked below proves that the painter was called.
        unsigned int state = 99;
        pill.SetGlyphPainter([&](juce::Graphics&, juce::Rectangle<int> a, unsigned int s) {
            area = a;
            state = s;
        });
        paintToImage(pill);
        // Over the pill the glyph keeps a fifth of the button clear on each side, 10 of 50 and 5
        // of 25, which leaves 30 x 15. Without the background it gets the whole button.
        EXPECT_EQ(area, background ? juce::Rectangle<int>(10, 5, 30, 15) : juce::Rectangle<int>(0, 0, 50, 25));
        EXPECT_EQ(state, 1u);
    }
}

TEST(ZvPillToggleButton, IdealWidthIsTheNameAtThreeQuartersOfTheHeight)
{
    ZvPillToggleButton pill;
    pill.setName("Compare");
    pill.setSize(80, 20);
    EXPECT_EQ(pill.computeIdealWidth(40), juce::Font(30.0f).getStringWidth("Compare"));
    // A height of 0 means the button's own: three quarters of 20 gives a 15 high font, as 40 gives
    // 30.
    EXPECT_EQ(pill.computeIdealWidth(0), juce::Font(15.0f).getStringWidth("Compare"));
}

TEST(ZvGraphicToggleButton, ShortensLongNamesOnSmallButtonsUnlessTold)
{
    // Heights are for a 45 pixel button and scale with the size. If the 14 high text would come
    // out under 10, a long name is cut to its first letter and set at 24: at size 30 that is 16.
    // Names of one or two letters stay whole but get the larger type too.
    const struct
    {
        const char* name;
        int size;
        bool abbreviate;
        const char* text;
        float height;
    } cases[] = {
        {"Bypass", 30, true, "B", 30.0f / 45.0f * 24.0f},      // b x 14 = 9.3 < 10
        {"Bypass", 30, false, "Bypass", 30.0f / 45.0f * 14.0f},
        {"Bypass", 90, true, "Bypass", 90.0f / 45.0f * 14.0f},
        {"AB", 30, true, "AB", 30.0f / 45.0f * 24.0f},
        {"M", 10, true, "M", 10.0f / 45.0f * 24.0f},
    };
    for (const auto& c : cases)
    {
        const auto label = ZvGraphicToggleButton::ComputeLabel(c.name, c.size, c.abbreviate);
        EXPECT_EQ(label.text, c.text) << c.name << " " << c.size;
        EXPECT_FLOAT_EQ(label.height, c.height) << c.name << " " << c.size;
    }
}

TEST(ZvGraphicToggleButton, DrawsTheVariantImageWhileOnAndEnabled)
{
    ResourceImages images{{"ZvButton.png", 0xff101010},
                          {"ZvButton_Pressed.png", 0xff808080},
                          {"ZvButton_Red.png", 0xffff0000},
                          {"ZvButton_Yellow.png", 0xffffff00}};
    ZvGraphicToggleButton button;
    button.setSize(40, 30); // a = 30
    // Paints anew on each call, so it follows the changes made in between. The point lies close to
    // the lower right corner of the 30 pixel square.
    auto pixel = [&] { return paintToImage(button).getPixelAt(28, 28); };
    EXPECT_EQ(pixel(), juce::Colour(0xff101010));
    EXPECT_EQ(paintToImage(button).getPixelAt(35, 15).getAlpha(), 0); // right of the square
    button.SetValue(1, 0, false);
    EXPECT_EQ(pixel(), juce::Colour(0xff808080)); // variant 0 is the pressed image
    button.SetColorVariant(4);
    EXPECT_EQ(pixel(), juce::Colour(0xffffff00));
    button.SetColorVariant(1);
    EXPECT_EQ(pixel(), juce::Colour(0xffff0000));
    button.SetColorVariant(7); // no such variant
    // The variant stays at 1, so the button keeps an image that exists.
    EXPECT_EQ(button.GetColorVariant(), 1);
    button.SetWidgetEnabled(false);
    // Still on, but disabled, so it goes back to the image of the off state whatever its variant.
    EXPECT_EQ(button.CurrentImageIndex(), 0);
}
