/*
 * Gives tests a plug-in instance to call directly, so that its output can be compared sample by
 * sample with a hosted one. A block from testSignal goes through process, and maxDifference
 * reduces two outputs to their largest gap. The instance keeps its DSP state from one process call
 * to the next, so both sides must get the same blocks in the same order; reset starts the instance
 * afresh.
 */
#pragma once

// The product plug-in driven in the test's own process, set up the way the VST2 shell sets up its plug-in
// (reset, activate, reset at the host rate), and a test signal whose loud start moves both followers.

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInType.h"
#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zvtest
{
struct Block
{
    std::vector<std::vector<float>> channels;
    explicit Block(int count, int frames, float fill = 0.0f) : channels(std::size_t(count), std::vector<float>(std::size_t(frames), fill)) {}
    float* operator[](int c) { return channels[std::size_t(c)].data(); }
};

inline Block testSignal(int channels, int frames, int block, double rate)
{
    Block b(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
        {
            // Time counts from block 0, so successive blocks join without a phase jump: with 256
            // frames, block 4 starts at sample 1024, which is also where the level falls from 0.8
            // to 0.2.
            const double t = double(block * frames + i) / rate;
            b[c][i] = float((block < 4 ? 0.8 : 0.2) * std::sin(2.0 * M_PI * 110.0 * t + c));
        }
    return b;
}

class GroltReference
{
public:
    GroltReference(int channels, double rate) : rate(rate), group(createGroltPlugInTypeGroup(&environment))
    {
        // One channel takes type 0 of the group, two channels type 1.
        plugIn = group->getType(channels - 1)->instantiatePlugIn(&environment, &host);
        plugIn->setProcessingHost(&host);
        plugIn->createDspState();
        reset();
        plugIn->activate();
        host.setSampleRate(rate);
        reset();
    }
    ~GroltReference()
    {
        // The instance goes before the group whose type made it.
        plugIn->destroy();
        delete group;
    }
    GroltReference(const GroltReference&) = delete;
    GroltReference& operator=(const GroltReference&) = delete;

    void reset()
    {
        plugIn->setSampleRate(rate);
        plugIn->flushAllParameters();
        plugIn->syncCoefficientQueue();
        plugIn->resetDspState();
    }
    // setParameterValue takes the plain value, so the plug-in's own mapping converts first.
    void setNormalized(int index, double value) { plugIn->setParameterValue(index, plugIn->normalizedToValue(index, value)); }
    int indexOf(const std::string& name) const
    {
        for (int i = 0; i < plugIn->getNumParameters(); ++i)
            if (name == plugIn->getParameterNamePtr(i))
                return i;
        return -1;
    }
    // Processes `in` and returns the output.
    Block process(Block in)
    {
        const int n = int(in.channels.size());
        const int frames = int(in.channels[0].size());
        Block out(n, frames);
        // The pointers lead into the by-value copy of the input, so the caller's block stays
        // untouched. In mono the second channel pointers are null.
        float* ins[3] = {in[0], n == 2 ? in[1] : nullptr, nullptr};
        float* outs[2] = {out[0], n == 2 ? out[1] : nullptr};
        plugIn->processReplacing({frames, n, 0, ins}, {frames, n, 0, outs});
        return out;
    }

    double rate;
    // Declared before `group`, because members initialise in declaration order and the group is
    // created with this object's address.
    VekPlugInEnvironment environment;
    ZvShellPlugInProcessingHost host{nullptr};
    IVekPlugInTypeGroup* group;
    IVekPlugIn* plugIn = nullptr;
};

inline double maxDifference(const Block& a, const Block& b, int channels)
{
    double worst = 0.0;
    for (int c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < a.channels[std::size_t(c)].size(); ++i)
            worst = std::max(worst, std::abs(double(a.channels[std::size_t(c)][i]) - double(b.channels[std::size_t(c)][i])));
    return worst;
}
}
