/*
 * Centres a text box above or below its owner in the top-level component's coordinates; paint
 * draws the component name, so callers change the text through setName and repaint.
 */
#include "widgets/controls/ZvEphemeralReadout.h"

#include "widgets/base/ZvClock.h"

ZvEphemeralReadout::ZvEphemeralReadout(juce::Component& owner, const juce::String& text, int width, int height,
                                       bool below)
{
    auto* top = owner.getTopLevelComponent();
    const int x = owner.getX() + owner.getWidth() / 2 - width / 2;
    const int y = below ? owner.getBottom() + 2 : owner.getY() - height - 2;
    juce::Rectangle<int> bounds(x, y, width, height);
    if (auto* parent = owner.getParentComponent(); parent != nullptr && top != &owner)
        bounds = top->getLocalArea(parent, bounds);
    setBounds(bounds);
    setInterceptsMouseClicks(false, false);
    setAlwaysOnTop(true);
    if (top != &owner)
        top->addAndMakeVisible(this);
    setName(text);
}

void ZvEphemeralReadout::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour::greyLevel(0.8f));
    g.setColour(juce::Colour::greyLevel(0.2f));
    g.drawRect(getLocalBounds(), 1);
    g.setColour(juce::Colours::black);
    g.drawFittedText(getName(), getLocalBounds().reduced(2), juce::Justification::centred, 1, 1.0f);
}

void ZvEphemeralReadout::startFade()
{
    fadeLevel = 1.0f;
    fadeStart = ZvClock::nowMs();
    startTimer(1);
}

void ZvEphemeralReadout::timerCallback()
{
    // Elapsed time sets the level, so late ticks do not stretch the fade: 250 ms gives 0.5, and
    // the first tick past 500 ms goes negative.
    fadeLevel = 1.0f - static_cast<float>((ZvClock::nowMs() - fadeStart) * 0.002);
    if (fadeLevel >= 0.0f)
    {
        setAlpha(fadeLevel);
        return;
    }
    stopTimer();
    // Nothing may touch a member after this, and holders need a guarded pointer.
    delete this;
}
