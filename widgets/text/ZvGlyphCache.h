#pragma once

// Numeric text drawn by stamping cached glyph images: "0".."9", ":", ";", ".", "-" and "|" are rendered once per
// font, scale, colour and tint into a process-wide cache; any other character advances by the width of "0" and
// draws nothing. The cache lives while at least one entry does.
//
// Threads: message thread only (the cache and its entry count are unsynchronised).

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <string>
#include <unordered_map>

class ZvGlyphCacheEntry;

class ZvGlyphCache
{
public:
    static constexpr int numGlyphs = 15;
    static constexpr int otherGlyph = 15;

    struct GlyphSet
    {
        std::array<juce::Image, numGlyphs> images;
        std::array<int, numGlyphs> widths{};
    };

    // Message thread: the glyph index of a character (otherGlyph for characters outside the set).
    static int glyphIndex(juce::juce_wchar c);
    // Message thread: draws text with the entry's glyphs, x adjusted by the centred/right flags of the
    // justification (extra added to the width); returns the x just after the text.
    static int drawText(const ZvGlyphCacheEntry& entry, juce::Graphics& g, const juce::String& text, int x,
                        int baselineY, juce::Justification justification, int extra);
    // Message thread: one entry fewer; the last one empties the cache.
    static void release();

    // Message thread: inspection for tests and tools.
    static int liveEntries();
    static size_t size();

private:
    friend class ZvGlyphCacheEntry;
    // Returns the set for the key and whether it was just inserted.
    static std::pair<GlyphSet*, bool> lookup(const std::string& key);
};

class ZvGlyphCacheEntry
{
public:
    explicit ZvGlyphCacheEntry(const juce::Font& font = juce::Font(), float scale = 1.0f);
    ~ZvGlyphCacheEntry();
    ZvGlyphCacheEntry(const ZvGlyphCacheEntry&) = delete;
    ZvGlyphCacheEntry& operator=(const ZvGlyphCacheEntry&) = delete;

    // Message thread: false (nothing done) when font and scale are unchanged; else rebuilds and returns true.
    bool setFont(const juce::Font& font, float scale);
    // Message thread: 0 (or any non-positive or non-finite scale) counts as 1.
    void setScale(float scale);
    void setColour(juce::Colour colour);
    // Message thread: tinted glyphs are alpha-only and drawn in the context's current colour.
    void setEnabled(bool tinted);

    // Message thread: of the unscaled font, in drawing units.
    int getAscent() const;
    int getHeight() const;
    // Message thread: the width of the text in drawing units (truncated).
    int getStringWidth(const juce::String& text) const;
    int drawText(juce::Graphics& g, const juce::String& text, int x, int baselineY, juce::Justification j,
                 int extra = 0) const
    {
        return ZvGlyphCache::drawText(*this, g, text, x, baselineY, j, extra);
    }

    const juce::Font& getFont() const { return font; }
    float getScale() const { return scale; }
    bool isTinted() const { return tinted; }
    const ZvGlyphCache::GlyphSet* getGlyphs() const { return glyphs; }
    // Message thread: the cache key of the current font, scale, colour and tint.
    std::string key() const;

private:
    friend class ZvGlyphCache;
    void build();
    juce::Font scaledFont() const;

    juce::Font font;
    ZvGlyphCache::GlyphSet* glyphs = nullptr;
    juce::Colour colour{juce::Colours::black};
    bool built = false;
    bool tinted = false;
    float scale = 1.0f;
    float inverseScale = 1.0f;
};
