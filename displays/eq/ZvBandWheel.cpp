/*
 * Runs a ring menu whose size and opacity both follow one fade value. The display pushes state in
 * through the setters, and clicks and typed numbers go back through the owner or the display's
 * slots. fadeIn() and fadeOut() set the direction and start the timer; timerCallback() then moves
 * the alpha, hover and dim levels and repaints when one has changed. Because the radii depend on
 * alpha, painting and mouse handling work the geometry out afresh, and the read-out boxes must be
 * laid out before they are used.
 */
#include "displays/eq/ZvBandWheel.h"

#include "widgets/base/ZvWidget.h"
#include "widgets/resources/ZvResources.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kSector = 2.0f * kPi / float(ZvBandWheel::kIcons);
// The order must match the Icon enum, since one index selects the image, the lit flag and the
// sector.
const char* const kIconNames[ZvBandWheel::kIcons] = { "ff.png",      "Q.png",       "Notch.png", "Hipass.png",
                                                      "Loshelf.png", "Bell.png",    "Hishelf.png", "Lopass.png",
                                                      "Band.png",    "Lock.png",    "Power.png" };
// Band type chosen by sectors 2..8.
constexpr int kSectorTypes[] = { 7, 4, 1, 0, 2, 3, 5 };

// Moves by at most one step and lands exactly on the target: 0.95 towards 1 with step 1/15 gives
// 1, not 1.017. fadeIn() relies on this when it compares dimLevel with 1.
float approach(float value, float target, float step)
{
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}
}

ZvBandWheel::ZvBandWheel(ZvBandWheelOwner& o) : owner(o)
{
    for (int i = 0; i < kIcons; ++i)
        icons[static_cast<std::size_t>(i)] = loadResourceImage(kIconNames[i]);
    lit[BellIcon] = true; // type 0 shows the bell until another type arrives
    setOpaque(false);
    setBufferedToImage(true);
    editor.addListener(this);
    // A click on the label itself never opens it; startEditing() does that. The last false keeps
    // typed text when focus is lost.
    editor.setEditable(false, false, false);
}

ZvBandWheel::~ZvBandWheel()
{
    stopTimer();
    editor.removeListener(this);
}

// state refers to one of the wheel's own flags, so the flag and its lit entry change together and
// cannot drift apart.
void ZvBandWheel::setToggle(bool& state, int icon, bool on)
{
    if (state == on)
        return;
    state = on;
    lit[static_cast<std::size_t>(icon)] = on;
    repaint();
}

void ZvBandWheel::setPower(bool on) { setToggle(power, PowerIcon, on); }
void ZvBandWheel::setSweep(bool on) { setToggle(sweep, SweepIcon, on); }
void ZvBandWheel::setLock(bool on) { setToggle(lock, LockIcon, on); }
void ZvBandWheel::setBandwidthDrag(bool on) { setToggle(bandwidthDrag, BandwidthIcon, on); }

void ZvBandWheel::setFrequency(float hz)
{
    if (hz != frequency)
    {
        frequency = hz;
        repaint();
    }
}

void ZvBandWheel::setGain(float linear)
{
    if (linear != gain)
    {
        gain = linear;
        repaint();
    }
}

void ZvBandWheel::setBandwidth(float octaves)
{
    if (octaves != bandwidth)
    {
        bandwidth = octaves;
        repaint();
    }
}

void ZvBandWheel::setFilterType(int t)
{
    if (t == type)
        return;
    type = t;
    int icon = BellIcon;
    switch (t)
    {
    case 1: icon = LoshelfIcon; break;
    case 2: icon = HishelfIcon; break;
    case 3: icon = LopassIcon; break;
    case 4: icon = HipassIcon; break;
    case 5: icon = BandIcon; break;
    case 7: icon = NotchIcon; break;
    default: break;
    }
    // Only the type sectors are rewritten, so the lit states of sweep, bandwidth, lock and power
    // survive. Type 5 lights sector 8 alone.
    for (int i = NotchIcon; i <= BandIcon; ++i)
        lit[static_cast<std::size_t>(i)] = i == icon;
    repaint();
}

void ZvBandWheel::fadeIn()
{
    // A fully dimmed wheel is invisible, so it grows again from nothing. Otherwise alpha carries
    // on from its present value, and a fade-out that is interrupted turns round without a jump.
    if (dimLevel == 1.0f)
        alpha = 0.0f;
    outsideTime = 0.0f;
    outside = false;
    dimTarget = false;
    // At 60 ms a tick, a full fade takes 15 ticks, about 0.9 seconds.
    fadeStep = 1.0f / 15.0f;
    fadingOut = 0;
    startTimer(kTimerMs);
    setVisible(true);
}

// Only sets the direction; the timer hides the component once alpha has reached 0.
void ZvBandWheel::fadeOut()
{
    fadingOut = 1;
    fadeStep = 1.0f / 15.0f;
    startTimer(kTimerMs);
}

// The root makes the wheel open quickly: at alpha 0.25 it already has half its radius. A width of
// 204 then gives 50 of the final 100.
double ZvBandWheel::outerRadius() const { return std::sqrt(double(alpha)) * (getWidth() * 0.5 - 2.0); }

// Places the boxes half an inner radius above and below the centre. An inner radius of 40 gives
// boxes 60 by 20, with frequency from 30 to 10 pixels above the centre. Below a radius of 8 the
// height is 3 or less and the result is empty.
juce::Rectangle<int> ZvBandWheel::readoutBounds(int target) const
{
    const double r = innerRadius();
    const int h = int(r * 0.5);
    if (h <= 3)
        return {};
    const int half = int(r * 0.75);
    const auto c = centre();
    return { c.x - half, int(c.y + (target == 0 ? -r : r) * 0.5) - h / 2, 2 * half, h };
}

void ZvBandWheel::layOutReadouts()
{
    frequencyBox = readoutBounds(0);
    gainBox = readoutBounds(1);
}

// Angles run anticlockwise from straight up. A point directly left of the centre has a quarter
// turn, 1.571 / 0.571 = 2.75, so it lies in sector 2. Distance is not checked here; hitTest()
// limits clicks to the ring and the read-outs.
int ZvBandWheel::sectorAt(float x, float y) const
{
    const auto c = centre();
    float angle = std::atan2(float(c.y) - y, x - float(c.x)) - kPi / 2.0f;
    if (angle < 0.0f)
        angle += 2.0f * kPi;
    // Rounding just below a full turn could give 11, which the next line turns into -1.
    const int k = int(angle / kSector);
    return k < kIcons ? k : -1;
}

juce::String ZvBandWheel::frequencyText() const
{
    return frequency >= 1000.0f ? juce::String(frequency / 1000.0f, 2) + "k" : juce::String(frequency, 2);
}

juce::String ZvBandWheel::gainText() const { return juce::String(20.0 * std::log10(double(gain)), 2); }

// Inside the hole only the read-outs take the mouse; other points there and beyond the ring fall
// through to whatever lies beneath.
bool ZvBandWheel::hitTest(int x, int y)
{
    layOutReadouts();
    if (frequencyBox.contains(x, y) || gainBox.contains(x, y))
        return true;
    const auto c = centre();
    const double dx = x - c.x, dy = y - c.y, d2 = dx * dx + dy * dy;
    const double big = outerRadius(), small = innerRadius();
    return d2 > small * small && d2 < big * big;
}

void ZvBandWheel::mouseMove(const juce::MouseEvent& e)
{
    hovered = true;
    const auto c = centre();
    const double dx = e.position.x - c.x, dy = e.position.y - c.y, big = outerRadius();
    // Only the outer radius counts, so the hole is inside too. The time restarts when the mouse
    // crosses outwards, not on each move out there.
    if (dx * dx + dy * dy > big * big)
    {
        if (!outside)
        {
            outside = true;
            outsideTime = 0.0f;
        }
    }
    else
    {
        outside = false;
        dimTarget = false;
    }
}

void ZvBandWheel::timerCallback()
{
    const float before[3] = { alpha, hoverLevel, dimLevel };
    const float step = fadeStep;
    if (fadingOut != 0)
    {
        alpha -= step;
        if (alpha <= 1e-6f) // float steps of 1/15 leave a residue after 15 ticks
        {
            alpha = 0.0f;
            setVisible(false);
        }
    }
    else
        alpha = std::min(1.0f, alpha + step);
    hoverLevel = approach(hoverLevel, hovered ? 1.0f : 0.0f, step);
    dimLevel = approach(dimLevel, dimTarget ? 1.0f : 0.0f, step);
    if (outside)
    {
        // Counts fade steps, not seconds: at 1/15 a tick, passing 4 takes about 60 ticks, roughly
        // 3.6 seconds.
        outsideTime += step;
        if (outsideTime > 4.0f)
        {
            outside = false;
            dimTarget = true;
        }
    }
    // While the wheel rests, the timer still runs to measure the time outside, but nothing is
    // redrawn.
    if (alpha != before[0] || hoverLevel != before[1] || dimLevel != before[2])
        repaint();
    // Hidden after a fade-out: nothing moves until the next fade-in restarts the timer.
    if (fadingOut != 0 && alpha == 0.0f)
        stopTimer();
}

// The caller must have laid out the boxes. editTarget is remembered because labelTextChanged()
// needs it to pick the slot when the edit ends.
void ZvBandWheel::startEditing(int target)
{
    editTarget = target;
    const juce::Rectangle<int> box = target == 0 ? frequencyBox : gainBox;
    editor.setColour(juce::Label::outlineWhenEditingColourId, colour);
    editor.setColour(juce::Label::textWhenEditingColourId, colour);
    editor.setColour(juce::Label::backgroundWhenEditingColourId, juce::Colours::black);
    editor.setBounds(box);
    editor.setFont(juce::Font(float(box.getHeight())));
    // Without dontSendNotification, filling in the present value would call labelTextChanged() and
    // write the parameter before anything was typed.
    editor.setText(target == 0 ? frequencyText() : gainText(), juce::dontSendNotification);
    addAndMakeVisible(editor);
    editor.showEditor();
    if (auto* text = editor.getCurrentTextEditor())
        text->selectAll();
}

void ZvBandWheel::mouseDown(const juce::MouseEvent& e)
{
    if (band < 0)
        return;
    layOutReadouts();
    const auto p = e.getPosition();
    // The read-outs are tested first because sectorAt() ignores distance and would assign a sector
    // to a click on them.
    if (frequencyBox.contains(p) || gainBox.contains(p))
    {
        startEditing(frequencyBox.contains(p) ? 0 : 1);
        return;
    }
    const int k = sectorAt(e.position.x, e.position.y);
    ZvWidget& display = owner.wheelDisplay();
    // Each band has five slots, so band 2 starts at slot 10.
    const auto slot = static_cast<unsigned int>(5 * band);
    switch (k)
    {
    case SweepIcon: setSweep(owner.flipBoostSweep()); break;
    case BandwidthIcon: setBandwidthDrag(owner.flipBandwidthDrag()); break;
    case LockIcon: setLock(owner.flipFrequencyLock()); break;
    case PowerIcon:
        display.BeginTouch(slot);
        // The wheel's own power flag is left alone here; the icon changes when setPower() is
        // called.
        display.SetParameterValue(slot, power ? 0.0 : 1.0, true);
        display.EndTouch(slot);
        break;
    default:
        // Sector 4 picks entry 2 of the table, type 1. The test also drops a sector of -1.
        if (k >= NotchIcon && k <= BandIcon)
            owner.setBandType(band, kSectorTypes[k - NotchIcon]);
        break;
    }
}

void ZvBandWheel::labelTextChanged(juce::Label* label)
{
    if (label != &editor || band < 0)
        return;
    const juce::String text = editor.getText();
    double v = text.getDoubleValue();
    ZvWidget& display = owner.wheelDisplay();
    unsigned int slot = static_cast<unsigned int>(5 * band + 1);
    if (editTarget == 0)
    {
        // Accepts the suffix that frequencyText() writes, so "2.5k" is sent as 2500. Gain is sent
        // in dB, although setGain() takes a linear value.
        if (text.containsAnyOf("kK"))
            v *= 1000.0;
        slot = static_cast<unsigned int>(5 * band + 2);
    }
    display.BeginTouch(slot);
    display.SetParameterValue(slot, v, true);
    display.EndTouch(slot);
}

void ZvBandWheel::editorHidden(juce::Label* label, juce::TextEditor&)
{
    // The label would otherwise keep covering the read-out that paint() draws in the same place.
    if (label == &editor)
        editor.setVisible(false);
}

void ZvBandWheel::paint(juce::Graphics& g)
{
    if (alpha <= 0.0f)
        return;
    // Common opacity of the whole wheel: alpha 0.25 gives 0.5, and a full dimLevel gives 0 while
    // the component stays visible.
    const float l = (1.0f - dimLevel) * std::sqrt(alpha);
    const auto c = centre().toFloat();
    const float big = float(outerRadius()), small = float(innerRadius()), middle = (big + small) / 2.0f;
    g.setColour(juce::Colours::black.withAlpha(0.5f * hoverLevel * l));
    g.fillEllipse(c.x - big, c.y - big, 2.0f * big, 2.0f * big);
    const juce::Colour current = colour.withAlpha((0.5f * hoverLevel + 0.5f) * l);
    g.setColour(current);
    g.drawEllipse(c.x - big, c.y - big, 2.0f * big, 2.0f * big, 2.0f);
    g.drawEllipse(c.x - small, c.y - small, 2.0f * small, 2.0f * small, 2.0f);
    // Icons fit the ring's width less 4 pixels: radii 100 and 70 give 26. Early in a fade this is
    // negative and the icons are skipped.
    const float size = big - small - 4.0f;
    if (size > 0.0f)
    {
        for (int i = 0; i < kIcons; ++i)
        {
            // The middle of sector i, anticlockwise from the top as in sectorAt(), which is why
            // the sine is subtracted from x. Both must change together or clicks would miss their
            // icons.
            const float a = kPi / 11.0f + float(i) * kSector;
            const juce::Rectangle<float> box(c.x - std::sin(a) * middle - size / 2.0f,
                                             c.y - std::cos(a) * middle - size / 2.0f, size, size);
            const juce::Image& icon = icons[static_cast<std::size_t>(i)];
            if (lit[static_cast<std::size_t>(i)])
            {
                juce::Path sector;
                // The toolkit counts angles clockwise from straight up.
                sector.addPieSegment(c.x - big, c.y - big, 2.0f * big, 2.0f * big, -(a + kPi / 11.0f),
                                     -(a - kPi / 11.0f), small / big);
                g.setColour(current);
                g.fillPath(sector);
                // A lit icon keeps its own colours, faded only by l; an unlit one below serves as
                // a mask filled with the band colour.
                g.setOpacity(l);
                g.drawImage(icon, box, juce::RectanglePlacement::stretchToFit);
            }
            else
            {
                g.setColour(current);
                g.drawImage(icon, box, juce::RectanglePlacement::stretchToFit, true);
            }
        }
    }
    layOutReadouts();
    // Both boxes have the same size, so this one test covers the gain box too.
    if (!frequencyBox.isEmpty())
    {
        g.setColour(current);
        g.setFont(juce::Font(float(frequencyBox.getHeight())));
        g.drawText(frequencyText(), frequencyBox, juce::Justification::centred, true);
        g.drawText(gainText(), gainBox, juce::Justification::centred, true);
    }
}
