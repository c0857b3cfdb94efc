/*
 * Draws gallery pages of displays fed with scripted data and reports each page's success as a
 * bool. A page function places widgets on a Sheet, feeds them through parameter calls and pointers
 * to local records, steps a scripted clock where the display depends on time, and writes the sheet
 * to the file named by pageFile. The records have to stay alive until that write. The blender page
 * instantiates the plug-in, so writeDisplayPages redirects the home folders before it runs any
 * page.
 */
#include "tools/gallery/ZvDisplayGallery.h"

#include "tools/gallery/ZvGallerySheet.h"

#include "displays/blender/ZvBlenderPane.h"
#include "displays/dynamics/ZvKneeDiagramWidget.h"
#include "displays/histories/ZvDetectorGainHistory.h"
#include "displays/histories/ZvMeterHistory.h"
#include "displays/histories/ZvPitchHistory.h"
#include "displays/impulse/ZvImpulseDisplayWidget.h"
#include "displays/meters/ZvMeterCalibrationWidget.h"
#include "displays/meters/ZvMeterWidget.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/product/ZvGrolt_PlugIn.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"
#include "core/text/ZvTextUtilities.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using zvgallery::pageFile;
using zvgallery::Sheet;

constexpr double kPi = 3.141592653589793;
constexpr double kRate = 44100.0;
constexpr double kTick = 1.0 / 30.0; // the editor's meter tick

// A clock the pages move by hand: every display sees the same scripted time.
struct ScriptClock
{
    // Shared, because every function returned by clock() reads this same value; advancing it once
    // moves time for all displays on the page.
    std::shared_ptr<double> seconds = std::make_shared<double>(1000.0);
    void advance(double s) { *seconds += s; }
    ZvDisplayClock clock() const
    {
        // The lambda holds the pointer and not `this`, so a display may keep its clock longer than
        // the ScriptClock lives.
        auto t = seconds;
        return [t] { return *t; };
    }
};

// Power and amplitude are not interchangeable: here -10 dB gives 0.1, while amplitude() gives
// about 0.316 for the same level.
float power(double db) { return float(std::pow(10.0, db / 10.0)); }
float amplitude(double db) { return float(std::pow(10.0, db / 20.0)); }

bool meters(const juce::File& out, float scale)
{
    Sheet sheet(420, 270);
    ScriptClock clock;
    // Levels are stored as powers, so -18 dB becomes about 0.0158 and -21 dB about 0.0079.
    const struct
    {
        const char* caption;
        float peak, rms;
    } levels[] = { { "silence", 0.0f, 0.0f },
                   { "-18 dB", power(-18.0), power(-21.0) },
                   { "0 dB", 0.9999f, power(-3.0) },
                   { "clipping", 1.0f, power(-1.0) } };
    // Each record has its own allocation, because the meters are given raw addresses and a plain
    // vector of records would move them as it grows.
    std::vector<std::unique_ptr<VekMeterRecord>> records;
    int x = 20;
    for (const auto& l : levels)
    {
        auto& meter = sheet.add(std::make_unique<ZvMeterWidget>(), { x, 10, 14, 220 }, l.caption);
        meter.SetClock(clock.clock());
        meter.SetWidgetBounds(x, 10, 14, 220);
        auto& calibration = sheet.add(std::make_unique<ZvMeterCalibrationWidget>(), { x + 18, 10, 24, 220 }, "");
        calibration.SetParameterValue(0, 0, false);
        records.push_back(std::make_unique<VekMeterRecord>());
        VekMeterRecord& record = *records.back();
        record.words[0] = l.peak;
        record.words[2] = l.rms;
        record.words[4] = l.rms;
        meter.SetDataSource(0, &record);
        // The record stays constant while ten ticks, a third of a second of scripted time, pass.
        // The clock is shared, so each meter starts a third of a second after the one before it.
        for (int i = 0; i < 10; ++i)
        {
            meter.ParameterChanged();
            clock.advance(kTick);
        }
        x += 100;
    }
    return sheet.write(pageFile(out, "meters", scale), scale);
}

bool histories(const juce::File& out, float scale)
{
    Sheet sheet(560, 340);
    ScriptClock clock;

    // A tone gliding from 60 Hz up to 240 Hz over three seconds, the second oscillator an octave below and
    // fading in.
    auto& pitch = sheet.add(std::make_unique<ZvPitchHistory>(3.0), { 20, 10, 502, 173 }, "pitch history, gliding tone");
    pitch.SetClock(clock.clock());
    pitch.SetSampleRate(kRate);
    VekMeterRecord pitchRecord;
    // The address is handed over once; the loop below rewrites the words in place and then calls
    // ParameterChanged, so the record must not move or be replaced.
    pitch.SetDataSource(0, &pitchRecord);

    auto& meter = sheet.add(std::make_unique<ZvMeterHistory>(3.0), { 20, 210, 240, 100 }, "meter history");
    meter.SetClock(clock.clock());
    meter.SetShowBackground(true);
    VekMeterRecord meterRecord;
    meter.SetDataSource(0, &meterRecord);

    auto& detector = sheet.add(std::make_unique<ZvDetectorGainHistory>(3.0), { 280, 210, 260, 102 },
                               "detector gain history");
    detector.SetClock(clock.clock());
    detector.SetShowBackground(true);
    detector.SetParameterValue(4, 3, false);
    detector.SetParameterValue(0, -12.0, false);
    detector.SetParameterValue(2, -6.0, false);
    VekMeterRecord detectorRecord;
    detector.SetDataSource(0, &detectorRecord);

    // 90 ticks of 1/30 s make three seconds, the same 3.0 the histories are constructed with.
    // Change the two together.
    const int ticks = 90;
    for (int i = 0; i < ticks; ++i)
    {
        // A fraction of the run and not seconds: it goes from 0 to 89/90, so a frequency of 2.0
        // below means two cycles in three seconds.
        const double t = double(i) / ticks;
        // Exponential glide, even in octaves: 60 Hz at tick 0, 120 Hz at tick 45 and just under
        // 240 Hz at the last tick.
        const double f1 = 60.0 * std::pow(4.0, t);
        // The record carries the cosine of the phase step per sample, not the frequency. 60 Hz at
        // 44100 gives a step of about 0.00855 rad and a cosine of about 0.99996. The rate must be
        // the one passed to SetSampleRate.
        pitchRecord.words[0] = float(std::cos(2 * kPi * f1 / kRate));
        pitchRecord.words[1] = 0.8f;
        pitchRecord.words[2] = float(std::cos(2 * kPi * f1 / 2 / kRate));
        pitchRecord.words[3] = float(0.8 * t);
        // Swings between -4 and +4 dB, so the amplitude runs from about 0.63 to 1.58 and crosses
        // 1.0.
        meterRecord.words[0] = amplitude(4.0 * std::sin(2 * kPi * 1.5 * t));
        // Bursts of input; the gain follows with a lag.
        const double inputDb = -30.0 + 24.0 * std::max(0.0, std::sin(2 * kPi * 2.0 * t));
        detectorRecord.words[0] = amplitude(inputDb);
        // Half of what exceeds -12 dB is taken off: an input of -6 dB gives a gain of -3 dB. At
        // -30 dB the formula yields +9 dB, which the minimum holds at 0 dB.
        detectorRecord.words[1] = amplitude(std::min(0.0, -0.5 * (inputDb + 12.0)));
        pitch.ParameterChanged();
        meter.ParameterChanged();
        detector.ParameterChanged();
        clock.advance(kTick);
    }
    return sheet.write(pageFile(out, "histories", scale), scale);
}

bool kneeDiagrams(const juce::File& out, float scale)
{
    Sheet sheet(680, 470);
    const struct
    {
        const char* caption;
        double thresholdDb, ratio, knee, autoMakeUp;
    } curves[] = { { "2:1 at -20 dB", -20.0, 2.0, 0.0, 0.0 },
                   { "4:1 soft knee", -24.0, 4.0, 1.0, 0.0 },
                   { "limit, make-up", -12.0, 100.0, 0.0, 1.0 } };
    std::vector<std::unique_ptr<VekMeterRecord>> records;
    int x = 20;
    for (const auto& c : curves)
    {
        auto& knee = sheet.add(std::make_unique<ZvKneeDiagramWidget>(), { x, 10, 200, 200 }, c.caption);
        knee.SetParameterValue(2, c.thresholdDb, false);
        knee.SetParameterValue(3, c.ratio, false);
        knee.SetParameterValue(4, c.knee, false);
        knee.SetParameterValue(0, c.autoMakeUp, false);
        records.push_back(std::make_unique<VekMeterRecord>());
        records.back()->words[5] = power(-10.0); // the input level dot
        double out = 0.0; // the dot's gain puts it on the curve
        // Evaluated after the parameters are set, since the widget's own curve supplies the
        // result. It is called with an amplitude (about 0.316), whereas words[5] above holds the
        // same -10 dB as a power (0.1).
        knee.curve(amplitude(-10.0), out);
        // Output divided by input is a linear gain; multiplied by the input level it lands exactly
        // on the curve.
        records.back()->words[3] = float(out / amplitude(-10.0));
        knee.SetDataSource(0, records.back().get());
        knee.ParameterChanged();
        x += 220;
    }
    auto& gate = sheet.add(std::make_unique<ZvGateKneeDiagramWidget>(), { 20, 240, 200, 200 }, "gate (expander)");
    gate.SetParameterValue(2, -30.0, false);
    gate.SetParameterValue(3, 4.0, false);
    auto& am = sheet.add(std::make_unique<AMKneeDiagramWidget>(), { 240, 240, 240, 200 }, "function curve");
    // Takes and returns dB, so an input of -40 gives -20.
    am.SetFunction([](double db) { return db / 2; });
    return sheet.write(pageFile(out, "knee_diagrams", scale), scale);
}

// A decaying 220 Hz ring, as a measured impulse response.
class RingSource : public ImpulseSource
{
public:
    // 0.3 s at 44100 Hz is 13230 samples.
    RingSource() : data(std::size_t(kRate * 0.3))
    {
        for (std::size_t i = 0; i < data.size(); ++i)
        {
            const double t = double(i) / kRate;
            // The envelope falls by a factor of e every 50 ms, so at the end of the buffer it is
            // down to about e^-6, or 0.0025.
            data[i] = float(std::exp(-t / 0.05) * std::sin(2 * kPi * 220.0 * t));
        }
    }
    // The pointer goes into the member vector, which is never resized after construction, so it
    // holds for as long as the source exists.
    const float* samples(int) override { return data.data(); }
    void update() override {}
    std::size_t sampleCount() override { return data.size(); }
    void setParameter(int, double, bool) override {}

private:
    std::vector<float> data;
};

bool impulse(const juce::File& out, float scale)
{
    Sheet sheet(660, 200);
    const struct
    {
        const char* caption;
        int mode;
    } modes[] = { { "waveform", 0 }, { "dB envelope", 1 } };
    int x = 20;
    for (const auto& m : modes)
    {
        auto& display = sheet.add(std::make_unique<ZvImpulseDisplayWidget>(), { x, 10, 300, 160 }, m.caption);
        display.setName("Impulse");
        display.SetSampleRate(kRate);
        // Ownership moves into the display, so each one gets a source of its own.
        display.SetSource(std::make_unique<RingSource>());
        display.setDisplayMode(m.mode);
        x += 320;
    }
    return sheet.write(pageFile(out, "impulse", scale), scale);
}

// The blend as the header drives it, over a plug-in without an editor.
class PlugInBlendProxy : public BlenderParameterProxy
{
public:
    // The index is looked up once and reused by the setter and both gesture calls. The plug-in is
    // only referenced and must outlive the proxy.
    explicit PlugInBlendProxy(IVekPlugIn& p) : plugIn(p), blendIndex(p.getParameterIndex(fourCC("abBl"))) {}
    double getValue() override { return plugIn.getSnapshotBlend(0); }
    void setValue(double v) override { plugIn.setParameterValue(blendIndex, v); }
    void beginGesture() override { plugIn.beginParameterEdit(blendIndex); }
    void endGesture() override { plugIn.endParameterEdit(blendIndex); }
    // The callback is dropped, so the pane hears nothing of later blend changes; the blend must be
    // set before the pane is built.
    void setValueChangedCallback(std::function<void(double)>) override {}

private:
    IVekPlugIn& plugIn;
    int blendIndex;
};

// The plug-in's settings and presets go below the gallery's own folder, never into the user's home.
void useThrowAwayHome(const juce::File& out)
{
    const juce::File home = out.getChildFile("home");
    const struct
    {
        const char* name;
        const char* sub;
    } folders[] = { { "HOME", "" }, { "XDG_STATE_HOME", ".local/state" }, { "XDG_CONFIG_HOME", ".config" },
                    { "XDG_DATA_HOME", ".local/share" }, { "XDG_CACHE_HOME", ".cache" } };
    for (const auto& f : folders)
    {
        const juce::File folder = juce::String(f.sub).isEmpty() ? home : home.getChildFile(f.sub);
        folder.createDirectory();
        // The final 1 replaces values that are already set. The change holds for the whole
        // process, so pages run later also see these folders.
        setenv(f.name, folder.getFullPathName().toRawUTF8(), 1);
    }
}

bool blender(const juce::File& out, float scale)
{
    VekPlugInEnvironment environment;
    ZvShellPlugInProcessingHost host{ &environment };
    std::unique_ptr<IVekPlugInTypeGroup> group{ createGroltPlugInTypeGroup(&environment) };
    auto* plugIn = dynamic_cast<ZvGrolt_PlugIn*>(group->getType(1)->instantiatePlugIn(&environment, nullptr));
    if (plugIn == nullptr)
        return false;
    plugIn->setProcessingHost(&host);
    const auto set = [plugIn](const char(&id)[5], double v) { plugIn->setParameterValueById(fourCC(id), v); };
    set("afre", 60);
    set("gain", -6);
    plugIn->selectSnapshot(0, 2); // store A
    plugIn->selectSnapshot(-1, 0);
    set("afre", 200);
    set("gain", 3);
    plugIn->selectSnapshot(1, 2); // store B
    // An unfilled slot makes the page report failure, but the picture is still drawn.
    bool ok = plugIn->isSnapshotPopulated(0) && plugIn->isSnapshotPopulated(1);
    plugIn->setParameterValue(plugIn->getParameterIndex(fourCC("abBl")), 0.35);
    {
        // The inner scope destroys the sheet and its pane, whose proxy refers to the plug-in,
        // before destroy() is called.
        Sheet sheet(290, 130);
        auto pane = std::make_unique<ZvBlenderPane>(std::make_unique<PlugInBlendProxy>(*plugIn));
        // The size must be read before the move below, which leaves `pane` null.
        const juce::Rectangle<int> bounds(20, 10, pane->getWidth(), pane->getHeight());
        sheet.add(std::move(pane), bounds, "blender pane, A/B at 35 %");
        ok = sheet.write(pageFile(out, "blender", scale), scale) && ok;
    }
    plugIn->destroy();
    return ok;
}
}

bool writeDisplayPages(const juce::File& folder, float scale)
{
    // Has to precede the blender page, which creates a plug-in instance.
    useThrowAwayHome(folder);
    bool ok = meters(folder, scale);
    // The page call stands left of `&& ok`, so an earlier failure never keeps a later page from
    // being written.
    ok = histories(folder, scale) && ok;
    ok = kneeDiagrams(folder, scale) && ok;
    ok = impulse(folder, scale) && ok;
    ok = blender(folder, scale) && ok;
    return ok;
}
