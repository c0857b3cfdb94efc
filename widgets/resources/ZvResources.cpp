#include "widgets/resources/ZvResources.h"

#include "widgets/resources/WebPImageFormat.h"

#include "core/framework/ZvModuleResources.h"

#include <cmath>

juce::File resourceFolderForModule(const juce::File& moduleFile)
{
    const auto folder = resourceFolderOfModule(moduleFile.getFullPathName().toStdString());
    return folder.empty() ? juce::File() : juce::File(juce::String(folder));
}

void setResourceFolderOverride(const juce::File& folder)
{
    setResourceFolderForTesting(folder.getFullPathName().toRawUTF8());
}

juce::File getResourceFolder()
{
    const auto folder = moduleResourceFolder();
    return folder.empty() ? juce::File() : juce::File(juce::String(folder));
}

juce::File getResourceFile(const juce::String& name)
{
    const auto folder = getResourceFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile(name);
}

juce::Image loadImageFile(const juce::File& file)
{
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        return {};
    juce::WebPImageFormat webp;
    if (webp.canUnderstand(stream))
    {
        stream.setPosition(0);
        return webp.decodeImage(stream);
    }
    stream.setPosition(0);
    return juce::ImageFileFormat::loadFrom(stream);
}

juce::Image loadResourceImage(const juce::String& name)
{
    const auto file = getResourceFile(name);
    const auto hash = file.getFullPathName().hashCode64();
    auto image = juce::ImageCache::getFromHashCode(hash);
    if (image.isValid())
        return image;
    image = loadImageFile(file);
    if (image.isValid())
        juce::ImageCache::addImageToCache(image, hash);
    return image;
}

namespace
{
// One axis of the box filter: source spans [start, end) with weights in 1/1024 units, clamped to the source.
struct Span
{
    int first = 0;
    int last = 0;
    int firstWeight = 0;
    int lastWeight = 0;
    int wholeWeight = 0;
};

Span spanOf(float start, float end, float factor, int sourceSize)
{
    Span s;
    const int w = static_cast<int>(factor * 1024.0f);
    end = std::min(end, static_cast<float>(sourceSize));
    s.first = std::min(static_cast<int>(start), sourceSize - 1);
    s.last = std::min(static_cast<int>(std::ceil(end)) - 1, sourceSize - 1);
    s.wholeWeight = w;
    s.firstWeight = static_cast<int>((static_cast<float>(s.first + 1) - start) * static_cast<float>(w));
    const float frac = end - std::floor(end);
    s.lastWeight = frac > 0.0f ? static_cast<int>(frac * static_cast<float>(w)) : w;
    if (s.last < s.first)
        s.last = s.first;
    return s;
}

int weightAt(const Span& s, int i)
{
    if (i == s.first)
        return s.first == s.last ? std::min(s.firstWeight, s.lastWeight) : s.firstWeight;
    if (i == s.last)
        return s.lastWeight;
    return s.wholeWeight;
}
} // namespace

juce::Image scaleImageDown(const juce::Image& image, float sx, float sy)
{
    if (!image.isValid() || !(sx > 0.0f) || !(sy > 0.0f))
        return {};
    const int dw = std::max(1, static_cast<int>(static_cast<float>(image.getWidth()) * sx));
    const int dh = std::max(1, static_cast<int>(static_cast<float>(image.getHeight()) * sy));
    if (sx >= 1.0f || sy >= 1.0f)
    {
        juce::Image out(image.getFormat(), dw, dh, true);
        juce::Graphics g(out);
        g.drawImageWithin(image, 0, 0, dw, dh, juce::RectanglePlacement::stretchToFit);
        return out;
    }
    const int channels = image.getFormat() == juce::Image::ARGB ? 4 : (image.getFormat() == juce::Image::RGB ? 3 : 1);
    juce::Image out(image.getFormat(), dw, dh, false);
    const juce::Image::BitmapData src(image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst(out, juce::Image::BitmapData::writeOnly);
    const float stepX = 1.0f / sx;
    const float stepY = 1.0f / sy;
    float y0 = 0.0f;
    for (int dy = 0; dy < dh; ++dy, y0 += stepY)
    {
        const auto ys = spanOf(y0, y0 + stepY, sy, image.getHeight());
        float x0 = 0.0f;
        for (int dx = 0; dx < dw; ++dx, x0 += stepX)
        {
            const auto xs = spanOf(x0, x0 + stepX, sx, image.getWidth());
            juce::uint32 sums[4] = {0x80000, 0x80000, 0x80000, 0x80000};
            for (int y = ys.first; y <= ys.last; ++y)
            {
                const auto wy = static_cast<juce::uint32>(std::max(0, weightAt(ys, y)));
                if (wy == 0)
                    continue;
                for (int x = xs.first; x <= xs.last; ++x)
                {
                    const auto wx = static_cast<juce::uint32>(std::max(0, weightAt(xs, x)));
                    if (wx == 0)
                        continue;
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
