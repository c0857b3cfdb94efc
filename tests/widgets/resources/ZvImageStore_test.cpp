// The image store: each file and each block of compiled-in bytes is decoded once per process, whether it is
// asked for first or decoded ahead by the worker; the toolkit's cache expiring changes nothing; a missing file
// is not remembered; scaled copies are kept per source, the latest few.
#include "widgets/resources/ZvImageStore.h"
#include "widgets/resources/ZvResources.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace imagestoretest
{
juce::File writePng(const zvtest::TempFolder& folder, const char* name, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 6, 4, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat().writeImageToStream(image, bytes);
    const juce::File file(juce::String(folder.path().string()) + "/" + name);
    file.replaceWithData(bytes.getData(), bytes.getDataSize());
    return file;
}

class ImageStoreTest : public testing::Test
{
protected:
    // Each case starts from an empty store, as a freshly loaded module does.
    void SetUp() override { ZvImageStore::release(); }
    void TearDown() override { ZvImageStore::release(); }
    static ZvImageStore& store() { return ZvImageStore::instance(); }
    zvtest::TempFolder folder;
};
} // namespace imagestoretest

using imagestoretest::ImageStoreTest;
using imagestoretest::writePng;

TEST_F(ImageStoreTest, AFileIsDecodedOnceAndKeptWhenTheToolkitCacheExpires)
{
    const auto file = writePng(folder, "a.png", juce::Colours::red);
    const auto first = store().file(file);
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.getPixelAt(2, 2), juce::Colours::red);
    juce::ImageCache::releaseUnusedImages();
    const auto again = store().file(file);
    EXPECT_EQ(again.getPixelData(), first.getPixelData());
    EXPECT_EQ(store().decodeCount(), 1);

    // Through the resource loader: the same one decode.
    setResourceFolderOverride(juce::File(juce::String(folder.path().string())));
    EXPECT_EQ(loadResourceImage("a.png").getPixelData(), first.getPixelData());
    setResourceFolderOverride({});
    EXPECT_EQ(store().decodeCount(), 1);
}

TEST_F(ImageStoreTest, PrefetchedFilesAreDecodedOnceOnTheWorker)
{
    const auto a = writePng(folder, "a.png", juce::Colours::green);
    const auto b = writePng(folder, "b.png", juce::Colours::blue);
    store().prefetch({a, b, a});
    // Asked for at once: either decoded already or waited for, never decoded a second time here.
    EXPECT_EQ(store().file(b).getPixelAt(0, 0), juce::Colours::blue);
    EXPECT_EQ(store().file(a).getPixelAt(0, 0), juce::Colours::green);
    store().prefetch({a, b});
    EXPECT_EQ(store().file(a).getPixelAt(0, 0), juce::Colours::green);
    EXPECT_EQ(store().decodeCount(), 2);
    EXPECT_TRUE(store().holds(a));
}

TEST_F(ImageStoreTest, MissingAndDamagedFilesAreNotRemembered)
{
    const juce::File later(juce::String(folder.path().string()) + "/later.png");
    EXPECT_FALSE(store().file(later).isValid());
    EXPECT_FALSE(store().holds(later));
    store().prefetch({later});
    EXPECT_FALSE(store().file(later).isValid());
    writePng(folder, "later.png", juce::Colours::white);
    EXPECT_EQ(store().file(later).getPixelAt(1, 1), juce::Colours::white);
    EXPECT_FALSE(store().file({}).isValid());
}

TEST_F(ImageStoreTest, EmbeddedBytesAreDecodedOncePerBlock)
{
    const auto file = writePng(folder, "e.png", juce::Colours::yellow);
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    const auto first = store().embedded(bytes.getData(), bytes.getSize());
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(store().embedded(bytes.getData(), bytes.getSize()).getPixelData(), first.getPixelData());
    EXPECT_EQ(store().decodeCount(), 1);
    EXPECT_FALSE(store().embedded(nullptr, 0).isValid());
}

TEST_F(ImageStoreTest, ScaledCopiesAreKeptPerSourceTheLatestFew)
{
    juce::Image source(juce::Image::RGB, 8, 8, true), other(juce::Image::RGB, 8, 8, true);
    int made = 0;
    const auto make = [&] {
        ++made;
        return juce::Image(juce::Image::RGB, 4, 4, true);
    };
    const auto copy = store().scaled("bg4x4", source, make);
    EXPECT_EQ(store().scaled("bg4x4", source, make).getPixelData(), copy.getPixelData());
    EXPECT_EQ(made, 1);
    // The same key over another picture is another copy.
    EXPECT_NE(store().scaled("bg4x4", other, make).getPixelData(), copy.getPixelData());
    EXPECT_EQ(made, 2);
    // The copy used longest ago goes first.
    for (int i = 0; i < int(ZvImageStore::kScaledKept); ++i)
    {
        store().scaled("bg4x4", source, make);
        store().scaled("n" + juce::String(i), source, make);
    }
    EXPECT_EQ(made, 2 + int(ZvImageStore::kScaledKept));
    EXPECT_FALSE(store().findScaled("n0").isValid());
    EXPECT_TRUE(store().findScaled("bg4x4").isValid());
}

TEST_F(ImageStoreTest, AScaledCopyMadeAheadIsTheOneDrawn)
{
    juce::Image source(juce::Image::RGB, 8, 8, true);
    std::atomic<int> ahead{0};
    int late = 0;
    const auto makeAhead = [&] {
        ++ahead;
        return juce::Image(juce::Image::RGB, 4, 4, true);
    };
    store().prepareScaled("bg4x4", source, makeAhead);
    store().prepareScaled("bg4x4", source, makeAhead);
    // Asked for at once: the worker's copy, waited for if need be; never made a second time.
    const auto copy = store().scaled("bg4x4", source, [&] {
        ++late;
        return juce::Image(juce::Image::RGB, 4, 4, true);
    });
    EXPECT_TRUE(copy.isValid());
    EXPECT_EQ(ahead.load() + late, 1);
    EXPECT_EQ(store().findScaled("bg4x4").getPixelData(), copy.getPixelData());
    // A copy the worker cannot make is made when drawn.
    store().prepareScaled("none", source, [] { return juce::Image(); });
    EXPECT_TRUE(store().scaled("none", source, [] { return juce::Image(juce::Image::RGB, 2, 2, true); }).isValid());
}

TEST_F(ImageStoreTest, ACopyOfAFilesPictureMadeAheadIsTheOneDrawnWhetherThePictureWasKeptOrNot)
{
    for (const bool prefetched : {true, false})
    {
        SCOPED_TRACE(prefetched ? "picture prefetched" : "picture decoded by the copy's worker");
        ZvImageStore::release();
        const auto file = writePng(folder, prefetched ? "p.png" : "q.png", juce::Colours::blue);
        std::atomic<int> ahead{0};
        int late = 0;
        if (prefetched)
            store().prefetch({file});
        store().prepareScaledFile(file, "bg3x2", [&](const juce::Image& picture) {
            ++ahead;
            return scaleImageDown(picture, 0.5f, 0.5f);
        });
        store().prepareScaledFile(file, "bg3x2", [&](const juce::Image&) {
            ++ahead;
            return juce::Image();
        });
        const auto picture = store().file(file);
        // Asked for before the picture was known to it: the worker's copy, waited for; never made twice.
        store().prepareScaled("bg3x2", picture, [&] { return ++late, juce::Image(juce::Image::RGB, 3, 2, true); });
        const auto copy = store().scaled("bg3x2", picture, [&] {
            ++late;
            return juce::Image(juce::Image::RGB, 3, 2, true);
        });
        ASSERT_TRUE(copy.isValid());
        EXPECT_EQ(copy.getPixelAt(1, 1), juce::Colours::blue);
        EXPECT_EQ(ahead.load() + late, 1);
        EXPECT_EQ(late, 0);
        EXPECT_EQ(store().decodeCount(), 1);
        EXPECT_EQ(store().scaledCount(), 1);
    }
    // A file without a picture: no copy, and one made when drawn.
    store().prepareScaledFile(juce::File(juce::String(folder.path().string()) + "/missing.png"), "gone", [](const juce::Image& p) { return p; });
    juce::Image source(juce::Image::RGB, 2, 2, true);
    EXPECT_TRUE(store().scaled("gone", source, [] { return juce::Image(juce::Image::RGB, 1, 1, true); }).isValid());
}
