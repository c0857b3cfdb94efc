/*
 * Paints the two image toggle buttons and clicks one of them, to check which picture each state
 * and background selects and what the host is told. The pictures are plain colours written to a
 * temporary folder, which is then set as the resource folder, so a single pixel names the file
 * that was drawn. The folder must be in place before a button paints, which is why each test that
 * paints creates it first.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/buttons/ZvImageToggleButtons.h"
#include "widgets/resources/ZvResources.h"

#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zvwidgettest;
using testing::ElementsAre;

namespace
{
constexpr auto kListen = fourCC("lstn");

// A resource folder of solid images, one colour per name, so that a pixel tells which image was drawn.
struct SolidImages
{
    // Must stay above dir, which is initialised from this folder's path.
    zvtest::TempFolder folder;
    juce::File dir{juce::String(folder.path().string())};

    SolidImages(std::initializer_list<std::pair<const char*, juce::uint32>> images)
    {
        for (auto [name, argb] : images)
        {
            juce::Image image(juce::Image::ARGB, 20, 20, true);
            image.clear(image.getBounds(), juce::Colour(argb));
            // The stream closes at the end of each turn, so every file is complete before the
            // folder is put to use.
            juce::FileOutputStream out(dir.getChildFile(name));
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
        setResourceFolderOverride(dir);
    }
    // Runs before the members are destroyed, so the override is gone by the time the folder is.
    ~SolidImages() { setResourceFolderOverride({}); }
};

// A parent whose base colour the test chooses, for buttons that adapt to what lies behind them.
class Backdrop : public juce::Component, public ZvColorSource
{
public:
    juce::Colour base;
    juce::Colour GetBaseColor() override { return base; }
};
} // namespace

TEST(ZvHelpToggleButton, DrawsTheImageOfItsStateIntoTheSquare)
{
    SolidImages images{{"HelpButtonOff.png", 0xffff0000}, {"HelpButtonOn.png", 0xff00ff00}};
    ZvHelpToggleButton help;
    // The picture fills a square as wide as the shorter side, at the left: x = 15 is inside it, x
    // = 35 beyond its edge at 30.
    help.setBounds(0, 0, 40, 30); // b = 30
    auto image = paintToImage(help);
    EXPECT_EQ(image.getPixelAt(15, 15), juce::Colour(0xffff0000));
    EXPECT_EQ(image.getPixelAt(35, 15).getAlpha(), 0); // right of the square
    help.SetValue(1, 0, false);
    image = paintToImage(help);
    EXPECT_EQ(image.getPixelAt(15, 15), juce::Colour(0xff00ff00));
}

TEST(ZvListenToggleButton, PicksLightIconsOnDarkBackgroundsAndSendsClicks)
{
    SolidImages images{{"SpeakerButtonIconOff.png", 0xffff0000},
                       {"SpeakerButtonIconOn.png", 0xff00ff00},
                       {"SpeakerButtonIconLightOff.png", 0xff0000ff},
                       {"SpeakerButtonIconLightOn.png", 0xffffff00}};
    // The light grey base takes the plain icons, the dark one those with Light in their name; each
    // is tried off and on.
    const struct
    {
        juce::uint32 base;
        int state;
        juce::uint32 expected;
    } cases[] = {{0xffe0e0e0, 0, 0xffff0000}, {0xffe0e0e0, 1, 0xff00ff00},
                 {0xff202020, 0, 0xff0000ff}, {0xff202020, 1, 0xffffff00}};
    for (const auto& c : cases)
    {
        Backdrop backdrop;
        backdrop.base = juce::Colour(c.base);
        ZvListenToggleButton listen;
        backdrop.addAndMakeVisible(listen);
        listen.setBounds(0, 0, 24, 24);
        listen.SetValue(c.state, 0, false);
        EXPECT_EQ(paintToImage(listen).getPixelAt(12, 12), juce::Colour(c.expected)) << c.base << " " << c.state;
    }

    RecordingController controller;
    ZvListenToggleButton listen;
    listen.setBounds(0, 0, 24, 24);
    listen.SetParameterID(0, kListen);
    listen.SetParameterController(&controller);
    controller.calls.clear();
    listen.mouseDown(mouseAt(listen, {5, 5}));
    listen.mouseUp(mouseAt(listen, {5, 5}));
    listen.mouseDown(mouseAt(listen, {5, 5}, juce::ModifierKeys::shiftModifier));
    listen.mouseUp(mouseAt(listen, {5, 5}, juce::ModifierKeys::shiftModifier));
    // The plain click turns the button on and the Shift click turns it off again, so Shift makes
    // no difference here. Each click is one whole gesture around one value.
    EXPECT_THAT(controller.hostCalls(), ElementsAre("begin lstn", "set lstn 1.000000", "end lstn", "begin lstn",
                                                    "set lstn 0.000000", "end lstn"));
    // The state outline sits on the edge, in the slot-state colour.
    listen.SetParameterState(0, true, 2);
    const auto image = paintToImage(listen);
    // x = 0 is the outermost column, halfway down the 24 pixel side, where only the outline can be
    // expected.
    EXPECT_GT(image.getPixelAt(0, 12).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(12, 12), juce::Colour(0xffff0000)); // off, on the default light grey base
    listen.SetParameterController(nullptr);
}

TEST(ZvImageToggleButtons, MissingImagesPaintNothing)
{
    // An empty list still sets the folder, so the buttons look in a place that holds no images.
    SolidImages none{};
    ZvHelpToggleButton help;
    ZvListenToggleButton listen;
    // The casts give both addresses one type, which the braced list needs.
    for (juce::Component* c : {static_cast<juce::Component*>(&help), static_cast<juce::Component*>(&listen)})
    {
        c->setBounds(0, 0, 20, 20);
        EXPECT_EQ(paintToImage(*c).getPixelAt(10, 10).getAlpha(), 0);
    }
}
