/*
 * Opens the unit through its component factory and calls it by selector, as a host without the C++
 * class would. The first test uses the block's own function pointers and then the instance
 * helpers, the second compares in-place processing with an AuTestHost render, and the third makes
 * construction fail. Methods fetched by selector take the plug-in interface as their first
 * argument, not the unit, and processing has to come after the initialize call.
 */
#include "mac/au/ZvShellAUFactory.h"
#include "tests/mac/au/AuTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Type, subtype and manufacturer codes, with flags and flag mask left at zero.
const AudioComponentDescription kDescription {zvAuCode("aufx"), zvAuCode("Grlt"), zvAuCode("ZvPl"), 0, 0};

using InitializeMethod = OSStatus (*)(void*);
using GetPropertyMethod = OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*, UInt32*);
using ProcessMethod = OSStatus (*)(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, AudioBufferList*);
using RenderMethod = OSStatus (*)(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32,
                                  AudioBufferList*);

// The lookup result carries no signature, so `Method` must match the selector exactly; the
// compiler can't check it. An unknown selector gives a null pointer, which the caller would then
// call.
template <typename Method>
Method methodOf(AudioComponentInstance instance, std::int16_t selector)
{
    return reinterpret_cast<Method>(zvAuComponentMethod(instance, selector));
}

// AudioBufferList declares room for a single buffer, so this struct repeats its layout with two.
// The list points into the vectors, so a copy of the object would still refer to the first one's
// samples.
struct StereoBuffers
{
    explicit StereoBuffers(UInt32 frames) : left(frames), right(frames)
    {
        list.mNumberBuffers = 2;
        // One channel per buffer, with the size in bytes: 512 frames of 4-byte floats make 2048.
        list.buffers[0] = {1, frames * 4, left.data()};
        list.buffers[1] = {1, frames * 4, right.data()};
    }
    std::vector<float> left, right;
    struct
    {
        UInt32 mNumberBuffers;
        AudioBuffer buffers[2];
    } list;
    AudioBufferList* get() { return reinterpret_cast<AudioBufferList*>(&list); }
};
}

TEST(ZvShellAUFactory, TheBlockOpensAUnitThatAnswersThroughItsLookup)
{
    AudioComponentPlugInInterface* plugIn = ZvShellAUFactory(&kDescription);
    ASSERT_NE(plugIn, nullptr);
    // The cast depends on the interface lying at the very start of the block.
    auto* block = reinterpret_cast<AudioComponentPlugInInstance*>(plugIn);
    EXPECT_NE(plugIn->Open, nullptr);
    EXPECT_NE(plugIn->Close, nullptr);
    EXPECT_EQ(plugIn->reserved, nullptr);
    EXPECT_NE(block->mConstruct, nullptr);
    EXPECT_NE(block->mDestruct, nullptr);
    EXPECT_EQ(block->mPad[0], nullptr);
    EXPECT_EQ(block->mPad[1], nullptr);
    // The effect lookup answers the process call beside the base selectors.
    for (std::int16_t selector : {kAudioUnitInitializeSelect, kAudioUnitGetPropertySelect, kAudioUnitSetParameterSelect,
                                  kAudioUnitRenderSelect, kAudioUnitProcessSelect})
        EXPECT_NE(plugIn->Lookup(selector), nullptr) << selector;
    EXPECT_EQ(plugIn->Lookup(999), nullptr);
    // The base lookup doesn't know the process call, so the answer above must come from the
    // effect's own lookup.
    EXPECT_EQ(ZvAuComponentBase::lookup(kAudioUnitProcessSelect), nullptr);

    ComponentInstanceRecord record {{0}};
    ASSERT_EQ(plugIn->Open(plugIn, &record), noErr);
    // Open builds the unit inside the block's storage, so this pointer is dead once Close has run.
    auto* unit = dynamic_cast<ZvShellAU*>(reinterpret_cast<AUBase*>(block->mInstanceStorage));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetComponentInstance(), &record);
    EXPECT_EQ(unit->Version(), 262146u); // PostConstructor ran
    EXPECT_EQ(plugIn->Close(plugIn), noErr);

    // A host's road: open through the factory, then every call through the lookup.
    AudioComponentInstance instance = zvAuComponentInstanceNew(ZvShellAUFactory, kDescription);
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(dynamic_cast<ZvShellAU*>(zvAuComponentUnit(instance)), nullptr);
    // With no data pointer the call reports just the size: 16 ids of 4 bytes, 64 in total.
    UInt32 size = 0;
    auto getProperty = methodOf<GetPropertyMethod>(instance, kAudioUnitGetPropertySelect);
    ASSERT_EQ(getProperty(zvAuComponentPlugIn(instance), kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                          nullptr, &size),
              noErr);
    EXPECT_EQ(size, 16u * sizeof(AudioUnitParameterID));
    EXPECT_EQ(zvAuComponentInstanceDispose(instance), noErr);
}

// Both units start from their defaults and get the same samples, so the outputs are compared for
// exact equality, not within a tolerance.
TEST(ZvShellAUFactory, ProcessInPlaceGivesWhatRenderGives)
{
    constexpr UInt32 kFrames = 512;
    AuTestHost reference;
    ASSERT_EQ(reference.start(55.0), noErr);

    AudioComponentInstance instance = zvAuComponentInstanceNew(ZvShellAUFactory, kDescription);
    ASSERT_NE(instance, nullptr);
    void* self = zvAuComponentPlugIn(instance);
    auto process = methodOf<ProcessMethod>(instance, kAudioUnitProcessSelect);
    StereoBuffers io(kFrames);
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp stamp;
    // Neither refused call may leave a trace, because the reference unit never sees them and the
    // blocks below must still match. The 4096-frame call has to be turned away before any sample
    // is touched, as the buffers hold 512.
    EXPECT_EQ(process(self, &flags, &stamp, kFrames, io.get()), kAudioUnitErr_Uninitialized);
    ASSERT_EQ(methodOf<InitializeMethod>(instance, kAudioUnitInitializeSelect)(self), noErr);
    EXPECT_EQ(process(self, &flags, &stamp, 4096, io.get()), kAudioUnitErr_InvalidPropertyValue);

    UInt64 position = 0;
    for (int block = 0; block < 4; ++block)
    {
        // The output overwrote the input in the previous round, so the buffers are refilled each
        // time. The position runs on across blocks and the formula is that of AuTestHost; a
        // different rounding would break the exact comparison.
        for (UInt32 i = 0; i < kFrames; ++i, ++position)
            io.left[i] = io.right[i] = float(0.5 * std::sin(2.0 * M_PI * 55.0 * double(position) / 44100.0));
        // The process call gets the flags by pointer and may change them, so each block starts
        // from zero.
        flags = 0;
        stamp.mSampleTime = double(block * kFrames);
        ASSERT_EQ(process(self, &flags, &stamp, kFrames, io.get()), noErr);
        ASSERT_EQ(reference.render(kFrames), noErr);
        EXPECT_EQ(io.left, reference.output[0]) << "block " << block;
        EXPECT_EQ(io.right, reference.output[1]) << "block " << block;
    }
    // Two silent outputs would also be equal, so this shows that there was a signal to compare.
    EXPECT_GT(rms(io.left), 0.01);

    // Render through the lookup: buffers without memory are pointed at the unit's own.
    auto* unit = zvAuComponentUnit(instance);
    unit->Input(0)->SetSource([](AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32, AudioBufferList&) {
        return noErr;
    });
    // Here the sizes are given but the memory is not, and the unit has to fill in the pointers.
    StereoBuffers empty(kFrames);
    empty.list.buffers[0].mData = empty.list.buffers[1].mData = nullptr;
    flags = 0;
    ASSERT_EQ(methodOf<RenderMethod>(instance, kAudioUnitRenderSelect)(self, &flags, &stamp, 0, kFrames, empty.get()),
              noErr);
    EXPECT_EQ(empty.list.buffers[0].mData, unit->Output(0)->GetChannel(0));
    EXPECT_EQ(zvAuComponentInstanceDispose(instance), noErr);
}

// When construction throws there is no unit yet, so the open must report failure without running
// the destruct function on raw storage.
TEST(ZvShellAUFactory, AFailedOpenDestroysNothingTwice)
{
    // Static because the lambdas become plain function pointers and can't capture. It is reset for
    // the case that the test runs more than once in a process.
    static int destructions = 0;
    destructions = 0;
    auto factory = [](const AudioComponentDescription*) -> AudioComponentPlugInInterface* {
        AudioComponentPlugInInstance* block = ZvAuComponentBase::newPlugInInstance(sizeof(ZvShellAU));
        block->mPlugInInterface = {ZvAuComponentBase::open, ZvAuComponentBase::close, ZvAuComponentBase::lookup,
                                   nullptr};
        // Throws a bare OSStatus, which the open has to catch; the instance helper then returns
        // null.
        block->mConstruct = [](void*, AudioComponentInstance) -> AUBase* { throw OSStatus(-50); };
        block->mDestruct = [](void*) { ++destructions; };
        return &block->mPlugInInterface;
    };
    EXPECT_EQ(zvAuComponentInstanceNew(factory, kDescription), nullptr);
    EXPECT_EQ(destructions, 0);
}
