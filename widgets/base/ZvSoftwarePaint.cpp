/*
 * Fills short paths and copies opaque images straight into the pixels behind JUCE's software
 * renderer, using its current transform, clip and fill. ZvRowFills::fill limits the work to the
 * rows of a given area; a plain colour under a clip that cuts nothing goes through RowCoverage,
 * other cases through the toolkit's own edge table. zvCopyOpaqueImage copies rows of bytes where
 * blending and resampling would change nothing. Both return false before touching a pixel, so the
 * caller can then draw the usual way, and true also when there was nothing to draw.
 */
#include "widgets/base/ZvSoftwarePaint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleListRegion = juce::RenderingHelpers::ClipRegions<SoftwareState>::RectangleListRegion;

// The renderer's stack is protected; a member pointer taken in a derived class reaches it on any renderer.
struct SoftwareStack : juce::LowLevelGraphicsSoftwareRenderer
{
    // Gives the state that is current now. Callers fetch it anew for each operation, because the
    // transform, clip and fill may change between two of them.
    static SoftwareState* of(juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        constexpr auto stackOf = &SoftwareStack::stack;
        return (renderer.*stackOf).operator->();
    }
    // Null when the Graphics draws through some other kind of context.
    static SoftwareState* of(juce::Graphics& g)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*>(&g.getInternalContext());
        return renderer != nullptr ? of(*renderer) : nullptr;
    }
};
} // namespace

namespace zvsoftwarepaint
{
// A path's edge points row by row, worked out as the toolkit's edge table does, for a path of straight lines
// filled where the clip covers every row of it. Only the rows and points a short stroke needs are kept.
class RowCoverage
{
public:
    static constexpr int kMaxRows = 64, kMaxPoints = 64;

    // False where the path has curves or an open outline, or more rows or points than kept.
    bool build(const juce::Path& path, const juce::AffineTransform& trans, juce::Rectangle<int> bounds)
    {
        // Coordinates from here on are in 1/256 of a pixel. After a false return the rows are only
        // partly built, so fill() must not be called.
        area = bounds;
        if (area.getHeight() > kMaxRows)
            return false;
        // The arrays are never initialised elsewhere, so the counts of the rows in use must be
        // cleared for every path.
        std::fill(counts, counts + area.getHeight(), 0);
        juce::Path::Iterator element(path);
        float startX = 0, startY = 0, lastX = 0, lastY = 0;
        bool open = false;
        while (element.next())
        {
            switch (element.elementType)
            {
                case juce::Path::Iterator::startNewSubPath:
                    if (open)
                        return false;
                    startX = element.x1;
                    startY = element.y1;
                    trans.transformPoint(startX, startY);
                    lastX = startX;
                    lastY = startY;
                    open = true;
                    break;
                case juce::Path::Iterator::lineTo:
                {
                    float x = element.x1, y = element.y1;
                    trans.transformPoint(x, y);
                    if (!addEdge(lastX, lastY, x, y))
                        return false;
                    lastX = x;
                    lastY = y;
                    break;
                }
                case juce::Path::Iterator::closePath:
                    // The closing edge is added only when the last point is not already at the
                    // start.
                    if ((lastX != startX || lastY != startY) && !addEdge(lastX, lastY, startX, startY))
                        return false;
                    lastX = startX;
                    lastY = startY;
                    open = false;
                    break;
                default:
                    return false;
            }
        }
        if (open)
            return false;
        levels(path.isUsingNonZeroWinding());
        return true;
    }

    // Runs over the pixels as the toolkit's edge table iteration does.
    template <typename Filler>
    void fill(Filler& filler) const
    {
        // Each point's level holds until the next point, and partly covered pixels gather in
        // accumulated. Points at x 640 with level 255 and x 1408 with level 0 (pixels 2.5 to 5.5)
        // give pixel 2 a coverage of 128 * 255 / 256 = 127, pixels 3 and 4 the full 255 as one
        // line, and pixel 5 again 127.
        for (int row = 0; row < area.getHeight(); ++row)
        {
            const Point* point = points[row];
            int remaining = counts[row] - 1;
            // A span needs two points, so a row with none or one paints nothing.
            if (remaining <= 0)
                continue;
            int x = point->x, accumulated = 0;
            filler.setEdgeTableYPos(area.getY() + row);
            for (; remaining > 0; --remaining)
            {
                const int level = point->level;
                const int endX = (++point)->x;
                const int endOfRun = endX / 256;
                // The run ends within the pixel it began in, so its share is only added up; the
                // pixel is written once a later run leaves it or the row ends.
                if (endOfRun == x / 256)
                    accumulated += (endX - x) * level;
                else
                {
                    accumulated += (0x100 - (x & 0xff)) * level;
                    accumulated /= 256;
                    x /= 256;
                    if (accumulated >= 255)
                        filler.handleEdgeTablePixelFull(x);
                    else if (accumulated > 0)
                        filler.handleEdgeTablePixel(x, accumulated);
                    if (level > 0 && endOfRun - ++x > 0)
                        filler.handleEdgeTableLine(x, endOfRun - x, level);
                    // Starts the sum for the pixel in which this run ends; the next run or the end
                    // of the row completes it.
                    accumulated = (endX & 0xff) * level;
                }
                x = endX;
            }
            accumulated /= 256;
            if (accumulated >= 255)
                filler.handleEdgeTablePixelFull(x / 256);
            else if (accumulated > 0)
                filler.handleEdgeTablePixel(x / 256, accumulated);
        }
    }

private:
    // x is in 1/256 of a pixel. level first holds the signed height, in 1/256 of a row, that an
    // edge piece crosses; after levels() it is the coverage, 0 to 255, from this x to the next
    // point.
    struct Point
    {
        int x, level;
        bool operator<(const Point& other) const noexcept { return x < other.x; }
    };

    // Cuts one edge into pieces that each lie within a single row and stores a point for each. An
    // edge that is level after rounding, or lies wholly above or below the area, adds nothing and
    // still succeeds; false means that a row is full.
    bool addEdge(float x1, float y1, float x2, float y2)
    {
        const int top = 256 * area.getY(), left = 256 * area.getX(), right = 256 * area.getRight();
        const int heightLimit = 256 * area.getHeight();
        int from = juce::roundToInt(y1 * 256.0f), to = juce::roundToInt(y2 * 256.0f);
        if (from == to)
            return true;
        from -= top;
        to -= top;
        // Taken before the swap and the clamping, so that x is still measured from the edge's
        // first point when its top is cut off or it runs upwards.
        const int startY = from;
        int direction = -1;
        if (from > to)
        {
            std::swap(from, to);
            direction = 1;
        }
        from = std::max(from, 0);
        to = std::min(to, heightLimit);
        if (from >= to)
            return true;
        const double startX = 256.0f * x1;
        const double multiplier = (x2 - x1) / (y2 - y1);
        // Flat edges get shorter pieces, so that a piece does not smear over several pixels. An
        // edge that moves 3 pixels sideways per row takes 256 / (1 + 3) = 64, four pieces to a
        // row; one that moves less than a pixel per row takes the whole row at once.
        const int stepSize = juce::jlimit(1, 256, 256 / (1 + int(std::abs(multiplier))));
        do
        {
            // The last term stops a piece at the end of its row: from 200, the next step is at
            // most 56.
            const int step = std::min({stepSize, to - from, 256 - (from & 255)});
            // x is taken at the middle of the piece, which stands for its average position.
            int x = juce::roundToInt(startX + multiplier * ((from + (step >> 1)) - startY));
            // Pieces outside the area are moved to its border, not dropped, because their winding
            // still counts for the pixels to their right.
            if (x < left)
                x = left;
            else if (x >= right)
                x = right - 1;
            const int row = from / 256;
            if (counts[row] >= kMaxPoints)
                return false;
            points[row][counts[row]++] = {x, direction * step};
            from += step;
        } while (from < to);
        return true;
    }

    // Windings to coverage levels along each row, points of one x merged.
    void levels(bool nonZeroWinding)
    {
        // Sums the signed heights from left to right and turns each sum into a coverage. The
        // points are rewritten in place, which works because kept never passes source.
        for (int row = 0; row < area.getHeight(); ++row)
        {
            int& count = counts[row];
            if (count <= 0)
                continue;
            Point* first = points[row];
            std::sort(first, first + count);
            Point *source = first, *end = first + count, *kept = first;
            int level = 0;
            while (source < end)
            {
                const int x = source->x;
                for (; source < end && source->x == x; ++source)
                    level += source->level;
                // The sign only tells the direction of the outline. A fully crossed row sums to
                // 256 and becomes 255 under either rule.
                int corrected = std::abs(level);
                if (corrected / 256 != 0)
                {
                    if (nonZeroWinding)
                        corrected = 255;
                    else
                    {
                        // Even-odd filling folds the sum back every 512: 256 gives 511 - 256 =
                        // 255, 384 gives 127, and 512, two full layers, gives 0, a hole.
                        corrected &= 511;
                        if (corrected / 256 != 0)
                            corrected = 511 - corrected;
                    }
                }
                *kept++ = {x, corrected};
            }
            // Merging may have left fewer points. The last one's level is then set to zero, so
            // that no coverage runs on past the outline.
            count = int(kept - first);
            (kept - 1)->level = 0;
        }
    }

    juce::Rectangle<int> area;
    int counts[kMaxRows];
    Point points[kMaxRows][kMaxPoints];
};

} // namespace zvsoftwarepaint

namespace
{
// Tries single rectangles first; the test against the list as a whole is needed only when several
// rectangles cover the area together.
bool covers(const juce::RectangleList<int>& clip, juce::Rectangle<int> area)
{
    for (const auto& r : clip)
        if (r.contains(area))
            return true;
    return clip.getNumRectangles() > 1 && clip.containsRectangle(area);
}

} // namespace

// Kept between the fills of one ZvRowFills, so that the point table (64 * 64 points of 8 bytes, 32
// KB) is allocated once and the image's pixels are opened once for as long as the target stays the
// same.
struct ZvRowFills::Scratch
{
    zvsoftwarepaint::RowCoverage coverage;
    juce::ImagePixelData* target = nullptr;
    std::optional<juce::Image::BitmapData> pixels;
};

ZvRowFills::ZvRowFills(juce::Graphics& graphics)
    : g(graphics), renderer(dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*>(&graphics.getInternalContext()))
{
}

// Defined here, where Scratch is a complete type and can be deleted.
ZvRowFills::~ZvRowFills() = default;

bool ZvRowFills::fill(const juce::Path& path, juce::Rectangle<int> area)
{
    if (renderer == nullptr)
        return false;
    SoftwareState* state = SoftwareStack::of(*renderer);
    // Under a rotation the rows of the area would not be rows of the image.
    if (state->transform.isRotated)
        return false;
    // A null clip means that everything is clipped away, so there is nothing left to paint.
    if (state->clip == nullptr)
        return true;
    // As the renderer's fillPath, with the edge table over the area's rows of the clip instead of all of them;
    // the clip's full width keeps where the toolkit stops a path's right edges.
    const auto trans = state->transform.getTransformWith({});
    // The area in image pixels. A scale rounds outwards: at 1.5, an area from y 3 to 8 spans 4.5
    // to 12 and becomes rows 4 to 11.
    const juce::Rectangle<int> rows = state->transform.isOnlyTranslated
                                          ? state->transform.translated(area)
                                          : area.toFloat().transformedBy(trans).getSmallestIntegerContainer();
    const juce::Rectangle<int> bounds = state->clip->getClipBounds().getIntersection(rows);
    if (bounds.isEmpty() || !path.getBoundsTransformed(trans).getSmallestIntegerContainer().intersects(bounds))
        return true;
    // A clip that covers those rows whole cuts nothing: the coverage is filled as the renderer's solid fill
    // would, without its edge table.
    const auto* list = dynamic_cast<const RectangleListRegion*>(state->clip.get());
    const auto format = state->image.getFormat();
    // The direct way needs all of this: a clip made of whole rectangles, a plain colour, a format
    // with a filler below, and bounds that the clip does not cut.
    if (list != nullptr && state->fillType.isColour() && (format == juce::Image::ARGB || format == juce::Image::RGB)
        && covers(list->clip, bounds))
    {
        if (scratch == nullptr)
            scratch.reset(new Scratch); // not zeroed: the coverage fills the rows it uses
        if (scratch->coverage.build(path, trans, bounds))
        {
            // The pixel access belongs to one image, so it is reopened when the state draws into
            // another, as inside a transparency layer.
            if (scratch->target != state->image.getPixelData())
            {
                scratch->target = state->image.getPixelData();
                scratch->pixels.emplace(state->image, juce::Image::BitmapData::readWrite);
            }
            const juce::PixelARGB colour = state->fillType.colour.getPixelARGB();
            if (format == juce::Image::ARGB)
            {
                // The false argument makes the filler blend the colour over the existing pixels
                // instead of replacing them.
                juce::RenderingHelpers::EdgeTableFillers::SolidColour<juce::PixelARGB, false> f(*scratch->pixels,
                                                                                                colour);
                scratch->coverage.fill(f);
            }
            else
            {
                juce::RenderingHelpers::EdgeTableFillers::SolidColour<juce::PixelRGB, false> f(*scratch->pixels,
                                                                                               colour);
                scratch->coverage.fill(f);
            }
            return true;
        }
    }
    // Reached for gradients, image fills, clips that cut the bounds and paths that RowCoverage
    // declines. fillShape holds the new region by a reference-counted pointer, which deletes it,
    // and applies the clip itself.
    state->fillShape(*new SoftwareState::EdgeTableRegionType(bounds, path, trans), false);
    return true;
}

// For a single fill. Nothing is kept between calls, so a run of fills is cheaper through one
// ZvRowFills.
bool zvFillPathWithinRows(juce::Graphics& g, const juce::Path& path, juce::Rectangle<int> area)
{
    return ZvRowFills(g).fill(path, area);
}

// A picture made in this format passes the format test of zvCopyOpaqueImage.
juce::Image::PixelFormat zvPaintedFormat(juce::Graphics& g)
{
    const SoftwareState* state = SoftwareStack::of(g);
    return state != nullptr ? state->image.getFormat() : juce::Image::UnknownFormat;
}

bool zvCopyOpaqueImage(juce::Graphics& g, const juce::Image& picture, int x, int y)
{
    SoftwareState* state = SoftwareStack::of(g);
    if (state == nullptr || !picture.isValid() || picture.getFormat() != state->image.getFormat())
        return false;
    // A copy overwrites what is beneath, so every pixel must be opaque. RGB has no alpha; an ARGB
    // picture counts only with the withoutAlpha property, which is the caller's promise, as the
    // pixels are not examined.
    if (picture.getFormat() != juce::Image::RGB
        && !(picture.getFormat() == juce::Image::ARGB && picture.getProperties()->contains("withoutAlpha")))
        return false;
    if (state->clip == nullptr)
        return true;
    const auto* clip = dynamic_cast<const RectangleListRegion*>(state->clip.get());
    // The toolkit draws images with the opacity of the current fill, which a plain copy could not
    // apply.
    if (clip == nullptr || !state->fillType.isColour() || state->fillType.colour.getAlpha() != 255)
        return false;
    // Where the renderer's drawImage blits without resampling, to the same whole pixel.
    const auto t = state->transform.getTransformWith(juce::AffineTransform::translation(float(x), float(y)));
    if (!SoftwareState::isOnlyTranslationAllowingError(t, 0.002f))
        return false;
    // Offsets in 1/256 of a pixel; the mask 224 finds a fraction of 1/8 or more. An offset of 10.1
    // is 2585, fraction 25, and passes; 10.2 is 2611, fraction 51, and is left to the resampler.
    // At low quality any fraction passes.
    int tx = int(t.getTranslationX() * 256.0f), ty = int(t.getTranslationY() * 256.0f);
    if (state->interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    // Rounds to the nearest pixel: 2585 + 128 = 2713, shifted by 8 gives 10.
    tx = (tx + 128) >> 8;
    ty = (ty + 128) >> 8;
    // The copy writes straight to memory, so the area must be kept within the image.
    const juce::Rectangle<int> area = juce::Rectangle<int>(tx, ty, picture.getWidth(), picture.getHeight())
                                          .getIntersection(state->image.getBounds());
    if (area.isEmpty())
        return true;
    const juce::Image::BitmapData source(picture, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target(state->image, juce::Image::BitmapData::readWrite);
    // Equal formats do not ensure equal bytes per pixel, and memcpy needs both.
    if (source.pixelStride != target.pixelStride)
        return false;
    for (const auto& r : clip->clip)
    {
        const juce::Rectangle<int> part = r.getIntersection(area);
        if (part.isEmpty())
            continue;
        const auto bytes = size_t(part.getWidth() * target.pixelStride);
        // Copied row by row, since the two images may have different line lengths. Subtracting tx
        // and ty turns a target position into one in the picture: with tx 10, target column 14
        // reads column 4.
        for (int row = part.getY(); row < part.getBottom(); ++row)
            std::memcpy(target.getPixelPointer(part.getX(), row), source.getPixelPointer(part.getX() - tx, row - ty),
                        bytes);
    }
    return true;
}
