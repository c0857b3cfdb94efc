#pragma once

// Decoding the two image formats the plug-in ships, told apart by their first bytes: PNG through libpng (an error
// leaves the decode by its longjmp, so a damaged file gives a null image) and WebP through libwebp. Anything
// else is refused. The header's dimensions are checked against the limits below before the pixels are
// allocated; the largest shipped picture is 2048 x 2176.
//
// Threads: any thread; no shared state.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>

namespace zvimage
{
// The largest image file read (the largest shipped one is about 340 kB).
inline constexpr std::size_t kMaxFileBytes = std::size_t(32) << 20;
// The longest side and the most pixels an image may have (16 M pixels: 64 MB decoded).
inline constexpr int kMaxSide = 8192;
inline constexpr std::int64_t kMaxPixels = std::int64_t(16) << 20;

enum class Format
{
    unknown,
    png,
    webp
};

// The format the bytes begin with.
Format formatOf(const void* data, std::size_t size);
// Whether an image of that size may be decoded.
bool dimensionsAllowed(std::int64_t width, std::int64_t height);
// The image the bytes hold (ARGB premultiplied when the PNG has alpha or transparency, else RGB; WebP always
// ARGB); null for another format, damaged data, or dimensions over the limits.
juce::Image decodeImageData(const void* data, std::size_t size);
// The same for PNG bytes only.
juce::Image decodePng(const void* data, std::size_t size);
} // namespace zvimage
