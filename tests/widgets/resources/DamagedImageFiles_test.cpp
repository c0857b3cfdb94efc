// Image files of the resource folder that are damaged, of another kind or of another format give null images
// through the image store (asked for and decoded ahead alike), never a crash, a hang or a huge allocation, and
// are noted as damaged; valid PNGs of every colour type decode to the toolkit's own pixels.
#include "widgets/resources/ZvImageDecoding.h"
#include "widgets/resources/ZvImageStore.h"
#include "widgets/resources/ZvResources.h"

#include "core/framework/ZvModuleResources.h"

#include "tests/support/DamagedImageBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <webp/encode.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace damagedimages
{
using Bytes = std::vector<unsigned char>;

// A file that cannot be read gives an empty vector rather than an error, so callers that depend on
// the content check its size or the decoded image.
Bytes readAll(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    const auto* data = static_cast<const unsigned char*>(block.getData());
    return Bytes(data, data + block.getSize());
}

// Most significant byte first, the order PNG uses for its integers: 13 becomes 00 00 00 0d.
void append32(Bytes& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

// Length, type, data, checksum: 12 bytes more than the data. The length counts the data alone
// while the CRC also covers the four type letters, so a 13-byte IHDR stores 13 but is summed over
// 17 bytes. An empty IEND is exactly 12 bytes.
void appendChunk(Bytes& out, const char* type, const Bytes& data)
{
    append32(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    append32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// An 8-bit grey PNG of that size, every pixel `grey`; `withData` false leaves the picture data out.
Bytes greyPng(std::uint32_t width, std::uint32_t height, bool withData = true, unsigned char grey = 0x40)
{
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    append32(header, width);
    append32(header, height);
    // Bit depth 8, colour type 0 (grey), then the standard compression and filter methods and no
    // interlacing. With the two sizes this makes the 13 bytes an IHDR must have.
    header.insert(header.end(), {8, 0, 0, 0, 0});
    appendChunk(out, "IHDR", header);
    if (withData)
    {
        Bytes raw;
        // One filter byte precedes each row, hence width + 1. The cast comes before the
        // multiplication so that the product is formed in size_t: 5000 x 4000 needs 5001 * 4000 =
        // 20,004,000 bytes.
        raw.reserve(static_cast<std::size_t>(width + 1) * height);
        for (std::uint32_t y = 0; y < height; ++y)
        {
            // Filter type 0, meaning that the row's bytes are stored as they are.
            raw.push_back(0);
            raw.insert(raw.end(), width, grey);
        }
        // packedSize goes in as the room available, here zlib's worst case, and comes out as the
        // length used. The resize below then drops the tail, which would otherwise become part of
        // the IDAT data.
        uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
        Bytes packed(packedSize);
        compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
        packed.resize(packedSize);
        appendChunk(out, "IDAT", packed);
    }
    appendChunk(out, "IEND", {});
    return out;
}

// A PNG written by libpng: `channels` bytes per pixel of `depth` bits in the colour type given, a palette of
// 16 entries for palette images, a transparency chunk when `transparent`.
Bytes libpngImage(int colourType, int depth, bool interlaced, bool transparent)
{
    constexpr int w = 13, h = 7;
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a fatal error by jumping back to this point. The empty result then fails the
    // validity check in the comparing test instead of being taken for an image.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, std::size_t n) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, depth, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    png_byte alphas[16];
    for (int i = 0; i < 16; ++i)
    {
        // Sixteen distinct colours, with alphas from 0 for the first entry to 15 * 17 = 255 for
        // the last, so that fully clear, partly clear and opaque entries all exist.
        palette[i] = {png_byte(i * 16), png_byte(255 - i * 9), png_byte(i * 5)};
        alphas[i] = png_byte(i * 17);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 16);
    if (transparent)
    {
        // Images without a palette mark one colour value as transparent instead of listing alphas,
        // so the count passed below is 0 for them. The value 3 is the highest a 2-bit grey sample
        // can hold.
        png_color_16 key{};
        key.gray = 3;
        key.red = key.green = key.blue = 3;
        png_set_tRNS(png, info, alphas, colourType == PNG_COLOR_TYPE_PALETTE ? 16 : 0, &key);
    }
    // Writes the chunks that come before the picture data, so the header, palette and transparency
    // have to be set by now.
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // The rows take their full size before any address is taken, because `pointers` refers into
    // their buffers. Samples below 8 bits are packed: 13 pixels of 2 bits are 26 bits, so 4 bytes
    // a row.
    std::vector<Bytes> rows(h, Bytes(rowBytes));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < h; ++y)
    {
        // A repeatable pattern that differs along the row, between rows and by channel count: byte
        // 2 of row 1 with 3 channels is 74 + 11 + 3 = 88.
        for (std::size_t i = 0; i < rowBytes; ++i)
            rows[std::size_t(y)][i] = static_cast<unsigned char>((i * 37 + std::size_t(y) * 11 + channels) & 0xff);
        // The palette has 16 entries, so 8-bit indices are cut to 0..15. At 4 bits no byte can
        // hold an index out of range.
        if (colourType == PNG_COLOR_TYPE_PALETTE && depth == 8)
            for (auto& b : rows[std::size_t(y)])
                b &= 15;
        pointers.push_back(rows[std::size_t(y)].data());
    }
    // Takes all rows at once, since an interlaced image is written in several passes over the same
    // rows.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Every byte is 0x80, alpha included, so the pixels are half transparent. The encoder allocates
// the output, which is copied before WebPFree gives it back.
Bytes webpImage(int width, int height)
{
    Bytes pixels(static_cast<std::size_t>(width) * height * 4, 0x80);
    uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeLosslessBGRA(pixels.data(), width, height, width * 4, &encoded);
    Bytes out(encoded, encoded + size);
    WebPFree(encoded);
    return out;
}

// An intact picture in a format the store is expected to refuse, so the case using it tests the
// format and not damage.
Bytes jpegImage()
{
    juce::Image image(juce::Image::RGB, 16, 16, true);
    image.clear(image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream(image, out);
    const auto* data = static_cast<const unsigned char*>(out.getData());
    return Bytes(data, data + out.getDataSize());
}

// Gives each test a fresh store and a temporary resource folder. Both are process-wide, so
// TearDown undoes them for the tests that follow. The folder is a member and therefore exists
// before SetUp points the override at it.
class DamagedImageFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        ZvImageStore::release();
        setResourceFolderOverride(juce::File(juce::String(folder.path().string())));
    }
    void TearDown() override
    {
        ZvImageStore::release();
        setResourceFolderOverride({});
    }
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    // The path comes from getResourceFile, which makes it a file of the overriding folder and thus
    // one whose damage is noted.
    juce::File write(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream(folder.path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return getResourceFile(juce::String(name));
    }
    static ZvImageStore& store() { return ZvImageStore::instance(); }
    zvtest::TempFolder folder;
};

// The real pictures are only read from here; damage is done to copies in memory that are then
// written to the temporary folder.
const juce::File kShipped(ZV_TEST_RESOURCE_DIR);
} // namespace damagedimages

using namespace damagedimages;

TEST_F(DamagedImageFiles, GiveNullImagesThroughTheStoreAndAreNoted)
{
    const Bytes background = readAll(kShipped.getChildFile("UIBackground.png"));
    ASSERT_GT(background.size(), 10000u);
    // Keeps the first `length` bytes. The size check above puts every cut used below inside the
    // file, with 3000 well before the half.
    const auto cut = [&](std::size_t length) { return Bytes(background.begin(), background.begin() + long(length)); };
    // The length stays the same, so this damage shows only in the content and not as a file that
    // ends early.
    Bytes badCrc = background;
    badCrc[background.size() / 2] ^= 0x55;
    const Bytes webp = webpImage(64, 64);
    // A shipped knob strip with bytes changed all through its picture data.
    Bytes strip = readAll(kShipped.getChildFile("knobs_alpha_128.webp"));
    ASSERT_GT(strip.size(), 10000u);
    // Leaves the first 40 bytes, and with them the container's signature, as they were, then
    // changes bytes 40, 137, 234 and so on: more than a hundred in a file of over 10000 bytes.
    for (std::size_t i = 40; i < strip.size(); i += 97)
        strip[i] ^= 0xa5;
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // The PNG cuts follow the layout: 5 is inside the 8-byte signature, 20 is inside the header
    // chunk just after the width, 33 is where that chunk ends (8 + 25), and the last 12 bytes are
    // the end chunk. The 30000 x 30000 file holds no picture data, so only its header claims 900
    // million pixels.
    const std::vector<Case> cases{
        {"cut in the signature.png", cut(5)},
        {"cut in the header.png", cut(20)},
        {"cut after the header.png", cut(33)},
        {"cut at 3000 bytes.png", cut(3000)},
        {"cut in half.png", cut(background.size() / 2)},
        {"cut before its end chunk.png", cut(background.size() - 12)},
        {"bad crc.png", badCrc},
        {"gif.png", zvtest::kOnePixelGif},
        {"gif code size 13.png", zvtest::gifWithCodeSize(13)},
        {"gif code size 20.png", zvtest::gifWithCodeSize(20)},
        {"jpeg.png", jpegImage()},
        {"text.png", Bytes(3000, 'x')},
        {"wider than the limit.png", greyPng(zvimage::kMaxSide + 1, 1)},
        {"more pixels than the limit.png", greyPng(5000, 4000)},
        {"30000 x 30000, header only.png", greyPng(30000, 30000, false)},
        {"wide webp.webp", webpImage(zvimage::kMaxSide + 8, 1)},
        {"cut webp.webp", Bytes(webp.begin(), webp.begin() + long(webp.size() / 2))},
        {"damaged webp.webp", strip},
        {"empty.png", {}},
    };
    std::vector<juce::File> files;
    for (const Case& c : cases)
        files.push_back(write(c.name, c.bytes));
    std::filesystem::create_directory(folder.path() / "folder.png");
    // A link to a device that never ends: reading it to its end would not return.
    std::filesystem::create_symlink("/dev/zero", folder.path() / "zero.png");
    files.push_back(getResourceFile("folder.png"));
    files.push_back(getResourceFile("zero.png"));
    // Writing and naming the files notes nothing; only the loading below may do that.
    EXPECT_FALSE(resourcesDamaged());

    // Decoded ahead on the workers, then asked for: each is read again, none is kept.
    store().prefetch(files);
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.getFileName().toStdString());
        EXPECT_FALSE(store().file(file).isValid());
        EXPECT_FALSE(store().holds(file));
    }
    // Failed files must take up none of the store's memory either, not even as remembered null
    // images.
    EXPECT_EQ(store().heldBytes(), 0u);
    EXPECT_TRUE(resourcesDamaged());

    // The same files valid, or small enough, decode.
    EXPECT_TRUE(store().file(write("whole.png", background)).isValid());
    // A side of exactly kMaxSide is allowed, the counterpart to the refused kMaxSide + 1 above.
    EXPECT_TRUE(store().file(write("largest allowed.png", greyPng(zvimage::kMaxSide, 2))).isValid());
    EXPECT_TRUE(store().file(write("webp.webp", webp)).isValid());
    // WebP bytes under a PNG name: the format is told by the content.
    EXPECT_TRUE(store().file(write("webp.png", webp)).isValid());
}

// Opening a FIFO for reading normally blocks until something opens it for writing, which nothing
// here does unless the wait below times out.
TEST_F(DamagedImageFiles, AFifoIsRefusedWithoutWaitingForAWriter)
{
    const auto fifo = folder.path() / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto file = getResourceFile("fifo.png");
    // Runs on its own thread so that a blocked open can be timed. Both ways in are tried, the
    // workers through prefetch and the direct request.
    auto asked = std::async(std::launch::async, [&] {
        store().prefetch({file});
        return store().file(file).isValid();
    });
    const bool answered = asked.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // The future of std::async waits for its task when destroyed, so leaving at the ASSERT with
    // the task still blocked would hang the test. A non-blocking open for writing succeeds only
    // while a reader has the FIFO open, and closing it again gives that reader an end of file.
    if (!answered)
        // Let the blocked opens through so that the test can end.
        for (int i = 0; i < 8 && asked.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready; ++i)
            if (const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close(writer);
    ASSERT_TRUE(answered) << "the image store never came back from the FIFO";
    EXPECT_FALSE(asked.get());
    EXPECT_TRUE(resourcesDamaged());
}

// A cut file and a missing one outside the folder still give null images, but the note is kept for
// the product's own files.
TEST_F(DamagedImageFiles, OnlyFilesOfTheResourceFolderAreNoted)
{
    zvtest::TempFolder elsewhere;
    const juce::File outside(juce::String((elsewhere.path() / "cut.png").string()));
    outside.replaceWithData("\x89PNG", 4);
    EXPECT_FALSE(store().file(outside).isValid());
    EXPECT_FALSE(store().file(juce::File(juce::String((elsewhere.path() / "missing.png").string()))).isValid());
    EXPECT_FALSE(resourcesDamaged());
}

TEST_F(DamagedImageFiles, MissingAndUnopenableFilesAreNotedLikeDamagedOnesAndLoggedOnceWithTheirCause)
{
    const Bytes whole = readAll(kShipped.getChildFile("glass_left.png"));
    ASSERT_FALSE(whole.empty());
    struct Case
    {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* cause;
    };
    // A link whose target is absent counts as missing, just like no file at all. The cut at 40
    // bytes keeps the 33 bytes of signature and header and ends inside the next chunk's length and
    // type.
    const Case cases[] = {
        {"deleted.png", [](const std::filesystem::path&) {}, "missing"},
        {"dangling.png", [](const std::filesystem::path& p) { std::filesystem::create_symlink("nothing.png", p); },
         "missing"},
        {"mode 000.png",
         [&](const std::filesystem::path& p) {
             write(p.filename().string(), whole);
             // The permissions go last, because the file has to be writable while its content is
             // put in.
             std::filesystem::permissions(p, std::filesystem::perms::none);
         },
         "cannot be opened: Permission denied"},
        {"cut.png", [&](const std::filesystem::path& p) { write(p.filename().string(), Bytes(whole.begin(), whole.begin() + 40)); },
         "damaged or too large an image"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        setResourceFolderOverride(juce::File(juce::String(folder.path().string())));
        const auto path = folder.path() / c.name;
        c.make(path);
        const juce::File file = getResourceFile(c.name);
        // Starts after the file is made, so the captured text comes from the requests alone.
        zvtest::LogCapture log;
        // Asked for at every open of an editor: noted each time, logged once.
        zvtest::runBoundByFilePermissions([&] {
            for (int open = 0; open < 3; ++open)
                EXPECT_FALSE(store().file(file).isValid());
        });
        EXPECT_TRUE(resourcesDamaged());
        const std::string text = log.text();
        const std::string line = "Resource file " + path.string() + " refused: " + c.cause + "\n";
        EXPECT_NE(text.find(line), std::string::npos) << text;
        // First and last occurrence being the same means no second line, even one with another
        // cause; the check before it has shown that there is one.
        EXPECT_EQ(text.find("Resource file "), text.rfind("Resource file ")) << text;
    }
}

TEST(PngDecoding, ValidImagesGiveTheToolkitsPixels)
{
    struct Case
    {
        const char* name;
        int colourType, depth;
        bool interlaced, transparent;
    };
    const Case cases[] = {
        {"rgba", PNG_COLOR_TYPE_RGBA, 8, false, false},
        {"rgba 16 bits", PNG_COLOR_TYPE_RGBA, 16, false, false},
        {"rgb", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"rgb with a key colour", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"rgb interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey 2 bits with a key", PNG_COLOR_TYPE_GRAY, 2, false, true},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette 4 bits with alphas, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
    };
    // Decodes the same bytes with the toolkit's reader and with decodePng. A failed ASSERT leaves
    // only this lambda, so the remaining images are still compared.
    const auto compare = [](const Bytes& bytes) {
        // The false makes the stream read `bytes` in place instead of copying, so they must
        // outlive it.
        juce::MemoryInputStream stream(bytes.data(), bytes.size(), false);
        const juce::Image expected = juce::PNGImageFormat().decodeImage(stream);
        const juce::Image decoded = zvimage::decodePng(bytes.data(), bytes.size());
        ASSERT_TRUE(expected.isValid());
        ASSERT_TRUE(decoded.isValid());
        EXPECT_EQ(decoded.getFormat(), expected.getFormat());
        ASSERT_EQ(decoded.getBounds(), expected.getBounds());
        const juce::Image::BitmapData a(decoded, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b(expected, juce::Image::BitmapData::readOnly);
        // Compared row by row and only over the pixels, since rows may be padded and the padding
        // has no defined content.
        for (int y = 0; y < decoded.getHeight(); ++y)
            ASSERT_EQ(std::memcmp(a.getLinePointer(y), b.getLinePointer(y),
                                  static_cast<std::size_t>(decoded.getWidth() * a.pixelStride)),
                      0)
                << "row " << y;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        compare(libpngImage(c.colourType, c.depth, c.interlaced, c.transparent));
    }
    for (const char* name : {"UIBackground.png", "GroltLogoForDark.png", "glass_left.png", "faderknob.png"})
    {
        SCOPED_TRACE(name);
        compare(readAll(kShipped.getChildFile(name)));
    }
}
