/*
 * Exercises the Audio Unit platform layer with no host present, calling the Core Foundation
 * functions and the Dispatch entry points directly. The effect tests share ThrowingEffect, which
 * has to go through PostConstructor before its elements are used and through DispatchInitialize
 * before it can render. Input samples come from a source callback, pass through ProcessBufferLists
 * and are read back from the output element. Failures are expected as returned status codes, not
 * as exceptions that reach the caller.
 */
#include "platform/au/ZvAuPlatform.h"

#include <gtest/gtest.h>

namespace
{
// An effect with two indexed parameters whose render throws the status it is told to.
class ThrowingEffect final : public AUEffectBase
{
public:
    ThrowingEffect() : AUEffectBase(nullptr, true) {}
    void PostConstructor() override
    {
        // The elements have to exist first, because the next line adds its parameters to the
        // global one.
        CreateElements();
        Globals()->UseIndexedParameters(2);
    }
    OSStatus ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList& in, AudioBufferList& out,
                                UInt32 frames) override
    {
        // The status is thrown and not returned, so that the test goes through the dispatcher's
        // handling of exceptions; noErr means a normal render.
        if (toThrow != noErr)
            throw toThrow;
        for (UInt32 c = 0; c < out.mNumberBuffers; ++c)
            for (UInt32 i = 0; i < frames; ++i)
                static_cast<float*>(out.mBuffers[c].mData)[i] = 2.0f * static_cast<float*>(in.mBuffers[c].mData)[i];
        return noErr;
    }
    OSStatus toThrow = noErr;
};
}

TEST(AuPlatform, CoreFoundationObjectsAreCountedAndReleased)
{
    const long before = zvCFLiveObjectCount();
    CFStringRef text = CFStringCreateWithCString("Bypass");
    CFArrayRef array = CFArrayCreate(&text, 1);
    // One reference belongs to the creator and one to the array.
    EXPECT_EQ(zvCFRetainCount(text), 2);
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable();
    CFDictionarySetValue(dictionary, "names", array);
    CFDictionarySetValue(dictionary, "names", array); // replacing keeps one reference
    // The creator and the dictionary hold one each; a replacement that retained without releasing
    // the old value would give 3.
    EXPECT_EQ(zvCFRetainCount(array), 2);
    CFRelease(array);
    CFRelease(text);
    // "Bypass" needs six characters and a terminator, so four bytes are refused and seven are an
    // exact fit.
    char small[4];
    EXPECT_FALSE(CFStringGetCString(CFArrayGetValueAtIndex(CFDictionaryGetValue(dictionary, "names"), 0), small, 4));
    char room[7];
    EXPECT_TRUE(CFStringGetCString(CFArrayGetValueAtIndex(CFDictionaryGetValue(dictionary, "names"), 0), room, 7));
    EXPECT_STREQ(room, "Bypass");
    CFRelease(dictionary);
    // The dictionary held the last reference to the array, and the array the last to the text, so
    // one release has to free all three.
    EXPECT_EQ(zvCFLiveObjectCount(), before);
}

TEST(AuPlatform, TheDispatcherTurnsThrownStatusIntoTheCallsStatus)
{
    ThrowingEffect effect;
    effect.PostConstructor();
    effect.Input(0)->SetSource([](AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32 frames,
                                  AudioBufferList& list) {
        for (UInt32 c = 0; c < list.mNumberBuffers; ++c)
            for (UInt32 i = 0; i < frames; ++i)
                static_cast<float*>(list.mBuffers[c].mData)[i] = 0.25f;
        return noErr;
    });
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp stamp;
    EXPECT_EQ(effect.DispatchRender(flags, stamp, 16), kAudioUnitErr_Uninitialized);
    ASSERT_EQ(effect.DispatchInitialize(), noErr);
    ASSERT_EQ(effect.DispatchRender(flags, stamp, 16), noErr);
    // Sample 15 of channel 1 is the last one of the 16-frame stereo block, so 2 * 0.25 = 0.5 here
    // shows that both loops ran to their end.
    EXPECT_FLOAT_EQ(effect.Output(0)->GetChannel(1)[15], 0.5f);
    effect.toThrow = kAudioUnitErr_InvalidElement;
    EXPECT_EQ(effect.DispatchRender(flags, stamp, 16), kAudioUnitErr_InvalidElement);
    // toThrow is still set, so getting a different status shows that the frame count is refused
    // before ProcessBufferLists is called.
    EXPECT_EQ(effect.DispatchRender(flags, stamp, 5000), kAudioUnitErr_InvalidPropertyValue); // above the slice
    AudioUnitParameterValue value = 0;
    // Two indexed parameters exist, 0 and 1, so 7 names none.
    EXPECT_EQ(effect.DispatchGetParameter(7, kAudioUnitScope_Global, 0, value), kAudioUnitErr_InvalidParameter);
}

TEST(AuPlatform, StandardStateKeepsTheGlobalParameters)
{
    ThrowingEffect a;
    a.PostConstructor();
    ASSERT_EQ(a.DispatchSetParameter(1, kAudioUnitScope_Global, 0, -3.5f, 0), noErr);
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    ASSERT_EQ(a.DispatchGetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, size), noErr);
    ThrowingEffect b;
    b.PostConstructor();
    // The property's value is the reference itself, hence the size of the pointer and not of the
    // dictionary.
    ASSERT_EQ(b.DispatchSetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state),
              noErr);
    EXPECT_FLOAT_EQ(b.Globals()->GetParameter(1), -3.5f);
    // Data of a length that is no whole number of pairs is refused.
    const UInt8 odd[5] = {};
    CFDataRef bad = CFDataCreate(odd, 5);
    CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(state), "data", bad);
    // The dictionary holds its own reference by now.
    CFRelease(bad);
    EXPECT_EQ(b.DispatchSetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state),
              kAudioUnitErr_InvalidPropertyValue);
    // A refused state must leave the value restored earlier in place.
    EXPECT_FLOAT_EQ(b.Globals()->GetParameter(1), -3.5f);
    CFRelease(state);
}

TEST(AuPlatform, EffectsInitializeOnlyWithASupportedChannelPair)
{
    ThrowingEffect effect;
    effect.PostConstructor();
    AudioStreamBasicDescription mono = effect.Input(0)->GetStreamFormat();
    mono.mChannelsPerFrame = 1;
    // Setting a mono input alone succeeds; the pair of 1 in and 2 out is judged only at
    // initialize.
    ASSERT_EQ(effect.DispatchSetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &mono,
                                         sizeof mono), noErr);
    EXPECT_EQ(effect.DispatchInitialize(), kAudioUnitErr_FormatNotSupported); // the base offers 2 in, 2 out only
    EXPECT_FALSE(effect.IsInitialized());
}
