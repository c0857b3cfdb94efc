/*
 * Keeps a fader, a readout and the proxy's value in step. A change in one control goes to the
 * proxy and is copied to the other control, while a change from outside goes to both controls.
 * These copies are made with notify off, so they do not come back as new changes. The destructor
 * undoes the links in order while the proxy still exists.
 */
#include "displays/blender/ZvBlenderPane.h"

#include "widgets/style/ZvUIStyle.h"

namespace
{
int livePanes = 0;
int savedColourIndex = 0;
}

void ZvBlenderPane::launch(std::unique_ptr<BlenderParameterProxy> proxy, juce::Rectangle<int> area,
                           juce::Component* parent)
{
    if (!proxy)
        return;
    auto pane = std::make_unique<ZvBlenderPane>(std::move(proxy));
    juce::CallOutBox& box = juce::CallOutBox::launchAsynchronously(std::move(pane), area, parent);
    box.setAlwaysOnTop(true);
}

ZvBlenderPane::ZvBlenderPane(std::unique_ptr<BlenderParameterProxy> p) : proxy(std::move(p))
{
    // Only the first pane saves the index: with 3 in use, a second pane would otherwise save the 1
    // set below, and the 3 would be lost.
    if (livePanes++ == 0)
        savedColourIndex = styleColourIndex();
    styleColourIndex() = 1;
    setWantsKeyboardFocus(true);

    fader.SetDisplayStep(0.01);
    fader.SetDisplayScale(1.0);
    fader.SetMinValue(0.0, 0);
    fader.SetMaxValue(1.0, 0);
    fader.SetDefaultValue(0.5, 0);
    // Set silently, so that opening the pane does not write to the proxy.
    fader.SetValue(proxy->getValue(), 0, false);
    // Left at ownedByCenter = false, the target does not delete itself, since the unique_ptr here
    // owns it.
    faderTarget = std::make_unique<GenericControl_nt<Forward>>(this, [this](double v) {
        proxy->setValue(v);
        readout.SetValue(v, 0, false);
    });
    fader.AddNotificationTarget(faderTarget.get());
    fader.SetTouchHandler([this](ZvWidget*, bool touched, unsigned int) {
        // Remembered so that the destructor can tell whether a gesture still needs its end.
        gestureOpen = touched;
        if (touched)
            proxy->beginGesture();
        else
            proxy->endGesture();
    });
    addAndMakeVisible(fader);

    proxy->setValueChangedCallback([this](double) {
        const double v = proxy->getValue();
        fader.SetValue(v, 0, false);
        readout.SetValue(v, 0, false);
    });

    labelA.setText("A", juce::dontSendNotification);
    labelB.setText("B", juce::dontSendNotification);
    // Read after the index was set to 1, so the text contrasts with the colour the pane is shown
    // in.
    const juce::Colour text = getSharedUIStyle().getColour(styleColourIndex()).contrasting(1.0f);
    setColour(juce::Label::textColourId, text);
    for (juce::Label* l : { &labelA, &labelB })
    {
        l->setJustificationType(juce::Justification::centred);
        addAndMakeVisible(*l);
    }

    readout.SetTextColor(text);
    readout.SetReadoutMode(0);
    readout.SetDisplayStep(0.01);
    readout.SetDisplayScale(100.0);
    readout.SetMaxValue(1.0, 0);
    readout.SetMinValue(0.0, 0);
    readout.SetIncrement(0.1);
    readout.SetDefaultValue(0.5, 0);
    readout.SetValue(proxy->getValue(), 0, false);
    readoutTarget = std::make_unique<GenericControl_nt<Forward>>(this, [this](double v) {
        proxy->setValue(v);
        fader.SetValue(v, 0, false);
    });
    readout.AddNotificationTarget(readoutTarget.get());
    addAndMakeVisible(readout);

    setBounds(0, 0, 250, 88);
    readout.setBounds(16, 16, 218, 32);
    labelA.setBounds(16, 56, 16, 16);
    fader.setBounds(40, 56, 170, 16);
    labelB.setBounds(218, 56, 16, 16);

    // Must follow the addAndMakeVisible calls, as it reaches only children already added.
    // Listening on each child lets the dismiss keys work while a child has the focus.
    for (juce::Component* c : getChildren())
        c->addKeyListener(this);
    addKeyListener(this);
}

ZvBlenderPane::~ZvBlenderPane()
{
    if (--livePanes == 0)
        styleColourIndex() = savedColourIndex;
    // With the handler gone first, a late touch change cannot end the gesture a second time.
    fader.SetTouchHandler(nullptr);
    if (gestureOpen && proxy)
        proxy->endGesture();
    gestureOpen = false;
    // The callback captures this pane, so the proxy must drop it before the pane's members go.
    if (proxy)
        proxy->setValueChangedCallback(nullptr);
    for (juce::Component* c : getChildren())
        c->removeKeyListener(this);
    removeKeyListener(this);
}

bool ZvBlenderPane::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const bool dismiss = key == juce::KeyPress::returnKey || key == juce::KeyPress::escapeKey
                         || (key.getKeyCode() == '.' && key.getModifiers().isCtrlDown());
    // False lets other keys travel on to the focused component and its parents.
    if (!dismiss)
        return false;
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    return true;
}

juce::Colour ZvBlenderPane::GetBaseColor() { return getSharedUIStyle().getColour(styleColourIndex()); }
