/*
 * Gives the tests one unit at a time to drive, with its counters kept between calls so that
 * consecutive blocks form one continuous signal. Formats and the slice size go in first, then
 * `start` installs the source and initializes, then `render` may be called repeatedly; a format
 * change after `start` is refused by the unit. What the unit reports lands in the shared
 * ZvAuHostRecorder, which a test reads directly.
 */
#pragma once

// A host of our own for the Audio Unit shell over the stand-in layer: makes an instance as a host does
// (construct, PostConstructor), sets formats and the slice size, connects a sine source, initializes,
// renders blocks and reads properties and parameters through the dispatcher.

#include "mac/au/ZvShellAU.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

class AuTestHost
{
public:
    // The recorder is cleared before the unit exists, so notices sent during construction are
    // kept. Because the recorder is shared, making a second host also wipes what was recorded for
    // the first.
    AuTestHost()
    {
        ZvAuHostRecorder::instance().clear();
        unit = std::make_unique<ZvShellAU>(nullptr);
        unit->PostConstructor();
    }

    ZvShellAU& au() { return *unit; }

    // Starts from the current input format and changes just the channel count, so the sample rate
    // survives. The output is set after the input has accepted; if the output then fails, the
    // input keeps the new count.
    OSStatus setChannels(UInt32 channels)
    {
        AudioStreamBasicDescription format = unit->Input(0)->GetStreamFormat();
        format.mChannelsPerFrame = channels;
        OSStatus status = unit->DispatchSetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0,
                                                    &format, sizeof format);
        if (status == noErr)
            status = unit->DispatchSetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format,
                                               sizeof format);
        return status;
    }

    OSStatus setSampleRate(double rate)
    {
        OSStatus status = noErr;
        for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
            if (status == noErr)
                status = unit->DispatchSetProperty(kAudioUnitProperty_SampleRate, scope, 0, &rate, sizeof rate);
        return status;
    }

    OSStatus setMaxFrames(UInt32 frames)
    {
        return unit->DispatchSetProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                                         &frames, sizeof frames);
    }

    // Connects a sine of `hz` (amplitude 0.5) to the main input and initializes.
    OSStatus start(double hz = 55.0)
    {
        // The lambda holds `this`, so the host has to stay at the same address for as long as the
        // unit can pull input.
        unit->Input(0)->SetSource([this, hz](AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32 frames,
                                             AudioBufferList& list) {
            // The rate is read on each pull, so `hz` stays right whatever rate was set. At 44100
            // and 55 Hz a period is about 802 frames, longer than a 512-frame block, so the phase
            // must carry over from block to block.
            const double rate = unit->GetSampleRate();
            // The position advances per frame and not per channel, which gives the channels
            // identical samples.
            for (UInt32 i = 0; i < frames; ++i, ++sourcePosition)
                for (UInt32 c = 0; c < list.mNumberBuffers; ++c)
                    static_cast<float*>(list.mBuffers[c].mData)[i] =
                        float(0.5 * std::sin(2.0 * M_PI * hz * double(sourcePosition) / rate));
            return noErr;
        });
        return unit->DispatchInitialize();
    }

    // Renders one block; the output channels land in `output`.
    OSStatus render(UInt32 frames, AudioUnitRenderActionFlags flags = 0)
    {
        // The silence flag is raised before the call so that a test can see whether the unit took
        // it down.
        lastFlags = flags | kAudioUnitRenderAction_OutputIsSilence;
        AudioTimeStamp stamp;
        stamp.mSampleTime = double(renderedFrames);
        const OSStatus status = unit->DispatchRender(lastFlags, stamp, frames);
        // Time moves on even when the render failed, so the next stamp still follows this block.
        // With 512-frame blocks the stamps are 0, 512, 1024.
        renderedFrames += frames;
        const UInt32 channels = unit->Output(0)->GetStreamFormat().mChannelsPerFrame;
        output.assign(channels, {});
        for (UInt32 c = 0; c < channels; ++c)
            output[c].assign(unit->Output(0)->GetChannel(c), unit->Output(0)->GetChannel(c) + frames);
        return status;
    }

    // The id type takes four characters and the closing zero. The status is dropped; the odd start
    // value makes a read that wrote nothing stand out.
    float get(const char (&id)[5])
    {
        AudioUnitParameterValue value = -12345.0f;
        AudioUnitGetParameter(unit.get(), zvAuCode(id), kAudioUnitScope_Global, 0, &value);
        return value;
    }

    OSStatus set(const char (&id)[5], float value)
    {
        return unit->DispatchSetParameter(zvAuCode(id), kAudioUnitScope_Global, 0, value, 0);
    }

    // The host's text of a value; "<null>" for a null string.
    std::string text(const char (&id)[5], float value, OSStatus* status = nullptr)
    {
        AudioUnitParameterStringFromValue record {zvAuCode(id), &value, nullptr};
        UInt32 size = sizeof record;
        const OSStatus s = unit->DispatchGetProperty(kAudioUnitProperty_ParameterStringFromValue,
                                                     kAudioUnitScope_Global, 0, &record, size);
        if (status != nullptr)
            *status = s;
        // The text is copied out before the string is released.
        const std::string answer = record.outString != nullptr ? zvCFStringText(record.outString) : "<null>";
        CFRelease(record.outString);
        return answer;
    }

    // After a success the caller must release `cfNameString`.
    AudioUnitParameterInfo info(const char (&id)[5], OSStatus* status = nullptr)
    {
        AudioUnitParameterInfo result {};
        UInt32 size = sizeof result;
        const OSStatus s = unit->DispatchGetProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                                                     zvAuCode(id), &result, size);
        if (status != nullptr)
            *status = s;
        return result;
    }

    // One vector per channel, replaced by each render; check the returned status before trusting
    // the contents.
    std::vector<std::vector<float>> output;
    AudioUnitRenderActionFlags lastFlags = 0;

private:
    std::unique_ptr<ZvShellAU> unit;
    UInt64 sourcePosition = 0;
    UInt64 renderedFrames = 0;
};

// Sums in double to keep precision over long blocks, and gives 0 for no samples instead of
// dividing by zero. A sine of amplitude 0.5 over whole periods gives about 0.354.
inline double rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}
