/*
 * Opens the complete product editor for one and two output channels and checks its widgets,
 * magnification, logo and creation through the factory. Expected positions are design units
 * multiplied by the magnification, 120 % unless the settings say otherwise, with each edge rounded
 * to a pixel. The fixture owns the current editor in ui and the settings and host around it, so a
 * test stores a value, reopens, and reads the result from the new editor. Widgets are found by
 * their four-character ids.
 */
#include "tests/editor/product/GroltEditorFixture.h"

#include "editor/product/ZvGroltEditorFactory.h"

#include "core/product/ZvGrolt_PlugInType.h"
#include "displays/meters/ZvMeterCalibrationWidget.h"
#include "displays/meters/ZvMeterWidget.h"
#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/decoration/ZvDecorationWidgets.h"
#include "widgets/faders/ZvFaderWidget.h"
#include "widgets/knobs/ZvKnobStripWidget.h"

#include <gtest/gtest.h>

using grolteditortest::GroltEditorFixture;

namespace
{
// Looks at direct children only and counts derived classes too. That is why the ZvWidget count of
// 46 is the 34 widgets plus the 12 readouts.
template <typename T> int countChildren(juce::Component& c)
{
    int n = 0;
    for (auto* child : c.getChildren())
        n += dynamic_cast<T*>(child) != nullptr ? 1 : 0;
    return n;
}

// Builds the id at run time for names held in a test table. The text needs at least four
// characters, the first ending up in the highest byte.
std::uint32_t idOf(const char* text)
{
    std::uint32_t id = 0;
    for (int i = 0; i < 4; ++i)
        id = (id << 8) | static_cast<std::uint8_t>(text[i]);
    return id;
}

// The array type accepts only literals of four characters plus the terminator. A missing widget
// gives an empty rectangle, so a comparison fails without a null pointer being followed.
juce::Rectangle<int> boundsOf(ZvGroltUI& ui, const char (&id)[5])
{
    auto* w = ui.findWidget(zvFourCC(id));
    return w != nullptr ? w->getBounds() : juce::Rectangle<int>();
}
} // namespace

class GroltUITest : public GroltEditorFixture
{
};

// Both layouts: 34 widgets and 12 readouts at 120 %, the meters as the tables place them.
TEST_F(GroltUITest, LayoutsByOutputCount)
{
    struct Case
    {
        int channels;
        int meters, calibrations;
        // For stereo the edges 676 and 690 become 811.2 and 828, so left is 811 and width 17. For
        // mono 690 and 704 become 828 and 844.8, giving 828 and again 17.
        juce::Rectangle<int> metr;
    };
    // Screen rectangles at 1.2: round(edge x 1.2).
    for (const Case c : {Case{2, 2, 1, {811, 43, 17, 264}}, Case{1, 1, 2, {828, 43, 17, 264}}})
    {
        SCOPED_TRACE(c.channels);
        auto& ui = open(c.channels);
        EXPECT_EQ(ui.GetSize(), (ZvUIRect{0, 0, 930, 815}));
        EXPECT_EQ(ui.getWidth(), 930);
        EXPECT_EQ(ui.getHeight(), 815);
        EXPECT_EQ(countChildren<ZvWidget>(ui), 46);
        EXPECT_EQ(countChildren<ZvParameterReadoutWidget>(ui), 12);
        EXPECT_EQ(countChildren<ZvMeterWidget>(ui), c.meters);
        EXPECT_EQ(countChildren<ZvMeterCalibrationWidget>(ui), c.calibrations);
        EXPECT_EQ(countChildren<ZvBevelWidget>(ui), 5);
        EXPECT_EQ(boundsOf(ui, "metr"), c.metr);
        EXPECT_EQ(ui.findWidget(zvFourCC("mtr2")) != nullptr, c.channels == 2);
        // No own help or size button: the header has them.
        EXPECT_EQ(ui.findWidget(zvFourCC("help")), nullptr);
        EXPECT_EQ(ui.findWidget(zvFourCC("smlB")), nullptr);
        EXPECT_EQ(boundsOf(ui, "afre"), juce::Rectangle<int>(24, 72, 96, 120));
        // Flipping this bit changes the case of the first letter: 0x61 'a' becomes 0x41 'A'. The
        // widget with that id ends at 43 + 29 = 72, exactly where the knob begins.
        EXPECT_EQ(ui.findWidget(zvFourCC("afre") ^ 0x20000000u)->getBounds(), juce::Rectangle<int>(24, 43, 96, 29));
        EXPECT_EQ(boundsOf(ui, "wind"), juce::Rectangle<int>(295, 396, 603, 208));
        EXPECT_EQ(ui.findWidget(zvFourCC("metr"))->getTooltip(), "Output meter for Left Channel.");
        // Steps of ten from 40 to 250 make (250 - 40) / 10 + 1 = 22 choices.
        EXPECT_EQ(ui.GetMagnificationChoices().size(), 22u);
        EXPECT_EQ(ui.GetMagnificationChoices().front(), 40);
        EXPECT_EQ(ui.GetMagnificationChoices().back(), 250);
    }
}

TEST_F(GroltUITest, FadersNarrowedWithScaleAndTicks)
{
    auto& ui = open(2);
    struct Case
    {
        const char* id;
        // Design units and the pixels they become at 120 %. For "mgan" the edges 40 and 85 give 48
        // and 102, a width of 54; 372 and 676 give 446 and 811, a height of 365.
        juce::Rectangle<int> design, screen;
    };
    for (const Case c : {Case{"mgan", {40, 372, 45, 304}, {48, 446, 54, 365}},
                         Case{"dmgn", {140, 372, 45, 304}, {168, 446, 54, 365}}})
    {
        SCOPED_TRACE(c.id);
        auto* fader = dynamic_cast<ZvFaderWidget*>(ui.findWidget(idOf(c.id)));
        ASSERT_NE(fader, nullptr);
        EXPECT_EQ(fader->GetReadoutBounds(), c.design);
        EXPECT_EQ(fader->getBounds(), c.screen);
        EXPECT_TRUE(fader->getName().isEmpty());
        EXPECT_TRUE(fader->GetShowScale());
        EXPECT_TRUE(fader->GetShowTicks());
        EXPECT_EQ(fader->GetReadoutStyle(), 1);
        EXPECT_FLOAT_EQ(fader->GetTrackWidth(), 0.6f);
    }
}

TEST_F(GroltUITest, StoredMagnificationIsBounded)
{
    struct Case
    {
        const char* text;
        int percent;
    };
    // 0, 1 and 2 are size indices; larger numbers are percents held between 40 and 250, so "3"
    // becomes 40. Negative or unreadable text gives 120. "12x" is rejected as a whole, since
    // reading its 12 would give 40, and a number too big for an int must end at 250 and not wrap
    // to a negative one.
    const Case cases[] = {{"", 120},  {"0", 72},    {"1", 84},   {"2", 100},         {"3", 40},
                          {"150", 150}, {"250", 250}, {"260", 250}, {"99999999999", 250}, {"-1", 120},
                          {"-2147483648", 120}, {"abc", 120}, {"12x", 120}, {" 90 ", 90}};
    for (const auto& c : cases)
        EXPECT_EQ(ZvGroltUI::percentFromStored(c.text), c.percent) << '"' << c.text << '"';
}

TEST_F(GroltUITest, MagnificationOpensFromSettingsAndIsStored)
{
    auto& first = open(2);
    EXPECT_EQ(first.GetMagnification(), 120);
    // Opening with nothing stored writes the default percent back.
    EXPECT_EQ(stored("GROLT_SML"), "120");

    // A stored negative index reads as the default; a percent opens at that size.
    store("GROLT_SML", "-3");
    EXPECT_EQ(reopen(2).GetMagnification(), 120);
    // ui is the fixture's member here and refers to the editor that was just reopened.
    EXPECT_EQ(ui->GetSize(), (ZvUIRect{0, 0, 930, 815}));
    store("GROLT_SML", "100");
    EXPECT_EQ(reopen(1).GetSize(), (ZvUIRect{0, 0, 775, 679}));
    EXPECT_EQ(ui->getWidth(), 775);

    // The header's menu: applied, the host asked, the percent stored.
    host.calls.clear();
    ui->SetMagnification(200);
    // Computed from the 100 % size: 775 x 2 = 1550 and 679 x 2 = 1358.
    EXPECT_EQ(ui->GetSize(), (ZvUIRect{0, 0, 1550, 1358}));
    EXPECT_EQ(zveditortest::countOf(host.calls, "bounds 1550x1358"), 1);
    EXPECT_EQ(stored("GROLT_SML"), "200");
    // Never beyond what the host view holds.
    host.viewSize = {1000, 1000};
    // At 250 % the height would be about 1698, well over the 1000 the host view now offers.
    ui->SetMagnification(250);
    EXPECT_LE(ui->GetSize().getHeight(), 1000);
}

// The logo follows the brightness of the background colour.
TEST_F(GroltUITest, LogoFollowsBackgroundBrightness)
{
    auto& ui = open(2);
    auto* logo = dynamic_cast<ZvImageWidget*>(ui.findWidget(zvFourCC("logo")));
    ASSERT_NE(logo, nullptr);
    // Images compare equal only when they share pixel data, so the comparisons below need
    // loadResourceImage to hand out the same picture the editor was given.
    const auto light = loadResourceImage("GroltLogoForLight.png");
    const auto dark = loadResourceImage("GroltLogoForDark.png");
    ASSERT_TRUE(light.isValid() && dark.isValid());
    EXPECT_TRUE(logo->GetImage() == dark) << "fresh install: dark brushed";

    auto& page = *ui.GetPreferencesPage();
    struct Case
    {
        int mode;
        // Counts only in modes 2 to 4. With 0x575757 in both, mode 0 still wants the light logo
        // and mode 1 the dark one, because the pictures bring their own colours, 0x828282 and
        // 0x4C4C4C.
        std::uint32_t base;
        bool lightLogo;
    };
    for (const Case c : {Case{0, 0xFF575757, true}, Case{1, 0xFF575757, false}, Case{2, 0xFFC0C0C0, true},
                         Case{3, 0xFF575757, false}, Case{4, 0xFFE0E0FF, true}, Case{2, 0xFF202020, false}})
    {
        SCOPED_TRACE(c.mode);
        page.find("base_color")->value.colour = c.base;
        ui.ApplyPreference("base_color");
        page.find("background")->value.i = c.mode;
        ui.ApplyPreference("background");
        EXPECT_EQ(ui.getBackgroundMode(), c.mode);
        EXPECT_TRUE(logo->GetImage() == (c.lightLogo ? light : dark));
    }
}

TEST_F(GroltUITest, FactoryMakesTheProductEditorForArgumentZero)
{
    installGroltEditor();
    {
        zveditortest::PlugInRig stereo(2);
        std::unique_ptr<IZvPlugInUI> made(stereo.plugIn->createEditor(0));
        EXPECT_NE(dynamic_cast<ZvGroltUI*>(made.get()), nullptr);
        // The first editor is destroyed before the same plug-in makes another. The second goes at
        // the end of the block, before the plug-in, as locals are destroyed in reverse order.
        made.reset();
        std::unique_ptr<IZvPlugInUI> generic(stereo.plugIn->createEditor(1));
        EXPECT_EQ(dynamic_cast<ZvGroltUI*>(generic.get()), nullptr);
    }
    EXPECT_EQ(createGroltEditor(nullptr, nullptr), nullptr);
    // Clears the installed factory, so it does not stay in force for tests that run later in this
    // process.
    setGroltEditorFactory(nullptr);
}

// The size a plug-in being made expects its editor at, for every magnification and both layouts.
TEST_F(GroltUITest, TheSizeExpectedAtEachMagnificationIsTheEditorsSize)
{
    for (const int channels : {1, 2})
        for (int percent = ZvGroltUI::kMinimumPercent; percent <= ZvGroltUI::kMaximumPercent; percent += 10)
        {
            // The pointer is into a temporary string, which lives until this call has finished.
            store("GROLT_SML", juce::String(percent).toRawUTF8());
            const auto size = reopen(channels).GetSize();
            // sizeAt() takes no channel count, so it can be right only if both layouts have the
            // same size at each step.
            EXPECT_EQ(ZvGroltUI::sizeAt(percent), juce::Rectangle<int>(size.getWidth(), size.getHeight()))
                << percent << " %, " << channels << " outputs";
        }
}
