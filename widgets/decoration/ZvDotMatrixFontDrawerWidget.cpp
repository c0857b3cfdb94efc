/*
 * Keeps a grid of characters and paints each one as a block of small rectangles. SetMatrixSize and
 * SetText hold the text at exactly the current rows and columns, and paint relies on that when it
 * indexes without checks. GetMetrics derives the geometry from the width alone on each paint, so
 * the widget's height has no effect on the dot size.
 */
#include "widgets/decoration/ZvDotMatrixFontDrawerWidget.h"

#include <algorithm>
#include <cmath>

namespace
{
using Glyph = std::array<std::uint8_t, 8>;
// The order is tied to glyphFor: entries 0 to 9 are the digits, 10 the minus, 11 the point and 12
// the empty cell.
constexpr std::array<Glyph, 13> glyphs{{
    {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e, 0x00},
    {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e, 0x00},
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f, 0x00},
    {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e, 0x00},
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02, 0x00},
    {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e, 0x00},
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e, 0x00},
    {0x1f, 0x01, 0x02, 0x04, 0x10, 0x10, 0x10, 0x00},
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e, 0x00},
    {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c, 0x00},
    {0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x0c, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
}};

// Sizes from outside (factory records, callers) are kept within what a display row can hold.
int clampCount(int n)
{
    // A negative count would turn into a huge size when cast for resize.
    return std::clamp(n, 0, 4096);
}
} // namespace

ZvDotMatrixFontDrawerWidget::ZvDotMatrixFontDrawerWidget(int c, int r)
{
    SetMatrixSize(c, r);
}

void ZvDotMatrixFontDrawerWidget::SetMatrixSize(int c, int r)
{
    columns = clampCount(c);
    rows = clampCount(r);
    text.resize(static_cast<size_t>(rows));
    for (auto& row : text)
        row.resize(static_cast<size_t>(columns), '\0');
    repaint();
}

void ZvDotMatrixFontDrawerWidget::SetText(int row, const std::string& t)
{
    if (row < 0 || row >= rows)
        return;
    auto& line = text[static_cast<size_t>(row)];
    // Cells count bytes, so a multi-byte UTF-8 character takes several empty cells. The padding
    // below also wipes what a longer earlier text left in the row.
    line = t.substr(0, static_cast<size_t>(columns));
    line.resize(static_cast<size_t>(columns), '\0');
    repaint();
}

const std::array<std::uint8_t, 8>& ZvDotMatrixFontDrawerWidget::glyphFor(char c)
{
    if (c >= '0' && c <= '9')
        return glyphs[static_cast<size_t>(c - '0')];
    if (c == '-')
        return glyphs[10];
    if (c == '.')
        return glyphs[11];
    return glyphs[12];
}

ZvDotMatrixFontDrawerWidget::Metrics ZvDotMatrixFontDrawerWidget::GetMetrics(float width) const
{
    Metrics m;
    const float n = static_cast<float>(columns);
    // The row width measured in dot widths: five dots and four gaps per character, plus a gap
    // between characters. The default 16 columns give about 104.4, so a width of 208.8 makes each
    // dot 2 wide.
    const float denominator = (n - 1.0f) * charGapFactor + n * (4.0f * dotGapFactor + 5.0f);
    // No columns (or no width) gives no dots rather than a negative or infinite dot size.
    if (columns < 1 || !(width > 0.0f) || !std::isfinite(width) || !(denominator > 0.0f))
        return m;
    const float h = width / denominator;
    const float e = dotHeightFactor * h;
    m.dotWidth = h;
    m.dotHeight = e;
    m.dotRowPitch = dotGapFactor * h + e;
    // Dots within a row are spaced by the same gap the character pitch reserves for them.
    m.dotPitch = (1.0f + dotGapFactor) * h;
    // From the left edge of one character to the next, about 6.6 dot widths, or 13.2 for a dot 2
    // wide.
    m.charPitch = (charGapFactor + 4.0f * dotGapFactor + 5.0f) * h;
    // Eight dot heights, the seven gaps between them and the gap to the next text row: about 11.83
    // dot widths, or 23.7 for a dot 2 wide.
    m.textRowPitch = 7.0f * dotGapFactor * h + 8.0f * e + rowGapFactor * h;
    return m;
}

void ZvDotMatrixFontDrawerWidget::paint(juce::Graphics& g)
{
    if (rows < 1)
        return;
    const auto m = GetMetrics(static_cast<float>(getWidth()));
    // A zero dot width is how GetMetrics reports a size that cannot be drawn.
    if (m.dotWidth <= 0.0f)
        return;
    for (int i = 0; i < rows; ++i)
    {
        const auto& line = text[static_cast<size_t>(i)];
        for (int j = 0; j < columns; ++j)
        {
            const auto& glyph = glyphFor(line[static_cast<size_t>(j)]);
            for (int l = 0; l < 8; ++l)
                for (int dot = 0; dot < 5; ++dot)
                {
                    const bool lit = (glyph[static_cast<size_t>(l)] >> (4 - dot)) & 1;
                    // Unlit dots are painted too, so each cell costs 40 rectangles whatever it
                    // shows; the default 16 x 2 grid takes 1280 per paint.
                    g.setColour(lit ? litColour : unlitColour);
                    g.fillRect(juce::Rectangle<float>(static_cast<float>(j) * m.charPitch + static_cast<float>(dot) * m.dotPitch,
                                                      static_cast<float>(i) * m.textRowPitch + static_cast<float>(l) * m.dotRowPitch,
                                                      m.dotWidth, m.dotHeight));
                }
        }
    }
}
