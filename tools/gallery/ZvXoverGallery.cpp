// Gallery page of the crossover display (bands, handles, analyser) and the band wheel. The wheel's icons are
// drawn here into a scratch resource folder (no resource image of this build has them), beside the logos.

#include "displays/analyser/ZvAnalyserRing.h"
#include "displays/eq/ZvBandWheel.h"
#include "displays/eq/ZvTransferFunctionWidget.h"
#include "displays/xover/ZvXoverTransferFunctionWidget.h"

#include "widgets/base/ZvWidget.h"
#include "widgets/resources/ZvResources.h"

#include "tools/gallery/ZvGallerySheet.h"

#include <cmath>
#include <random>

namespace
{
using zvgallery::pageFile;
using zvgallery::Sheet;

constexpr float kPi = 3.14159265f;

void writePng(const juce::Image& image, const juce::File& file)
{
    // The stream would append to a file left from before, so that is removed first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// A white glyph per wheel icon: a curve sketch for the band types, a letter or symbol for the toggles.
juce::Image wheelIcon(int index)
{
    juce::Image image(juce::Image::ARGB, 48, 48, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    juce::Path p;
    // Plots f over t from -1 to 1 across x 4 to 44 and strokes it. An f of 1 lands at y 10, 0 at
    // 24 and -1 at 38. It adds to the shared path p, so it is called once per icon.
    const auto curve = [&](auto f) {
        for (int x = 4; x <= 44; ++x)
        {
            const float y = 24.0f - 14.0f * f((x - 24) / 20.0f);
            x == 4 ? p.startNewSubPath(float(x), y) : p.lineTo(float(x), y);
        }
        g.strokePath(p, juce::PathStrokeType(4.0f));
    };
    switch (index)
    {
    case 0: g.setFont(juce::Font(26.0f, juce::Font::bold)); g.drawText("ff", image.getBounds(), juce::Justification::centred); break;
    case 1: g.setFont(juce::Font(30.0f, juce::Font::bold)); g.drawText("Q", image.getBounds(), juce::Justification::centred); break;
    case 2: curve([](float t) { return std::abs(t) < 0.12f ? -1.0f : 0.3f; }); break;
    // The slope reaches -0.04 at t = -0.2, so it meets the flat part at 0 with a step of about
    // half a pixel.
    case 3: curve([](float t) { return t < -0.2f ? -1.0f + (t + 1.0f) * 1.2f : 0.0f; }); break;
    case 4: curve([](float t) { return 0.7f * (0.5f - 0.5f * std::tanh(6.0f * t)); }); break;
    case 5: curve([](float t) { return 0.9f * std::exp(-12.0f * t * t); }); break;
    case 6: curve([](float t) { return 0.7f * (0.5f + 0.5f * std::tanh(6.0f * t)); }); break;
    case 7: curve([](float t) { return t > 0.2f ? -(t - 0.2f) * 1.2f : 0.0f; }); break;
    case 8: curve([](float t) { return 0.9f * std::exp(-6.0f * t * t) - 0.4f; }); break;
    case 9:
        g.drawRoundedRectangle(12.0f, 22.0f, 24.0f, 18.0f, 3.0f, 4.0f);
        g.drawEllipse(16.0f, 8.0f, 16.0f, 20.0f, 4.0f);
        break;
    default:
        // Angles run clockwise from the top, so the arc leaves a gap of 1.4 radians there for the
        // upright bar drawn below.
        p.addCentredArc(24.0f, 26.0f, 15.0f, 15.0f, 0.0f, 0.7f, 2.0f * kPi - 0.7f, true);
        g.strokePath(p, juce::PathStrokeType(4.0f));
        g.fillRect(22.0f, 4.0f, 4.0f, 20.0f);
        break;
    }
    return image;
}

juce::Image analyserLogo(bool glow)
{
    juce::Image image(juce::Image::ARGB, 120, 26, true);
    juce::Graphics g(image);
    const juce::Colour c = glow ? juce::Colour(120, 255, 140) : juce::Colour(150, 150, 150);
    g.setColour(c.withAlpha(0.25f));
    g.fillRoundedRectangle(image.getBounds().toFloat(), 6.0f);
    g.setColour(c);
    g.setFont(juce::Font(18.0f, juce::Font::bold));
    g.drawText("ANALYSER", image.getBounds(), juce::Justification::centred);
    return image;
}

void drawScratchResources(const juce::File& folder, const juce::File& resources)
{
    // Entry i is the file for case i of wheelIcon(), so both orders must change together, and the
    // list must hold at least ZvBandWheel::kIcons names.
    const char* const names[] = { "ff.png",      "Q.png",      "Notch.png", "Hipass.png", "Loshelf.png", "Bell.png",
                                  "Hishelf.png", "Lopass.png", "Band.png",  "Lock.png",   "Power.png" };
    for (int i = 0; i < ZvBandWheel::kIcons; ++i)
        writePng(wheelIcon(i), folder.getChildFile(names[i]));
    // The build's own logos when the image generator drew them.
    for (bool glow : { true, false })
    {
        const char* name = glow ? "LumiscopeLogoGlow.png" : "LumiscopeLogoNoGlow.png";
        if (!resources.getChildFile(name).copyFileTo(folder.getChildFile(name)))
            writePng(analyserLogo(glow), folder.getChildFile(name));
    }
}

// The wheel needs a display to write to; the gallery's changes go nowhere.
class SilentDisplay : public ZvWidget, public ZvBandWheelOwner
{
public:
    ZvWidget& wheelDisplay() override { return *this; }
    void setBandType(int, int) override {}
    bool flipBoostSweep() override { return false; }
    bool flipBandwidthDrag() override { return false; }
    bool flipFrequencyLock() override { return false; }
};

// A black plot-like backdrop under the wheel, as on the EQ display.
class Backdrop : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
};

// Four numbers per band; the wheel code below reads the first three as red, green and blue, so
// colour 3 starts at index 12 with 90, 160, 255.
const std::int32_t kBandColours[] = { 255, 90, 90, 255, 255, 200, 60, 255, 80, 220, 120, 255, 90, 160, 255, 255 };

// Noise with a falling slope and two tones, like programme material, in both channels.
void fillRing(ZvAnalyserRing& ring, double rate)
{
    // A fixed seed gives the same noise on each call, so pages of different scales show the same
    // curves.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> left(ZvAnalyserRingBlock::kSamples), right(ZvAnalyserRingBlock::kSamples);
    float lowL = 0.0f, lowR = 0.0f;
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        const double t = double(i) / rate;
        // Each channel feeds part of its last value back, which weakens the high end; 0.97 on the
        // left falls off more steeply than 0.9 on the right, so the two channels can be told
        // apart.
        lowL = 0.97f * lowL + noise(random);
        lowR = 0.9f * lowR + noise(random);
        left[i] = lowL + float(0.3 * std::sin(2.0 * 3.14159265358979 * 220.0 * t));
        right[i] = lowR + float(0.1 * std::sin(2.0 * 3.14159265358979 * 5000.0 * t));
    }
    ring.push(0, left.data(), std::uint32_t(left.size()));
    ring.push(1, right.data(), std::uint32_t(right.size()));
}
}

// Fills a scratch folder with icons and logos, makes it the resource folder, sets up the widgets
// on one sheet, writes it, and puts the former folder back.
bool xoverGallery(const juce::File& out, float scale)
{
    const juce::File previous = getResourceFolder();
    const juce::File scratch = juce::File::createTempFile("zv_xover_gallery");
    scratch.createDirectory();
    drawScratchResources(scratch, previous);
    setResourceFolderOverride(scratch);

    // The inner block destroys the sheet and its widgets before the resource folder is switched
    // back and the scratch folder deleted.
    bool ok = false;
    {
        Sheet sheet(900, 800);
        auto& three = sheet.add(std::make_unique<ZvXoverTransferFunctionWidget>(3u, kBandColours), { 20, 10, 420, 220 },
                                "3 bands, analyser off");
        three.setName("Crossover");

        ZvAnalyserRing ring(2);
        fillRing(ring, 48000.0);
        auto& four = sheet.add(std::make_unique<ZvXoverTransferFunctionWidget>(4u, kBandColours),
                               { 460, 10, 420, 220 }, "4 bands, analyser on (48 kHz, both channels)");
        four.setName("Crossover");
        four.SetParameterValue(0, 150.0, false);
        four.SetParameterValue(1, 1200.0, false);
        four.SetParameterValue(2, 6000.0, false);
        four.SetParameterValue(4, 4.0, false);
        // Must equal the rate passed to fillRing(), or the 220 Hz and 5000 Hz tones would show at
        // other frequencies.
        four.SetSampleRate(48000.0);
        four.SetAnalyserSource(ring.blocks(), 2);
        four.SetParameterValue(3, 15.0, false);
        four.setAnalyserOn(true);
        four.ParameterChanged();
        {
            // A click away from the handles clears the selection the slot values made.
            const juce::Point<float> p(60.0f, 60.0f);
            // Press and release share one point, and the event says one click and not dragged, so
            // it is a click rather than a drag.
            const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, &four, &four, juce::Time::getCurrentTime(), p,
                                         juce::Time::getCurrentTime(), 1, false);
            four.mouseDown(click);
            four.mouseUp(click);
        }

        auto& selected = sheet.add(std::make_unique<ZvXoverTransferFunctionWidget>(3u, kBandColours),
                                   { 20, 260, 420, 220 }, "crossover 1 dragged, analyser on, +-12 dB");
        selected.setName("Crossover");
        selected.SetAnalyserSource(ring.blocks(), 1);
        selected.SetParameterValue(3, 2.0, false);
        selected.setAnalyserOn(true);
        selected.ParameterChanged();
        // Stays last, with no click after it, so the selection is still there when the sheet is
        // drawn.
        selected.SetParameterValue(1, 2500.0, false); // selects crossover 1

        SilentDisplay display;
        // Added before the wheels so that it lies behind them; its 340 by 200 area encloses both.
        auto& backdrop = sheet.add(std::make_unique<Backdrop>(), { 500, 270, 340, 200 }, "band wheels");
        juce::ignoreUnused(backdrop);
        struct WheelCase
        {
            int x, type;
            bool power, lock;
            float hz, gainDb;
            int colour;
        } wheels[] = { { 510, 0, true, false, 2500.0f, 6.0f, 0 }, { 680, 3, false, true, 180.0f, -4.5f, 3 } };
        for (const auto& w : wheels)
        {
            auto& wheel = sheet.add(std::make_unique<ZvBandWheel>(display), { w.x, 295, 150, 150 }, "");
            wheel.setBand(0);
            const std::int32_t* c = kBandColours + 4 * w.colour;
            wheel.setColour(juce::Colour(std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2])));
            wheel.setFilterType(w.type);
            wheel.setPower(w.power);
            wheel.setLock(w.lock);
            wheel.setFrequency(w.hz);
            // The wheel is given a factor, not decibels: 6 dB becomes about 2.0 and -4.5 dB about
            // 0.6.
            wheel.setGain(std::pow(10.0f, w.gainDb / 20.0f));
            wheel.fadeIn();
            // No message loop drives the fade here, so the timer callback is stepped 15 times by
            // hand, and the timer is then stopped so that no later tick changes the picture.
            for (int i = 0; i < 15; ++i)
                wheel.timerCallback();
            wheel.stopTimer();
        }
        // The EQ display with its analyser on both channels and the wheel following band 1.
        const std::int32_t eqColours[3][4] = { { 255, 90, 90, 255 }, { 90, 160, 255, 255 }, { 255, 200, 60, 255 } };
        auto& eq = sheet.add(std::make_unique<ZvTransferFunctionWidget>(3u, eqColours), { 20, 540, 600, 240 },
                             "EQ display, analyser on (both channels), band wheel on band 2");
        eq.setName("Equaliser");
        const double settings[3][5] = { { 1, 0, 80, 1, 4 }, { 1, 6, 1200, 1.2, 0 }, { 1, -4, 6000, 1, 2 } };
        // Each band owns five consecutive slots: the 1200 of the middle band goes to slot 5 * 1 +
        // 2 = 7.
        for (unsigned b = 0; b < 3; ++b)
            for (unsigned r = 0; r < 5; ++r)
                eq.SetParameterValue(5 * b + r, settings[b][r], false);
        // The slot is counted from the end, the fourth from last, so the line does not depend on
        // the number of bands. The limit of 31 is set before the value, 15, is stored.
        const auto flags = static_cast<unsigned>(eq.getSlotCount() - 4);
        eq.SetMaxValue(31.0, flags);
        eq.SetParameterValue(flags, 1 + 2 + 4 + 8, false);
        eq.SetSampleRate(48000.0);
        eq.setAnalyzerSource(2, ring.blocks());
        eq.setAnalyzerOn(true);
        eq.ParameterChanged();
        eq.setWheelAllowed(true);
        // Bands count from 0, so this is the caption's band 2; the wheel is allowed before the
        // band is selected.
        eq.selectBand(1);
        // The wheel may be null, in which case the page is drawn without the stepping.
        if (ZvBandWheel* wheel = eq.getBandWheel())
        {
            for (int i = 0; i < 15; ++i)
                wheel->timerCallback();
            wheel->stopTimer();
        }
        ok = sheet.write(pageFile(out, "crossover_and_band_wheel", scale), scale);
    }
    // The setting goes back before the folder is deleted, so it does not name a folder that is
    // gone.
    setResourceFolderOverride(previous);
    scratch.deleteRecursively();
    return ok;
}
