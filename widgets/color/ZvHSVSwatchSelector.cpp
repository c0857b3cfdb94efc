/*
 * Maps a colour to a cell of a hue and brightness grid and back. setColor marks a cell silently,
 * while drags and arrow keys go through select, which marks it and sends the change message;
 * listeners then read the colour of the marked cell. Brightness runs through a power curve one way
 * in indexToBrightness and the other way in setColor, so the two must change together.
 */
#include "widgets/color/ZvHSVSwatchSelector.h"

#include "widgets/dialogs/ZvCallOutBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

ZvHSVSwatchSelector::ZvHSVSwatchSelector()
{
    // Gives cells of 16 by 16 pixels: 192 / 12 and 160 / 10.
    setSize(192, 160);
    setWantsKeyboardFocus(true);
}

float ZvHSVSwatchSelector::indexToBrightness(int row)
{
    // Only the upper end is limited; callers must not pass a negative row.
    const int r = std::min(row, rows - 1);
    const float linear = minBrightness + (1.0f - static_cast<float>(r) / static_cast<float>(rows - 1))
                                             * (maxBrightness - minBrightness);
    // Row 0 gives 0.9 to the power 0.4, about 0.96; row 9 gives 0.1 to the power 0.4, about 0.40.
    return std::pow(linear, 1.0f / power);
}

juce::Colour ZvHSVSwatchSelector::cellColour(int column, int row)
{
    // Dividing by columns rather than columns - 1 keeps the last hue at 11/12; a hue of 1 would
    // repeat the red of column 0.
    return juce::Colour::fromHSV(static_cast<float>(column) / static_cast<float>(columns), saturation,
                                 indexToBrightness(row), 1.0f);
}

void ZvHSVSwatchSelector::setColor(juce::Colour colour)
{
    const float h = colour.getHue();
    const float b = colour.getBrightness();
    // Brightness 0.5 gives about 0.177, which lies 0.096 of the way up the range, so 9 * 0.904
    // rounds to row 8. Black is raised to 0.1 and lands in row 9.
    const float g = std::clamp(std::pow(b, power), minBrightness, maxBrightness);
    // Keeps the column at 11 or below: a hue of 0.98 would otherwise round to 12, outside the
    // grid.
    const float hueLimit = static_cast<float>(columns - 1) / static_cast<float>(columns);
    selectedColumn = juce::roundToInt(static_cast<float>(columns) * std::min(std::max(h, 0.0f), hueLimit));
    selectedRow = juce::roundToInt(static_cast<float>(rows - 1)
                                   * (1.0f - (g - minBrightness) / (maxBrightness - minBrightness)));
    std::printf("brightnessToIndex(%f): %f -> %d\n", static_cast<double>(b), static_cast<double>(g), selectedRow);
    repaint();
}

void ZvHSVSwatchSelector::select(int column, int row)
{
    // A drag within one cell therefore sends a single message at most.
    if (column == selectedColumn && row == selectedRow)
        return;
    selectedColumn = column;
    selectedRow = row;
    repaint();
    sendChangeMessage();
}

void ZvHSVSwatchSelector::mouseDrag(const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    // The bounds test also keeps the indices in range: at width 192, x = 191 gives 2292 / 192,
    // which is column 11.
    if (!getLocalBounds().contains(p) || getWidth() <= 0 || getHeight() <= 0)
        return;
    select(columns * p.x / getWidth(), rows * p.y / getHeight());
}

void ZvHSVSwatchSelector::mouseUp(const juce::MouseEvent&)
{
    if (auto* box = ZvCallOutBox::findEnclosing(this))
        box->dismiss();
}

bool ZvHSVSwatchSelector::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::returnKey) || key.isKeyCode(juce::KeyPress::escapeKey))
    {
        if (auto* box = ZvCallOutBox::findEnclosing(this))
            box->dismiss();
        // Reported as unhandled, so the key can still travel on to other key handlers.
        return false;
    }
    int dc = 0, dr = 0;
    if (key.isKeyCode(juce::KeyPress::leftKey))
        dc = -1;
    else if (key.isKeyCode(juce::KeyPress::rightKey))
        dc = 1;
    else if (key.isKeyCode(juce::KeyPress::upKey))
        dr = -1;
    else if (key.isKeyCode(juce::KeyPress::downKey))
        dr = 1;
    else
        return false;
    // Adding the size avoids a negative remainder: left from column 0 gives 11 % 12, column 11.
    select((selectedColumn + dc + columns) % columns, (selectedRow + dr + rows) % rows);
    return true;
}

void ZvHSVSwatchSelector::paint(juce::Graphics& g)
{
    const int cellWidth = getWidth() / columns;
    const int cellHeight = getHeight() / rows;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
        {
            std::printf("indexToBrightness(%d): %d -> %f\n", r, std::min(r, rows - 1),
                        static_cast<double>(indexToBrightness(r)));
            // Each cell is inset by one pixel on every side, leaving a two-pixel gap between
            // neighbours.
            const juce::Rectangle<int> cell(1 + c * cellWidth, 1 + r * cellHeight, cellWidth - 2, cellHeight - 2);
            g.setColour(cellColour(c, r));
            g.fillRect(cell);
            g.setColour(c == selectedColumn && r == selectedRow ? juce::Colours::white : juce::Colours::black);
            g.drawRect(cell, 1);
        }
}
