#pragma once

// Rows of text drawn as 5 x 8 dot-matrix cells, lit and unlit dots; digits, "-" and "." have glyphs, every
// other character is an empty cell.
//
// Threads: message thread only.

#include "widgets/base/ZvWidget.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ZvDotMatrixFontDrawerWidget : public ZvWidget
{
public:
    explicit ZvDotMatrixFontDrawerWidget(int columns = 16, int rows = 2);

    // Message thread: new rows are empty, surplus rows dropped; every row padded (with 0) or cut to columns.
    void SetMatrixSize(int columns, int rows);
    // Message thread: writes text into a row (cut or padded with 0 to the column count); rows out of range ignored.
    void SetText(int row, const std::string& text);
    const std::vector<std::string>& GetText() const { return text; }
    int GetColumns() const { return columns; }
    int GetRows() const { return rows; }

    // The 8 rows of a character's glyph, bits 4..0 = dots left to right.
    static const std::array<std::uint8_t, 8>& glyphFor(char c);

    struct Metrics
    {
        float dotWidth = 0, dotHeight = 0, dotPitch = 0, dotRowPitch = 0, charPitch = 0, textRowPitch = 0;
    };
    // Message thread: the dot geometry for a width (all zero when it cannot be drawn).
    Metrics GetMetrics(float width) const;

    void paint(juce::Graphics& g) override;

    juce::Colour litColour{0xff959a00};
    juce::Colour unlitColour{0xff404b00};

private:
    int columns = 0;
    int rows = 0;
    std::vector<std::string> text;
    float dotHeightFactor = 1.2857143f;
    float dotGapFactor = 0.11904762f;
    float rowGapFactor = 0.71428573f;
    float charGapFactor = 1.1190476f;
};
