// The image store's workers and the message thread together: files prefetched while the message thread asks
// for them in the other order are each decoded once, and every request gets its picture; copies of files'
// pictures made ahead while the message thread asks for them are made once.
#include "widgets/resources/ZvImageStore.h"
#include "widgets/resources/ZvResources.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<juce::File> writeFiles(const zvtest::TempFolder& folder, std::vector<juce::Colour>& colours)
{
    std::vector<juce::File> files;
    for (int i = 0; i < 8; ++i)
    {
        juce::Image image(juce::Image::ARGB, 64, 48, true);
        colours.push_back(juce::Colour::fromHSV(float(i) / 8.0f, 0.8f, 0.9f, 1.0f));
        image.clear(image.getBounds(), colours.back());
        juce::MemoryOutputStream bytes;
        juce::PNGImageFormat().writeImageToStream(image, bytes);
        files.emplace_back(juce::String(folder.path().string()) + "/" + juce::String(i) + ".png");
        EXPECT_TRUE(files.back().replaceWithData(bytes.getData(), bytes.getDataSize()));
    }
    return files;
}

// Eight pictures of colours of their own, in a freshly made store.
class ImageStoreConcurrency : public testing::Test
{
protected:
    void SetUp() override { ZvImageStore::release(); }
    void TearDown() override { ZvImageStore::release(); }
    static ZvImageStore& store() { return ZvImageStore::instance(); }
    zvtest::TempFolder folder;
    std::vector<juce::Colour> colours;
    const std::vector<juce::File> files = writeFiles(folder, colours);
};
} // namespace

TEST_F(ImageStoreConcurrency, PrefetchedFilesAskedForInTheOtherOrderAreDecodedOnce)
{
    store().prefetch(files);
    for (int i = 7; i >= 0; --i)
        EXPECT_EQ(store().file(files[size_t(i)]).getPixelAt(10, 10), colours[size_t(i)]) << i;
    EXPECT_EQ(store().decodeCount(), 8);
}

TEST_F(ImageStoreConcurrency, CopiesOfFilesPicturesMadeAheadAndAskedForAtOnceAreMadeOnce)
{
    // As many copies as are kept: half of them of pictures prefetched, half of pictures the copy's worker decodes.
    const std::size_t first = 4 - ZvImageStore::kScaledKept / 2;
    store().prefetch({files.begin(), files.begin() + 4});
    for (std::size_t i = first; i < first + ZvImageStore::kScaledKept; ++i)
        store().prepareScaledFile(files[i], "copy" + juce::String(int(i)),
                                [](const juce::Image& picture) { return scaleImageDown(picture, 0.5f, 0.5f); });
    for (std::size_t i = first + ZvImageStore::kScaledKept; i-- > first;)
    {
        const auto picture = store().file(files[i]);
        const auto copy = store().scaled("copy" + juce::String(int(i)), picture, [] { return juce::Image(); });
        ASSERT_TRUE(copy.isValid()) << i;
        EXPECT_EQ(copy.getPixelAt(10, 10), colours[i]) << i;
    }
    // The prefetched pictures no copy was asked of may still be decoding: each is waited for before the count.
    for (std::size_t i = 0; i < first; ++i)
        EXPECT_EQ(store().file(files[i]).getPixelAt(10, 10), colours[i]) << i;
    EXPECT_EQ(store().decodeCount(), 4 + int(ZvImageStore::kScaledKept / 2));
    EXPECT_EQ(store().scaledCount(), int(ZvImageStore::kScaledKept));
}
