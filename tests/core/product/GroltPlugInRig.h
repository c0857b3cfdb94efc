#pragma once

// One product plug-in as a shell holds it: environment, in-process processing host, type group, the type
// of the wanted layout and the plug-in attached to the host, with the reset sequence and block rendering.

#include "core/framework/VekPlugInEnvironment.h"
#include "core/product/ZvGrolt_PlugIn.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"
#include "core/text/ZvTextUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace grolttest
{
using Channels = std::vector<std::vector<float>>;

class PlugInRig
{
public:
    // channels: 1 mono ('GRT1'), 2 stereo ('GRT2').
    explicit PlugInRig(int channels) : channelCount(channels)
    {
        type = group->getType(channels - 1);
        plugIn = dynamic_cast<ZvGrolt_PlugIn*>(type->instantiatePlugIn(&environment, nullptr));
        // The shells attach their embedded host directly.
        if (plugIn != nullptr)
            plugIn->setProcessingHost(&host);
    }
    ~PlugInRig()
    {
        if (plugIn != nullptr)
            plugIn->destroy();
    }
    PlugInRig(const PlugInRig&) = delete;
    PlugInRig& operator=(const PlugInRig&) = delete;

    // What the shells run after every setup change.
    void resetSequence(double rate)
    {
        plugIn->setSampleRate(rate);
        plugIn->flushAllParameters();
        plugIn->syncCoefficientQueue();
        plugIn->resetDspState();
    }
    // Prepare processing: state and queue, then the reset sequence.
    void prepare(double rate)
    {
        ASSERT_EQ(plugIn->createDspState(), 0);
        resetSequence(rate);
    }

    void set(const char (&id)[5], double value) { setById(fourCC(id), value); }
    void setById(std::uint32_t id, double value) { ASSERT_GE(plugIn->setParameterValueById(id, value), 0); }

    // Runs the input through processReplacing in blocks; separate output buffers.
    Channels render(const Channels& input, int blockSize = 256)
    {
        Channels output(input.size(), std::vector<float>(input[0].size(), 0.0f));
        const int total = static_cast<int>(input[0].size());
        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min(blockSize, total - start);
            std::vector<float*> in, out;
            for (std::size_t c = 0; c < input.size(); ++c)
            {
                in.push_back(const_cast<float*>(input[c].data()) + start);
                out.push_back(output[c].data() + start);
            }
            VekBufferDescriptor inputs{n, static_cast<int>(in.size()), 0, in.data()};
            VekBufferDescriptor outputs{n, static_cast<int>(out.size()), 0, out.data()};
            plugIn->processReplacing(inputs, outputs);
        }
        return output;
    }

    Channels constant(float level, double seconds, double rate) const
    {
        return Channels(std::size_t(channelCount), std::vector<float>(std::size_t(seconds * rate), level));
    }

    int channelCount;
    VekPlugInEnvironment environment;
    ZvShellPlugInProcessingHost host{&environment};
    std::unique_ptr<IVekPlugInTypeGroup> group{createGroltPlugInTypeGroup(&environment)};
    IVekPlugInType* type = nullptr;
    ZvGrolt_PlugIn* plugIn = nullptr;
};
}
