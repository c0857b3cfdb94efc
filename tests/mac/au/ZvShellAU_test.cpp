/*
 * Checks ZvShellAU from both sides: values go in through the host's dispatcher and are read back
 * from the plug-in behind it, or the other way round, with the notices in ZvAuHostRecorder as the
 * third witness. Most tests make their own AuTestHost, configure it and then start it if audio is
 * needed. The recorder, the host clock and the count of live CF objects are shared between tests,
 * so tests clear, restore or balance them. The last test replaces the shell with a small base that
 * has no plug-in.
 */
#include "tests/mac/au/AuTestHost.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Unpacks a code with the highest byte first: 0x61667265 becomes "afre".
std::string idText(UInt32 id)
{
    return {char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
}

// The caller owns the returned dictionary and has to release it.
CFPropertyListRef saveState(ZvShellAU& au)
{
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    EXPECT_EQ(au.DispatchGetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, size), noErr);
    return state;
}

// The property's data is the reference itself, so the size is that of a pointer. The caller keeps
// its own reference and still has to release it.
OSStatus restoreState(ZvShellAU& au, CFPropertyListRef state)
{
    return au.DispatchSetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state);
}

// Reads the plug-in's own unit, past the Audio Unit's scaling. For "afre" the two differ: the
// host's 0.5 is about 20.98 here.
double plain(ZvShellAU& au, const char (&id)[5])
{
    return au.getPlugIn()->getParameterValueById(zvAuCode(id));
}
}

TEST(ZvShellAU, ParameterListAndInfo)
{
    AuTestHost host;
    EXPECT_EQ(host.au().Version(), 262146u);
    // The list is read in two steps: a call without data yields the byte size, 64, which makes
    // room for 16 ids in the second call.
    UInt32 size = 0;
    ASSERT_EQ(host.au().DispatchGetProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, nullptr,
                                            size), noErr);
    std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
    ASSERT_EQ(host.au().DispatchGetProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(),
                                            size), noErr);
    std::vector<std::string> names;
    for (auto id : ids)
        names.push_back(idText(id));
    // The order counts too. Later tests address parameters by index, where 1 is "afre" and 4 is
    // "mgan".
    EXPECT_EQ(names, (std::vector<std::string>{"mbyp", "afre", "sfre", "osc1", "mgan", "dafr", "dsfr", "osc2",
                                               "dmgn", "attk", "rlse", "patt", "prls", "wetd", "gain", "abBl"}));

    struct Case
    {
        const char* id;
        float min, max, def;
        UInt32 unit;
    };
    // The host sees "afre" as an exponent from 0 to 1 with base 440, although its unit is Hertz.
    // Its default of 100 thus appears as log 100 / log 440, about 0.757. The gain, time and
    // percent rows are in plain units.
    const Case cases[] = {
        {"afre", 0.0f, 1.0f, float(std::log(100.0) / std::log(440.0)), kAudioUnitParameterUnit_Hertz},
        {"mgan", -60.0f, 6.0f, 0.0f, kAudioUnitParameterUnit_Decibels},
        {"attk", 1.0f, 100.0f, 2.0f, kAudioUnitParameterUnit_Milliseconds},
        {"wetd", 0.0f, 100.0f, 100.0f, kAudioUnitParameterUnit_Percent},
        {"mbyp", 0.0f, 1.0f, 0.0f, kAudioUnitParameterUnit_Boolean},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // `info` takes an array of five characters but the table holds pointers. The cast holds
        // because each id in the table is four characters and a closing zero; a shorter id would
        // be read past its end.
        const char(&id)[5] = *reinterpret_cast<const char(*)[5]>(c.id);
        OSStatus status = -1;
        const AudioUnitParameterInfo info = host.info(id, &status);
        ASSERT_EQ(status, noErr);
        EXPECT_FLOAT_EQ(info.minValue, c.min);
        EXPECT_FLOAT_EQ(info.maxValue, c.max);
        EXPECT_NEAR(info.defaultValue, c.def, 1e-6);
        EXPECT_EQ(info.unit, c.unit);
        EXPECT_EQ(info.flags & kAudioUnitParameterFlag_DisplayLogarithmic, 0u); // taper 1 is shown linear
        // Compared through a mask, so further flags may be set. The name-release flag is what
        // obliges this test to release `cfNameString` for each parameter.
        const UInt32 always = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable
            | kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_CFNameRelease
            | kAudioUnitParameterFlag_IsHighResolution;
        EXPECT_EQ(info.flags & always, always);
        EXPECT_STREQ(zvCFStringText(info.cfNameString), info.name);
        CFRelease(info.cfNameString);
    }
    const AudioUnitParameterInfo afre = host.info("afre");
    EXPECT_STREQ(afre.name, "Osc 1 Attack Frequency");
    CFRelease(afre.cfNameString);
    OSStatus status = 0;
    host.info("nope", &status);
    EXPECT_EQ(status, kAudioUnitErr_InvalidParameter);

    // No dependent parameters in this product; the view bundle is not part of this build.
    EXPECT_EQ(host.au().DispatchGetPropertyInfo(kAudioUnitProperty_DependentParameters, kAudioUnitScope_Global,
                                                zvAuCode("afre"), size, *reinterpret_cast<Boolean*>(&status)),
              kAudioUnitErr_InvalidElement);
    AudioUnitCocoaViewInfo view {};
    size = sizeof view;
    EXPECT_EQ(host.au().DispatchGetProperty(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &view, size), fnfErr);
    // This property hands out the address of the plug-in object itself, so it must equal the one
    // from `getPlugIn`.
    IVekPlugIn* plugIn = nullptr;
    size = sizeof plugIn;
    EXPECT_EQ(AudioUnitGetProperty(&host.au(), zvAuCode("Zvpn"), kAudioUnitScope_Global, 0, &plugIn, &size), noErr);
    EXPECT_EQ(plugIn, host.au().getPlugIn());
}

TEST(ZvShellAU, ValuesAndTextsBothWays)
{
    AuTestHost host;
    // The logarithmic parameter turns 0.5 into 440^0.5, about 20.976, and the text shows that
    // converted number. The gain below passes through unchanged, so it can be compared exactly.
    ASSERT_EQ(host.set("afre", 0.5f), noErr);
    EXPECT_NEAR(plain(host.au(), "afre"), std::sqrt(440.0), 1e-3); // 440^0.5
    EXPECT_FLOAT_EQ(host.get("afre"), 0.5f);
    EXPECT_EQ(host.text("afre", 0.5f), "20.9762");
    ASSERT_EQ(host.set("mgan", -6.0f), noErr);
    EXPECT_DOUBLE_EQ(plain(host.au(), "mgan"), -6.0);
    EXPECT_FLOAT_EQ(host.get("mgan"), -6.0f);
    EXPECT_EQ(host.set("nope", 1.0f), kAudioUnitErr_InvalidParameter);

    OSStatus status = -1;
    // The text belongs to the value passed in, not to the current one, so the parameter needn't be
    // set first. A value without a name is no error: the call succeeds and the string stays null.
    EXPECT_EQ(host.text("mbyp", 1.0f, &status), "Bypass");
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(host.text("mbyp", 2.0f, &status), "<null>"); // outside the range
    EXPECT_EQ(status, noErr);
    host.text("nope", 0.0f, &status);
    EXPECT_EQ(status, kAudioUnitErr_InvalidParameter);

    CFArrayRef strings = nullptr;
    UInt32 size = sizeof strings;
    ASSERT_EQ(host.au().DispatchGetProperty(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global,
                                            zvAuCode("mbyp"), &strings, size), noErr);
    // The range 0 to 1 gives two names. The string taken from the array is borrowed, so just the
    // array is released.
    ASSERT_EQ(CFArrayGetCount(strings), 2);
    EXPECT_STREQ(zvCFStringText(CFArrayGetValueAtIndex(strings, 1)), "Bypass");
    CFRelease(strings);
    EXPECT_EQ(host.au().DispatchGetProperty(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global,
                                            zvAuCode("afre"), &strings, size), kAudioUnitErr_InvalidProperty);

    // The product parses no typed text through the host.
    CFStringRef typed = CFStringCreateWithCString("100");
    AudioUnitParameterValueFromString record {zvAuCode("afre"), typed, -1.0f};
    size = sizeof record;
    EXPECT_EQ(host.au().DispatchGetProperty(kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global, 0,
                                            &record, size), kAudioUnitErr_InvalidParameter);
    CFRelease(typed);

    // Clump names come from the type's group items.
    const AudioUnitParameterInfo info = host.info("afre");
    // Only the clump id is needed from here on, but the name string still has to be given back.
    CFRelease(info.cfNameString);
    AudioUnitParameterNameInfo clump {info.clumpID, 0, nullptr};
    size = sizeof clump;
    ASSERT_EQ(host.au().DispatchGetProperty(kAudioUnitProperty_ParameterClumpName, kAudioUnitScope_Global, 0, &clump,
                                            size), noErr);
    ASSERT_NE(clump.outName, nullptr);
    CFRelease(clump.outName);
}

TEST(ZvShellAU, BypassProperty)
{
    AuTestHost host;
    UInt32 on = 1;
    const std::uint16_t shortValue = 1;
    // The property wants four bytes. Two are refused and the bypass state stays as it was.
    EXPECT_EQ(host.au().DispatchSetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &shortValue,
                                            2), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_FALSE(host.au().getPlugIn()->isBypassed());
    // Before Initialize: the plug-in changes, the host hears nothing.
    ASSERT_EQ(host.au().DispatchSetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &on, 4), noErr);
    EXPECT_TRUE(host.au().getPlugIn()->isBypassed());
    EXPECT_TRUE(ZvAuHostRecorder::instance().events.empty());
    ASSERT_EQ(host.start(), noErr);
    // Removes what initialization reported, so that the count below covers the bypass change
    // alone.
    ZvAuHostRecorder::instance().clear();
    on = 0;
    ASSERT_EQ(host.au().DispatchSetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &on, 4), noErr);
    EXPECT_FALSE(host.au().getPlugIn()->isBypassed());
    ASSERT_EQ(ZvAuHostRecorder::instance().events.size(), 1u);
    // A bypass set as a property reaches the host as a change of the "mbyp" parameter, which keeps
    // a displayed parameter in step.
    EXPECT_EQ(ZvAuHostRecorder::instance().events[0].mEventType, kAudioUnitEvent_ParameterValueChange);
    EXPECT_EQ(ZvAuHostRecorder::instance().events[0].mArgument.mParameter.mParameterID, zvAuCode("mbyp"));
    // Starts at a value that is neither on nor off, so a read that wrote nothing is noticed.
    UInt32 read = 7;
    UInt32 size = sizeof read;
    ASSERT_EQ(host.au().DispatchGetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &read, size),
              noErr);
    EXPECT_EQ(read, 0u);
}

TEST(ZvShellAU, RenderMakesTheToneAndClearsTheSilenceFlag)
{
    AuTestHost host;
    // Has to come before the start, because the format can't change afterwards.
    ASSERT_EQ(host.setSampleRate(48000.0), noErr);
    ASSERT_EQ(host.start(), noErr);
    EXPECT_EQ(host.render(0), noErr);
    EXPECT_FALSE(host.au().isRenderPending()); // nothing stamped for an empty call
    // Twenty blocks are 10240 frames, about 213 ms at 48000, which gives the sound time to build
    // up. The level checks look at the last block alone.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(host.render(512), noErr);
    EXPECT_TRUE(host.au().isRenderPending());
    // The test host raised this flag before the call, so zero means the unit cleared it.
    EXPECT_EQ(host.lastFlags & kAudioUnitRenderAction_OutputIsSilence, 0u);
    ASSERT_EQ(host.output.size(), 2u);
    EXPECT_GT(rms(host.output[0]), 0.01);
    EXPECT_GT(rms(host.output[1]), 0.01);
    // The format is fixed while initialized.
    EXPECT_EQ(host.setChannels(1), kAudioUnitErr_Initialized);
}

TEST(ZvShellAU, MonoFormatMakesAMonoPlugInAndStereoAFreshOne)
{
    AuTestHost host;
    EXPECT_EQ(host.au().getCurrentTypeIndex(), 1);
    // Moves the gain off its default, so the check after the switch back can tell a new plug-in
    // from the earlier one.
    ASSERT_EQ(host.set("mgan", -20.0f), noErr);
    // Kept just to compare addresses; it must not be used once the format has changed.
    const IVekPlugIn* stereo = host.au().getPlugIn();
    ASSERT_EQ(host.setChannels(1), noErr);
    EXPECT_EQ(host.au().getCurrentTypeIndex(), 0);
    EXPECT_NE(host.au().getPlugIn(), stereo);
    EXPECT_EQ(host.au().getPlugIn()->getNumInputs(), 1);
    ASSERT_EQ(host.setChannels(2), noErr);
    EXPECT_EQ(host.au().getCurrentTypeIndex(), 1);
    // The -20 set above is not carried over: each change of channel count brings in a plug-in
    // without the previous one's values.
    EXPECT_DOUBLE_EQ(plain(host.au(), "mgan"), 0.0); // a new plug-in starts from its defaults
    ASSERT_EQ(host.start(), noErr);
    ASSERT_EQ(host.render(256), noErr);
    EXPECT_GT(rms(host.output[0]), 0.01);
}

TEST(ZvShellAU, WatchdogLimit)
{
    struct Case
    {
        UInt32 frames;
        double rate;
        UInt64 limit;
    };
    // The limit is the length of two slices, but no less than 100000001 ns. At 512 frames two
    // slices last about 21 ms and at 2048 about 93 ms, so both get the minimum; at 8192 they last
    // about 371.5 ms and set the limit themselves. The quotient is rounded to float before
    // scaling, which the expected value must repeat to match exactly.
    const Case cases[] = {
        {512, 48000.0, 100000001},
        {2048, 44100.0, 100000001},
        {8192, 44100.0, UInt64(1e9 * double(float(16384.0f / 44100.0f)))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TezAUEffectBase::watchdogLimitNanos(c.frames, c.rate), c.limit) << c.frames;
    // A second check against a number written out by hand, independent of the formula above.
    EXPECT_NEAR(double(TezAUEffectBase::watchdogLimitNanos(8192, 44100.0)), 0.3715e9, 1e5);
}

TEST(ZvShellAU, TheWatchdogResetsThroughTheGateAfterAGap)
{
    AuTestHost host;
    ASSERT_EQ(host.setSampleRate(48000.0), noErr);
    // Rate and slice size set the limit; with these two it is the minimum of 100000001 ns.
    ASSERT_EQ(host.setMaxFrames(512), noErr);
    ASSERT_EQ(host.start(), noErr);
    zvAuSetHostTime(1000);
    ASSERT_EQ(host.render(512), noErr);
    EXPECT_FALSE(host.au().getResetGate().isDspResetOwed());
    // The gap since the render now equals the limit, which is not yet enough. One nanosecond more,
    // in the next step, sets off the reset, so the comparison is strictly greater.
    zvAuSetHostTime(1000 + 100000001);
    zvAuFireMainLoopTimers();
    EXPECT_TRUE(host.au().isRenderPending());
    EXPECT_FALSE(host.au().getResetGate().isDspResetOwed());
    zvAuSetHostTime(1000 + 100000002);
    zvAuFireMainLoopTimers();
    EXPECT_FALSE(host.au().isRenderPending());
    EXPECT_TRUE(host.au().getResetGate().isDspResetOwed()); // the DSP part waits for the next block
    // The render carries out the owed DSP reset, so the gate is clear again after it.
    ASSERT_EQ(host.render(512), noErr);
    EXPECT_FALSE(host.au().getResetGate().isDspResetOwed());
    // The clock is shared, so it is put back for the tests that follow.
    zvAuSetHostTime(0);
}

TEST(ZvShellAU, LatencyNoticesOnlyOnChange)
{
    AuTestHost host;
    ZvAuHostRecorder::instance().clear();
    // The second call repeats the value and must stay silent.
    host.au().announceLatency(64);
    host.au().announceLatency(64);
    const auto& events = ZvAuHostRecorder::instance().events;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mEventType, kAudioUnitEvent_PropertyChange);
    EXPECT_EQ(events[0].mArgument.mProperty.mPropertyID, kAudioUnitProperty_Latency);
    // The plug-in counts latency in samples while the host is told seconds: 64 samples at 44100
    // are about 1.45 ms.
    EXPECT_DOUBLE_EQ(host.au().GetLatency(), 64.0 / host.au().GetSampleRate());
}

TEST(ZvShellAU, PlugInChangesReachTheHostOnceAndHostValuesAreNotEchoed)
{
    AuTestHost host;
    ZvAuHostRecorder::instance().clear();
    IVekPlugIn* plugIn = host.au().getPlugIn();
    // A notice of a value the host already holds tells it nothing.
    plugIn->getEnvironment()->parameterChanged(plugIn, 4, plugIn->getParameterValue(4), 1);
    EXPECT_TRUE(ZvAuHostRecorder::instance().parameters.empty());
    ZvAuHostRecorder::instance().notifyStatus = -50; // a failing notice stops nothing later
    // The recorder still lists this notice although it answers with an error, which is why two
    // entries are expected below: this one and the first of the two equal changes to 300.
    plugIn->setParameterValue(4, -3.0);
    ZvAuHostRecorder::instance().notifyStatus = noErr;
    plugIn->setParameterValue(1, 300.0);
    plugIn->setParameterValue(1, 300.0);
    const auto& notices = ZvAuHostRecorder::instance().parameters;
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].mParameterID, zvAuCode("mgan"));
    EXPECT_EQ(notices[1].mParameterID, zvAuCode("afre"));
    EXPECT_EQ(notices[1].mAudioUnit, &host.au());
    // The guard has to be down again even after the failed notice.
    EXPECT_FALSE(host.au().notifyGuard);
    // A host change is not echoed back.
    ZvAuHostRecorder::instance().clear();
    ASSERT_EQ(host.set("gain", -6.0f), noErr);
    EXPECT_TRUE(ZvAuHostRecorder::instance().parameters.empty());
}

TEST(ZvShellAU, TempoFromTheHostCallback)
{
    AuTestHost host;
    // The function is fetched once, before a host callback is set. The later results show that it
    // looks up the callback on each call.
    auto& tempo = host.au().getPlugIn()->getEnvironment()->getHostCallbacks().tempo;
    EXPECT_DOUBLE_EQ(tempo(), 120.0);
    host.au().mHostCallbackInfo.beatAndTempoProc = [](void*, Float64*, Float64* t) -> OSStatus {
        *t = 98.5;
        return noErr;
    };
    EXPECT_DOUBLE_EQ(tempo(), 98.5);
    // The callback writes a tempo but reports failure, so the written 98.5 must be ignored and the
    // default of 120 returned.
    host.au().mHostCallbackInfo.beatAndTempoProc = [](void*, Float64*, Float64* t) -> OSStatus {
        *t = 98.5;
        return -1;
    };
    EXPECT_DOUBLE_EQ(tempo(), 120.0);
}

TEST(ZvShellAU, StateRestoresIntoAFreshInstance)
{
    // Taken before any unit exists. The final comparison runs while the second unit is still
    // alive, so a living unit may not hold on to CF objects either.
    const long liveBefore = zvCFLiveObjectCount();
    CFPropertyListRef state = nullptr;
    {
        // The scope destroys the first unit before the restore, so the saved state has to stand on
        // its own.
        AuTestHost a;
        ASSERT_EQ(a.set("mgan", -12.0f), noErr);
        ASSERT_EQ(a.set("wetd", 50.0f), noErr);
        ASSERT_EQ(a.set("afre", 0.25f), noErr);
        state = saveState(a.au());
        SInt32 version = 0;
        ASSERT_TRUE(CFNumberGetSInt32(CFDictionaryGetValue(state, "ZvStateDataVersion"), &version));
        EXPECT_EQ(version, 2);
        EXPECT_GT(CFDataGetLength(CFDictionaryGetValue(state, "ZvGenericPresetData")), 0);
    }
    AuTestHost b;
    ASSERT_EQ(restoreState(b.au(), state), noErr);
    EXPECT_DOUBLE_EQ(plain(b.au(), "mgan"), -12.0);
    EXPECT_DOUBLE_EQ(plain(b.au(), "wetd"), 50.0);
    // Read through the host side, where the value is the 0 to 1 exponent and not a frequency.
    EXPECT_FLOAT_EQ(b.get("afre"), 0.25f);
    CFRelease(state);
    EXPECT_EQ(zvCFLiveObjectCount(), liveBefore);
}

TEST(ZvShellAU, ADamagedPresetRecordChangesNothing)
{
    AuTestHost a;
    ASSERT_EQ(a.set("mgan", -12.0f), noErr);
    CFPropertyListRef state = saveState(a.au());
    CFDataRef good = CFDictionaryGetValue(state, "ZvGenericPresetData");
    // The record belongs to the dictionary and may go away when the entry is replaced below, so
    // its bytes are copied first.
    const std::vector<UInt8> bytes(CFDataGetBytePtr(good), CFDataGetBytePtr(good) + CFDataGetLength(good));

    AuTestHost b;
    // These differ from the values in the saved state, so even a partly applied record would show.
    ASSERT_EQ(b.set("mgan", -30.0f), noErr);
    ASSERT_EQ(b.set("gain", 3.0f), noErr);
    // Prefixes of the good record, from nothing at all to one byte short. The last catches a
    // reader that applies values before it has seen the end.
    const std::vector<long> cuts = {0, 1, 8, long(bytes.size()) / 2, long(bytes.size()) - 1};
    for (long cut : cuts)
    {
        SCOPED_TRACE(cut);
        CFDataRef damaged = CFDataCreate(bytes.data(), cut);
        // Swaps the record in place and leaves the dictionary's other entries intact, so the
        // refusal comes from this entry. The dictionary keeps its own reference, so ours is
        // released at once.
        CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(state), "ZvGenericPresetData", damaged);
        CFRelease(damaged);
        EXPECT_EQ(restoreState(b.au(), state), kAudioUnitErr_InvalidPropertyValue);
        EXPECT_DOUBLE_EQ(plain(b.au(), "mgan"), -30.0);
        EXPECT_DOUBLE_EQ(plain(b.au(), "gain"), 3.0);
        // The unit holds its own copy of the value beside the plug-in's, and neither may move.
        EXPECT_FLOAT_EQ(b.au().Globals()->GetParameter(zvAuCode("mgan")), -30.0f);
    }
    // Something that is no data at all.
    CFNumberRef notData = CFNumberCreateSInt32(3);
    // A number where data is expected must be turned down by its type, before any bytes are read.
    CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(state), "ZvGenericPresetData", notData);
    CFRelease(notData);
    EXPECT_EQ(restoreState(b.au(), state), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_DOUBLE_EQ(plain(b.au(), "mgan"), -30.0);
    CFRelease(state);
}

TEST(ZvShellAU, StandardDataAloneRestoresThroughTheHostConversion)
{
    AuTestHost a;
    ASSERT_EQ(a.set("afre", 0.25f), noErr);
    ASSERT_EQ(a.set("gain", -9.0f), noErr);
    CFPropertyListRef saved = saveState(a.au());
    // With just the standard entry present there is no record of the plug-in's own, so the values
    // come from the host-side numbers and are converted on the way in.
    CFMutableDictionaryRef legacy = CFDictionaryCreateMutable();
    CFDictionarySetValue(legacy, "data", CFDictionaryGetValue(saved, "data"));
    CFRelease(saved);

    AuTestHost b;
    ASSERT_EQ(restoreState(b.au(), legacy), noErr);
    // The stored 0.25 becomes 440^0.25, about 4.58. It passes through a float and a power, hence
    // the tolerance; the gain is taken over as it is.
    EXPECT_NEAR(plain(b.au(), "afre"), std::pow(440.0, 0.25), 1e-3);
    EXPECT_DOUBLE_EQ(plain(b.au(), "gain"), -9.0);
    CFRelease(legacy);
}

namespace
{
// A base without a plug-in whose one parameter has more range than names.
class NamedSwitchBase final : public TezAUEffectBase
{
public:
    // Sets the count itself, since there is no plug-in to supply it.
    NamedSwitchBase() : TezAUEffectBase(nullptr) { parameterCount = 1; }
    std::uint32_t getParameterId(int) override { return zvAuCode("mode"); }
    const char* const* getValueNames(int) override { return names; }
    double getParameterMinimum(int) override { return 1.0; }
    double getParameterMaximum(int) override { return 6.0; }

private:
    // Two names and a closing null, for a range with six whole steps.
    const char* names[3] = {"One", "Two", nullptr};
};
}

TEST(TezAUEffectBase, ValueNamesAreBoundedByTheList)
{
    ZvAuHostRecorder::instance().clear();
    NamedSwitchBase base;
    base.PostConstructor();
    // The index is the value minus the minimum, cut to a whole number: 2.9 gives 1, "Two". 3.0
    // lands on the closing null, and 6.0 would give 5, past the array, so the list must be walked
    // and not indexed directly. 0.5 would be cut to 0 and read as "One" if the range were not
    // checked first.
    const std::pair<float, const char*> cases[] = {{1.0f, "One"}, {2.9f, "Two"}, {3.0f, nullptr}, {6.0f, nullptr},
                                                   {0.5f, nullptr}, {7.0f, nullptr}};
    for (const auto& [value, expected] : cases)
    {
        AudioUnitParameterStringFromValue record {zvAuCode("mode"), &value, nullptr};
        UInt32 size = sizeof record;
        // The call succeeds in each case; a missing name shows in the null string and not in the
        // status.
        ASSERT_EQ(base.DispatchGetProperty(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0,
                                           &record, size), noErr);
        if (expected == nullptr)
            EXPECT_EQ(record.outString, nullptr) << value;
        else
            EXPECT_STREQ(zvCFStringText(record.outString), expected) << value;
        CFRelease(record.outString);
    }
}
