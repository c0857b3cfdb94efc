#pragma once

// Decodes WebP images (lossy and lossless) with libwebp into the toolkit's premultiplied ARGB images.
// Writing is not supported.
//
// Threads: any thread; no shared state.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace juce
{
class WebPImageFormat : public ImageFileFormat
{
public:
    String getFormatName() override { return "WEBP"; }
    // "RIFF" at 0..3 and "WEBP" at 8..11 of the first 12 bytes.
    bool canUnderstand(InputStream& input) override;
    bool usesFileExtension(const File& file) override { return file.hasFileExtension("webp"); }
    // A null image for anything libwebp refuses, a stream longer than an image file may be, or dimensions over
    // the image limits (widgets/resources/ZvImageDecoding.h).
    Image decodeImage(InputStream& input) override;
    bool writeImageToStream(const Image&, OutputStream&) override { return false; }
    // The same for bytes in memory.
    static Image decodeBytes(const void* data, std::size_t size);
};
} // namespace juce
