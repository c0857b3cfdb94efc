#pragma once

// A circular overlay beside the EQ band it follows: a ring of eleven icon buttons (boost sweep, bandwidth
// drag, the seven band types, frequency lock, power) around editable read-outs of the band's frequency and
// gain. It fades in when a band is picked, dims after the mouse has stayed outside it for a while and fades
// out on deselection; its 60 ms timer stops once a fade-out has hidden it. Edits go back through the display's
// parameter slots (5b + 0 power, 5b + 1 gain dB, 5b + 2 frequency Hz) inside one gesture each.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ZvWidget;

// What the wheel asks of the display that owns it.
class ZvBandWheelOwner
{
public:
    virtual ~ZvBandWheelOwner() = default;
    // Message thread: the widget whose slots the wheel writes.
    virtual ZvWidget& wheelDisplay() = 0;
    // Message thread: sets band b's type inside one gesture.
    virtual void setBandType(int band, int type) = 0;
    // Message thread: invert one of the display's editing toggles and answer its new state.
    virtual bool flipBoostSweep() = 0;
    virtual bool flipBandwidthDrag() = 0;
    virtual bool flipFrequencyLock() = 0;
};

class ZvBandWheel : public juce::Component, public juce::Timer, public juce::Label::Listener
{
public:
    static constexpr int kIcons = 11;
    enum Icon { SweepIcon = 0, BandwidthIcon = 1, NotchIcon = 2, HipassIcon = 3, LoshelfIcon = 4, BellIcon = 5,
                HishelfIcon = 6, LopassIcon = 7, BandIcon = 8, LockIcon = 9, PowerIcon = 10 };
    static constexpr int kTimerMs = 60;

    // Message thread: loads the icons from the resource folder.
    explicit ZvBandWheel(ZvBandWheelOwner& owner);
    ~ZvBandWheel() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override { mouseMove(e); }
    void mouseExit(const juce::MouseEvent& e) override { mouseMove(e); }
    void mouseDown(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void timerCallback() override;
    void labelTextChanged(juce::Label* label) override;
    void editorHidden(juce::Label* label, juce::TextEditor& editor) override;

    // --- State pushed by the display (message thread); each repaints when it changed ---
    void setPower(bool on);
    void setSweep(bool on);
    void setLock(bool on);
    void setBandwidthDrag(bool on);
    void setFrequency(float hz);
    void setGain(float linear);
    void setBandwidth(float octaves);
    void setBand(int b) { band = b; }
    void setColour(juce::Colour c) { colour = c; }
    // Lights the one type icon of `type` (0 and 6 bell, 1 low shelf, 2 high shelf, 3 low-pass, 4 high-pass,
    // 5 band-pass, 7 notch, anything else bell).
    void setFilterType(int type);
    void fadeIn();
    void fadeOut();

    // --- Read by the display and the tests ---
    int getBand() const { return band; }
    int getFilterType() const { return type; }
    bool isLit(int icon) const { return lit[static_cast<std::size_t>(icon)]; }
    float getAlpha() const { return alpha; }
    float getDimLevel() const { return dimLevel; }
    float getHoverLevel() const { return hoverLevel; }
    bool getDimTarget() const { return dimTarget; }
    bool isFadingOut() const { return fadingOut != 0; }
    // The ring's radii for the current size and alpha.
    double outerRadius() const;
    double innerRadius() const { return 0.7 * outerRadius(); }
    // The sector under a point (0..10), or -1 off the ring's angles.
    int sectorAt(float x, float y) const;
    juce::String frequencyText() const;
    juce::String gainText() const;
    // The read-out rectangles for the current size and alpha (0 frequency, 1 gain); empty when too small.
    juce::Rectangle<int> readoutBounds(int target) const;
    juce::Rectangle<int> frequencyBounds() const { return readoutBounds(0); }
    juce::Rectangle<int> gainBounds() const { return readoutBounds(1); }
    juce::Label& editorLabel() { return editor; }

private:
    juce::Point<int> centre() const { return getLocalBounds().getCentre(); }
    void layOutReadouts();
    void setToggle(bool& state, int icon, bool on);
    void startEditing(int target);

    ZvBandWheelOwner& owner;
    std::array<juce::Image, kIcons> icons;
    std::array<bool, kIcons> lit{};
    int band = -1;
    int type = 0;
    juce::Colour colour{ juce::Colours::white };
    bool power = false, sweep = false, lock = false, bandwidthDrag = false;
    float frequency = 0.0f, gain = 1.0f, bandwidth = 0.0f;
    float alpha = 0.0f, fadeStep = 1.0f / 30.0f;
    int fadingOut = 0;
    float hoverLevel = 0.0f, dimLevel = 0.0f;
    bool hovered = true, outside = false, dimTarget = false;
    float outsideTime = 0.0f;
    juce::Rectangle<int> frequencyBox, gainBox;
    juce::Label editor;
    int editTarget = 0;
};
