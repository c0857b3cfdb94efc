#pragma once

// The magnitude responses of an n-band crossover on a logarithmic frequency axis, their weighted sum, one
// draggable handle per crossover frequency and an optional spectrum analyser overlay.
//
// Slots (n + 1): slot i < n - 1 the frequency of crossover i (Hz, between bands i and i + 1), slot n - 1 the
// analyser flags (bit 0 instantaneous, 1 average, 2 left channel, 3 right channel), slot n the gain-range index
// 0..4 (±3, ±6, ±12, ±24, ±36 dB). Every slot starts with a value, a range and a default: crossovers 20..19845 Hz
// at the initial edges, flags 0..15 at 7, range 0..4 at 3. Band kinds are set at construction (first band
// low-pass, last high-pass, the others band-pass); three bands start at 0-500, 500-4000 and 4000-22050 Hz, any
// other count at 20 Hz and 20 kHz until the crossover slots arrive. A band without a data record weighs 1 in
// the sum. The display computes at 44100 Hz; the host rate only sets the analyser's bin spacing.
//
// Threads: message thread only.

#include "displays/analyser/ZvAnalyserTraces.h"
#include "displays/plot/ZvGraphPlotter.h"
#include "displays/xover/XoverBandDesign.h"

#include "widgets/base/ZvWidget.h"

#include <cstdint>
#include <memory>
#include <vector>

struct VekMeterRecord;

class ZvXoverTransferFunctionWidget : public ZvWidget
{
public:
    static constexpr double kDisplayRate = 44100.0;
    static constexpr int kRangeRows = 5;

    // Message thread: the low byte of `configuration` is the band count (at least 1); `colours` n rows of red,
    // green, blue, alpha 0..255 (null: white bands).
    ZvXoverTransferFunctionWidget(std::uint32_t configuration, const std::int32_t* colours);
    ~ZvXoverTransferFunctionWidget() override;

    // --- Toolkit overrides (message thread) ---
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // --- Widget operations (message thread) ---
    void SetSampleRate(double rate) override;
    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    void SetDataSource(unsigned int index, const void* record) override;
    void ParameterChanged() override;
    void SetDefaultValue(double value, unsigned int slot = 0) override;
    void SetMinValue(double value, unsigned int slot = 0) override;
    void SetMaxValue(double value, unsigned int slot = 0) override;
    double GetDefaultValue(unsigned int slot = 0) override;
    double GetMinValue(unsigned int slot = 0) override;
    double GetMaxValue(unsigned int slot = 0) override;
    double GetDisplayedValue(unsigned int slot) override;
    double GetParameterValue(unsigned int slot) override;
    void SetBufferedToImage(bool) override {}

    // Message thread: attaches `channels` consecutive ring blocks (they must outlive the attachment); null or 0
    // detaches. Allocates the copy and the traces.
    void SetAnalyserSource(const ZvAnalyserRingBlock* blocks, int channels);
    // Message thread: the options menu (gain ranges, traces, channels) at the cursor.
    void showOptionsMenu();
    void setAnalyserOn(bool on);

    int getBandCount() const { return bandCount; }
    const XoverBand& getBand(int b) const { return bands[static_cast<std::size_t>(b)]; }
    const XoverSectionSet& getSections(int b) const { return sections[static_cast<std::size_t>(b)]; }
    int getSelectedCrossover() const { return selected; }
    int getRangeIndex() const { return rangeIndex; }
    bool isAnalyserOn() const { return analyserOn; }
    bool isAnalyserAvailable() const { return analyserAvailable; }
    float getRateRatio() const { return rateRatio; }
    // Trace flags as in the analyser slot.
    int getTraceFlags() const;
    double getHandleX(int crossover) const { return handleX[static_cast<std::size_t>(crossover)]; }
    juce::Rectangle<int> getPlotBounds() const { return plotBounds; }
    juce::Rectangle<float> getLogoBounds() const { return logoBounds; }
    const ZvGraphPlotter& getPlotter() const { return plotter; }
    const ZvAnalyserTraces& getTraces() const { return traces; }
    // The sum of the bands' weighted magnitudes at normalised frequency x (display rate).
    double sumMagnitude(double x) const;

private:
    void designBand(int b);
    void applyRange(int row);
    void configurePlot();
    void updateHandles();
    void renderCurveLayer(float scale);
    void drawAnalyser(juce::Graphics& g, float scale);
    juce::Colour bandColour(int b) const;
    double bandWeight(int b) const;
    bool inRange(unsigned int slot) const { return slot < static_cast<unsigned int>(slotTotal); }

    int bandCount = 1;
    int slotTotal = 2;
    std::vector<ZvRgba> colours;
    std::vector<double> current, minimum, maximum, defaults;
    std::vector<double> handleX;
    std::vector<XoverBand> bands;
    std::vector<XoverSectionSet> sections;
    std::vector<std::vector<double>> magnitudes;
    std::vector<double> sum;
    std::vector<const VekMeterRecord*> records;

    int selected = -1;
    bool dragging = false;
    bool moved = false;
    bool curvesDirty = true;
    bool analyserOn = false;
    bool showInstantaneous = true, showAverage = true, showLeft = true, showRight = false;
    bool analyserAvailable = true;
    float rateRatio = 1.0f;
    int rangeIndex = 4;

    ZvGraphPlotter plotter, sumPlotter;
    juce::Rectangle<int> plotBounds, bezelBounds;
    juce::Rectangle<float> logoBounds;
    juce::Image logoGlow, logoNoGlow;
    juce::Image curveLayer, analyserLayer;
    float curveLayerScale = 0.0f;

    const ZvAnalyserRingBlock* source = nullptr;
    int sourceChannels = 0;
    std::vector<ZvAnalyserRingBlock> blockCopy;
    ZvAnalyserTraces traces;
};
