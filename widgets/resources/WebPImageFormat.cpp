/*
 * Recognises WebP data by its header and decodes it directly into the pixels of a new JUCE image.
 * The stream path limits how much it reads and then shares decodeBytes with the memory path, which
 * checks the dimensions before it allocates.
 */
#include "widgets/resources/WebPImageFormat.h"

#include "widgets/resources/ZvImageDecoding.h"

#include <webp/decode.h>

#include <cstring>

namespace juce
{
bool WebPImageFormat::canUnderstand(InputStream& input)
{
    char header[12];
    return input.read(header, 12) == 12 && std::memcmp(header, "RIFF", 4) == 0 &&
           std::memcmp(header + 8, "WEBP", 4) == 0;
}

Image WebPImageFormat::decodeImage(InputStream& input)
{
    MemoryBlock data;
    // Asking for one byte over the limit tells a stream of exactly the limit from a longer one.
    input.readIntoMemoryBlock(data, static_cast<ssize_t>(zvimage::kMaxFileBytes + 1));
    if (data.getSize() > zvimage::kMaxFileBytes)
        return {};
    return decodeBytes(data.getData(), data.getSize());
}

Image WebPImageFormat::decodeBytes(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    int width = 0;
    int height = 0;
    if (bytes == nullptr || size == 0 || !WebPGetInfo(bytes, size, &width, &height)
        || !zvimage::dimensionsAllowed(width, height))
        return {};
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(bytes, size, &config.input) != VP8_STATUS_OK)
        return {};
    // The pixels are left uncleared because a successful decode writes them all; after a failure
    // the image is dropped.
    Image image(Image::ARGB, width, height, false);
    Image::BitmapData bitmap(image, Image::BitmapData::writeOnly);
    config.output.colorspace = MODE_bgrA;
    // libwebp writes into the bitmap's memory without owning it, so WebPFreeDecBuffer leaves the
    // pixels alone.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = bitmap.data;
    config.output.u.RGBA.stride = bitmap.lineStride;
    config.output.u.RGBA.size = static_cast<size_t>(bitmap.lineStride) * static_cast<size_t>(height);
    const auto status = WebPDecode(bytes, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return {};
    return image;
}
} // namespace juce
