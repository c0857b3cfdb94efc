// The EQ display's side of the band wheel: creation, placement, fades and the state it mirrors.

#include "displays/eq/ZvTransferFunctionWidget.h"

#include "displays/eq/ZvBandWheel.h"

namespace
{
// What the wheel asks of the display, answered by the EQ display.
struct EqWheelOwner : ZvBandWheelOwner
{
    // The adapter only borrows the display, so the display has to outlive the wheel that owns this
    // adapter.
    explicit EqWheelOwner(ZvTransferFunctionWidget& d) : display(d) {}
    ZvWidget& wheelDisplay() override { return display; }
    void setBandType(int band, int type) override { display.setBandType(band, type); }
    // The assignment's own value is returned, so the wheel gets the new state, not the old one:
    // false is stored as true and true comes back.
    bool flipBoostSweep() override { return display.boostSweep = !display.boostSweep; }
    bool flipBandwidthDrag() override { return display.bandwidthDrag = !display.bandwidthDrag; }
    bool flipFrequencyLock() override { return display.frequencyLock = !display.frequencyLock; }
    ZvTransferFunctionWidget& display;
};

// The owner adapter is a base so that it exists before the wheel that keeps a reference to it.
class EqBandWheel : private EqWheelOwner, public ZvBandWheel
{
public:
    explicit EqBandWheel(ZvTransferFunctionWidget& d) : EqWheelOwner(d), ZvBandWheel(static_cast<EqWheelOwner&>(*this)) {}
};
} // namespace

// Casting a null pointer gives null, so callers read null as "no wheel has been created yet".
ZvBandWheel* ZvTransferFunctionWidget::getBandWheel() const { return static_cast<ZvBandWheel*>(bandWheel.get()); }

// wheelBand must already hold a valid band index, because bands and fields are indexed with it
// unchecked. selectBand sets it before calling here.
void ZvTransferFunctionWidget::wheelShowBand()
{
    // The wheel is created on first use and then reused for each later band; fading out does not
    // destroy it.
    if (bandWheel == nullptr)
    {
        bandWheel = std::make_unique<EqBandWheel>(*this);
        addAndMakeVisible(*bandWheel, -1);
    }
    layoutBandWheel();
    auto* wheel = getBandWheel();
    const auto& band = bands[static_cast<size_t>(wheelBand)];
    const auto& f = fields(wheelBand);
    wheel->setBand(wheelBand);
    // Stored colours already run from 0 to 1. Alpha is fixed at 1, so the band's fourth component
    // has no effect here.
    wheel->setColour(juce::Colour::fromFloatRGBA(static_cast<float>(band.colour[0]), static_cast<float>(band.colour[1]),
                                                 static_cast<float>(band.colour[2]), 1.0f));
    wheel->setFilterType(f.kind);
    wheel->setPower(f.enabled != 0);
    wheelSetValues();
    wheelSetLights(boostSweep, frequencyLock, bandwidthDrag);
    wheel->fadeIn();
}

void ZvTransferFunctionWidget::wheelFadeOut()
{
    if (auto* wheel = getBandWheel())
        wheel->fadeOut();
}

void ZvTransferFunctionWidget::wheelSetPower(bool on)
{
    if (auto* wheel = getBandWheel())
        wheel->setPower(on);
}

void ZvTransferFunctionWidget::wheelSetType(int type)
{
    if (auto* wheel = getBandWheel())
        wheel->setFilterType(type);
}

void ZvTransferFunctionWidget::wheelSetValues()
{
    auto* wheel = getBandWheel();
    // With no band chosen wheelBand is -1, which must not reach fields.
    if (wheel == nullptr || wheelBand < 0 || wheelBand >= bandCount)
        return;
    const auto& f = fields(wheelBand);
    wheel->setFrequency(static_cast<float>(f.frequency));
    // The gain handed over is a linear factor, not decibels: +6 dB arrives as about 1.995.
    wheel->setGain(static_cast<float>(f.gain));
    wheel->setBandwidth(static_cast<float>(f.bandwidth));
}

void ZvTransferFunctionWidget::wheelSetLights(bool sweep, bool lock, bool bandwidth)
{
    if (auto* wheel = getBandWheel())
    {
        wheel->setSweep(sweep);
        wheel->setLock(lock);
        wheel->setBandwidthDrag(bandwidth);
    }
}


void ZvTransferFunctionWidget::wheelSetBounds(juce::Rectangle<int> r)
{
    if (bandWheel != nullptr)
        bandWheel->setBounds(r);
}

void ZvTransferFunctionWidget::wheelSetVisible(bool on)
{
    if (bandWheel != nullptr)
        bandWheel->setVisible(on);
}

bool ZvTransferFunctionWidget::wheelVisible() const { return bandWheel != nullptr && bandWheel->isVisible(); }
