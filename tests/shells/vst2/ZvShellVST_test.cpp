// The VST2 shell driven in this process through its effect record, with a host callback of the test's own:
// what the binary interface does not show from outside.
#include "shells/vst2/ZvShellVST.h"
#include "tests/shells/vst2/GroltReference.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zv::Vst2;

namespace
{
constexpr int kFrames = 256;
constexpr float kRate = 48000.0f;

TimeInfo hostTime{};
bool giveTime = false;

std::intptr_t testHost(Effect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    if (opcode == HostOpcode::version)
        return kVstVersion;
    if (opcode == HostOpcode::getTime)
        return giveTime ? reinterpret_cast<std::intptr_t>(&hostTime) : 0;
    return 0;
}

struct ShellCloser
{
    void operator()(ZvShellVST* shell) const
    {
        Effect* e = shell->getEffect();
        e->dispatcher(e, EffectOpcode::close, 0, 0, nullptr, 0.0f);
    }
};
using Shell = std::unique_ptr<ZvShellVST, ShellCloser>;

Shell started(int channels = 2)
{
    Shell shell(createEffectInstance(&testHost));
    Effect* e = shell->getEffect();
    e->dispatcher(e, EffectOpcode::setSampleRate, 0, 0, nullptr, kRate);
    // A large block keeps the watchdog quiet however slowly the test runs.
    e->dispatcher(e, EffectOpcode::setBlockSize, 0, 1 << 22, nullptr, 0.0f);
    e->dispatcher(e, EffectOpcode::open, 0, 0, nullptr, 0.0f);
    ZvVst2Arrangement arrangement(channels);
    e->dispatcher(e, EffectOpcode::setSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(arrangement.get()),
                  arrangement.get(), 0.0f);
    e->dispatcher(e, EffectOpcode::mainsChanged, 0, 1, nullptr, 0.0f);
    return shell;
}

zvtest::Block run(ZvShellVST& shell, zvtest::Block in)
{
    zvtest::Block out(2, kFrames);
    float* ins[2] = {in[0], in[int(in.channels.size()) - 1]};
    float* outs[2] = {out[0], out[1]};
    Effect* e = shell.getEffect();
    e->processReplacing(e, ins, outs, kFrames);
    return out;
}
}

TEST(ZvShellVST, ShortensParameterNamesUntilTheyFit)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Osc 1 Attack Frequency", "Osc1Att"}, {"Output Gain", "OutptGn"}, {"AB Blend", "ABBlend"},
        {"Wet/Dry", "Wet/Dry"},                {"Big Compressor", "Big Cmp"}, {"Compressor Threshold", "CmpThrs"},
        {"Master Bypass", "MstrByp"},          {"", ""}};
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(shortenParameterName(name, 7), shown) << name;
}

TEST(ZvShellVST, WatchdogLimit)
{
    EXPECT_DOUBLE_EQ(ZvShellVSTEffectBase::watchdogLimitSeconds(512, 48000.0f), 0.1);
    EXPECT_NEAR(ZvShellVSTEffectBase::watchdogLimitSeconds(8192, 44100.0f), 0.3715, 1e-4);
    EXPECT_DOUBLE_EQ(ZvShellVSTEffectBase::watchdogLimitSeconds(512, 0.0f), 0.1);
}

TEST(ZvShellVST, TempoComesFromAValidTimeRecordOnly)
{
    auto shell = started();
    struct Case
    {
        bool give;
        double tempo;
        std::int32_t flags;
        double expected;
    };
    const Case cases[] = {{false, 0.0, 0, 120.0},
                          {true, 98.0, TimeFlags::tempoValid | TimeFlags::ppqPosValid, 98.0},
                          {true, 98.0, TimeFlags::ppqPosValid, 120.0},
                          {true, 0.0, TimeFlags::tempoValid, 120.0}};
    for (const Case& c : cases)
    {
        giveTime = c.give;
        hostTime = TimeInfo{};
        hostTime.tempo = c.tempo;
        hostTime.flags = c.flags;
        run(*shell, zvtest::testSignal(2, kFrames, 0, kRate));
        EXPECT_DOUBLE_EQ(shell->queryHostTime(), c.expected) << c.tempo << " flags " << c.flags;
        VekTransportRecord record{};
        record.flags = kVekRequestTempo;
        shell->getEnvironment().updateTransport(record);
        EXPECT_DOUBLE_EQ(record.tempo, c.expected);
    }
    giveTime = false;
}

TEST(ZvShellVST, AWatchdogResetLandsAtTheStartOfTheNextBlock)
{
    auto shell = started();
    zvtest::GroltReference reference(2, kRate);
    for (int b = 0; b < 6; ++b)
        run(*shell, zvtest::testSignal(2, kFrames, b, kRate));
    // The audio thread went quiet: the watchdog's reset designs now; the DSP state resets with the next block,
    // which must then sound like the first block of a fresh plug-in.
    shell->resetProcessing();
    for (int b = 0; b < 3; ++b)
    {
        const auto in = zvtest::testSignal(2, kFrames, b, kRate);
        EXPECT_LT(zvtest::maxDifference(run(*shell, in), reference.process(in), 2), 1e-6) << b;
    }
}
