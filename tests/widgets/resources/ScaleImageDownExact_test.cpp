// The box filter's two-axis form gives exactly the pixels of the plain area average (every destination pixel
// summed over its whole source area in one pass), for every pixel format, uneven factors and sizes where the
// spans end inside a pixel or at the image's edge.
#include "widgets/resources/ZvResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace scaleexact
{
// The source pixels, along one axis, that one destination pixel covers: indices `first` to `last`,
// both included, and fixed-point weights in which 1024 is the whole.
struct Span
{
    int first = 0, last = 0, firstWeight = 0, lastWeight = 0, wholeWeight = 0;
};

// For start 2.5, end 5 and factor 0.4 the full weight is 409; pixel 2 gets half of it, 204, and
// pixels 3 and 4 get 409 each. The sum, 1022, falls just short of 1024 because each weight is cut
// to an integer.
Span spanOf(float start, float end, float factor, int size)
{
    Span s;
    const int w = static_cast<int>(factor * 1024.0f);
    // A span past the edge is shortened and its weights are not raised to make up for it.
    // Shrinking 5 x 7 by 0.1 gives one pixel with weights 5 * 102 and 7 * 102, so a channel of 255
    // throughout comes out as 89.
    end = std::min(end, static_cast<float>(size));
    s.first = std::min(static_cast<int>(start), size - 1);
    s.last = std::min(static_cast<int>(std::ceil(end)) - 1, size - 1);
    s.wholeWeight = w;
    s.firstWeight = static_cast<int>((static_cast<float>(s.first + 1) - start) * static_cast<float>(w));
    const float frac = end - std::floor(end);
    // An end on a pixel boundary leaves no fraction, yet the last pixel is then covered in full,
    // so it gets the whole weight and not 0.
    s.lastWeight = frac > 0.0f ? static_cast<int>(frac * static_cast<float>(w)) : w;
    s.last = std::max(s.last, s.first);
    return s;
}

// When both ends fall in one pixel, the smaller weight is used once, so that the pixel is not
// counted twice.
int weightAt(const Span& s, int i)
{
    if (i == s.first)
        return s.first == s.last ? std::min(s.firstWeight, s.lastWeight) : s.firstWeight;
    return i == s.last ? s.lastWeight : s.wholeWeight;
}

// One pass over every destination pixel's whole area.
juce::Image referenceScale(const juce::Image& image, float sx, float sy)
{
    // At least one pixel remains: 17 * 0.013 is 0.22, which would otherwise become a height of 0.
    const int dw = std::max(1, static_cast<int>(static_cast<float>(image.getWidth()) * sx));
    const int dh = std::max(1, static_cast<int>(static_cast<float>(image.getHeight()) * sy));
    const int channels = image.getFormat() == juce::Image::ARGB ? 4 : (image.getFormat() == juce::Image::RGB ? 3 : 1);
    juce::Image out(image.getFormat(), dw, dh, false);
    const juce::Image::BitmapData src(image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst(out, juce::Image::BitmapData::writeOnly);
    const float stepX = 1.0f / sx, stepY = 1.0f / sy;
    // Positions are added up step by step. Multiplying the index by the step could round to
    // another float, shift a weight by one and break the exact comparison.
    float y0 = 0.0f;
    for (int dy = 0; dy < dh; ++dy, y0 += stepY)
    {
        const auto ys = spanOf(y0, y0 + stepY, sy, image.getHeight());
        float x0 = 0.0f;
        for (int dx = 0; dx < dw; ++dx, x0 += stepX)
        {
            const auto xs = spanOf(x0, x0 + stepX, sx, image.getWidth());
            // Two weights of up to 1024 multiply to 2^20, so 0x80000 is one half and makes the
            // final shift round to nearest. The largest sum, about 255 * 2^20, fits 32 bits.
            juce::uint32 sums[4] = {0x80000, 0x80000, 0x80000, 0x80000};
            for (int y = ys.first; y <= ys.last; ++y)
            {
                // A start beyond the image gives a negative first weight, which would turn into a
                // huge number as an unsigned value.
                const auto wy = static_cast<juce::uint32>(std::max(0, weightAt(ys, y)));
                for (int x = xs.first; x <= xs.last; ++x)
                {
                    const auto wx = static_cast<juce::uint32>(std::max(0, weightAt(xs, x)));
                    const auto* p = src.getPixelPointer(x, y);
                    for (int c = 0; c < channels; ++c)
                        sums[c] += p[c] * wx * wy;
                }
            }
            auto* q = dst.getPixelPointer(dx, dy);
            for (int c = 0; c < channels; ++c)
                q[c] = static_cast<juce::uint8>(sums[c] >= (255u << 20) ? 255u : (sums[c] >> 20));
        }
    }
    return out;
}

// Takes the generator by reference, so successive images continue one sequence and differ from
// each other. The image is not cleared first, as every channel is written.
juce::Image noise(juce::Image::PixelFormat format, int w, int h, juce::Random& random)
{
    juce::Image image(format, w, h, false);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            auto* p = data.getPixelPointer(x, y);
            for (int c = 0; c < data.pixelStride; ++c)
                p[c] = static_cast<juce::uint8>(random.nextInt(256));
            if (format == juce::Image::ARGB)
            {
                // Premultiplied: no channel above alpha.
                for (int c = 0; c < 3; ++c)
                    p[c] = std::min(p[c], p[3]);
            }
        }
    return image;
}

// Returns -1 when size or format differ, so that such a pair cannot pass for equal, which is 0.
int differingBytes(const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.getFormat() != b.getFormat())
        return -1;
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
    int differ = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            for (int c = 0; c < da.pixelStride; ++c)
                differ += da.getPixelPointer(x, y)[c] != db.getPixelPointer(x, y)[c] ? 1 : 0;
    return differ;
}
} // namespace scaleexact

using scaleexact::differingBytes;
using scaleexact::noise;
using scaleexact::referenceScale;

TEST(ScaleImageDown, TwoAxisSumsGiveThePixelsOfTheOnePassAverage)
{
    // The fixed seed makes every run use the same pictures, so a failure can be repeated.
    juce::Random random(37);
    struct Case
    {
        int w, h;
        float sx, sy;
    };
    // The product's backgrounds at 1.2 of 2x pictures, at 40 %, odd factors, a factor whose spans are a
    // whole pixel, tall spans (more rows than the filter keeps), and one-pixel results.
    const Case cases[] = {{311, 173, 0.6f, 0.6f}, {257, 199, 0.2f, 0.2f}, {100, 80, 0.37f, 0.91f},
                          {64, 64, 0.5f, 0.5f},   {90, 301, 0.77f, 0.09f}, {33, 17, 0.99f, 0.013f},
                          {5, 7, 0.1f, 0.1f}};
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB, juce::Image::SingleChannel})
        for (const auto& c : cases)
        {
            const auto image = noise(format, c.w, c.h, random);
            EXPECT_EQ(differingBytes(scaleImageDown(image, c.sx, c.sy), referenceScale(image, c.sx, c.sy)), 0)
                << "format " << int(format) << ", " << c.w << " x " << c.h << " by " << c.sx << ", " << c.sy;
        }
}
