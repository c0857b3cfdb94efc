// The image toggles, the horizontal fader and the compiled-in knob in their states, on a dark and a light
// panel, into controls@<scale>x.png.

#include "widgets/buttons/ZvImageToggleButtons.h"
#include "widgets/decoration/ZvDecorationWidgets.h"
#include "widgets/faders/ZvHorizontalFaderWidget.h"

#include <memory>
#include <vector>

namespace
{
// Paints the backdrop from the same base colour it gives out as a colour source, so widgets that
// take their colours from it match what they are drawn on.
class ControlsPanel : public juce::Component, public ZvColorSource
{
public:
    explicit ControlsPanel(juce::Colour base) : base(base) {}
    juce::Colour GetBaseColor() override { return base; }
    void paint(juce::Graphics& g) override
    {
        g.setGradientFill(juce::ColourGradient(base.brighter(0.15f), 0.0f, 0.0f, base.darker(0.25f), 0.0f,
                                               static_cast<float>(getHeight()), false));
        g.fillAll();
    }
    // Adds the widget with a caption under it and keeps both. The returned reference stays valid
    // as long as the panel, because the vector holds pointers: when it grows, the widgets do not
    // move.
    template <typename W> W& add(std::unique_ptr<W> widget, juce::Rectangle<int> bounds, const juce::String& caption)
    {
        auto& ref = *widget;
        widget->setBounds(bounds);
        addAndMakeVisible(*widget);
        auto label = std::make_unique<ZvLabelWidget>();
        label->setName(caption);
        // The caption is 12 pixels wider than the widget on both sides: a button at (20, 20) of
        // size 24 gets a label at (8, 47), 48 wide. With buttons 60 apart, the captions do not
        // touch.
        label->setBounds(bounds.getX() - 12, bounds.getBottom() + 3, bounds.getWidth() + 24, 12);
        addAndMakeVisible(*label);
        owned.push_back(std::move(widget));
        owned.push_back(std::move(label));
        return ref;
    }

private:
    juce::Colour base;
    std::vector<std::unique_ptr<juce::Component>> owned;
};

void addButtons(ControlsPanel& panel, int y)
{
    int x = 20;
    for (int state : {0, 1})
    {
        auto& help = panel.add(std::make_unique<ZvHelpToggleButton>(), {x, y, 24, 24}, state ? "help on" : "help");
        help.SetValue(state, 0, false);
        x += 60;
    }
    for (int state : {0, 1})
    {
        auto& listen = panel.add(std::make_unique<ZvListenToggleButton>(), {x, y, 24, 24}, state ? "listen on" : "listen");
        listen.SetValue(state, 0, false);
        x += 60;
    }
    auto& flagged = panel.add(std::make_unique<ZvListenToggleButton>(), {x, y, 24, 24}, "flagged");
    flagged.SetParameterState(0, true, 2);
}

void addHorizontalFaders(ControlsPanel& panel, int y)
{
    const struct
    {
        const char* caption;
        float position;
        int toggledSlot;
        bool flat;
        int curve;
    } faders[] = {{"level", 0.7f, 0, false, 4}, {"state 1", 0.5f, 1, false, 4}, {"state 2", 0.3f, 2, false, 4},
                  {"flat", 0.6f, 0, true, 4}, {"flat centred", 0.8f, 0, true, 0}, {"minimum", 0.0f, 0, false, 4}};
    int i = 0;
    for (const auto& f : faders)
    {
        // Three faders to a row: "flat centred" has i = 4, so column 1 and row 1, which puts it at
        // x 150 and 40 below the first row.
        auto& fader = panel.add(std::make_unique<ZvHorizontalFaderWidget>(),
                                {20 + (i % 3) * 130, y + (i / 3) * 40, 110, 14}, f.caption);
        fader.SetValueCurve(f.curve);
        fader.SetPosition(f.position, false);
        fader.SetFlatStyle(f.flat);
        // 0 in the table means that no slot is switched on; 1 and 2 name the slot that is set.
        if (f.toggledSlot != 0)
            fader.SetParameterValue(static_cast<unsigned int>(f.toggledSlot), 1.0, false);
        ++i;
    }
}
} // namespace

// Draws both panels into one image, dark above light, without a window. At scale 2 the image is
// 840 by 1040 pixels. Returns false if the file cannot be opened or written.
bool controlsGallery(const juce::File& out, float scale)
{
    const juce::Colour bases[] = {juce::Colour(38, 57, 71), juce::Colour(214, 218, 222)};
    const int w = 420, h = 260;
    juce::Image image(juce::Image::ARGB, static_cast<int>(w * scale), static_cast<int>(h * 2 * scale), true);
    std::vector<std::unique_ptr<ControlsPanel>> panels;
    {
        juce::Graphics g(image);
        // From here all coordinates are unscaled, and shapes and text are drawn at the full
        // resolution instead of being enlarged afterwards.
        g.addTransform(juce::AffineTransform::scale(scale));
        for (int i = 0; i < 2; ++i)
        {
            auto panel = std::make_unique<ControlsPanel>(bases[i]);
            panel->setSize(w, h);
            addButtons(*panel, 20);
            addHorizontalFaders(*panel, 80);
            // Restores origin and clip after each panel. Both add up: without this, the first
            // panel's clip (y 0 to 260) would still hold for the second, which starts at 260, and
            // nothing of it would be drawn.
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(0, h * i);
            g.reduceClipRegion(0, 0, w, h);
            panel->paintEntireComponent(g, false);
            panels.push_back(std::move(panel));
        }
    }
    const auto file = out.getChildFile("controls@" + juce::String(static_cast<int>(scale)) + "x.png");
    // FileOutputStream appends to an existing file, so without the delete a second run would put
    // its image behind the old one, and viewers would go on showing the old one.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream(image, stream);
}
