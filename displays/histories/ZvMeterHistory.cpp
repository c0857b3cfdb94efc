/*
 * A tick with a bound record adds one point to the model, and paint turns the stored points into a
 * single path that is filled faintly and then stroked. A menu choice and a direct slot change meet
 * in SetParameterValue, which updates the model before the base class gets the value. The touch
 * begun in mouseDown stays open until the menu's callback or the destructor ends it. SetDataSource
 * keeps only a pointer, so the record must outlive the ticks that read it.
 */
#include "displays/histories/ZvMeterHistory.h"

#include "core/framework/IVekPlugIn.h"
#include "widgets/base/ZvMenuPresenter.h"

namespace
{
const char* kSaveHelp = "Save the default settings for the display. Note that if your DAW has a default plugin "
                        "setting, that will override the defaults set here.";
}

// Ids 1..5 are also the range indexes. The plus-minus literals are split because a hex escape
// takes in following hex digits: xb1 directly followed by 3 would read as one oversized escape.
const std::vector<ZvMeterHistory::MenuRow>& ZvMeterHistory::menuRows()
{
    static const std::vector<MenuRow> rows = {
        { 1, "\xc2\xb1" "3 dB", "Set gain range of display to \xc2\xb1" "3 dB", true },
        { 2, "\xc2\xb1" "6 dB", "Set gain range of display to \xc2\xb1" "6 dB", true },
        { 3, "\xc2\xb1" "12 dB", "Set gain range of display to \xc2\xb1" "12 dB", true },
        { 4, "\xc2\xb1" "24 dB", "Set gain range of display to \xc2\xb1" "24 dB", true },
        { 5, "\xc2\xb1" "36 dB", "Set gain range of display to \xc2\xb1" "36 dB", true },
        { 0, "", "", false },
        { 7, "Include Output Gain", "When enabled the output gain is included as an offset in the display.", true },
        { 0, "", "", false },
        { 9, "Auto Sensitivity",
          "When enabled the transient detector automatically scales its sensitivity to the signal level.", true },
        { 0, "", "", false },
        { 11, "Save Settings as default", kSaveHelp, false },
    };
    return rows;
}

ZvMeterHistory::ZvMeterHistory(double historySeconds) : model(historySeconds)
{
    SetSlotCount(5);
    setBufferedToImage(false);
}

ZvMeterHistory::~ZvMeterHistory()
{
    // A menu still open now has left its touch pending, and its callback does nothing once the
    // widget is gone. The limit ends the loop even if the slot stays touched.
    for (int guard = 0; IsTouched(0) && guard < 1000; ++guard)
        EndTouch(0);
    // Cleared before the members go, so that a late menu callback sees null.
    masterReference.clear();
}

void ZvMeterHistory::SetShowBackground(bool show)
{
    if (show == showBackground)
        return;
    showBackground = show;
    repaint();
}

void ZvMeterHistory::SetDataSource(unsigned int index, const void* record)
{
    if (index == 0)
        source = static_cast<const VekMeterRecord*>(record);
}

void ZvMeterHistory::ParameterChanged()
{
    if (model.tick(source, clock ? clock() : 0.0))
        ParameterStateChanged();
}

void ZvMeterHistory::SetParameterValue(unsigned int slot, double value, bool notify)
{
    switch (slot)
    {
    case 0: model.outputGainDb = value; break;
    case 1: model.suppressGainOffset = value != 0.0; break;
    case 2: model.setRangeIndex(std::int32_t(value)); break;
    case 3: model.includeOutputGain = value != 0.0; break;
    case 4: model.autoSensitivity = value != 0.0; break;
    default: break;
    }
    ZvWidget::SetParameterValue(slot, value, notify);
}

void ZvMeterHistory::paint(juce::Graphics& g)
{
    const juce::Rectangle<int> b = GetDrawingBounds();
    if (showBackground)
    {
        g.setColour(juce::Colours::black);
        g.fillRoundedRectangle(b.toFloat(), 16.0f);
    }
    if (model.points.empty())
        return;
    const float x = float(b.getX()), w = float(b.getWidth());
    const float c = float(b.getY() + b.getHeight() / 2.0);
    g.setColour(juce::Colour(128, 128, 128));
    g.drawLine(x, c, x + w - 1, c);
    juce::Path path;
    // The path starts and ends on the centre line outside the bounds, so the fill closes along
    // that line. With x = 0 and w = 200 it runs from -1 to 211, while a point of the last tick
    // sits at 199.
    path.startNewSubPath(x - 1, c);
    const auto at = [&](const ZvHistoryPoint& p) {
        return juce::Point<float>(float(model.pointX(p.time, b)), float(model.pointY(p.value, b)));
    };
    path.lineTo(at(model.points.front()));
    for (const ZvHistoryPoint& p : model.points)
        path.lineTo(at(p));
    path.lineTo(x + w + 11, c);
    g.setColour(juce::Colour(0, 255, 0).withAlpha(0.3f));
    g.fillPath(path);
    g.setColour(juce::Colour(0, 255, 0).withAlpha(0.9f));
    g.strokePath(path, juce::PathStrokeType(3.0f));
}

void ZvMeterHistory::mouseDown(const juce::MouseEvent&)
{
    BeginTouch(0);
    juce::PopupMenu menu;
    for (const MenuRow& row : menuRows())
    {
        if (row.id == 0)
            menu.addSeparator();
        else
        {
            const bool ticked = (row.id >= 1 && row.id <= 5 && row.id == model.getRangeIndex())
                                || (row.id == 7 && model.includeOutputGain) || (row.id == 9 && model.autoSensitivity);
            menu.addItem(row.id, juce::String::fromUTF8(row.text), row.enabled, ticked);
        }
    }
    // The result may arrive after the widget is deleted. The change is applied before EndTouch so
    // that it falls inside the gesture; a result without an action still ends the touch.
    juce::WeakReference<ZvMeterHistory> self(this);
    ZvMenuPresenter::get().show(menu, this, model.getRangeIndex(), [self](int result) {
        if (self == nullptr)
            return;
        self->applyMenuResult(result);
        self->EndTouch(0);
    });
}

// Ids 7 and 9 send the opposite of the current flag; an id not handled here changes nothing.
void ZvMeterHistory::applyMenuResult(int result)
{
    if (result >= 1 && result <= 5)
        SetParameterValue(2, result, true);
    else if (result == 7)
        SetParameterValue(3, model.includeOutputGain ? 0.0 : 1.0, true);
    else if (result == 9)
        SetParameterValue(4, model.autoSensitivity ? 0.0 : 1.0, true);
}
