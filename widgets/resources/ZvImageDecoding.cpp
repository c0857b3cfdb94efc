/*
 * Tells PNG from WebP by the leading bytes and decodes PNG here, passing WebP on to another
 * decoder. A PNG goes through two guarded libpng steps, header then rows, with the image allocated
 * between them once its size is known and allowed. libpng reads from the caller's memory through a
 * cursor and writes straight into the image's own lines, so the row layout set up in the header
 * step must match the bitmap exactly. Pixels with alpha are premultiplied last.
 */
#include "widgets/resources/ZvImageDecoding.h"

#include "widgets/resources/WebPImageFormat.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace zvimage
{
namespace
{
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct PngSource
{
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
};

// libpng's callbacks never return into libpng after an error: the error leaves through the decode's setjmp.
[[noreturn]] void leaveDecode(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// Hands libpng the next bytes and moves the cursor. Since at never passes size, the subtraction
// cannot wrap, while at + length could. png_error does not return, so a short source never reaches
// the copy.
void readPngBytes(png_structp png, png_bytep out, std::size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->at)
        png_error(png, "cut short");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

struct PngHeader
{
    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false;
};

// The two steps that call into libpng hold nothing that needs destroying, so the longjmp out of them leaves
// no object behind; each returns false when libpng met an error.
bool readPngHeader(png_structp png, png_infop info, PngSource* source, PngHeader* header)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_read_fn(png, source, readPngBytes);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(png, 128);
    png_set_chunk_malloc_max(png, std::size_t(8) << 20);
    png_read_info(png, info);
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &header->width, &header->height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    // Taken from the file's own colour type, before the transforms are set. A tRNS chunk counts as
    // alpha because png_set_expand turns it into a channel.
    header->hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Eight-bit B, G, R (and A) in memory, as the toolkit's pixels lie on this machine.
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (header->hasAlpha)
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows must come out as tightly packed as the image expects: 100 pixels need 400 bytes
    // with alpha, 300 without.
    return png_get_bit_depth(png, info) == 8
           && png_get_rowbytes(png, info) == header->width * (header->hasAlpha ? 4u : 3u);
}

bool readPngRows(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

juce::Image decodePngWith(png_structp png, png_infop info, PngSource& source)
{
    PngHeader header;
    if (!readPngHeader(png, info, &source, &header) || !dimensionsAllowed(header.width, header.height))
        return {};
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    juce::Image image(header.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    juce::Image::BitmapData bits(image, juce::Image::BitmapData::readWrite);
    // A bitmap whose pixels are spaced differently would not fit the packed rows libpng writes.
    if (bits.pixelStride != (header.hasAlpha ? 4 : 3))
        return {};
    // The row table lives here rather than in readPngRows, where a longjmp would skip its
    // destructor.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = bits.getLinePointer(y);
    if (!readPngRows(png, info, rows.data()))
        return {};
    // PNG colours are not multiplied by alpha, but the toolkit's ARGB pixels are, so each is
    // converted in place.
    if (header.hasAlpha)
        for (int y = 0; y < height; ++y)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*>(bits.getLinePointer(y));
            for (int x = 0; x < width; ++x)
                pixel[x].premultiply();
        }
    return image;
}
} // namespace

Format formatOf(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (bytes == nullptr)
        return Format::unknown;
    if (size >= sizeof(kPngSignature) && std::memcmp(bytes, kPngSignature, sizeof(kPngSignature)) == 0)
        return Format::png;
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WEBP", 4) == 0)
        return Format::webp;
    return Format::unknown;
}

bool dimensionsAllowed(std::int64_t width, std::int64_t height)
{
    // Checking the sides first bounds the product. 8192 x 2048 is exactly the pixel limit and
    // passes; 8192 x 2049 does not.
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

juce::Image decodePng(const void* data, std::size_t size)
{
    if (formatOf(data, size) != Format::png)
        return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, leaveDecode, ignoreWarning);
    if (png == nullptr)
        return {};
    png_infop info = png_create_info_struct(png);
    juce::Image image;
    if (info != nullptr)
    {
        PngSource source{static_cast<const unsigned char*>(data), size, 0};
        image = decodePngWith(png, info, source);
    }
    // Reached after a failed decode too, since decodePngWith returns normally once the longjmp is
    // caught.
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return image;
}

juce::Image decodeImageData(const void* data, std::size_t size)
{
    switch (formatOf(data, size))
    {
    case Format::png:
        return decodePng(data, size);
    case Format::webp:
        return juce::WebPImageFormat::decodeBytes(data, size);
    case Format::unknown:
        break;
    }
    return {};
}
} // namespace zvimage
