#pragma once

// A column of LEDs, lit from the bottom by a bit mask: each lit LED stamps the base image, then the overlay at
// 0.7 opacity, both re-rendered at device resolution when the LED size changes. Without a base image nothing
// is drawn; a level converter (when set) turns the data source into the mask.
//
// Threads: message thread only.

#include "widgets/base/ZvWidget.h"

#include <cstdint>
#include <functional>

class ZvLEDBarGraph : public ZvWidget
{
public:
    using LevelConverter = std::function<std::uint32_t(const void* source)>;

    ZvLEDBarGraph();

    // Message thread: source for slot 0 (not owned); other slots are ignored.
    void SetDataSource(unsigned int slot, const void* source) override;
    // Message thread: asks the converter for a new mask from the data source; repaints when it changed.
    void ParameterChanged() override;
    void SetLevelConverter(LevelConverter converter) { levelConverter = std::move(converter); }
    void SetImages(const juce::Image& base, const juce::Image& overlay);
    // Message thread: 1..32 LEDs (other counts are limited to that).
    void SetLEDCount(int count);
    void SetLitMask(std::uint32_t mask);
    int GetLEDCount() const { return ledCount; }
    std::uint32_t GetLitMask() const { return litMask; }

    // A mask lighting the bottom (int)(level x count) LEDs (level 0..1; NaN lights none).
    static std::uint32_t maskForLevel(float level, int count);

    // Message thread: the rectangle of LED i for the current size (empty when the bar cannot be drawn).
    juce::Rectangle<float> GetLEDBounds(int index) const;

    void paint(juce::Graphics& g) override;

private:
    int ledCount = 10;
    std::uint32_t litMask = 0xFFF;
    juce::Image baseImage, overlayImage;
    float topMargin = 0.29197079f;
    float bottomMargin = 0.27737227f;
    float spareFactorA = 0.29197079f;
    float spareFactorB = 0.29197079f;
    float gap = 0.125f;
    const void* dataSource = nullptr;
    juce::Image cachedBase, cachedOverlay;
    int cachedWidth = 0, cachedHeight = 0;
    LevelConverter levelConverter;
};
