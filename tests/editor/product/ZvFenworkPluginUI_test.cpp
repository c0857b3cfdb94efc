/*
 * Opens the plug-in editor through the shared fixture and checks how its preferences page, its
 * painted background and the stored settings stay in step. A test usually writes a value into a
 * page item, calls ApplyPreference with that item's key, then looks at the editor, its child
 * widgets or the settings. The background mode sits under two settings keys, ZVGRT_bknd and
 * ZVGRT_background, so several tests check or seed both. Reopening or destroying the editor shows
 * what survives it.
 */
#include "tests/editor/product/GroltEditorFixture.h"

#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/decoration/ZvDecorationWidgets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using grolteditortest::GroltEditorFixture;

namespace
{
// Supplies the settings file's text for a failure message. A file that cannot be opened gives an
// empty string, not an error.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Calls paint() directly, so the image holds the editor's own background without its child
// widgets. Width and height are cut to whole pixels after scaling: 930 x 815 at scale 2 gives 1860
// x 1630.
juce::Image paintAt(ZvFenworkPluginUI& ui, float scale)
{
    juce::Image image(juce::Image::ARGB, static_cast<int>(ui.getWidth() * scale),
                      static_cast<int>(ui.getHeight() * scale), true);
    juce::Graphics g(image);
    // The scale goes into the graphics context, as on a high-density display, so the editor still
    // paints in its own coordinates while the target has more pixels.
    g.addTransform(juce::AffineTransform::scale(scale));
    ui.paint(g);
    return image;
}
} // namespace

class FenworkPluginUITest : public GroltEditorFixture
{
};

TEST_F(FenworkPluginUITest, PageHoldsOneGroupOfSixInOrder)
{
    auto& page = *open(2).GetPreferencesPage();
    ASSERT_EQ(page.getGroups().size(), 1u);
    const auto& group = page.getGroups()[0];
    EXPECT_EQ(group.name, "UI Preferences");
    const char* keys[] = {"text_color", "background", "base_color", "top_brightness", "bot_brightness", "show_bevels"};
    // A fatal check, because the loop below indexes the group's items by the length of keys.
    ASSERT_EQ(group.items.size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(group.items[i].key, keys[i]);
    EXPECT_EQ(page.find("text_color")->defaultValue.colour, 0xFF00FF00u);
    EXPECT_EQ(page.find("base_color")->defaultValue.colour, 0xFF575757u);
    EXPECT_EQ(page.find("background")->defaultValue.i, 1);
    EXPECT_EQ(page.find("background")->choices.size(), 5u);
    EXPECT_EQ(page.find("background")->choices[4].first, "Grad w/Hits");
    EXPECT_FLOAT_EQ(page.find("top_brightness")->defaultValue.f, 0.164f);
    EXPECT_FLOAT_EQ(page.find("bot_brightness")->defaultValue.f, -0.91f);
    EXPECT_TRUE(page.find("show_bevels")->defaultValue.b);
    // find() gives a null pointer for a key the page does not have, which is how these two are
    // shown to be absent.
    EXPECT_EQ(page.find("show_rings"), nullptr);
    EXPECT_EQ(page.find("knob_type"), nullptr);
    // Every item stored once the host has applied them.
    for (const auto* key : keys)
        EXPECT_TRUE(settings().containsKey(juce::String("ZVGRT_") + key)) << key;
}

// Each mode: the picture, the editor's colour, the name of the picture, and the gradient colours.
TEST_F(FenworkPluginUITest, BackgroundModes)
{
    auto& ui = open(2);
    EXPECT_EQ(ui.getBackgroundMode(), 1) << "a fresh install shows the dark brushed picture";
    EXPECT_EQ(stored("ZVGRT_bknd"), "1");
    struct Case
    {
        int mode;
        bool picture;
        std::uint32_t colour;
        const char* name;
    };
    // The last row goes back to mode 0 after the gradients, so the picture and its colour must
    // return and not just be right on first use.
    for (const Case c : {Case{0, true, 0xFF828282, "uib"}, Case{1, true, 0xFF4C4C4C, "uibd"},
                         Case{2, false, 0xFF575757, "uibd"}, Case{3, false, 0xFF575757, "uibd"},
                         Case{4, false, 0xFF575757, "uibd"}, Case{0, true, 0xFF828282, "uib"}})
    {
        SCOPED_TRACE(c.mode);
        ui.setBackgroundMode(c.mode);
        EXPECT_EQ(ui.getBackgroundImage().isValid(), c.picture);
        EXPECT_EQ(ui.getOwnColour().getARGB(), c.colour);
        EXPECT_EQ(ui.GetBaseColor().getARGB(), c.colour);
        EXPECT_EQ(ui.getBackgroundImageName(), c.name);
        EXPECT_EQ(stored("ZVGRT_bknd"), juce::String(c.mode));
        // From mode 2 up the gradient ends come from the base colour 0x575757 and the two default
        // brightness values.
        if (c.mode >= 2)
        {
            EXPECT_EQ(ui.getTopColour().getARGB(), 0xFF6E6E6Eu);
            EXPECT_EQ(ui.getBottomColour().getARGB(), 0xFF2D2D2Du);
        }
    }
    // Chosen on the page and reopened: the page's store is applied last when the host attaches the editor.
    ui.GetPreferencesPage()->find("background")->value.i = 3;
    // Assigning to the item changes only the page's value; this call carries it to the editor and
    // the settings.
    ui.ApplyPreference("background");
    EXPECT_EQ(reopen(2).getBackgroundMode(), 3);
}

TEST_F(FenworkPluginUITest, StoredValuesOutsideTheirRangeReadAsDefaults)
{
    struct Case
    {
        const char* value;
        int mode;
    };
    // Text reads as the toolkit reads a number ("two" is 0, a valid mode).
    for (const Case c : {Case{"7", 1}, Case{"-1", 1}, Case{"two", 0}, Case{"4", 4}, Case{"99999999999", 1},
                         Case{"0", 0}})
    {
        SCOPED_TRACE(c.value);
        // Both keys get the same text, so the expected mode does not depend on which of them is
        // read last. A number outside 0 to 4 falls back to mode 1 and is not clamped to the
        // nearest end.
        store("ZVGRT_bknd", c.value);
        store("ZVGRT_background", c.value);
        store("ZVGRT_top_brightness", "1e30");
        auto& ui = reopen(2);
        EXPECT_EQ(ui.getBackgroundMode(), c.mode);
        EXPECT_FLOAT_EQ(ui.GetPreferencesPage()->find("top_brightness")->value.f, 0.164f);
    }
}

TEST_F(FenworkPluginUITest, GradientColoursFromBrightness)
{
    auto& ui = open(1);
    auto& page = *ui.GetPreferencesPage();
    page.find("background")->value.i = 2;
    ui.ApplyPreference("background");
    struct Case
    {
        float top, bottom;
        // Each channel starts at 0x57 = 87. A positive amount a gives 255 - 168 / (1 + a): 0.164
        // leaves 110.7, cut to 110 = 0x6E. A negative one gives 87 / (1 + |a|): -0.91 leaves 45.5,
        // cut to 45 = 0x2D.
        std::uint32_t topColour, bottomColour;
    };
    // Exactly 0 takes the darker branch with amount 0: the colour unchanged.
    for (const Case c : {Case{0.0f, 0.0f, 0xFF575757, 0xFF575757}, Case{1.0f, -1.0f, 0xFFABABAB, 0xFF2B2B2B},
                         Case{0.164f, -0.91f, 0xFF6E6E6E, 0xFF2D2D2D}})
    {
        page.find("top_brightness")->value.f = c.top;
        ui.ApplyPreference("top_brightness");
        page.find("bot_brightness")->value.f = c.bottom;
        ui.ApplyPreference("bot_brightness");
        EXPECT_EQ(ui.getTopColour().getARGB(), c.topColour) << c.top;
        EXPECT_EQ(ui.getBottomColour().getARGB(), c.bottomColour) << c.bottom;
    }
}

TEST_F(FenworkPluginUITest, PreferencesReachTheRightWidgets)
{
    auto& ui = open(2);
    auto& page = *ui.GetPreferencesPage();
    page.find("text_color")->value.colour = 0xFFFF8000u;
    ui.ApplyPreference("text_color");
    page.find("show_bevels")->value.b = false;
    ui.ApplyPreference("show_bevels");
    int readouts = 0, bevels = 0;
    for (auto* child : ui.getChildren())
    {
        if (auto* readout = dynamic_cast<ZvParameterReadoutWidget*>(child))
        {
            ++readouts;
            EXPECT_EQ(readout->GetTextColor().getARGB(), 0xFFFF8000u);
        }
        else if (dynamic_cast<ZvBevelWidget*>(child) != nullptr)
        {
            ++bevels;
            EXPECT_FALSE(child->isVisible());
        }
        else
            EXPECT_TRUE(child->isVisible());
    }
    EXPECT_EQ(readouts, 12);
    EXPECT_EQ(bevels, 5);
    // Applying a value must leave the item's default alone, as the second half of the test expects
    // that default back.
    EXPECT_EQ(page.find("text_color")->defaultValue.colour, 0xFF00FF00u);
    // A colour is stored as # and eight lower-case hex digits, alpha first.
    EXPECT_EQ(stored("ZVGRT_text_color"), "#ffff8000");

    // Back to the factory values: bevels shown, readouts green again.
    ui.ApplyChangedPreferences();
    for (auto* child : ui.getChildren())
    {
        EXPECT_TRUE(child->isVisible());
        if (auto* readout = dynamic_cast<ZvParameterReadoutWidget*>(child))
        {
            EXPECT_EQ(readout->GetTextColor().getARGB(), 0xFF00FF00u);
        }
    }
}

TEST_F(FenworkPluginUITest, NothingStoredForAnUnknownKeyOrAnUnchangedPage)
{
    auto& ui = open(2);
    // Opening the editor already stores values. Saving them first clears the pending state, so
    // needsToBeSaved() below reports on the two calls that follow and nothing earlier.
    ASSERT_TRUE(settings().saveIfNeeded());
    ui.ApplyPreference("no_such_key");
    ui.ApplyChangedPreferences();
    EXPECT_FALSE(settings().needsToBeSaved());
    EXPECT_FALSE(settings().containsKey("ZVGRT_no_such_key"));
}

TEST_F(FenworkPluginUITest, ChangesAreWrittenWhenTheEditorCloses)
{
    // A local named ui would hide the fixture's member, which is needed below to destroy the
    // editor. Both references are dead after that reset.
    auto& editor = open(2);
    auto& page = *editor.GetPreferencesPage();
    page.find("background")->value.i = 4;
    editor.ApplyPreference("background");
    const auto path = settings().getPath();
    ui.reset();
    // A second settings object on the same path shows what reached the disk, not what the first
    // one holds in memory.
    const ZvSettingsFile written(path);
    EXPECT_EQ(written.getValue("ZVGRT_background"), "4") << fileText(path);
    EXPECT_EQ(written.getValue("ZVGRT_bknd"), "4");
}

// Mode 3 fills top to bottom; mode 4 renders its picture once per pixel size.
TEST_F(FenworkPluginUITest, GradientPaintingAndItsCache)
{
    auto& ui = open(2);
    ui.setBackgroundMode(3);
    const auto flat = paintAt(ui, 1.0f);
    EXPECT_EQ(flat.getPixelAt(5, 0).getARGB(), 0xFF6E6E6Eu);
    // The last row's centre lies just short of the gradient's end, so one step of rounding is
    // allowed here.
    EXPECT_LE(std::abs(flat.getPixelAt(5, ui.getHeight() - 1).getRed() - 0x2D), 1);

    ui.setBackgroundMode(4);
    // Choosing mode 4 renders nothing yet; the first paint fills the cache.
    EXPECT_FALSE(ui.getGradientCache().isValid());
    paintAt(ui, 1.0f);
    // Copies of a juce::Image share their pixels and == compares that sharing, not the contents.
    // Holding this copy also keeps the old pixels alive, so a newly rendered picture cannot pass
    // for it.
    const auto first = ui.getGradientCache();
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(0, 0, 930, 815));
    paintAt(ui, 1.0f);
    EXPECT_TRUE(ui.getGradientCache() == first) << "same size: the picture is reused";
    // Painted in mode 4 and compared at the same pixel with the mode 3 image kept from above.
    const auto lit = paintAt(ui, 1.0f);
    // The highlights brighten the top middle a little above the plain gradient.
    EXPECT_GT(lit.getPixelAt(ui.getWidth() / 3, 2).getBrightness(), flat.getPixelAt(ui.getWidth() / 3, 2).getBrightness());
    paintAt(ui, 2.0f);
    EXPECT_FALSE(ui.getGradientCache() == first);
    EXPECT_EQ(ui.getGradientCache().getBounds(), juce::Rectangle<int>(0, 0, 1860, 1630));
    // A colour change releases it.
    auto& page = *ui.GetPreferencesPage();
    page.find("base_color")->value.colour = 0xFF334455u;
    ui.ApplyPreference("base_color");
    EXPECT_FALSE(ui.getGradientCache().isValid());
}
