#pragma once

// The simple widgets: the label (its name as text, vertical when taller than wide, optionally a link), the
// image, the bevel and the divider.
//
// Threads: message thread only.

#include "widgets/base/ZvWidget.h"

#include <functional>

class ZvLabelWidget : public ZvWidget
{
public:
    // Message thread: stores an https:// link that ZvPresetFileOperations::isOpenableWebAddress accepts; anything
    // else is refused (the label opens nothing then).
    void SetURL(const juce::String& text);
    const juce::URL& GetURL() const { return link; }
    // Message thread: replaces the link opener (the default browser), for tests.
    static std::function<void(const juce::URL&)>& linkOpener();
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

private:
    juce::URL link;
};

struct ZvImageRecord
{
    const void* data = nullptr;
    std::int64_t size = 0;
    juce::Image image;
};

class ZvImageWidget : public ZvWidget
{
public:
    explicit ZvImageWidget(const ZvImageRecord* record = nullptr);
    void SetImage(const juce::Image& image, bool fill);
    void SetImageByName(const juce::String& name, bool fill);
    void SetBadgeColor(juce::Colour colour);
    void SetClickHandler(std::function<void()> handler) { clickHandler = std::move(handler); }
    const juce::Image& GetImage() const { return image; }
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

private:
    juce::RectanglePlacement placement{juce::RectanglePlacement::centred};
    juce::Image image;
    bool fillWithColour = false;
    juce::Colour badge{0x00000000};
    std::function<void()> clickHandler;
};

class ZvBevelWidget : public ZvWidget
{
public:
    bool hitTest(int, int) override { return false; }
    void paint(juce::Graphics& g) override;
    void SetBufferedToImage(bool) override {}
};

class ZvDividerWidget : public ZvWidget
{
public:
    bool hitTest(int, int) override { return false; }
    void paint(juce::Graphics& g) override;
};
