#include "widgets/resources/ZvResources.h"

#include "widgets/resources/ZvImageDecoding.h"
#include "widgets/resources/ZvImageStore.h"

#include "core/framework/ZvModuleResources.h"
#include "presets/record/ZvGenericPreset.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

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

juce::Image decodeImageStream(juce::InputStream& stream)
{
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock(bytes, static_cast<ssize_t>(zvimage::kMaxFileBytes + 1));
    if (bytes.getSize() > zvimage::kMaxFileBytes)
        return {};
    return zvimage::decodeImageData(bytes.getData(), bytes.getSize());
}

namespace
{
// Why a file could not be opened, as a user reads it.
std::string causeOf(int error)
{
    if (error == ENOENT)
        return "missing";
    return "cannot be opened: " + std::error_code(error, std::generic_category()).message();
}

// The bytes of a regular file of at most kMaxFileBytes, opened without blocking (a FIFO or a device is refused
// before anything is read); an empty text when read, else why not.
std::string readImageFile(const std::string& path, juce::MemoryBlock& bytes)
{
    std::FILE* file = ZvGenericPreset::openRegularFile(path);
    if (file == nullptr)
        return errno == EINVAL ? std::string("not a regular file") : causeOf(errno);
    struct stat info {};
    std::string problem;
    if (::fstat(::fileno(file), &info) != 0 || info.st_size < 0
        || static_cast<std::uint64_t>(info.st_size) > zvimage::kMaxFileBytes)
        problem = "too large";
    else
    {
        // One byte more than the limit tells a file that grew meanwhile.
        bytes.setSize(static_cast<std::size_t>(info.st_size) + 1);
        const std::size_t read = std::fread(bytes.getData(), 1, bytes.getSize(), file);
        bytes.setSize(read);
        if (std::ferror(file) != 0)
            problem = "unreadable";
        else if (read > zvimage::kMaxFileBytes)
            problem = "too large";
    }
    std::fclose(file);
    return problem;
}
} // namespace

juce::Image loadImageFile(const juce::File& file)
{
    const std::string path = file.getFullPathName().toStdString();
    if (path.empty())
        return {};
    // A file the editor asks for that is not there (deleted, or a link to nothing) is noted like a damaged one.
    if (struct stat entry {}; ::stat(path.c_str(), &entry) != 0)
    {
        noteDamagedResource(path, causeOf(errno).c_str());
        return {};
    }
    juce::MemoryBlock bytes;
    std::string problem = readImageFile(path, bytes);
    juce::Image image;
    if (problem.empty() && !(image = zvimage::decodeImageData(bytes.getData(), bytes.getSize())).isValid())
        problem = zvimage::formatOf(bytes.getData(), bytes.getSize()) == zvimage::Format::unknown
                      ? "not a PNG or WebP image"
                      : "damaged or too large an image";
    if (!problem.empty())
        noteDamagedResource(path, problem.c_str());
    return image;
}

juce::Image loadResourceImage(const juce::String& name) { return ZvImageStore::instance().file(getResourceFile(name)); }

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

// The source pixels of every destination index of one axis with their non-zero weights: destination d uses
// taps first[d] .. first[d + 1] - 1. The spans start at running float sums of the step, as one pass would.
struct Taps
{
    std::vector<int> first, index;
    std::vector<juce::uint32> weight;
};

Taps tapsOf(int destinationSize, float factor, int sourceSize)
{
    Taps t;
    t.first.reserve(static_cast<std::size_t>(destinationSize) + 1);
    const float step = 1.0f / factor;
    float start = 0.0f;
    for (int d = 0; d < destinationSize; ++d, start += step)
    {
        t.first.push_back(static_cast<int>(t.index.size()));
        const auto s = spanOf(start, start + step, factor, sourceSize);
        for (int i = s.first; i <= s.last; ++i)
            if (const int w = weightAt(s, i); w > 0)
            {
                t.index.push_back(i);
                t.weight.push_back(static_cast<juce::uint32>(w));
            }
    }
    t.first.push_back(static_cast<int>(t.index.size()));
    return t;
}

// Area averaging in fixed point, one axis after the other: a destination channel is 0x80000 plus the sum over
// its rows of (row weight x the row's sum of value x column weight), in 32-bit unsigned arithmetic, which
// equals the sum of value x column weight x row weight over its whole area; then shifted right by 20 bits.
template <int C>
void boxFilter(const juce::Image::BitmapData& src, juce::Image::BitmapData& dst, const Taps& xs, const Taps& ys)
{
    const int dw = dst.width;
    const auto rowSize = static_cast<std::size_t>(dw * C);
    // The horizontal sums of the latest source rows (a destination row reads consecutive rows).
    constexpr int kRows = 8;
    std::vector<juce::uint32> rows(rowSize * kRows);
    int rowOf[kRows];
    std::fill(std::begin(rowOf), std::end(rowOf), -1);
    const auto filtered = [&](int y) -> const juce::uint32* {
        const int slot = y % kRows;
        juce::uint32* row = rows.data() + rowSize * static_cast<std::size_t>(slot);
        if (rowOf[slot] == y)
            return row;
        rowOf[slot] = y;
        const juce::uint8* line = src.getLinePointer(y);
        for (int dx = 0; dx < dw; ++dx)
        {
            juce::uint32 sum[C] = {};
            for (int tx = xs.first[dx]; tx < xs.first[dx + 1]; ++tx)
            {
                const juce::uint8* p = line + xs.index[tx] * src.pixelStride;
                const juce::uint32 w = xs.weight[tx];
#pragma GCC unroll 4
                for (int c = 0; c < C; ++c)
                    sum[c] += p[c] * w;
            }
#pragma GCC unroll 4
            for (int c = 0; c < C; ++c)
                row[dx * C + c] = sum[c];
        }
        return row;
    };
    std::vector<juce::uint32> sums(rowSize);
    for (int dy = 0; dy < dst.height; ++dy)
    {
        std::fill(sums.begin(), sums.end(), 0x80000u);
        for (int ty = ys.first[dy]; ty < ys.first[dy + 1]; ++ty)
        {
            const juce::uint32 wy = ys.weight[ty];
            const juce::uint32* row = filtered(ys.index[ty]);
            for (std::size_t i = 0; i < rowSize; ++i)
                sums[i] += row[i] * wy;
        }
        juce::uint8* line = dst.getLinePointer(dy);
        for (int dx = 0; dx < dw; ++dx)
        {
            juce::uint8* q = line + dx * dst.pixelStride;
#pragma GCC unroll 4
            for (int c = 0; c < C; ++c)
            {
                const juce::uint32 v = sums[static_cast<std::size_t>(dx * C + c)];
                q[c] = static_cast<juce::uint8>(v >= (255u << 20) ? 255u : (v >> 20));
            }
        }
    }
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
    // The spans and weights of one axis depend only on the destination index: taken once per axis.
    const auto xs = tapsOf(dw, sx, image.getWidth());
    const auto ys = tapsOf(dh, sy, image.getHeight());
    juce::Image out(image.getFormat(), dw, dh, false);
    const juce::Image::BitmapData src(image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst(out, juce::Image::BitmapData::writeOnly);
    if (image.getFormat() == juce::Image::ARGB)
        boxFilter<4>(src, dst, xs, ys);
    else if (image.getFormat() == juce::Image::RGB)
        boxFilter<3>(src, dst, xs, ys);
    else
        boxFilter<1>(src, dst, xs, ys);
    return out;
}
