#pragma once

// Interactive display of a parametric equaliser: the magnitude response of its bands over a logarithmic
// frequency axis, one handle per band, every band setting a parameter slot. Slot 5b + r is band b's enable
// (r 0), gain dB (1), frequency Hz (2), bandwidth octaves (3) and type (4); the last six are global
// (N = 5n + 6): N - 4 analyser flags, N - 3 gain range, N - 2 visible bands, N - 1 analog model.
// Normal mode: every band a second-order section, the curve their product. FIR mode (configuration bit 31):
// band 0 is a 99-tap FIR band. Model mode draws an attached filter-design model instead.
// The background (grid, labels, title, logo) lives in the widget's paint cache; a curve layer is a copy of it
// with curves and handles on top, so a drag redraws only the curves. Band designs are lazy (dirty bits).
//
// Thread: message thread only, every operation.

#include "displays/eq/ZvEqBandRecord.h"
#include "displays/maths/FilterDesignRecords.h"
#include "displays/analyser/ZvAnalyserTraces.h"
#include "displays/plot/ZvGraphPlotter.h"

#include "widgets/base/ZvWidget.h"
#include "widgets/text/ZvGlyphCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <bitset>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class ZvBandWheel;

// A model section: a filter section with its in-use word (0 = skipped). The section lists of the model's band
// records link sections of this type.
struct ZvFilterModelSection : FilterSection
{
    int32_t inUse = 1;
};

// An external equaliser model from the filter-design library; owned by whoever attaches it. The display writes
// only bandIndex. bands holds one record per display band; their types are rows of the filter-type table.
struct ZvFilterDesignModel
{
    int32_t sectionCount = 0;
    int32_t bandIndex = 0;
    ZvFilterModelSection* sections = nullptr;
    FilterDesignRecord* bands = nullptr;
};

// Response of every in-use section of the model's array / of the band record bandIndex selects (x = Hz / rate).
// Any thread (pure).
std::complex<double> modelSectionsResponse(double x, const ZvFilterDesignModel& model) noexcept;
std::complex<double> modelBandResponse(double x, const ZvFilterDesignModel& model) noexcept;

class ZvTransferFunctionWidget : public ZvWidget, public juce::FileDragAndDropTarget, public juce::Timer
{
public:
    static constexpr uint32_t kFirModeBit = 0x80000000u;
    static constexpr int kMaxBands = 255;
    static constexpr int kHideableBands = 23;
    static constexpr int kFirTaps = 99;

    enum class DragMode { idle, centre, upperEdge, lowerEdge, width, lasso };

    // configuration: bits 0..7 band count, bit 31 FIR mode; colours: n rows of red, green, blue, alpha 0..255
    // (null: every band white).
    ZvTransferFunctionWidget(uint32_t configuration, const int32_t (*colours)[4]);
    ~ZvTransferFunctionWidget() override;

    // --- Mouse, wheel, keys ----------------------------------------------------------------------------------
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;

    // --- Drawing ------------------------------------------------------------------------------------------
    void paint(juce::Graphics& g) override;
    void resized() override;

    // --- Widget operations --------------------------------------------------------------------------------
    void SetSampleRate(double rate) override;
    void FlushDeferredUpdate() override;
    // The only way values reach the bands: clamps, stores, updates the band and forwards bound slots.
    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    void ParameterStateChanged() override;
    // The analyser's live-data refresh.
    void ParameterChanged() override;
    void SetDefaultValue(double value, unsigned int slot = 0) override;
    void SetMinValue(double value, unsigned int slot = 0) override;
    void SetMaxValue(double value, unsigned int slot = 0) override;
    double GetDefaultValue(unsigned int slot = 0) override;
    double GetMinValue(unsigned int slot = 0) override;
    double GetMaxValue(unsigned int slot = 0) override;
    double GetDisplayedValue(unsigned int slot) override;
    void SetBufferedToImage(bool) override {}

    // --- File drops: accepted and ignored -----------------------------------------------------------------
    bool isInterestedInFileDrag(const juce::StringArray&) override { return true; }
    void fileDragEnter(const juce::StringArray&, int, int) override {}
    void fileDragMove(const juce::StringArray&, int, int) override {}
    void fileDragExit(const juce::StringArray&) override {}
    void filesDropped(const juce::StringArray&, int, int) override {}

    // Wheel animation (30 ms) and the close of scroll-wheel gestures 300 ms after the last wheel event.
    void timerCallback() override;

    // --- Model -------------------------------------------------------------------------------------------
    int getBandCount() const { return bandCount; }
    bool isFirMode() const { return firMode; }
    int getSlotCount() const { return 5 * bandCount + 6; }
    const ZvEqBandRecord& getBand(int b) const { return bands[static_cast<size_t>(b)]; }
    double getSampleRate() const { return sampleRate; }
    // Linear magnitude of the whole equaliser at x = Hz / sample rate (the model's in model mode).
    double computeGainAtFrequency(double x);
    // One band's magnitude (the model's band response in model mode).
    double computeBandGainAtFrequency(int b, double x);
    // Redesigns the bands whose dirty bit is set.
    void redesignDirtyBands();
    bool isBandDirty(int b) const { return dirtyBands.test(static_cast<size_t>(b)); }

    // --- Selection and the band wheel ---------------------------------------------------------------------
    void selectBand(int b);
    void deselectAllBands();
    bool isBandSelected(int b) const { return b >= 0 && b < bandCount && selection.test(static_cast<size_t>(b)); }
    void setBandSelected(int b, bool on);
    int getWheelBand() const { return wheelBand; }
    bool isBandHidden(int b) const;
    uint32_t getHiddenBandFlags() const { return mHiddenBandFlags; }
    // Opens a gesture on the band's type slot, sets it (notify true) and closes the gesture.
    void setBandType(int b, int type);
    // Handle pixels of band b; parts: 1 gain, 2 frequency, 4 bandwidth edges.
    void updateBandHandles(int b, int parts);
    void layoutBandWheel();
    bool animateBandWheel();
    ZvBandWheel* getBandWheel() const;
    // The wheel may appear (no setter in the original design; off at construction).
    void setWheelAllowed(bool on) { wheelAllowed = on; }
    bool isWheelAllowed() const { return wheelAllowed; }
    juce::Point<int> getWheelCentre() const { return wheelCentre; }
    juce::Point<int> getWheelTargetOffset() const { return wheelTarget; }
    juce::Point<int> getWheelOffset() const { return wheelOffset; }
    // The toggles shared with the band wheel.
    bool frequencyLock = false;
    bool bandwidthDrag = false;
    bool boostSweep = false;

    // --- Menus and analyser choices -----------------------------------------------------------------------
    void showAnalyzerMenu();
    void showDisplayOptionsMenu();
    void pushAnalyzerFlags();
    bool isAnalyzerOn() const { return analyzerOn; }
    void setAnalyzerOn(bool on);
    bool showInstantaneous = true, showAverage = true, showLeft = true, showRight = false;
    bool isLiveReadoutOn() const { return liveReadout; }
    bool isReadoutAvailable() const { return readoutAvailable; }
    bool isAnalogModelOn() const { return analogModel; }
    int getGainRangeIndex() const { return gainRangeIndex; }
    std::function<void()> onAnalyzerToggled;
    // The help text of a menu item id (the toolkit's menus show none; kept for presenters that do).
    static const char* menuItemDescription(int id);

    // --- Scroll-wheel gestures ----------------------------------------------------------------------------
    void touchForWheel(unsigned int slot);
    const std::set<unsigned int>& getWheelGestures() const { return wheelGestures; }

    // --- Model mode ---------------------------------------------------------------------------------------
    // Attaches a model (not owned; null detaches) and switches model mode on or off.
    void setFilterDesignModel(ZvFilterDesignModel* model, bool on);
    bool isModelOn() const { return modelOn && model != nullptr; }

    // --- Drawing ------------------------------------------------------------------------------------------
    void configurePlot();
    void UpdateBackground();
    void drawCurves(float scale, juce::Image& image);
    void drawBandHandle(juce::Graphics& g, int b);
    void paintBackgroundLayer(juce::Graphics& g);
    void drawLiveReadout(juce::Graphics& g);
    static juce::String formatNoteText(double frequency);
    static juce::String formatReadoutFrequency(double frequency);
    juce::Font getDisplayFont();
    const ZvGraphPlotter& getPlotter() const { return plotter; }
    juce::Rectangle<int> getPlotArea() const { return plotArea; }
    juce::Rectangle<int> getBackgroundArea() const { return backgroundArea; }
    juce::Rectangle<int> getLogoArea() const { return logoArea; }
    bool isCurveLayerDirty() const { return curveLayerDirty; }
    bool isBackgroundDirty() const { return backgroundDirty; }
    bool isRepaintPending() const { return repaintPending; }
    // Second-order sections b0 b1 b2 a0 a1 a2 drawn as a grey reference curve.
    void setReferenceSections(std::vector<std::array<double, 6>> sections);
    void setShowBandwidthHandles(bool on) { showBandwidthHandles = on; }
    void setShowLogoButton(bool on) { showLogoButton = on; }

    // --- Editing helpers ----------------------------------------------------------------------------------
    // (frequency Hz, linear gain) under a pixel.
    std::pair<double, double> pixelToFrequencyAndGain(juce::Point<int> p) const;
    bool hitTestBand(const juce::MouseEvent& e, int b);
    void updateLassoSelection(const juce::MouseEvent& e);
    DragMode getDragMode() const { return dragMode; }
    bool isDragging() const { return dragging; }
    juce::Rectangle<int> getLassoRectangle() const { return lasso; }

    // --- Preferences (process-wide, kept in the shell settings file) --------------------------------------
    static bool& autoEnableBands();
    static bool& trainingWheels();
    static bool& requireModForBandwidthWheel();

    // --- Seams for tests ----------------------------------------------------------------------------------
    // Whether a key code is held (the toolkit's query unless replaced; empty restores it).
    static void setKeyStateSource(std::function<bool(int keyCode)> source);
    // The modifier keys held right now (the toolkit's realtime query unless replaced).
    static void setModifierSource(std::function<juce::ModifierKeys()> source);

private:
    struct Modifiers
    {
        bool ctrl = false, alt = false, shift = false, c = false;
        bool hideChord() const { return ctrl && c && alt; }
    };
    Modifiers modifiersOf(const juce::MouseEvent& e) const;
    static bool keyDown(int keyCode);
    static juce::ModifierKeys modifiersNow();

    VekBandFields& fields(int b);
    const VekBandFields& fields(int b) const;
    const VekSectionRecord& sectionOf(int b) const { return *bands[static_cast<size_t>(b)].filter; }
    unsigned int globalSlot(int k) const { return static_cast<unsigned>(5 * bandCount + 6 - k); }
    bool isUserEdit(bool notify) const;
    void autoEnable(int b, bool user);
    void setBandFrequency(int b, double v, bool user);
    void setBandBandwidth(int b, double v, bool user);
    void applyGainRange(double v);
    // The plot set up again, every handle placed, the background rebuilt and the curves redrawn.
    void replot();
    void markCurvesDirty();
    int boundSlotCount();
    void writeHiddenBands();
    void markDirty(int b) { dirtyBands.set(static_cast<size_t>(b)); }
    bool modelRowFlag(int b, int flag) const;
    void beginWheelGestureClose();

    // Wheel hooks (the wheel class may be absent from a build: then they do nothing).
    void wheelShowBand();
    void wheelFadeOut();
    void wheelSetPower(bool on);
    void wheelSetType(int type);
    void wheelSetValues();
    void wheelSetLights(bool sweep, bool lock, bool bandwidth);
    void wheelSetBounds(juce::Rectangle<int> r);
    void wheelSetVisible(bool on);
    bool wheelVisible() const;

    // Configuration and bands.
    int bandCount = 0;
    bool firMode = false;
    std::vector<ZvEqBandRecord> bands;
    std::vector<double> values, minimum, maximum, defaults;
    bool analogBound = false, visibleBound = false;

    // Display state.
    double sampleRate = 44100.0;
    double minGain = std::pow(10.0, -1.25), maxGain = std::pow(10.0, 1.25);
    double firstGridLine = std::pow(10.0, -1.2), majorStep = 4.0, minorStep = std::sqrt(2.0);
    int gainRangeIndex = 4;
    std::bitset<256> selection, dirtyBands;
    int wheelBand = -1;
    uint32_t mHiddenBandFlags = 0;
    bool liveReadout = false, mouseInside = false, analogModel = false, readoutAvailable = false;
    bool curveLayerDirty = true, backgroundDirty = true, repaintPending = false;
    bool showBandwidthHandles = true, showLogoButton = true;
    bool analyzerOn = false;
    ZvGraphPlotter plotter;
    juce::Colour gridColour{juce::Colour::fromFloatRGBA(0.15f, 0.15f, 0.2f, 1.0f)};
    ZvRgba combinedColour{0.0, 0.9375, 0.0, 1.0};
    ZvGlyphCacheEntry numberText;
    juce::Image logoGlow, logoNoGlow;
    std::vector<std::array<double, 6>> referenceSections;

    // Layout and layers.
    juce::Rectangle<int> plotArea, backgroundArea, logoArea;
    juce::Image curveLayer;
    std::mutex curveLayerLock;

    // Model mode.
    bool modelOn = false;
    ZvFilterDesignModel* model = nullptr;

    // Band wheel.
    std::unique_ptr<juce::Component> bandWheel;
    bool wheelAllowed = false;
    juce::Point<int> wheelCentre, wheelTarget, wheelOffset;
    std::set<unsigned int> wheelGestures;
    double lastWheelEventMs = 0.0;

    // Drag state.
    bool dragging = false, mouseDownFlag = false, frequencyLockState = false, bandwidthDragState = false;
    bool sweepActive = false;
    DragMode dragMode = DragMode::idle;
    int grabbedBand = 0;
    juce::Point<int> grabOffset, reference, lassoOrigin, lastMouse{-1, -1};
    juce::Rectangle<int> lasso;
    std::vector<juce::Point<int>> startPosition;
    std::vector<double> startFrequency, startGain, startBandwidth, currentBandwidth, startType, lastGainDb;

public:
    // --- Analyser state (drawn by the analyser step of paint) ----------------------------------------------
    struct AnalyzerSource
    {
        int32_t channelCount = 0;
        const void* blocks = nullptr;
    };
    AnalyzerSource analyzerSource;
    std::vector<ZvAnalyserRingBlock> analyzerBlockCopy;
    // The spectrum model: the Fourier sink, the trace arrays and the reset bits.
    std::unique_ptr<ZvAnalyserTraces> analyzerTraces;
    float analyzerRateRatio = 1.0f;
    juce::Image analyzerLayer;
    // Attaches count ring blocks lying one after the other (not owned; null detaches).
    void setAnalyzerSource(int32_t channelCount, const void* blocks);
    // Every channel's next trace takes the new levels as its averages.
    void resetAnalyzerChannels();
    // Sizes the trace arrays for the layout and the channel count.
    void resizeAnalyzerTraces();
    // The layer paint draws: the curve layer, or a copy with the analyser traces written into it.
    const juce::Image& analyzerStep(const juce::Image& curve);
};
