/*
 * Checks the ways pictures and resource files are found and prepared: recognising and decoding
 * WebP, locating the resource folder, shrinking images, looking up embedded data and shortening
 * labels. Loading goes through real files in temporary folders. The folder override and the
 * embedded table are process-wide, so a test that sets one clears it again before it ends.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/resources/WebPImageFormat.h"
#include "widgets/resources/ZvEmbeddedResources.h"
#include "widgets/resources/ZvResources.h"

#include "core/framework/ZvModuleResources.h"
#include "widgets/style/ZvDrawingRoutines.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <webp/encode.h>

TEST(WebPImageFormat, HeaderTestAndDamagedFile)
{
    juce::WebPImageFormat webp;
    // Four letters, a 4-byte size and WEBP make up the 12 bytes looked at; "junk" is no picture
    // chunk, so the file is recognised but does not decode.
    juce::MemoryInputStream good("RIFF\x01\x02\x03\x04WEBPjunk", 16, false);
    EXPECT_TRUE(webp.canUnderstand(good));
    // The header test has read from the stream, so decoding has to start again from the beginning.
    good.setPosition(0);
    EXPECT_FALSE(webp.decodeImage(good).isValid());
    // One byte short of the 12 the header needs.
    juce::MemoryInputStream shortStream("RIFF\0\0\0\0WEB", 11, false);
    EXPECT_FALSE(webp.canUnderstand(shortStream));
}

TEST(WebPImageFormat, LosslessRoundTripIsPremultiplied)
{
    // 3 x 2 straight BGRA, one pixel at alpha 0x80.
    const uint8_t pixels[] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255,
                              255, 255, 255, 0x80, 10, 20, 30, 255, 0, 0, 0, 255};
    uint8_t* encoded = nullptr;
    // The stride is 3 pixels * 4 bytes = 12. The result belongs to the WebP library and is
    // released once the file holds a copy.
    const size_t size = WebPEncodeLosslessBGRA(pixels, 3, 2, 12, &encoded);
    ASSERT_GT(size, 0u);
    zvtest::TempFolder folder;
    const juce::File file(juce::String(folder.path().string()) + "/t.webp");
    file.replaceWithData(encoded, size);
    WebPFree(encoded);
    const auto image = loadImageFile(file);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colour(0xffff0000));
    // The fourth pixel of the array, white at alpha 0x80, is the first of row 1.
    const auto half = image.getPixelAt(0, 1);
    EXPECT_EQ(half.getAlpha(), 0x80);
    // Read as raw bytes because getPixelAt undoes the premultiplication: 255 * 128 / 255 = 128 is
    // stored, while the colour would read as white.
    const juce::Image::BitmapData bits(image, juce::Image::BitmapData::readOnly);
    EXPECT_NEAR(bits.getPixelPointer(0, 1)[0], 0x80, 1); // premultiplied white at half alpha
}

TEST(ZvResources, FolderFromModuleAndMissingFilesAreNull)
{
    // A module inside a bundle uses the bundle's Resources folder; a bare library uses a folder
    // beside it, with its own name and the ending .resources.
    EXPECT_EQ(resourceFolderForModule(juce::File("/x/Y.vst3/Contents/x86_64-linux/Y.so")).getChildFile("a.png"),
              juce::File("/x/Y.vst3/Contents/Resources/a.png"));
    EXPECT_EQ(resourceFolderForModule(juce::File("/x/.vst/Y.so")), juce::File("/x/.vst/Y.resources"));
    // The test binary has no resource folder: no file at all, never one below "/".
    EXPECT_EQ(getResourceFile("a.png"), juce::File());
    zvtest::TempFolder folder;
    setResourceFolderOverride(juce::File(juce::String(folder.path().string())));
    EXPECT_FALSE(loadResourceImage("missing.png").isValid());
    // One folder for the widgets and the plug-in types.
    getResourceFile("both.txt").replaceWithText("x");
    EXPECT_EQ(GetPathForResource("both.txt"), (folder.path() / "both.txt").string());
    // With the override gone the lookup fails, although the file is still on disk.
    setResourceFolderOverride({});
    EXPECT_EQ(GetPathForResource("both.txt"), kResourcePathFailed);
}

TEST(ZvResources, ScaleDownAveragesAndStretches)
{
    for (auto format : {juce::Image::ARGB, juce::Image::RGB})
    {
        juce::Image image(format, 4, 4, true);
        image.clear(image.getBounds(), juce::Colour(0xff336699));
        // Each result pixel averages a 2 x 2 block of one colour, so the colour must survive to
        // within rounding.
        const auto half = scaleImageDown(image, 0.5f, 0.5f);
        ASSERT_EQ(half.getWidth(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
            {
                const auto c = half.getPixelAt(x, y);
                EXPECT_NEAR(c.getRed(), 0x33, 1);
                EXPECT_NEAR(c.getBlue(), 0x99, 1);
            }
        EXPECT_EQ(scaleImageDown(image, 1.0f, 0.5f).getBounds(), juce::Rectangle<int>(0, 0, 4, 2));
    }
    // Factors whose spans end past the source read nothing beyond it.
    juce::Image odd(juce::Image::ARGB, 7, 5, true);
    odd.clear(odd.getBounds(), juce::Colours::white);
    // The result is 2 x 2 (7 * 0.3 and 5 * 0.45, cut to whole numbers). Its last pixel stays
    // nearly opaque only if its weights add up to nearly the whole.
    const auto scaled = scaleImageDown(odd, 0.3f, 0.45f);
    EXPECT_EQ(scaled.getPixelAt(scaled.getWidth() - 1, scaled.getHeight() - 1).getAlpha() > 200, true);
}

TEST(ZvEmbeddedResources, NameIsComparedAfterTheHash)
{
    static const char data[] = "png";
    // One name is the beginning of the other, so a match on the shared part alone is not enough.
    static const ZvEmbeddedResource table[] = {{"_01_png", data, 3}, {"_01_png2", data, 3}};
    setEmbeddedResourceTable(table, 2);
    // Starts at a value no lookup gives, so that both the found size and the 0 for an unknown name
    // are seen to be written.
    std::size_t size = 99;
    EXPECT_EQ(getEmbeddedResource("_01_png2", size), data);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(getEmbeddedResource("_54_png", size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(getEmbeddedResource("", size), nullptr);
    setEmbeddedResourceTable(nullptr, 0);
}

TEST(ZvDrawingRoutines, AbbreviateDropsLowerVowelsThenTail)
{
    const juce::Font font(14.0f);
    juce::String text("Output Gain");
    // The limit is the width of the expected text itself. The first u stays, as the label fits
    // without losing it.
    EXPECT_TRUE(abbreviateText(text, font.getStringWidthFloat("OutptGn"), font, false));
    EXPECT_EQ(text, "OutptGn");
    // No lower-case vowels to drop and room for no letter, so only the ellipsis is left, and the
    // call still reports a change.
    juce::String none("XYZ");
    EXPECT_TRUE(abbreviateText(none, 0.5f, font, true));
    EXPECT_EQ(none, juce::String::fromUTF8("\xe2\x80\xa6"));
}
