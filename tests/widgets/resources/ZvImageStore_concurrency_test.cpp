// The image store's workers and the message thread together: files prefetched while the message thread asks
// for them in the other order are each decoded once, and every request gets its picture.
#include "widgets/resources/ZvImageStore.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ImageStoreConcurrency, PrefetchedFilesAskedForInTheOtherOrderAreDecodedOnce)
{
    ZvImageStore::release();
    zvtest::TempFolder folder;
    std::vector<juce::File> files;
    std::vector<juce::Colour> colours;
    for (int i = 0; i < 8; ++i)
    {
        juce::Image image(juce::Image::ARGB, 64, 48, true);
        colours.push_back(juce::Colour::fromHSV(float(i) / 8.0f, 0.8f, 0.9f, 1.0f));
        image.clear(image.getBounds(), colours.back());
        juce::MemoryOutputStream bytes;
        juce::PNGImageFormat().writeImageToStream(image, bytes);
        files.emplace_back(juce::String(folder.path().string()) + "/" + juce::String(i) + ".png");
        ASSERT_TRUE(files.back().replaceWithData(bytes.getData(), bytes.getDataSize()));
    }
    auto& store = ZvImageStore::instance();
    store.prefetch(files);
    for (int i = 7; i >= 0; --i)
        EXPECT_EQ(store.file(files[size_t(i)]).getPixelAt(10, 10), colours[size_t(i)]) << i;
    EXPECT_EQ(store.decodeCount(), 8);
    ZvImageStore::release();
}
