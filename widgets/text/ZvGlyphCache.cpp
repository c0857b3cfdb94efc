/*
 * Renders a small set of characters to images and draws text by placing them side by side. An
 * entry turns its font, scale, colour and tint into a key and borrows the matching glyph set from
 * the shared map, filling it if it is new. Widths and images are kept in scaled pixels, and the
 * inverse scale brings them back to drawing units. Sets stay in the map, even when no entry uses
 * them, until the last entry is destroyed.
 */
#include "widgets/text/ZvGlyphCache.h"

#include <cmath>

namespace
{
struct CacheState
{
    // Entries keep raw pointers to these values. That works because an unordered_map does not move
    // its elements when it rehashes, and the map is cleared only once no entry is left.
    std::unordered_map<std::string, ZvGlyphCache::GlyphSet> map;
    int liveEntries = 0;
};

CacheState& state()
{
    static CacheState s;
    return s;
}

const std::array<juce::String, ZvGlyphCache::numGlyphs>& glyphTexts()
{
    // The order must match the numbers glyphIndex returns, since both index the same image and
    // width arrays.
    static const std::array<juce::String, ZvGlyphCache::numGlyphs> texts{
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", ".", "-", "|"};
    return texts;
}

float sanitizeScale(float s)
{
    return (std::isfinite(s) && s > 0.0f) ? s : 1.0f;
}

// Font heights outside the toolkit's limits (or NaN) would reach the image size casts.
float sanitizeHeight(float h)
{
    // Both infinities and NaN become 0.1; only finite heights are limited to the range.
    return std::isfinite(h) ? juce::jlimit(0.1f, 10000.0f, h) : 0.1f;
}
} // namespace

int ZvGlyphCache::glyphIndex(juce::juce_wchar c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    switch (c)
    {
    case ':': return 10;
    case ';': return 11;
    case '.': return 12;
    case '-': return 13;
    case '|': return 14;
    default: return otherGlyph;
    }
}

std::pair<ZvGlyphCache::GlyphSet*, bool> ZvGlyphCache::lookup(const std::string& key)
{
    auto [it, inserted] = state().map.try_emplace(key);
    return {&it->second, inserted};
}

void ZvGlyphCache::release()
{
    auto& s = state();
    if (--s.liveEntries <= 0)
    {
        s.liveEntries = 0;
        s.map.clear();
    }
}

int ZvGlyphCache::liveEntries()
{
    return state().liveEntries;
}

size_t ZvGlyphCache::size()
{
    return state().map.size();
}

int ZvGlyphCache::drawText(const ZvGlyphCacheEntry& entry, juce::Graphics& g, const juce::String& text, int x,
                           int baselineY, juce::Justification justification, int extra)
{
    const auto* set = entry.glyphs;
    if (set == nullptr)
        return x;
    // The first pass measures the whole text, because the justification shift must be known before
    // the first glyph is drawn.
    std::vector<int> indices;
    indices.reserve(static_cast<size_t>(text.length()));
    int total = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const int index = glyphIndex(*p);
        indices.push_back(index);
        // otherGlyph is 15, one past the end of the arrays, so it is replaced by 0 before
        // indexing.
        total += set->widths[static_cast<size_t>(index == otherGlyph ? 0 : index)];
    }
    const int w = static_cast<int>(static_cast<float>(total) * entry.inverseScale);
    if (justification.testFlags(juce::Justification::horizontallyCentred))
        x -= (extra + w) / 2;
    else if (justification.testFlags(juce::Justification::right))
        x -= w + extra;

    juce::Graphics::ScopedSaveState saved(g);
    // The origin is set in drawing units before the scale is added; after that, h advances in
    // image pixels. At scale 2, a glyph 14 pixels wide takes 7 units.
    g.setOrigin(x, baselineY - static_cast<int>(entry.font.getAscent()));
    g.addTransform(juce::AffineTransform::scale(entry.inverseScale));
    int h = 0;
    for (const int index : indices)
    {
        const size_t i = static_cast<size_t>(index == otherGlyph ? 0 : index);
        if (index != otherGlyph && set->images[i].isValid())
            g.drawImageAt(set->images[i], h, 0, entry.tinted);
        h += set->widths[i];
    }
    return static_cast<int>(static_cast<float>(h) * entry.inverseScale + static_cast<float>(x));
}

// inverseScale is declared after scale and so is initialised from the sanitised value, never from
// a zero s.
ZvGlyphCacheEntry::ZvGlyphCacheEntry(const juce::Font& f, float s)
    : font(f.withHeight(sanitizeHeight(f.getHeight()))), scale(sanitizeScale(s)), inverseScale(1.0f / scale)
{
    ++state().liveEntries;
    build();
}

ZvGlyphCacheEntry::~ZvGlyphCacheEntry()
{
    glyphs = nullptr;
    ZvGlyphCache::release();
}

bool ZvGlyphCacheEntry::setFont(const juce::Font& f, float s)
{
    s = sanitizeScale(s);
    const auto next = f.withHeight(sanitizeHeight(f.getHeight()));
    // Comparing sanitised values means a scale of 0 on an entry already at 1 causes no rebuild.
    if (next == font && s == scale)
        return false;
    font = next;
    scale = s;
    inverseScale = 1.0f / scale;
    built = false;
    build();
    return true;
}

void ZvGlyphCacheEntry::setScale(float s)
{
    s = sanitizeScale(s);
    if (s != scale)
        setFont(font, s);
}

void ZvGlyphCacheEntry::setColour(juce::Colour c)
{
    if (c == colour)
        return;
    colour = c;
    // The colour is part of the key even for tinted glyphs, so a change always selects another
    // set.
    built = false;
    build();
}

void ZvGlyphCacheEntry::setEnabled(bool on)
{
    if (on == tinted)
        return;
    tinted = on;
    built = false;
    build();
}

int ZvGlyphCacheEntry::getAscent() const
{
    return static_cast<int>(std::ceil(font.getAscent()));
}

int ZvGlyphCacheEntry::getHeight() const
{
    return static_cast<int>(std::ceil(font.getHeight()));
}

int ZvGlyphCacheEntry::getStringWidth(const juce::String& text) const
{
    if (glyphs == nullptr)
        return 0;
    int total = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const int index = ZvGlyphCache::glyphIndex(*p);
        total += glyphs->widths[static_cast<size_t>(index == ZvGlyphCache::otherGlyph ? 0 : index)];
    }
    // Truncates just as drawText does, so the measured width equals the one used for
    // justification.
    return static_cast<int>(static_cast<float>(total) * inverseScale);
}

juce::Font ZvGlyphCacheEntry::scaledFont() const
{
    // The product is limited again: height 600 at scale 20 would be 12000 and becomes 10000.
    return font.withHeight(sanitizeHeight(font.getHeight() * scale));
}

std::string ZvGlyphCacheEntry::key() const
{
    // The tint is part of the key: a tinted (alpha-only) set must never be handed to an entry drawing its own
    // colour, nor the reverse.
    return (scaledFont().toString() + colour.toString() + (tinted ? "a" : "")).toStdString();
}

void ZvGlyphCacheEntry::build()
{
    const auto scaled = scaledFont();
    auto [set, inserted] = ZvGlyphCache::lookup(key());
    glyphs = set;
    // Only the first entry with a given key renders the glyphs; later ones reuse them.
    if (inserted)
    {
        const int height = static_cast<int>(std::ceil(scaled.getHeight())) + 1;
        const int baseline = static_cast<int>(std::ceil(scaled.getAscent()));
        const auto& texts = glyphTexts();
        for (size_t i = 0; i < texts.size(); ++i)
        {
            const int width = std::max(0, scaled.getStringWidth(texts[i]));
            set->widths[i] = width;
            // The image stays invalid for a glyph without width, and drawText skips it.
            if (width <= 0)
                continue;
            juce::Image image(juce::Image::ARGB, width, height, true);
            {
                // The inner block ends the graphics context before the finished image is converted
                // or stored.
                juce::Graphics g(image);
                g.setFont(scaled);
                g.setColour(colour);
                g.drawSingleLineText(texts[i], 0, baseline);
            }
            set->images[i] = tinted ? image.convertedToFormat(juce::Image::SingleChannel) : image;
        }
    }
    built = true;
}
