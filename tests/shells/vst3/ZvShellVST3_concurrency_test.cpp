// The shell's process() on an audio thread of its own, in real time and offline, while UI-side threads make
// the calls a host and an editor make meanwhile: parameter sets and reads, texts, state saves and restores,
// editor edits, an editor's meter reads while the DSP resets. Under ThreadSanitizer none of it may race; the
// output stays finite. And the order: a value process() hands on is not applied after a newer change of the
// editor or the plug-in.
#include "shells/vst3/ZvShellVST3.h"

#include "shells/common/ZvModuleMessageThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// A host's queue with one point; the shell only reads it.
class OnePointQueue final : public IParamValueQueue
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& v) override
    {
        if (index != 0)
            return kResultFalse;
        offset = 0;
        v = value;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }

    ParamID id = 0;
    ParamValue value = 0.0;
};

class Changes final : public IParameterChanges
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getParameterCount() override { return int32(queues.size()); }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < int32(queues.size()) ? &queues[size_t(index)] : nullptr;
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override { return nullptr; }

    std::vector<OnePointQueue> queues;
};

// A stereo block of 64 samples of a sine, with a queue for each of `ids`.
struct StereoBlock
{
    explicit StereoBlock(std::vector<ParamID> ids)
    {
        for (int c = 0; c < 2; ++c)
        {
            in[c].assign(kFrames, 0.0f);
            out[c].assign(kFrames, 0.0f);
            for (int i = 0; i < kFrames; ++i)
                in[c][size_t(i)] = 0.5f * float(std::sin(0.05 * i + c));
            inPtr[c] = in[c].data();
            outPtr[c] = out[c].data();
        }
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inPtr;
        outBus.channelBuffers32 = outPtr;
        changes.queues.resize(ids.size());
        for (size_t q = 0; q < ids.size(); ++q)
            changes.queues[q].id = ids[q];
        data.numSamples = kFrames;
        data.symbolicSampleSize = kSample32;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;
    }
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;

    static constexpr int kFrames = 64;
    std::vector<float> in[2], out[2];
    float* inPtr[2] = {};
    float* outPtr[2] = {};
    AudioBusBuffers inBus{}, outBus{};
    Changes changes;
    ProcessData data{};
};

int indexOf(IVekPlugIn& p, const char* name)
{
    for (int i = 0; i < p.getNumParameters(); ++i)
        if (std::string(p.getParameterNamePtr(i)) == name)
            return i;
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

std::vector<std::uint8_t> stateOf(ZvShellVST3& shell)
{
    MemoryStream stream;
    EXPECT_EQ(shell.getState(&stream), kResultOk);
    return stream.data();
}

void start(ZvShellVST3& shell, int32 mode)
{
    ProcessSetup setup{mode, kSample32, 256, 48000.0};
    ASSERT_EQ(shell.setupProcessing(setup), kResultOk);
    ASSERT_EQ(shell.setActive(true), kResultOk);
    ASSERT_EQ(shell.setProcessing(true), kResultOk);
}

void stop(ZvShellVST3& shell)
{
    shell.setProcessing(false);
    shell.setActive(false);
}
}

TEST(ZvShellVST3Concurrency, ProcessInEitherModeRacesNoUiSideCall)
{
    ZvShellVST3* shell = new ZvShellVST3();
    ASSERT_EQ(shell->initialize(nullptr), kResultOk);
    IVekPlugIn& p = *shell->getPlugIn();
    const int gain = indexOf(p, "Output Gain");
    const int wet = indexOf(p, "Wet/Dry");
    const int frequency = indexOf(p, "Osc 1 Attack Frequency");
    const int release = indexOf(p, "Envelope Release");
    const std::uint32_t releaseId = p.getParameterId(release);
    const auto saved = stateOf(*shell);

    for (const int32 mode : {int32(kRealtime), int32(kOffline)})
    {
        SCOPED_TRACE(mode == kRealtime ? "real time" : "offline");
        start(*shell, mode);
        std::atomic<int> uiRunning{4};
        std::atomic<bool> badOutput{false};

        std::thread audio([&] {
            StereoBlock block({ParamID(frequency), ParamID(gain)});
            Changes& changes = block.changes;
            ProcessData& data = block.data;
            std::vector<float>* out = block.out;
            // At least a few hundred blocks, and on until the UI side is done.
            for (int n = 0; n < 300 || uiRunning.load() > 0; ++n)
            {
                changes.queues[0].value = double(n % 97) / 96.0;
                changes.queues[1].value = double(n % 31) / 30.0;
                shell->process(data);
                // The host stops and starts processing on its audio thread: the DSP resets at the next block.
                if (n % 50 == 49)
                {
                    shell->setProcessing(false);
                    shell->setProcessing(true);
                }
                for (int c = 0; c < 2; ++c)
                    for (const float v : out[c])
                        if (!std::isfinite(v))
                            badOutput.store(true);
            }
        });

        std::thread host([&] {
            String128 text{};
            for (int i = 0; i < 300; ++i)
            {
                shell->setParamNormalized(ParamID(gain), double(i % 50) / 49.0);
                shell->setParamNormalized(ParamID(frequency), double(i % 13) / 12.0);
                shell->getParamNormalized(ParamID(frequency));
                shell->getParamStringByValue(ParamID(gain), 0.25, text);
            }
            uiRunning.fetch_sub(1);
        });
        std::thread states([&] {
            for (int i = 0; i < 60; ++i)
            {
                const auto bytes = i % 2 == 0 ? stateOf(*shell) : saved;
                MemoryStream stream(bytes.data(), int64(bytes.size()));
                EXPECT_EQ(shell->setState(&stream), kResultOk);
            }
            uiRunning.fetch_sub(1);
        });
        std::thread editor([&] {
            for (int i = 0; i < 300; ++i)
            {
                // The editor's calls come from the message thread, under the lock its dispatches hold.
                Zv::ZvModuleMessageThread::ScopedUiLock lock;
                shell->uiPerformEdit(releaseId, 5.0 + double(i % 100) * 9.0);
                shell->uiPerformEdit(std::uint32_t(wet), double(i % 101));
            }
            uiRunning.fetch_sub(1);
        });

        std::thread meters([&] {
            for (int i = 0; i < 300; ++i)
            {
                // An open editor's meter tick.
                Zv::ZvModuleMessageThread::ScopedUiLock lock;
                p.updateMeters();
            }
            uiRunning.fetch_sub(1);
        });

        host.join();
        states.join();
        editor.join();
        meters.join();
        audio.join();
        EXPECT_FALSE(badOutput.load());
        stop(*shell);
    }
    shell->terminate();
    shell->release();
}

// A block carries the host's echo of an edit (Wet/Dry 20 % into B); before the message side takes it, the
// editor selects A (80 %), and a value typed after the next echo goes in: neither is undone by the echo.
TEST(ZvShellVST3Concurrency, AValueProcessHandedOnBeforeANewerChangeIsNotApplied)
{
    ZvShellVST3* shell = new ZvShellVST3();
    ASSERT_EQ(shell->initialize(nullptr), kResultOk);
    IVekPlugIn& p = *shell->getPlugIn();
    const int wet = indexOf(p, "Wet/Dry");
    start(*shell, kRealtime);
    Zv::ZvModuleMessageThread::ScopedUiLock lock;

    StereoBlock block({ParamID(wet)});
    // One block on an audio thread of its own (the shell calls the host only from other threads).
    const auto echo = [&](double normalized) {
        block.changes.queues[0].value = normalized;
        std::thread audio([&] { EXPECT_EQ(shell->process(block.data), kResultOk); });
        audio.join();
    };

    shell->uiPerformEdit(std::uint32_t(wet), 80.0);
    p.selectSnapshot(0, 1); // A (and the empty B) take 80 %
    p.selectSnapshot(1, 2); // B, kept
    shell->uiPerformEdit(std::uint32_t(wet), 20.0);
    echo(0.2);
    p.selectSnapshot(0, 1);
    EXPECT_NEAR(shell->getParamNormalized(ParamID(wet)), 0.8, 1e-6) << "the echo of 20 % overwrote A";
    p.selectSnapshot(1, 1);
    p.selectSnapshot(0, 1);
    EXPECT_NEAR(shell->getParamNormalized(ParamID(wet)), 0.8, 1e-6) << "A keeps the echo of 20 %";

    echo(0.8);
    shell->uiPerformEdit(std::uint32_t(wet), 43.0);
    EXPECT_NEAR(shell->getParamNormalized(ParamID(wet)), 0.43, 1e-6) << "the echo of 80 % overwrote the typed 43 %";
    stop(*shell);
    shell->terminate();
    shell->release();
}
