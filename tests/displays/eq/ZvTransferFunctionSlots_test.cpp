/*
 * Drives equalizer displays through numbered parameter slots, then checks band records, plotter
 * axes, menus and what the controller received. With B bands there are N = 5B + 6 slots: five per
 * band in the order enable, gain, frequency, bandwidth, type, then shared ones, the last four
 * being analyser flags, gain range, visible bands and analog model. FIR mode has its own order.
 * The last argument of SetParameterValue marks a user edit to forward; false means a host value.
 * The auto-enable preference is shared by all displays.
 */
#include "EqTestSupport.h"

#include "presets/ZvSettingsFiles.h"
#include "widgets/base/ZvClock.h"
#include "widgets/base/ZvWidgetSettings.h"

#include <cmath>

using namespace eqtest;

using EqSlots = EqFixture;

TEST_F(EqSlots, ValuesReachTheBandsAndBoundSlotsReachTheController)
{
    // With four bands, slots 5 to 9 belong to band 1: 6 is its gain, 7 its frequency and 9 its
    // type.
    auto w = make(4);
    EXPECT_EQ(w->getSlotCount(), 26);
    w->SetParameterValue(6, 6.0, false);
    // The slot takes decibels but the record keeps a linear factor: 10^(6/20) = 1.9952623.
    EXPECT_NEAR(w->getBand(1).filter->gain, 1.9952623, 1e-7);
    EXPECT_TRUE(std::isnan(sent(6))); // a host value is not sent back
    // Clamping comes before storing and sending, so the slot, the controller and the band record
    // agree on 20100.
    w->SetParameterValue(7, 30000.0, true);
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(7), 20100.0);
    EXPECT_DOUBLE_EQ(sent(7), 20100.0);
    EXPECT_DOUBLE_EQ(w->getBand(1).filter->frequency, 20100.0);
    EXPECT_TRUE(w->isBandDirty(1));
    w->SetParameterValue(9, 4.0, false);
    EXPECT_EQ(w->getBand(1).filter->kind, 4);
    w->SetParameterValue(9, 7.0, false); // the type slot's default maximum is 5
    EXPECT_EQ(w->getBand(1).filter->kind, 5);

    // An unchanged value is neither forwarded nor repainted.
    displaytest::paintWidget(*w);
    ASSERT_FALSE(w->isRepaintPending());
    const auto before = controller.values.size();
    // The slot already holds 20100, the clamped result of the 30000 above, so even a notifying
    // edit has nothing to pass on.
    w->SetParameterValue(7, 20100.0, true);
    EXPECT_EQ(controller.values.size(), before);
    EXPECT_FALSE(w->isRepaintPending());
    // Slots past the table and unbound slots change nothing outside.
    w->SetParameterValue(26, 1.0, true);
    EXPECT_EQ(controller.values.size(), before);
    EXPECT_DOUBLE_EQ(w->GetMaxValue(26), 1.0); // the base's answer
}

TEST_F(EqSlots, AutoEnableOnlyForUserEdits)
{
    // The third row shows that controller mode 1 makes a write with notify false count as a user
    // edit. The fourth shows that a switched-off preference wins even over a notifying edit.
    struct Case
    {
        bool notify;
        int controllerMode;
        bool preference;
        bool enables;
    } cases[] = {{true, 0, true, true}, {false, 0, true, false}, {false, 1, true, true}, {true, 0, false, false}};
    for (const auto& c : cases)
    {
        auto w = make(4);
        // This has to follow make(): constructing a display reloads the shared preference from the
        // stored settings and would overwrite the case's value.
        ZvTransferFunctionWidget::autoEnableBands() = c.preference;
        controller.values.clear();
        controller.mode = c.controllerMode;
        // Band 2: gain, frequency, bandwidth, type, each to a value its record does not hold yet.
        for (const auto& [slot, value] : {std::pair{11u, 3.0}, {12u, 500.0}, {13u, 2.0}, {14u, 2.0}})
        {
            // Slot 10 is band 2's enable. It is switched off before each edit, or a band enabled
            // by the previous slot would hide a failure in this one.
            w->SetParameterValue(10, 0.0, false);
            controller.mode = c.controllerMode; // sending a value resets the controller's mode
            w->SetParameterValue(slot, value, c.notify);
            EXPECT_EQ(w->getBand(2).filter->enabled != 0, c.enables) << slot << " notify " << c.notify;
        }
        // The resets of slot 10 are host values and leave no entry, so the first two entries both
        // come from the gain edit: the enable, then slot 11 itself.
        if (c.enables && c.notify)
        {
            ASSERT_GE(controller.values.size(), 2u);
            EXPECT_EQ(controller.values[0], std::make_pair(idOf(10), 1.0)); // the enable goes first
            EXPECT_EQ(controller.values[1].first, idOf(11));
        }
        controller.mode = 0;
    }
}

TEST_F(EqSlots, GainRangeRows)
{
    auto w = make(2);
    const unsigned range = 13; // N - 3
    // The columns p and first are exponents of a linear gain, where 0.05 equals 1 dB. So p = 0.65
    // puts the top at 13 dB for the range the menu calls 12 dB, and first = -1.2 starts the grid
    // at -24 dB. Value 0 must stay last, because the step checks after the loop rely on it.
    const struct
    {
        double value, p, first;
    } rows[] = {{4, 1.85, -1.8}, {3, 1.25, -1.2}, {2, 0.65, -1.2}, {1, 0.325, -1.2}, {0, 0.175, -1.2}};
    for (const auto& r : rows)
    {
        w->SetParameterValue(range, r.value, false);
        EXPECT_NEAR(w->getPlotter().yMax, std::pow(10.0, r.p), 1e-12) << r.value;
        EXPECT_NEAR(w->getPlotter().yMin, std::pow(10.0, -r.p), 1e-12);
        EXPECT_NEAR(w->getPlotter().yGridStart, std::pow(10.0, r.first), 1e-12);
        // Fractions are cut off and one is added, so values 0 to 4 give indexes 1 to 5.
        EXPECT_EQ(w->getGainRangeIndex(), static_cast<int>(r.value) + 1);
    }
    // In the smallest range the grid lines lie 1 dB apart and the minor ones 0.5 dB.
    EXPECT_NEAR(w->getPlotter().yGridStep, std::pow(10.0, 0.05), 1e-12);
    EXPECT_NEAR(w->getPlotter().yMinorStep, std::pow(10.0, 0.025), 1e-12);

    // A widened range must not reach an empty axis: the row stays and the handles stay finite.
    w->SetMaxValue(10, range);
    // At 0 dB the handle would sit on the centre row in every range; 6 dB makes its row depend on
    // the axis.
    w->SetParameterValue(1, 6.0, false);
    w->SetParameterValue(range, 3, false);
    const int y = w->getBand(0).y;
    w->SetParameterValue(range, 7, false);
    EXPECT_EQ(w->getGainRangeIndex(), 4);
    EXPECT_NEAR(w->getPlotter().yMax, std::pow(10.0, 1.25), 1e-12);
    EXPECT_EQ(w->getBand(0).y, y);
    displaytest::paintWidget(*w);
}

TEST_F(EqSlots, VisibleBandsSlot)
{
    auto unbound = make(3, 0, false);
    unbound->SetParameterValue(19, 0.0, false); // not bound: ignored
    EXPECT_EQ(unbound->getHiddenBandFlags(), 0u);

    auto w = make(3);
    const unsigned visible = 19; // N - 2
    w->SetParameterValue(visible, 5.0, false); // default range 0..-1 clamps to -1: all visible
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(visible), -1.0);
    EXPECT_EQ(w->getHiddenBandFlags(), 0u);
    w->SetMaxValue(0x7FFFFF, visible);
    testing::internal::CaptureStdout();
    // The value is a mask of visible bands and the hidden flags are its inverse: 0x7FFFFE has bit
    // 0 clear, so band 0 alone is hidden. Without the raised maximum this value would be clamped
    // to -1 too.
    w->SetParameterValue(visible, 0x7FFFFE, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "mHiddenBandFlags: 1\n");
    EXPECT_TRUE(w->isBandHidden(0));
    EXPECT_FALSE(w->isBandHidden(1));
}

TEST_F(EqSlots, AnalyserFlagsAndTheReadoutBit)
{
    // The flag bits are 1 instantaneous, 2 average, 4 left, 8 right and 16 live readout. Turning
    // the readout on gives 1 + 2 + 4 + 16 = 23. Where the maximum is 16, the readout bit is left
    // out and 7 is sent; clamping 23 to 16 would have lost the other four flags' state.
    for (const auto& [maximum, expected] : {std::pair{31.0, 23.0}, std::pair{16.0, 7.0}})
    {
        auto w = make(2);
        const unsigned flags = 12; // N - 4
        w->SetMaxValue(maximum, flags);
        EXPECT_TRUE(w->isReadoutAvailable());
        displaytest::ScriptedMenu menu(11);
        w->showDisplayOptionsMenu();
        EXPECT_TRUE(w->isLiveReadoutOn());
        EXPECT_DOUBLE_EQ(sent(flags), expected);
    }
    auto w = make(2);
    w->SetParameterValue(12, 2 + 8 + 16, false);
    EXPECT_FALSE(w->showInstantaneous);
    EXPECT_TRUE(w->showAverage);
    EXPECT_FALSE(w->showLeft);
    EXPECT_TRUE(w->showRight);
    EXPECT_TRUE(w->isLiveReadoutOn());
}

TEST_F(EqSlots, AnalyserMenu)
{
    auto w = make(2);
    {
        // Item 6 was ticked, so choosing it switches the instantaneous trace off and leaves
        // average plus left.
        displaytest::ScriptedMenu menu(6);
        w->showAnalyzerMenu();
        ASSERT_EQ(menu.items.size(), 2u); // one channel: no channel items
        EXPECT_TRUE(menu.item(6)->isTicked);
        EXPECT_EQ(menu.item(7)->text, "Show Average Trace");
        EXPECT_EQ(menu.initialId, 4);
        EXPECT_FALSE(w->showInstantaneous);
        EXPECT_DOUBLE_EQ(sent(12), 2 + 4);
    }
    std::vector<ZvAnalyserRingBlock> rings(2);
    w->setAnalyzerSource(2, rings.data());
    {
        displaytest::ScriptedMenu menu(9);
        keys.realtime = juce::ModifierKeys(juce::ModifierKeys::altModifier);
        w->showAnalyzerMenu();
        EXPECT_NE(menu.item(8), nullptr);
        EXPECT_TRUE(w->showRight);
        EXPECT_FALSE(w->showLeft); // Alt: the only channel
        // The instantaneous trace is still off from the first menu, so only average and right
        // remain.
        EXPECT_DOUBLE_EQ(sent(12), 2 + 8);
    }
}

TEST_F(EqSlots, OptionsMenuItemsAndPreferences)
{
    {
        auto fir = make(1, ZvTransferFunctionWidget::kFirModeBit);
        displaytest::ScriptedMenu menu(0);
        fir->showDisplayOptionsMenu();
        EXPECT_EQ(menu.item(1), nullptr);
        EXPECT_EQ(menu.item(10), nullptr);
        EXPECT_NE(menu.item(14), nullptr);
        EXPECT_EQ(menu.item(13), nullptr); // the wheel is not allowed
    }
    auto w = make(2);
    {
        // The menu keeps its items as they stood on opening and answers with 2. Item 4 is
        // therefore still ticked while the display has already moved to range 2.
        displaytest::ScriptedMenu menu(2);
        w->showDisplayOptionsMenu();
        EXPECT_TRUE(menu.item(4)->isTicked);
        EXPECT_EQ(menu.item(3)->text, juce::String::fromUTF8("\xc2\xb1" "12 dB"));
        EXPECT_NE(menu.item(12), nullptr); // the analog-model slot is bound
        EXPECT_EQ(w->getGainRangeIndex(), 2);
    }
    {
        displaytest::ScriptedMenu menu(12); // "Sauce" with the default range 0..0: nothing forwarded
        w->showDisplayOptionsMenu();
        EXPECT_TRUE(w->isAnalogModelOn());
        EXPECT_TRUE(std::isnan(sent(w->getSlotCount() - 1)));
    }
    {
        displaytest::ScriptedMenu menu(10);
        w->showDisplayOptionsMenu();
        EXPECT_FALSE(ZvTransferFunctionWidget::autoEnableBands());
        // The fallback is true, so reading false proves that the choice was really stored.
        EXPECT_FALSE(getShellSettings()->getBoolValue("AutoEnableBands", true));
    }
    // A new display reads the stored value.
    ZvTransferFunctionWidget::autoEnableBands() = true;
    // The temporary display is dropped at once; its construction alone overwrites the shared
    // preference.
    make(1);
    EXPECT_FALSE(ZvTransferFunctionWidget::autoEnableBands());
    // Puts the stored setting back, since displays made by later tests read it.
    getShellSettings()->setValue("AutoEnableBands", true);
}

TEST_F(EqSlots, BandCountsBeyondThirtyTwoKeepTheirOwnBits)
{
    auto w = make(40);
    EXPECT_EQ(w->getSlotCount(), 206);
    w->setBandSelected(35, true);
    EXPECT_TRUE(w->isBandSelected(35));
    EXPECT_FALSE(w->isBandSelected(3)); // 35 mod 32
    // Clears the dirty marks left by construction, so the ones checked next can only come from the
    // gain edit.
    w->redesignDirtyBands();
    w->SetParameterValue(5 * 35 + 1, 12.0, false);
    EXPECT_TRUE(w->isBandDirty(35));
    EXPECT_FALSE(w->isBandDirty(3));
    w->SetParameterValue(5 * 35, 1.0, false);
    w->SetParameterValue(5 * 35 + 2, 1000.0, false);
    displaytest::paintWidget(*w);
    // The frequency is given in cycles per sample and the result is a linear gain, so at its own
    // frequency band 35 must show its full 12 dB.
    EXPECT_NEAR(20.0 * std::log10(w->computeGainAtFrequency(1000.0 / 44100.0)), 12.0, 1e-9);
    auto widest = make(255, 0, false);
    EXPECT_EQ(widest->getSlotCount(), 5 * 255 + 6);
}

TEST_F(EqSlots, SampleRateReachesEveryBand)
{
    auto w = make(3);
    w->redesignDirtyBands();
    w->SetSampleRate(96000.0);
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_FLOAT_EQ(w->getBand(b).filter->sampleRate, 96000.0f);
        EXPECT_TRUE(w->isBandDirty(b));
    }
    // The axis is in cycles per sample too: its right end stays at 22050 Hz, now about 0.2297.
    EXPECT_NEAR(w->getPlotter().xMax, 22050.0 / 96000.0, 1e-15);
}

class EqWheelGestures : public EqFixture
{
protected:
    void SetUp() override
    {
        EqFixture::SetUp();
        // The lambda reads the fixture's time through this, so TearDown must replace it before the
        // fixture dies.
        ZvClock::setSource([this] { return now; });
    }
    void TearDown() override { ZvClock::setSource({}); }
    double now = 5000.0;
};

TEST_F(EqWheelGestures, OneGesturePerSlotClosedAfterTheLastEvent)
{
    auto w = make(2);
    setBand(*w, 0, 1, 0, 1000, 1, 0);
    w->setBandSelected(0, true);
    // Dividing by the scale makes one event count as exactly one step: 5 % of frequency with Ctrl,
    // 0.1 dB of gain with Shift.
    const juce::MouseWheelDetails notch{0.0f, 1.0f / ZvWidgetSettings::wheelDeltaScale(), false, false, false};
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
    w->mouseWheelMove(at(*w, {300, 100}, ctrl), notch);
    EXPECT_NEAR(sent(2), 1050.0, 1e-5); // float wheel deltas
    now += 200;
    w->mouseWheelMove(at(*w, {300, 100}, ctrl), notch);
    // The second notch restarted the wait. This is 450 ms after the first notch but 250 ms after
    // the last; at 310 ms the gesture closes.
    now += 250;
    w->timerCallback(); // 250 ms since the last event: still open
    EXPECT_TRUE(w->IsTouched(2));
    now += 60;
    w->timerCallback();
    EXPECT_FALSE(w->IsTouched(2));
    EXPECT_EQ(begins(2), 1);
    EXPECT_TRUE(gesturesBalanced());

    const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    w->mouseWheelMove(at(*w, {300, 100}, shift), notch);
    EXPECT_NEAR(sent(1), 0.1, 1e-6);
    // Bandwidth needs Alt (or X) while the preference asks for it.
    controller.events.clear();
    w->mouseWheelMove(at(*w, {300, 100}), notch);
    EXPECT_TRUE(std::isnan(sent(3)));
    keys.down.insert('x');
    w->mouseWheelMove(at(*w, {300, 100}), notch);
    EXPECT_NEAR(sent(3), 2.0, 1e-6);
}

TEST_F(EqWheelGestures, DestructionClosesOpenWheelGestures)
{
    {
        auto w = make(2);
        setBand(*w, 1, 1, 0, 1000, 1, 0);
        w->setBandSelected(1, true);
        w->mouseWheelMove(at(*w, {300, 100}, juce::ModifierKeys(juce::ModifierKeys::shiftModifier)),
                          {0.0f, 1.0f, false, false, false});
        // No timer runs here, so the gesture on band 1's gain is still open when the scope ends
        // and only the destructor can close it.
        ASSERT_TRUE(w->IsTouched(6));
    }
    EXPECT_EQ(begins(6), 1);
    EXPECT_TRUE(gesturesBalanced());
}

TEST_F(EqSlots, FirModeSlotsAndSetBandType)
{
    auto fir = make(1, ZvTransferFunctionWidget::kFirModeBit);
    // Here slots 0, 1 and 2 are frequency, bandwidth and window shape. Their ranges are set first
    // so that the values below are not clamped.
    fir->SetMaxValue(20000, 0);
    fir->SetMinValue(0, 2);
    fir->SetMaxValue(6, 2);
    fir->SetParameterValue(0, 3000, true); // frequency; FIR mode never auto-enables
    fir->SetParameterValue(1, 2.0, false); // bandwidth
    fir->SetParameterValue(2, 3.0, false); // window shape
    const auto& band = *fir->getBand(0).fir;
    EXPECT_DOUBLE_EQ(band.frequency, 3000.0);
    EXPECT_DOUBLE_EQ(band.bandwidth, 2.0);
    EXPECT_DOUBLE_EQ(band.shape, 3.0);
    EXPECT_EQ(band.enabled, 0);
    EXPECT_EQ(controller.values, (std::vector<std::pair<uint32_t, double>>{{idOf(0), 3000.0}}));

    auto w = make(2);
    w->setBandType(1, 2);
    EXPECT_EQ(w->getBand(1).filter->kind, 2);
    // Slot 9 has ID 1009. The automatic enable of slot 5 adds no gesture of its own.
    EXPECT_EQ(controller.events, (std::vector<std::string>{"begin 1009", "end 1009"}));
    EXPECT_EQ(w->getBand(1).filter->enabled, 1); // auto-enabled by the user edit
}
