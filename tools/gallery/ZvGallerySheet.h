/*
 * Lays widgets out on a gradient panel and renders that panel straight into an image, with no
 * window involved. Widgets enter through add, which gives the sheet ownership and returns a
 * reference the caller uses to set their state before write paints everything. Those references
 * stay valid as long as the sheet lives. Positions and sizes are unscaled; the scale enters once,
 * as a transform in write, so one layout serves several resolutions.
 */
#pragma once

// A gallery page: a panel in the editor's colours on which widgets are placed with a caption below each,
// painted at a scale into a PNG file.

#include "widgets/decoration/ZvDecorationWidgets.h"
#include "widgets/style/ZvColorSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace zvgallery
{
class Panel : public juce::Component, public ZvColorSource
{
public:
    juce::Colour GetBaseColor() override { return juce::Colour(38, 57, 71); }
    void paint(juce::Graphics& g) override
    {
        g.setGradientFill(juce::ColourGradient(juce::Colour(46, 66, 80), 0.0f, 0.0f, juce::Colour(28, 42, 53), 0.0f,
                                               static_cast<float>(getHeight()), false));
        g.fillAll();
    }
};

class Sheet
{
public:
    static constexpr int kMinCaptionWidth = 60;
    explicit Sheet(int w, int h) { panel.setSize(w, h); }
    template <typename W> W& add(std::unique_ptr<W> widget, juce::Rectangle<int> bounds, const juce::String& caption)
    {
        auto& ref = *widget;
        widget->setBounds(bounds);
        panel.addAndMakeVisible(*widget);
        auto label = std::make_unique<ZvLabelWidget>();
        label->setName(caption);
        // At least kMinCaptionWidth wide, centred under the widget, so narrow widgets keep their caption whole.
        const int width = std::max(bounds.getWidth() + 20, kMinCaptionWidth);
        label->setBounds(bounds.getCentreX() - width / 2, bounds.getBottom() + 2, width, 12);
        panel.addAndMakeVisible(*label);
        owned.push_back(std::move(widget));
        owned.push_back(std::move(label));
        return ref;
    }
    bool write(const juce::File& file, float scale)
    {
        juce::Image image(juce::Image::ARGB, static_cast<int>(panel.getWidth() * scale),
                          static_cast<int>(panel.getHeight() * scale), true);
        {
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            panel.paintEntireComponent(g, false);
        }
        // FileOutputStream continues at the end of an existing file, so without this delete the
        // new PNG would land behind the old bytes.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream(image, out);
    }
    Panel panel;

private:
    // Declared after panel and so destroyed before it: each child leaves a parent that still
    // exists.
    std::vector<std::unique_ptr<juce::Component>> owned;
};

// "<name>@<scale>x.png" in `folder`.
inline juce::File pageFile(const juce::File& folder, const juce::String& name, float scale)
{
    // The cast drops any fraction, so a scale of 2 gives "@2x" and 1.5 gives "@1x".
    return folder.getChildFile(name + "@" + juce::String(static_cast<int>(scale)) + "x.png");
}
}
