/*
 * Keeps the EQ display's state in step with its parameters, which arrive as numbered slots: five
 * per band, then a few global ones. SetParameterValue clamps a value, decodes it into a band
 * record or display flag, asks for a redraw and passes bound slots on to the base widget. Edits
 * leave bands marked dirty, redesignDirtyBands rebuilds those sections in one go, and the compute
 * methods turn them into linear gain. FIR mode uses one band and gives the first three slots other
 * meanings. The selected band drives the band wheel, whose movement shares a single timer with the
 * closing of scroll gestures.
 */
#include "displays/eq/ZvTransferFunctionWidget.h"

#include "displays/eq/ZvEqPixels.h"
#include "displays/maths/EqBandResponse.h"
#include "displays/maths/FilterTypeTable.h"
#include "displays/maths/SectionDesigns.h"

#include "core/framework/IZvParameterController.h"
#include "presets/ZvSettingsFiles.h"
#include "widgets/base/ZvClock.h"
#include "widgets/base/ZvMenuPresenter.h"
#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/resources/ZvResources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// One row per vertical zoom. The axis runs from 10^-p to 10^p, so p times 20 is its half height in
// dB: 0.65 gives 13 dB, slightly more than the 12 dB label. The steps are gain ratios: 10^0.3 is 6
// dB.
struct GainRange
{
    const char* text;
    double p, major, minor, first;
};

// Each label is split into two literals because a hex escape takes in every hex digit that
// follows; joined up, the "3" of "3 dB" would become part of the escape.
const GainRange kGainRanges[5] = {
    {"\xc2\xb1" "3 dB", 0.175, std::pow(10.0, 0.05), std::pow(10.0, 0.025), std::pow(10.0, -1.2)},
    {"\xc2\xb1" "6 dB", 0.325, std::pow(10.0, 0.15), std::pow(10.0, 0.05), std::pow(10.0, -1.2)},
    {"\xc2\xb1" "12 dB", 0.65, std::pow(10.0, 0.3), std::pow(10.0, 0.05), std::pow(10.0, -1.2)},
    {"\xc2\xb1" "24 dB", 1.25, std::pow(10.0, 0.6), std::sqrt(2.0), std::pow(10.0, -1.2)},
    {"\xc2\xb1" "36 dB", 1.85, std::pow(10.0, 0.6), std::sqrt(2.0), std::pow(10.0, -1.8)},
};

// Indexed by slot % 5: enable, gain in dB, frequency, bandwidth, filter type. The order must match
// the switch in SetParameterValue.
constexpr double kBandMin[5] = {0.0, -24.0, 20.0, 0.1, 0.0};
constexpr double kBandMax[5] = {1.0, 24.0, 20100.0, 2.5, 5.0};

constexpr uint32_t kHiddenMask = (1u << ZvTransferFunctionWidget::kHideableBands) - 1u;

// These preferences are shared by all displays in the process, and each constructor reads them
// again from the settings.
bool gAutoEnable = true;
bool gTrainingWheels = true;
bool gRequireMod = true;
std::function<bool(int)> gKeySource;
std::function<juce::ModifierKeys()> gModifierSource;

const char* kAutoEnableKey = "AutoEnableBands";
const char* kTrainingKey = "TrainingWheels";
const char* kRequireModKey = "RequireModForBWWheel";

void storePreference(const char* key, bool value)
{
    // Without a settings store the change still applies, but only in memory.
    if (auto* settings = getShellSettings())
        settings->setValue(key, value);
}
} // namespace

// The accessors return references, so a caller can change the preference directly; such a write is
// not stored in the settings.
bool& ZvTransferFunctionWidget::autoEnableBands() { return gAutoEnable; }
bool& ZvTransferFunctionWidget::trainingWheels() { return gTrainingWheels; }
bool& ZvTransferFunctionWidget::requireModForBandwidthWheel() { return gRequireMod; }
void ZvTransferFunctionWidget::setKeyStateSource(std::function<bool(int)> source) { gKeySource = std::move(source); }
void ZvTransferFunctionWidget::setModifierSource(std::function<juce::ModifierKeys()> source)
{
    gModifierSource = std::move(source);
}
bool ZvTransferFunctionWidget::keyDown(int keyCode)
{
    // An installed source replaces the real keyboard completely; with an empty function JUCE is
    // asked for the live state.
    return gKeySource ? gKeySource(keyCode) : juce::KeyPress::isKeyCurrentlyDown(keyCode);
}
juce::ModifierKeys ZvTransferFunctionWidget::modifiersNow()
{
    return gModifierSource ? gModifierSource() : juce::ModifierKeys::getCurrentModifiersRealtime();
}

ZvTransferFunctionWidget::ZvTransferFunctionWidget(uint32_t configuration, const int32_t (*colours)[4])
    : numberText(juce::Font(13.0f, getDefaultFontStyleFlags()), 1.0f)
{
    numberText.setEnabled(true);
    setWantsKeyboardFocus(true);
    deselectAllBands();

    if (auto* settings = getShellSettings())
    {
        gAutoEnable = settings->getBoolValue(kAutoEnableKey, gAutoEnable);
        gTrainingWheels = settings->getBoolValue(kTrainingKey, gTrainingWheels);
        gRequireMod = settings->getBoolValue(kRequireModKey, gRequireMod);
    }

    // The low 8 bits carry the band count, so it ranges from 0 to 255. It has to be set before the
    // slot count is asked for and the per-band arrays are sized.
    bandCount = static_cast<int>(configuration & 0xFFu);
    firMode = (configuration & kFirModeBit) != 0;
    const auto n = static_cast<size_t>(bandCount);
    const auto slots = static_cast<size_t>(getSlotCount());
    SetSlotCount(getSlotCount());
    for (auto* v : {&startFrequency, &startGain, &startBandwidth, &currentBandwidth, &startType, &lastGainDb})
        v->assign(n, 0.0);
    startPosition.assign(n, {});
    values.assign(slots, 0.0);
    defaults.assign(slots, 0.0);
    minimum.assign(slots, 0.0);
    maximum.assign(slots, 0.0);
    bands.resize(n);
    for (size_t b = 0; b < n; ++b)
    {
        auto& band = bands[b];
        // Each band owns exactly one of the two records, chosen by firMode. fields() relies on
        // this when it dereferences without a null check.
        if (firMode)
        {
            band.fir = std::make_unique<FirBandRecord>();
            band.fir->tapCount = kFirTaps;
        }
        else
            band.filter = std::make_unique<VekSectionRecord>();
        // A non-null table needs a row for each band. Components are scaled from 0..255 to 0..1,
        // so 51 becomes 0.2.
        if (colours != nullptr)
            for (int k = 0; k < 4; ++k)
                band.colour[k] = colours[b][k] / 255.0;
        for (size_t r = 0; r < 5; ++r)
        {
            minimum[5 * b + r] = kBandMin[r];
            maximum[5 * b + r] = kBandMax[r];
        }
    }
    maximum[slots - 4] = 31.0;
    maximum[slots - 3] = 4.0;
    maximum[slots - 2] = -1.0;
    // The FIR axis is lopsided, from -38 dB to +10 dB with the first grid line at -36 dB. The
    // records are designed right away instead of waiting for redesignDirtyBands.
    if (firMode)
    {
        minGain = std::pow(10.0, -1.9);
        maxGain = std::pow(10.0, 0.5);
        firstGridLine = std::pow(10.0, -1.8);
        for (auto& band : bands)
            designFirBandRecord(*band.fir);
    }
    const float bandRate = bandCount > 0 ? fields(0).sampleRate : 44100.0f;
    analyzerTraces = std::make_unique<ZvAnalyserTraces>(bandRate);

    logoGlow = loadResourceImage("LumiscopeLogoGlow.png");
    logoNoGlow = loadResourceImage("LumiscopeLogoNoGlow.png");

    analyzerOn = firMode;
    ClearPaintCache();
    backgroundDirty = true;
    setBufferedToImage(false);
    configurePlot();
}

ZvTransferFunctionWidget::~ZvTransferFunctionWidget()
{
    stopTimer();
    // Scroll-wheel gestures still open would leave the host in touch mode.
    const auto open = wheelGestures;
    // The set is emptied before the gestures are ended, and the loop walks a copy, so a callback
    // that touches wheelGestures cannot upset the iteration.
    wheelGestures.clear();
    for (auto slot : open)
        EndTouch(slot);
    // Destroying the wheel here, in the destructor body, means the display it refers to still has
    // all its members.
    bandWheel.reset();
}

// Gives one view of the fields both record kinds share. The index is not checked, so b must lie in
// 0..bandCount - 1.
VekBandFields& ZvTransferFunctionWidget::fields(int b)
{
    auto& band = bands[static_cast<size_t>(b)];
    return firMode ? static_cast<VekBandFields&>(*band.fir) : static_cast<VekBandFields&>(*band.filter);
}

const VekBandFields& ZvTransferFunctionWidget::fields(int b) const
{
    const auto& band = bands[static_cast<size_t>(b)];
    return firMode ? static_cast<const VekBandFields&>(*band.fir) : static_cast<const VekBandFields&>(*band.filter);
}

// --- Slots ---------------------------------------------------------------------------------------------------

void ZvTransferFunctionWidget::SetDefaultValue(double value, unsigned int slot)
{
    if (slot < values.size())
        defaults[slot] = value;
    // The optional global slots count as bound when they lie below the end of the bound range.
    // That is worked out again on each call, so a later binding is picked up.
    const int bound = boundSlotCount();
    analogBound = static_cast<int>(globalSlot(1)) < bound;
    visibleBound = static_cast<int>(globalSlot(2)) < bound;
}

void ZvTransferFunctionWidget::SetMinValue(double value, unsigned int slot)
{
    if (slot < values.size())
        minimum[slot] = value;
}

void ZvTransferFunctionWidget::SetMaxValue(double value, unsigned int slot)
{
    if (slot >= values.size())
        return;
    maximum[slot] = value;
    // The live readout is bit 16 of this slot, so it can be offered only if the slot's maximum
    // reaches 16.
    if (slot == globalSlot(4))
        readoutAvailable = value >= 16.0;
}

double ZvTransferFunctionWidget::GetDefaultValue(unsigned int slot)
{
    return slot < values.size() ? defaults[slot] : ZvWidget::GetDefaultValue(slot);
}
double ZvTransferFunctionWidget::GetMinValue(unsigned int slot)
{
    return slot < values.size() ? minimum[slot] : ZvWidget::GetMinValue(slot);
}
double ZvTransferFunctionWidget::GetMaxValue(unsigned int slot)
{
    return slot < values.size() ? maximum[slot] : ZvWidget::GetMaxValue(slot);
}
double ZvTransferFunctionWidget::GetDisplayedValue(unsigned int slot)
{
    return slot < values.size() ? values[slot] : ZvWidget::GetDisplayedValue(slot);
}

int ZvTransferFunctionWidget::boundSlotCount()
{
    // Searches from the top, so the result is one more than the highest bound slot, and unbound
    // gaps below it are included. If the highest bound slot is 37 the result is 38; with none
    // bound it is 0.
    for (int s = getSlotCount(); s > 0; --s)
        if (GetParameterID(static_cast<unsigned>(s - 1)) != kUnbound)
            return s;
    return 0;
}

bool ZvTransferFunctionWidget::isUserEdit(bool notify) const
{
    // A notifying call counts as a user edit. A silent one counts only while the controller
    // reports a non-zero mode.
    if (notify)
        return true;
    const auto* c = GetParameterController();
    return c != nullptr && c->getMode() != 0;
}

void ZvTransferFunctionWidget::autoEnable(int b, bool user)
{
    // This re-enters SetParameterValue for the band's enable slot, for example slot 10 for band 2.
    // The enable case never calls autoEnable, so the recursion ends there.
    if (gAutoEnable && user && fields(b).enabled == 0)
        SetParameterValue(static_cast<unsigned>(5 * b), 1.0, true);
}

void ZvTransferFunctionWidget::setBandFrequency(int b, double v, bool user)
{
    if (fields(b).frequency == v)
        return;
    // In FIR mode slot 0 is the frequency, so the enable write to slot 5 * b would overwrite it
    // with 1.0.
    if (!firMode)
        autoEnable(b, user);
    fields(b).frequency = v;
    markDirty(b);
    updateBandHandles(b, 6);
}

void ZvTransferFunctionWidget::setBandBandwidth(int b, double v, bool user)
{
    if (fields(b).bandwidth == v)
        return;
    if (!firMode)
        autoEnable(b, user);
    fields(b).bandwidth = v;
    markDirty(b);
    updateBandHandles(b, 4);
}

void ZvTransferFunctionWidget::markCurvesDirty()
{
    curveLayerDirty = true;
    ParameterStateChanged();
}

void ZvTransferFunctionWidget::applyGainRange(double v)
{
    // Slot values 0..4 select rows 1..5: a value of 2 gives row 3, the 12 dB range.
    const int row = zveq::toInt32(v + 1.0);
    // Rows outside the table would give an empty axis (10^0..10^0): the current row stays.
    if (row < 1 || row > 5)
        return;
    gainRangeIndex = row;
    const auto& r = kGainRanges[row - 1];
    firstGridLine = r.first;
    majorStep = r.major;
    minorStep = r.minor;
    minGain = std::pow(10.0, -r.p);
    maxGain = std::pow(10.0, r.p);
    replot();
}

void ZvTransferFunctionWidget::replot()
{
    // The plot is configured first so that the handles are updated against the new axes.
    configurePlot();
    for (int b = 0; b < bandCount; ++b)
        updateBandHandles(b, 7);
    ClearPaintCache();
    backgroundDirty = true;
    // While updates are deferred nothing is requested here; FlushDeferredUpdate makes the request
    // once the deferral is over.
    if (!AreUpdatesDeferred())
        markCurvesDirty();
}

void ZvTransferFunctionWidget::writeHiddenBands()
{
    // The slot stores visible bands, the inverse of mHiddenBandFlags: with bands 0 and 2 hidden,
    // bits 0 and 2 are written as 0 and the other masked bits as 1. SetParameterValue inverts them
    // again on the way in.
    SetParameterValue(globalSlot(2), static_cast<double>(static_cast<int32_t>(~mHiddenBandFlags & kHiddenMask)),
                      true);
}

void ZvTransferFunctionWidget::SetParameterValue(unsigned int slot, double value, bool notify)
{
    if (slot >= values.size())
        return;
    // The clamped value is what gets stored, compared and forwarded. A gain of 30 becomes 24, and
    // a second 30 then stops at the equality test without any redraw or notification.
    const double v = value > maximum[slot] ? maximum[slot] : std::max(value, minimum[slot]);
    if (v == values[slot])
        return;
    // Stored before decoding, so a nested call made by autoEnable already sees this slot's new
    // value.
    values[slot] = v;
    const bool user = isUserEdit(notify);
    const unsigned bandSlots = static_cast<unsigned>(5 * bandCount);

    if (!firMode && slot < bandSlots)
    {
        // Slot 13, for instance, is band 2 (13 / 5) and parameter 3 (13 % 5), the bandwidth.
        const int b = static_cast<int>(slot / 5);
        auto& f = fields(b);
        switch (slot % 5)
        {
        case 0:
        {
            const int32_t on = v != 0.0 ? 1 : 0;
            if (on != f.enabled)
            {
                f.enabled = on;
                markDirty(b);
                if (b == wheelBand)
                    wheelSetPower(on != 0);
            }
            break;
        }
        case 1:
        {
            // The slot holds decibels but the record holds a linear factor: 0 dB is 1.0 and +20 dB
            // is 10.0.
            const double g = std::pow(10.0, v / 20.0);
            if (g != f.gain)
            {
                // The band is switched on before its new gain is written, so the enable change is
                // sent out ahead of the gain change.
                autoEnable(b, user);
                f.gain = g;
                markDirty(b);
                updateBandHandles(b, 1);
            }
            break;
        }
        case 2: setBandFrequency(b, v, user); break;
        case 3: setBandBandwidth(b, v, user); break;
        default:
        {
            const int32_t kind = zveq::toInt32(v);
            if (kind != f.kind)
            {
                autoEnable(b, user);
                f.kind = kind;
                markDirty(b);
                updateBandHandles(b, 1);
                if (b == wheelBand)
                    wheelSetType(kind);
            }
            break;
        }
        }
    }
    else if (!firMode)
    {
        if (slot == globalSlot(3))
            applyGainRange(v);
        else if (slot == globalSlot(4))
        {
            // A bit mask: 19 is 1 + 2 + 16, which turns on the instantaneous trace, the average
            // trace and the live readout and turns off both channels.
            const int bits = zveq::toInt32(v);
            showInstantaneous = (bits & 1) != 0;
            showAverage = (bits & 2) != 0;
            showLeft = (bits & 4) != 0;
            showRight = (bits & 8) != 0;
            liveReadout = (bits & 16) != 0;
        }
        else if (slot == globalSlot(2) && visibleBound)
        {
            // Going through 64 bits keeps masks that do not fit a signed 32-bit integer. A value
            // of -1 has all bits set, so no band is hidden.
            mHiddenBandFlags = ~static_cast<uint32_t>(zveq::toInt64(v)) & kHiddenMask;
            std::printf("mHiddenBandFlags: %x\n", mHiddenBandFlags);
            std::fflush(stdout);
            for (int b = 0; b < bandCount; ++b)
                if (!isBandHidden(b))
                    updateBandHandles(b, 7);
        }
        else if (slot == globalSlot(1) && analogBound)
            analogModel = v != 0.0;
    }
    else if (bandCount > 0 && slot < 3)
    {
        if (slot == 0)
            setBandFrequency(0, v, false);
        else if (slot == 1)
            setBandBandwidth(0, v, false);
        else if (v != fields(0).shape)
        {
            fields(0).shape = v;
            markDirty(0);
            updateBandHandles(0, 4);
        }
    }

    if (!AreUpdatesDeferred())
        markCurvesDirty();
    // The base class is told last, when the display's own state already matches the value, and
    // only for slots tied to a parameter.
    if (GetParameterID(slot) != kUnbound)
        ZvWidget::SetParameterValue(slot, v, notify);
}

void ZvTransferFunctionWidget::ParameterStateChanged()
{
    // Merges many changes into one repaint request. Until repaintPending is cleared again, further
    // calls do nothing.
    if (repaintPending)
        return;
    repaintPending = true;
    repaint();
}

void ZvTransferFunctionWidget::FlushDeferredUpdate()
{
    if (!AreUpdatesDeferred())
        markCurvesDirty();
}

void ZvTransferFunctionWidget::SetSampleRate(double rate)
{
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    analyzerRateRatio = 1.0f;
    // The rate is copied into each record first, since the redesign of a band works from its own
    // record.
    for (int b = 0; b < bandCount; ++b)
        fields(b).sampleRate = static_cast<float>(rate);
    dirtyBands.set();
    replot();
}

// --- Responses -------------------------------------------------------------------------------------------------

void ZvTransferFunctionWidget::redesignDirtyBands()
{
    // Several edits to one band between two calls cost a single design. All flags are cleared
    // afterwards, including those that SetSampleRate set beyond bandCount.
    for (int b = 0; b < bandCount; ++b)
        if (dirtyBands.test(static_cast<size_t>(b)))
        {
            if (firMode)
                designFirBandRecord(*bands[static_cast<size_t>(b)].fir);
            else
                designVekSection(*bands[static_cast<size_t>(b)].filter);
        }
    dirtyBands.reset();
}

double ZvTransferFunctionWidget::computeGainAtFrequency(double x)
{
    // An active design model takes precedence over the display's own sections. With neither a
    // model nor bands the response is flat at a gain of 1.0, which is 0 dB.
    if (isModelOn())
        return std::abs(modelSectionsResponse(x, *model));
    if (bandCount == 0)
        return 1.0;
    if (firMode)
        return firMagnitude(x, *bands[0].fir);
    return std::abs(bandResponse(x, bandCount, [this](int32_t i) -> const VekSectionRecord& { return sectionOf(i); }));
}

double ZvTransferFunctionWidget::computeBandGainAtFrequency(int b, double x)
{
    if (isModelOn())
    {
        // The model is shared state: asking for one band leaves its bandIndex set to b.
        model->bandIndex = b;
        return std::abs(modelBandResponse(x, *model));
    }
    if (firMode)
        return firMagnitude(x, *bands[static_cast<size_t>(b)].fir);
    // A count of 1 with a lambda that ignores its index makes the multi-band routine evaluate band
    // b alone.
    return std::abs(bandResponse(x, 1, [this, b](int32_t) -> const VekSectionRecord& { return sectionOf(b); }));
}

void ZvTransferFunctionWidget::setFilterDesignModel(ZvFilterDesignModel* m, bool on)
{
    // The pointer is borrowed and never deleted here, so the model has to stay alive for as long
    // as it is switched on.
    model = m;
    modelOn = on;
    for (int b = 0; b < bandCount; ++b)
        updateBandHandles(b, 7);
    if (!AreUpdatesDeferred())
        markCurvesDirty();
}

bool ZvTransferFunctionWidget::modelRowFlag(int b, int flag) const
{
    // Rows outside the 21-row table have no flags.
    const auto* row = findFilterType(fields(b).kind);
    return row != nullptr && row->flags[flag] != 0;
}

// --- Selection and the band wheel -----------------------------------------------------------------------------

bool ZvTransferFunctionWidget::isBandHidden(int b) const
{
    // The range test comes before the shift, because shifting by a negative or too large count is
    // undefined. Bands from kHideableBands upwards are never reported as hidden.
    return visibleBound && b >= 0 && b < kHideableBands && (mHiddenBandFlags & (1u << b)) != 0;
}

void ZvTransferFunctionWidget::setBandSelected(int b, bool on)
{
    if (b >= 0 && b < bandCount)
        selection.set(static_cast<size_t>(b), on);
}

// Moves the wheel to band b, with -1 meaning no band. The selection set is left alone, unlike in
// deselectAllBands.
void ZvTransferFunctionWidget::selectBand(int b)
{
    if (b == wheelBand)
        return;
    // The three drag modes belong to the band being left, so they are cleared before wheelShowBand
    // copies them to the wheel's lights.
    boostSweep = frequencyLock = bandwidthDrag = false;
    wheelBand = b;
    if (b == -1)
    {
        wheelFadeOut();
        return;
    }
    if (gTrainingWheels && wheelAllowed)
        wheelShowBand();
}

void ZvTransferFunctionWidget::deselectAllBands()
{
    // The constructor also comes through here; no wheel exists at that point, so the fade does
    // nothing.
    if (wheelBand != -1)
    {
        boostSweep = frequencyLock = bandwidthDrag = false;
        wheelBand = -1;
        wheelFadeOut();
    }
    selection.reset();
}

void ZvTransferFunctionWidget::setBandType(int b, int type)
{
    const auto slot = static_cast<unsigned>(5 * b + 4);
    // The touch pair brackets the change so that the host sees it as one complete gesture.
    BeginTouch(slot);
    SetParameterValue(slot, type, true);
    EndTouch(slot);
}

void ZvTransferFunctionWidget::layoutBandWheel()
{
    if (bandWheel == nullptr)
        return;
    // The wheel is 150 pixels at a height of 638 and shrinks more slowly than the display: half
    // that height, 319, still gives 94 pixels.
    const int size = static_cast<int>(150.0f * std::pow(static_cast<float>(getHeight()) / 638.0f, 0.66f));
    bandWheel->setSize(size, size);
    if (wheelBand >= 0 && wheelBand < bandCount)
    {
        const auto& band = bands[static_cast<size_t>(wheelBand)];
        wheelCentre = {band.x, band.y};
        const int e = size / 2 + 8;
        // Pushes the wheel aside when it would cross an edge. With size 150, e is 83: a band at x
        // = 40 gets +83, which leaves 8 pixels between band and wheel; one at 790 in a width of
        // 800 gets -83; one in the middle gets 0 and the wheel surrounds it.
        const auto offset = [e](int p, int extent) { return p - e < 0 ? e : (extent < p + e ? -e : 0); };
        wheelTarget = {offset(band.x, getWidth()), offset(band.y, getHeight())};
    }
    animateBandWheel();
}

bool ZvTransferFunctionWidget::animateBandWheel()
{
    if (bandWheel == nullptr)
        return false;
    const auto step = [](int target, int& current) {
        if (current == target)
            return;
        // Each tick covers an eighth of the remaining distance, so a move from 0 to 83 goes to 10,
        // then 19. Below 4 pixels the step rounds to 0, and the offset jumps to the target instead
        // of stalling.
        const int s = static_cast<int>(std::roundf(static_cast<float>(target - current) * 0.125f));
        current = s != 0 ? current + s : target;
    };
    step(wheelTarget.x, wheelOffset.x);
    step(wheelTarget.y, wheelOffset.y);
    const int size = bandWheel->getWidth();
    wheelSetBounds({wheelCentre.x + wheelOffset.x - size / 2, wheelCentre.y + wheelOffset.y - size / 2, size, size});
    if (wheelOffset != wheelTarget)
    {
        // Starting a running JUCE timer replaces its interval, so a moving wheel brings the shared
        // timer to 30 ms even if a scroll gesture had set 300.
        startTimer(30);
        return true;
    }
    return false;
}

void ZvTransferFunctionWidget::touchForWheel(unsigned int slot)
{
    startTimer(300);
    lastWheelEventMs = ZvClock::nowMs();
    // insert reports true only for a slot not yet in the set, so a run of scroll events opens one
    // gesture per slot.
    if (wheelGestures.insert(slot).second)
        BeginTouch(slot);
}

void ZvTransferFunctionWidget::timerCallback()
{
    const bool moving = animateBandWheel();
    bool idle = true;
    if (!wheelGestures.empty())
    {
        // Gestures are closed together once more than 300 ms have passed since the last scroll
        // event; until then the timer is kept running.
        if (ZvClock::nowMs() - lastWheelEventMs > 300.0)
        {
            const auto open = wheelGestures;
            wheelGestures.clear();
            for (auto slot : open)
                EndTouch(slot);
        }
        else
            idle = false;
    }
    // The timer may stop only when both of its jobs are finished.
    if (!moving && idle)
        stopTimer();
}

// --- Menus -----------------------------------------------------------------------------------------------------

const char* ZvTransferFunctionWidget::menuItemDescription(int id)
{
    // The ids are shared with the two menus below, 6 to 9 for the analyzer and the rest for
    // display options, so they have to be renumbered together.
    switch (id)
    {
    case 1: return "Set gain range of display to \xc2\xb1" "3 dB";
    case 2: return "Set gain range of display to \xc2\xb1" "6 dB";
    case 3: return "Set gain range of display to \xc2\xb1" "12 dB";
    case 4: return "Set gain range of display to \xc2\xb1" "24 dB";
    case 5: return "Set gain range of display to \xc2\xb1" "36 dB";
    case 6: return "Analyzer will show instantaneous spectrum when this item is checked";
    case 7: return "Analyzer will show averaged spectrum when this item is checked";
    case 8: return "Analyzer will show data from the left channel when this item is checked";
    case 9: return "Analyzer will show data from the right channel when this item is checked";
    case 10:
        return "Filter Band Enable will turn on when you change any parameter for the band when this item is checked";
    case 11: return "Show Frequency, Note and Gain at current mouse position";
    case 12: return "Enable Analog EQ model";
    case 13: return "Show Quick Band info Wheel around selected band";
    case 14: return "Require Option modifier key for scrollwheel to change BW of selected bands";
    default: return "";
    }
}

void ZvTransferFunctionWidget::pushAnalyzerFlags()
{
    // The reverse of the decoding in SetParameterValue: instantaneous plus both channels gives 1 +
    // 4 + 8 = 13.
    double value = (showInstantaneous ? 1 : 0) + (showAverage ? 2 : 0) + (showLeft ? 4 : 0) + (showRight ? 8 : 0);
    if (liveReadout && maximum[globalSlot(4)] > 16.0)
        value += 16;
    // A slot without room for bit 4 must not switch the readout back off.
    const bool readout = liveReadout;
    SetParameterValue(globalSlot(4), value, true);
    liveReadout = readout;
}

void ZvTransferFunctionWidget::showAnalyzerMenu()
{
    juce::PopupMenu menu;
    menu.addItem(6, "Show Instantaneous Trace", true, showInstantaneous);
    menu.addItem(7, "Show Average Trace", true, showAverage);
    if (analyzerSource.channelCount > 1)
    {
        menu.addSeparator();
        menu.addItem(8, "Show Left Channel", true, showLeft);
        menu.addItem(9, "Show Right Channel", true, showRight);
    }
    // The display may be deleted while the menu is open. The safe pointer then turns null and the
    // callback leaves without touching it.
    juce::Component::SafePointer<ZvTransferFunctionWidget> self(this);
    ZvMenuPresenter::get().show(menu, this, gainRangeIndex, [self](int result) {
        if (self == nullptr || result < 6 || result > 9)
            return;
        auto& w = *self;
        // With Alt held the chosen item becomes the only one on in its pair, traces or channels,
        // and the other pair keeps its state. Without Alt the item is simply toggled.
        if (modifiersNow().isAltDown())
        {
            if (result <= 7)
                w.showInstantaneous = result == 6, w.showAverage = result == 7;
            else
                w.showLeft = result == 8, w.showRight = result == 9;
        }
        else
        {
            // The array follows the order of the ids: result 8 gives index 2, the left channel.
            bool* flags[4] = {&w.showInstantaneous, &w.showAverage, &w.showLeft, &w.showRight};
            *flags[result - 6] = !*flags[result - 6];
        }
        w.pushAnalyzerFlags();
    });
}

void ZvTransferFunctionWidget::showDisplayOptionsMenu()
{
    juce::PopupMenu menu;
    // FIR mode has its own fixed gain axis and no enable slot, so these items are left out.
    if (!firMode)
    {
        for (int id = 1; id <= 5; ++id)
            menu.addItem(id, juce::String::fromUTF8(kGainRanges[id - 1].text), true, gainRangeIndex == id);
        menu.addSeparator();
        menu.addItem(10, "Auto Enable Filter when Filter Parameter Changes", true, gAutoEnable);
    }
    if (readoutAvailable)
    {
        menu.addSeparator();
        menu.addItem(11, "Show Live Readout", true, liveReadout);
    }
    if (wheelAllowed)
        menu.addItem(13, "Show Training Wheel", true, gTrainingWheels);
    menu.addItem(14, "Require Option for scrollwheel change of BW", true, gRequireMod);
    if (analogBound)
    {
        menu.addSeparator();
        menu.addItem(12, "Sauce", true, analogModel);
    }
    juce::Component::SafePointer<ZvTransferFunctionWidget> self(this);
    ZvMenuPresenter::get().show(menu, this, gainRangeIndex, [self](int result) {
        if (self == nullptr)
            return;
        auto& w = *self;
        switch (result)
        {
        // Menu ids start at 1 and slot values at 0: item 3 writes 2, which applyGainRange turns
        // back into row 3.
        case 1: case 2: case 3: case 4: case 5: w.SetParameterValue(w.globalSlot(3), result - 1, true); break;
        case 10: gAutoEnable = !gAutoEnable; storePreference(kAutoEnableKey, gAutoEnable); break;
        case 13: gTrainingWheels = !gTrainingWheels; storePreference(kTrainingKey, gTrainingWheels); break;
        case 14: gRequireMod = !gRequireMod; storePreference(kRequireModKey, gRequireMod); break;
        case 11:
            w.liveReadout = !w.liveReadout;
            w.pushAnalyzerFlags();
            // An explicit repaint is needed because a slot without room for the readout bit keeps
            // its old value, and SetParameterValue then returns before asking for one.
            w.repaint();
            break;
        case 12:
            w.analogModel = !w.analogModel;
            w.SetParameterValue(w.globalSlot(1), w.analogModel ? 1.0 : 0.0, true);
            break;
        default: break;
        }
    });
}

void ZvTransferFunctionWidget::setAnalyzerOn(bool on)
{
    if (on == analyzerOn)
        return;
    analyzerOn = on;
    ClearPaintCache();
    backgroundDirty = true;
    // The listener is optional. It runs after analyzerOn has changed, so it can read the new state
    // from the display.
    if (onAnalyzerToggled)
        onAnalyzerToggled();
    ParameterStateChanged();
}
