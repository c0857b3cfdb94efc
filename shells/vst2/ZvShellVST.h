#pragma once

// The product's VST2 shell: the product's type group, the choice of the mono or stereo type from the
// negotiated input channels, the reset operations and the answer to the host's question for the VST3 class
// id. Threads as ZvShellVSTEffectBase.

#include "shells/vst2/ZvShellVSTEffectBase.h"

class ZvShellVST : public ZvShellVSTEffectBase
{
public:
    explicit ZvShellVST(Zv::Vst2::HostCallback host);
    ~ZvShellVST() override = default;

    std::intptr_t vendorSpecific(std::int32_t lArg, std::intptr_t lArg2, void* ptr, float opt) override;
    void syncCoefficientQueue() override;
    std::int32_t returnsFalse() override { return 0; }
    void resetPlugIn() override;
    void selectPlugInForChannels() override;
    void resetProcessing() override;

    // The plug-in type index in use (0 mono, 1 stereo; -1 none).
    std::int32_t getTypeIndex() const { return typeIndex; }

private:
    std::int32_t typeIndex = -1;
};

// Creates a shell with its first plug-in for a host; null when it cannot be made. Host's loading thread.
ZvShellVST* createEffectInstance(Zv::Vst2::HostCallback host);
