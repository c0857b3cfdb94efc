// The product editor decodes each of its images once per process and only those its background and logo
// show: opening it again, after the toolkit's image cache expired, at another magnification or pixel scale,
// decodes nothing more.
#include "tests/editor/product/GroltEditorFixture.h"

#include "tests/support/SamePixels.h"
#include "widgets/resources/ZvImageStore.h"

namespace
{
class GroltEditorImages : public grolteditortest::GroltEditorFixture
{
protected:
    void SetUp() override
    {
        GroltEditorFixture::SetUp();
        // As in a freshly loaded module.
        ZvImageStore::release();
    }
    static int decodes() { return ZvImageStore::instance().decodeCount(); }
    static bool kept(const char* name) { return ZvImageStore::instance().holds(getResourceFile(name)); }
    static juce::Colour paint(ZvGroltUI& ui, float pixelScale)
    {
        juce::Image image(juce::Image::ARGB, int(float(ui.getWidth()) * pixelScale),
                          int(float(ui.getHeight()) * pixelScale), true);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(pixelScale));
        ui.paintEntireComponent(g, false);
        return image.getPixelAt(2, image.getHeight() - 3);
    }
    static juce::Image picture(ZvGroltUI& ui)
    {
        juce::Image image(juce::Image::ARGB, ui.getWidth(), ui.getHeight(), true);
        juce::Graphics g(image);
        ui.paintEntireComponent(g, false);
        return image;
    }
};
} // namespace

TEST_F(GroltEditorImages, EachImageIsDecodedOncePerProcessAndOnlyWhatIsShown)
{
    const juce::Colour first = paint(open(2), 1.0f);
    const int afterFirstOpen = decodes();
    EXPECT_GT(afterFirstOpen, 0);
    // Dark brushed at first: its background and logo, not the light ones.
    EXPECT_TRUE(kept("UIBackgroundDark.png"));
    EXPECT_TRUE(kept("GroltLogoForDark.png"));
    EXPECT_FALSE(kept("UIBackground.png"));
    EXPECT_FALSE(kept("GroltLogoForLight.png"));

    juce::ImageCache::releaseUnusedImages();
    EXPECT_EQ(paint(reopen(2), 1.0f), first);
    reopen(1);
    ui->SetMagnification(200);
    paint(*ui, 2.0f);
    ui->SetMagnification(40);
    paint(*ui, 1.0f);
    EXPECT_EQ(decodes(), afterFirstOpen);

    // The light background once chosen: its two pictures, once.
    ui->setBackgroundMode(0);
    paint(*ui, 1.0f);
    EXPECT_EQ(decodes(), afterFirstOpen + 2);
    EXPECT_TRUE(kept("UIBackground.png") && kept("GroltLogoForLight.png"));
    juce::ImageCache::releaseUnusedImages();
    paint(reopen(2), 1.0f);
    EXPECT_EQ(decodes(), afterFirstOpen + 2);
}

// Making a plug-in makes the background's copy for the stored magnification ahead, after the picture's
// decode; the first open paints from that very copy and makes none of its own.
TEST_F(GroltEditorImages, TheBackgroundsCopyAtTheStoredSizeIsMadeWithThePlugInAndTheFirstPaintDrawsIt)
{
    struct Case
    {
        const char* stored;
        const char* key;
    };
    // The default size, a smaller one, one larger than the picture.
    for (const auto& c : {Case{"", "uibd930x815"}, Case{"100", "uibd775x679"}, Case{"250", "uibd1937x1697"}})
    {
        SCOPED_TRACE(c.key);
        // An editor writes its settings when it goes.
        ui.reset();
        ZvImageStore::release();
        store("GROLT_SML", c.stored);
        ZvGroltUI::prefetchPictures();
        auto& images = ZvImageStore::instance();
        const auto until = juce::Time::getMillisecondCounter() + 30000;
        while (!images.findScaled(c.key).isValid() && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep(1);
        const juce::Image ahead = images.findScaled(c.key);
        ASSERT_TRUE(ahead.isValid()) << "the background's copy was never made ahead";
        const int copies = images.scaledCount();

        const juce::Image first = picture(open(2));
        EXPECT_EQ(images.scaledCount(), copies) << "the open made a copy of its own";
        EXPECT_EQ(images.findScaled(c.key).getPixelData(), ahead.getPixelData());

        // The same pixels as a copy the open makes itself.
        ui.reset();
        ZvImageStore::release();
        EXPECT_TRUE(zvtest::samePixels(picture(open(2)), first));
    }
}
