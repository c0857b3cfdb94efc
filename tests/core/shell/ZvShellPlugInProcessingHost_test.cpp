// The in-process processing host: remote blocks with overflow-safe ranges, slots and their notices, meter
// and analysis requests turned into messages to the plug-in, the block heap's merges; and the DSP IO
// connection controller's meter reads through the host.

#include "core/framework/VekStatus.h"
#include "core/framework/ZvIOConnectionControllers.h"
#include "core/messaging/DspMessage.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"
#include "tests/core/LogIntoTempFolder.h"
#include "tests/core/NullFrameworkObjects.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using hosttest::RecordingPlugIn;

// Collects the debug log's written lines through its second output.
class LogCapture
{
public:
    // The log keeps one second output, so a capture takes it over for its whole lifetime. The
    // destructor sets no output rather than an earlier one, which means that captures must not be
    // nested.
    LogCapture() : stream(std::tmpfile()) { setLogSecondOutput(stream, 0); }
    ~LogCapture()
    {
        // The log must let go of the stream before it is closed, or later log lines would go to a
        // closed file.
        setLogSecondOutput(nullptr, 0);
        std::fclose(stream);
    }
    // A copy would close the same stream a second time.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text()
    {
        // A stream opened for both directions needs a flush or a seek between writing and reading.
        // Starting at the front makes each call return the whole text since construction.
        std::fflush(stream);
        std::rewind(stream);
        std::string all;
        char chunk[256];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0)
            all.append(chunk, got);
        // Going back to the end lets the log write on after the lines already read.
        std::fseek(stream, 0, SEEK_END);
        return all;
    }

private:
    std::FILE* stream;
};

// Records the environment's notices in order.
class RecordingEnvironment : public hosttest::NullEnvironment
{
public:
    void sampleRateChanged(IVekPlugIn* plugIn, const double& rate) override
    {
        // The cast to int keeps the notice short, "rate 48000 first" instead of six decimals after
        // the rate.
        notices.push_back("rate " + std::to_string(static_cast<int>(rate)) + " " + nameOf(plugIn));
    }
    void blockSizeChanged(IVekPlugIn* plugIn, int size) override
    {
        notices.push_back("block " + std::to_string(size) + " " + nameOf(plugIn));
    }
    static std::string nameOf(IVekPlugIn* plugIn) { return plugIn->getName(0); }

    std::vector<std::string> notices;
};

// A host whose slot table accepts plug-ins (the shipped host has a maximum of 0, so its table stays empty).
class OpenHost : public ZvShellPlugInProcessingHost
{
public:
    using ZvShellPlugInProcessingHost::ZvShellPlugInProcessingHost;
    // The answer of the base's hook replaces the capacity check, and instantiatePlugIn then goes
    // on to fill a slot.
    int TestInstantiatePlugIn(IVekPlugIn*) override { return testInstantiateHook(); }
    // Keeps the slot index of each removal that reaches the hook. The 0 returned here is what
    // removePlugIn hands back as its own status.
    int onPlugInRemoved(int slotIndex, IVekPlugIn*) override
    {
        removedSlots.push_back(slotIndex);
        return 0;
    }
    std::vector<int> removedSlots;
};

// Copies the bytes out because a payload offset need not be aligned for a 32-bit read. The caller
// makes sure that offset + 4 lies within the payload; nothing is checked here.
std::uint32_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

// Reads as many bytes as a pointer has on this platform, under the same precondition as wordAt.
void* pointerAt(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    void* pointer = nullptr;
    std::memcpy(&pointer, bytes.data() + offset, sizeof pointer);
    return pointer;
}

TEST(ShellProcessingHost, FreshHostAnswersItsFixedResults)
{
    ZvShellPlugInProcessingHost host;
    EXPECT_STREQ(host.getClassName(), "ZvShellPlugInProcessingHost");
    EXPECT_STREQ(host.getHostInfoText(), "n/a");
    EXPECT_EQ(host.getSampleRate(), 44100.0);
    EXPECT_EQ(host.getPlugInCount(), 0);
    EXPECT_EQ(host.getStatusWord(), 0);
    EXPECT_EQ(host.getEnvironment(), nullptr);

    RecordingPlugIn plugIn;
    // Maximum 0, count 0: no slot is available, and the refusal is logged.
    LogCapture log;
    EXPECT_EQ(host.TestInstantiatePlugIn(&plugIn), kVekNoRemoteSlots);
    EXPECT_EQ(host.instantiatePlugIn(&plugIn, nullptr, 0), kVekNoRemoteSlots);
    // The logged 7 is the number of the status that the refused call returned. The search ends at
    // the opening bracket, so the text behind it is left open.
    EXPECT_NE(log.text().find("Error: Instantiate Plugin: TestInstantiatePlugIn returned 7 for Stand-in["),
              std::string::npos);
    // The refusal comes before the plug-in is given a host, so there is nothing to undo.
    EXPECT_TRUE(plugIn.attachments.empty());
    EXPECT_EQ(host.getPlugIn(0), nullptr);
    // A null plug-in is told apart from a full table: the table has no room here either, yet the
    // answer is not kVekNoRemoteSlots.
    EXPECT_EQ(host.instantiatePlugIn(nullptr, nullptr, 0), kVekNoSuchPlugIn);

    // The outboard channel answers "no host" and does nothing.
    const std::uint32_t word = 1;
    EXPECT_EQ(host.sendCoefficients(0, &plugIn, 0, 1, &word), kVekNoHost);
    EXPECT_EQ(host.sendMessage(0, &plugIn, 0, 1, &word), kVekNoHost);
    EXPECT_EQ(host.announceMeterRead(0, &plugIn, 0, 1, &word), kVekNoHost);
    EXPECT_TRUE(plugIn.messages.empty() && plugIn.coefficients.empty());

    std::FILE* stream = std::tmpfile();
    host.printState(stream);
    // A null stream is accepted and adds nothing. The 16 characters read below are the 15 of "Not
    // Implemented" and one line feed, from the first call alone.
    host.printState(nullptr);
    std::rewind(stream);
    // Zeroed, and read with one byte to spare, because fread adds no terminator.
    char text[32] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, stream), 16u);
    EXPECT_STREQ(text, "Not Implemented\n");
    std::fclose(stream);

    host.setFlag();
    EXPECT_EQ(host.getFlag(), 1);
    host.clearFlag();
    EXPECT_EQ(host.getFlag(), 0);
}

TEST(ShellProcessingHost, ArchitectureFollowsTheNoTargetFlag)
{
    ZvShellPlugInProcessingHost host;
    EXPECT_EQ(host.getRuntimeArchitecture(), kVekArchitectureNativeShell);
    EXPECT_EQ(host.getRuntimeArchitecture2(), kVekArchitectureNativeShell);
    host.setRunsWithoutCoefficientTarget(true);
    EXPECT_EQ(host.getRuntimeArchitecture(), kVekArchitectureNativeShellNoTarget);
    EXPECT_EQ(host.getRuntimeArchitecture2(), kVekArchitectureNativeShellNoTarget);
    // Clearing the flag brings the first answer back, so the architecture follows the current flag
    // and is not fixed by the first query.
    host.setRunsWithoutCoefficientTarget(false);
    EXPECT_EQ(host.getRuntimeArchitecture(), kVekArchitectureNativeShell);
}

// A 20-byte block holding 0, 1, 2 ... 19.
struct BlockFixture
{
    // The host has to be declared before the block, whose initializer already calls it.
    ZvShellPlugInProcessingHost host;
    VekRemoteBlock block = host.allocateRemoteBlock(20, "meters");

    BlockFixture()
    {
        std::array<std::uint8_t, 20> bytes{};
        // Each byte equals its offset, so a value read back tells where in the block it came from.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i);
        // A fatal ASSERT returns from its function and cannot be used in a constructor, hence
        // EXPECT.
        EXPECT_EQ(host.writeRemoteBlock(block, 0, 20, bytes.data()), kVekNoError);
    }
    // The destructor's body runs before the members are destroyed, so the host is still alive to
    // take the block back.
    ~BlockFixture() { host.freeRemoteBlock(block); }
};

TEST(ShellProcessingHost, RemoteBlockReadsTruncateAndRefuseBeyondTheEnd)
{
    struct Case
    {
        const char* name;
        std::uint32_t offset;
        std::uint32_t length;
        int status;
        std::size_t copied;
        bool logged;
    };
    // A read that starts within the block or right at its end succeeds with what is left: offset 8
    // leaves 20 - 8 = 12 bytes of the 16 wanted, and offset 20 leaves 0. Only a start beyond 20 is
    // an error. In the last row 8 + 0xFFFFFFFC wraps to 4, so comparing the 32-bit sum with 20
    // would wrongly take the range as fitting.
    const Case cases[] = {
        { "inside", 4, 8, kVekNoError, 8, false },
        { "whole block", 0, 20, kVekNoError, 20, false },
        { "runs past the end", 8, 16, kVekNoError, 12, true },
        { "starts at the end", 20, 4, kVekNoError, 0, true },
        { "starts beyond", 24, 16, kVekNotEnoughRemoteMemory, 0, true },
        // offset + length wraps to 8 in 32 bits.
        { "wrapping range", 0xFFFFFFF8u, 16, kVekNotEnoughRemoteMemory, 0, true },
        { "wrapping length", 8, 0xFFFFFFFCu, kVekNoError, 12, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlockFixture fixture;
        std::array<std::uint8_t, 32> out;
        // 0xEE is not among the block's values 0 to 19, and the buffer is longer than the block,
        // so a byte written past the expected count shows up.
        out.fill(0xEE);
        // Starts after the fixture is built, so only lines from the read below are captured.
        LogCapture log;
        EXPECT_EQ(fixture.host.readRemoteBlock(fixture.block, c.offset, c.length, out.data()), c.status);
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const std::uint8_t expected = i < c.copied ? static_cast<std::uint8_t>(c.offset + i) : 0xEE;
            ASSERT_EQ(out[i], expected) << "byte " << i;
        }
        // The message is expected for refused reads as well as shortened ones, so it does not tell
        // the two apart; the status does.
        EXPECT_EQ(log.text().find("Requested Length extends past remote block; truncating!\n") != std::string::npos,
                  c.logged);
    }
}

// Unlike a read, a write is never shortened: it fits as a whole or leaves the block as it was.
TEST(ShellProcessingHost, RemoteBlockWritesThatDoNotFitCopyNothing)
{
    struct Case
    {
        const char* name;
        std::uint32_t offset;
        std::uint32_t length;
        int status;
    };
    // The first row ends exactly at the block's end, 12 + 8 = 20, and is still allowed. In the
    // last row 4 + 0xFFFFFFFF wraps to 3, which must not pass for a range that fits.
    const Case cases[] = {
        { "inside", 12, 8, kVekNoError },
        { "runs past the end", 8, 16, kVekNotEnoughRemoteMemory },
        { "starts beyond", 24, 1, kVekNotEnoughRemoteMemory },
        { "wrapping range", 0xFFFFFFF8u, 16, kVekNotEnoughRemoteMemory },
        { "wrapping length", 4, 0xFFFFFFFFu, kVekNotEnoughRemoteMemory },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlockFixture fixture;
        // The source holds 64 bytes, far fewer than the wrapping length asks for, so the refusal
        // has to come before any copying.
        std::vector<std::uint8_t> source(64, 0xAB);
        EXPECT_EQ(fixture.host.writeRemoteBlock(fixture.block, c.offset, c.length, source.data()), c.status);
        std::array<std::uint8_t, 20> back{};
        // Reads the whole block back, so a stray byte outside the requested range would be found
        // too.
        ASSERT_EQ(fixture.host.readRemoteBlock(fixture.block, 0, 20, back.data()), kVekNoError);
        for (std::uint32_t i = 0; i < 20; ++i)
        {
            // The sum is only reached for the row that succeeded, where it cannot wrap.
            const bool written = c.status == kVekNoError && i >= c.offset && i < c.offset + c.length;
            ASSERT_EQ(back[i], written ? 0xAB : i) << "byte " << i;
        }
    }
}

TEST(ShellProcessingHost, BlocksTheHostDidNotAllocateAreRefused)
{
    ZvShellPlugInProcessingHost host;
    // The name is optional; a block without one works like the others.
    VekRemoteBlock unnamed = host.allocateRemoteBlock(8, nullptr);
    ASSERT_NE(unnamed, nullptr);
    VekRemoteBlock freed = host.allocateRemoteBlock(8, "gone");
    host.freeRemoteBlock(freed);
    host.freeRemoteBlock(freed);   // a second free is ignored
    host.freeRemoteBlock(nullptr); // so is a block that never was

    std::uint8_t bytes[8] = {};
    std::uint8_t stranger[8] = {};
    // A handle has to be the exact start of a live block. The three tried are a block already
    // freed, memory that never came from the host, and an address one byte into a live block.
    for (VekRemoteBlock block : { freed, static_cast<VekRemoteBlock>(stranger),
                                  static_cast<VekRemoteBlock>(static_cast<std::uint8_t*>(unnamed) + 1) })
    {
        // An unknown block answers kVekNoHost, whereas a bad range in a known block answers
        // kVekNotEnoughRemoteMemory.
        EXPECT_EQ(host.writeRemoteBlock(block, 0, 1, bytes), kVekNoHost);
        EXPECT_EQ(host.readRemoteBlock(block, 0, 1, bytes), kVekNoHost);
    }
    // The live block still takes its full 8 bytes, so the ignored frees and the refused handles
    // did it no harm.
    EXPECT_EQ(host.writeRemoteBlock(unnamed, 0, 8, bytes), kVekNoError);
    host.freeRemoteBlock(unnamed);
}

TEST(ShellProcessingHost, SampleRateChangesOnlyWhenItDiffersAndIsUsable)
{
    ZvShellPlugInProcessingHost host;
    host.setSampleRate(44100.0);
    EXPECT_EQ(host.getSampleRate(), 44100.0);
    host.setSampleRate(96000.0);
    EXPECT_EQ(host.getSampleRate(), 96000.0);
    // NaN compares unequal to every value, so a check for a changed rate alone would let it
    // through. Each refused value leaves the last good rate in place.
    for (double unusable : { 0.0, -48000.0, std::nan(""), std::numeric_limits<double>::infinity() })
    {
        host.setSampleRate(unusable);
        EXPECT_EQ(host.getSampleRate(), 96000.0) << unusable;
    }
}

TEST(ShellProcessingHost, SlotsNotifyTheirPlugInsAndFreeSlotsAreReused)
{
    // The environment and the plug-ins are declared outside the inner scope because the host's
    // destructor still calls the plug-ins, and their records are read after it.
    RecordingEnvironment environment;
    RecordingPlugIn first;
    RecordingPlugIn second;
    RecordingPlugIn third;
    first.name = "first";
    second.name = "second";
    third.name = "third";
    {
        OpenHost host(&environment);
        EXPECT_EQ(host.getEnvironment(), &environment);
        ASSERT_EQ(host.instantiatePlugIn(&first, nullptr, 0), kVekNoError);
        ASSERT_EQ(host.instantiatePlugIn(&second, nullptr, 0), kVekNoError);
        EXPECT_EQ(host.getPlugInCount(), 2);
        EXPECT_EQ(host.getPlugIn(0), &first);
        EXPECT_EQ(host.getPlugIn(1), &second);
        ASSERT_EQ(first.attachments.size(), 1u);
        // Each entry is a host pointer the plug-in was handed; a null entry means it was detached.
        EXPECT_EQ(first.attachments[0], &host);

        // One below the first slot, one past the last used slot and one far outside: each answers
        // null or 0 instead of reaching into the table.
        for (int outside : { -1, 2, 1000 })
        {
            EXPECT_EQ(host.getPlugIn(outside), nullptr) << outside;
            EXPECT_EQ(host.getPlugInSlotRecord(outside), 0) << outside;
        }
        // The slot record is the plug-in's own value, and it decides below how removePlugIn
        // answers. The first plug-in is left without one on purpose.
        second.record = 1;
        EXPECT_EQ(host.getPlugInSlotRecord(1), 1);

        host.setSampleRate(48000.0);
        // The repeated rate sends nothing, so the list below has one rate notice for each plug-in,
        // not two.
        host.setSampleRate(48000.0);
        host.setBlockSize(256);
        // Notices go out in slot order, and both plug-ins hear of the rate before either hears of
        // the block size.
        EXPECT_EQ(environment.notices, (std::vector<std::string>{ "rate 48000 first", "rate 48000 second",
                                                                   "block 256 first", "block 256 second" }));
        EXPECT_EQ(first.rates, std::vector<double>{ 48000.0 });
        EXPECT_EQ(second.blockSizes, std::vector<int>{ 256 });

        // Without a slot record the plug-in is still detached, but the answer is "no such plug-in".
        EXPECT_EQ(host.removePlugIn(&first), kVekNoSuchPlugIn);
        EXPECT_EQ(first.attachments.back(), nullptr);
        EXPECT_EQ(host.getPlugInCount(), 1);
        // Slot 1 stays reachable although the count is now 1.
        EXPECT_EQ(host.getPlugIn(0), nullptr);
        EXPECT_EQ(host.getPlugIn(1), &second);
        EXPECT_EQ(host.getPlugInSlotRecord(0), 0);

        // The new plug-in takes the hole at slot 0 instead of slot 2, and the second plug-in keeps
        // its index.
        ASSERT_EQ(host.instantiatePlugIn(&third, nullptr, 0), kVekNoError);
        EXPECT_EQ(host.getPlugIn(0), &third);
        EXPECT_EQ(host.getPlugInCount(), 2);

        // With its slot record the removal runs the hook and answers its status.
        EXPECT_EQ(host.removePlugIn(&second), kVekNoError);
        // Only slot 1 is listed: the earlier removal from slot 0, without a slot record, did not
        // run the hook.
        EXPECT_EQ(host.removedSlots, std::vector<int>{ 1 });
        EXPECT_EQ(second.attachments.back(), nullptr);
        // Once out of its slot, a plug-in is as unknown to the host as a null pointer, and the
        // count stays at 1.
        EXPECT_EQ(host.removePlugIn(&second), kVekNoSuchPlugIn);
        EXPECT_EQ(host.removePlugIn(nullptr), kVekNoSuchPlugIn);
        EXPECT_EQ(host.getPlugInCount(), 1);
    }
    // The host's end detaches what is still in a slot.
    ASSERT_EQ(third.attachments.size(), 2u);
    EXPECT_EQ(third.attachments.back(), nullptr);
    // One attach and one detach: neither the repeated removal nor the host's end detached it
    // again.
    EXPECT_EQ(second.attachments.size(), 2u);
}

TEST(ShellProcessingHost, MeterRequestBecomesAMessageThatCarriesTheCapacity)
{
    ZvShellPlugInProcessingHost host;
    RecordingPlugIn plugIn;
    float destination[4] = {};
    // The status is kVekNoHost although the message was sent, so a caller cannot tell from it
    // whether the plug-in was asked.
    EXPECT_EQ(host.requestMeterData(&plugIn, 0, 0, 4, destination), kVekNoHost);
    ASSERT_EQ(plugIn.messages.size(), 1u);
    const auto& message = plugIn.messages[0];
    EXPECT_EQ(message.kind, 1u);
    // Two 4-byte words and an 8-byte pointer make 16 bytes, which holds where pointers have 64
    // bits. The size is asserted before the helpers read at fixed offsets.
    ASSERT_EQ(message.payload.size(), 16u);
    EXPECT_EQ(wordAt(message.payload, 0), 0x1000000u);
    // The word count travels with the pointer, so the plug-in can know how many floats fit behind
    // it.
    EXPECT_EQ(wordAt(message.payload, 4), 4u);
    EXPECT_EQ(pointerAt(message.payload, 8), static_cast<void*>(destination));

    // Nothing to ask for: no message.
    EXPECT_EQ(host.requestMeterData(&plugIn, 0, 0, 0, destination), kVekNoHost);
    EXPECT_EQ(host.requestMeterData(&plugIn, 0, 0, -3, destination), kVekNoHost);
    EXPECT_EQ(host.requestMeterData(&plugIn, 0, 0, 4, nullptr), kVekNoHost);
    EXPECT_EQ(host.requestMeterData(nullptr, 0, 0, 4, destination), kVekNoHost);
    EXPECT_EQ(plugIn.messages.size(), 1u);

    host.setRunsWithoutCoefficientTarget(true);
    // The plug-in only now has words to give, so a destination still at 0 shows that the request
    // did not reach it.
    plugIn.meterWords = { 5.0f, 6.0f, 7.0f, 8.0f };
    EXPECT_EQ(host.requestMeterData(&plugIn, 0, 0, 4, destination), kVekNoHost);
    EXPECT_EQ(plugIn.messages.size(), 1u);
    EXPECT_EQ(destination[0], 0.0f);
}

TEST(ShellProcessingHost, AnalysisCollectionCopiesTheAnswerAfterItsHeader)
{
    ZvShellPlugInProcessingHost host;
    RecordingPlugIn plugIn;
    plugIn.answersAnalysis = true;

    // The request starts with a count of 2 and a length of 3, followed by room for 2 * 3 = 6
    // answer words. The -9 behind them is a guard against copying too far.
    std::vector<std::int32_t> request = { 2, 3, -1, -1, -1, -1, -1, -1, -9 };
    EXPECT_EQ(host.collectAnalysisData(&plugIn, 0, request.data()), kVekNoError);
    ASSERT_EQ(plugIn.messages.size(), 1u);
    EXPECT_EQ(wordAt(plugIn.messages[0].payload, 0), 0x1000002u);
    // The buffer is sized by the count, not by the length asked for: 2 * 8192 + 8 = 16392 bytes,
    // or 4098 words. The 8192 bytes hold 2048 four-byte words, which agrees with the largest
    // length accepted below.
    EXPECT_EQ(wordAt(plugIn.messages[0].payload, 4), (2u * 8192u + 8u) / 4u);
    // The answer's words 2 .. 7 (the first two are the buffer's header); the word after stays.
    EXPECT_EQ(request, (std::vector<std::int32_t>{ 2, 3, 2, 3, 4, 5, 6, 7, -9 }));

    struct Case
    {
        const char* name;
        bool withoutTarget;
        std::int32_t count;
        std::int32_t length;
        int status;
    };
    // Without a coefficient target the call reports success and copies nothing, so kVekNoError
    // alone does not mean that data arrived.
    const Case refused[] = {
        { "no coefficient target", true, 1, 2, kVekNoError },
        { "negative count", false, -1, 2, kVekNotEnoughRemoteMemory },
        { "negative length", false, 1, -2, kVekNotEnoughRemoteMemory },
        { "length above 2048", false, 1, 2049, kVekNotEnoughRemoteMemory },
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        // The host is shared by all rows, so each row sets the flag anew; otherwise the first
        // row's setting would hide the checks of the others.
        host.setRunsWithoutCoefficientTarget(c.withoutTarget);
        std::vector<std::int32_t> untouched = { c.count, c.length, -1, -1 };
        EXPECT_EQ(host.collectAnalysisData(&plugIn, 0, untouched.data()), c.status);
        EXPECT_EQ(untouched, (std::vector<std::int32_t>{ c.count, c.length, -1, -1 }));
    }
    // Still the one message from above: the count and the length are judged before the plug-in is
    // asked.
    EXPECT_EQ(plugIn.messages.size(), 1u);
    EXPECT_EQ(host.readAnalysisData(&plugIn, 0, request.data()), kVekNoHost);
}

TEST(ShellProcessingHost, PlugInStateIsReadFromItsStateMemory)
{
    ZvShellPlugInProcessingHost host;
    RecordingPlugIn plugIn;
    std::uint8_t out[4] = {};
    // A plug-in with no state memory gets a different answer from a null plug-in.
    EXPECT_EQ(host.readPlugInState(&plugIn, 0, 0, 4, out), kVekInstanceNotFound);
    EXPECT_EQ(host.readPlugInState(nullptr, 0, 0, 4, out), kVekNoSuchPlugIn);
    plugIn.state = { 10, 11, 12, 13, 14, 15 };
    // Offset 2 and length 4 reach exactly to the end of the 6 bytes.
    EXPECT_EQ(host.readPlugInState(&plugIn, 0, 2, 4, out), kVekNoError);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{ 12, 13, 14, 15 }));
}

TEST(ShellProcessingHost, ScratchBuffersFollowTheBlockSizeOfTheirFirstRequest)
{
    ZvShellPlugInProcessingHost host;
    // With no usable block size there is no buffer, and this early request must not settle that
    // for good: the same call returns one after the size is set.
    EXPECT_EQ(host.getScratchBuffer1(), nullptr);
    // A negative size is stored as 0.
    host.setBlockSize(-5);
    EXPECT_EQ(host.getBlockSize(), 0);
    host.setBlockSize(64);
    float* first = host.getScratchBuffer1();
    float* second = host.getScratchBuffer2();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Goes through all 64 floats of both buffers, which start out zeroed.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(first[i] + second[i], 0.0f);
    first[63] = 1.0f;
    // A later call returns the same memory and does not clear it, so the mark in the last float
    // survives.
    EXPECT_EQ(host.getScratchBuffer1(), first);
    EXPECT_EQ(first[63], 1.0f);
}

TEST(ShellProcessingHost, DspControllerReadsMetersIntoThePayloadOnly)
{
    ZvShellPlugInProcessingHost host;
    RecordingPlugIn plugIn;
    // The controller finds the host through the plug-in, which is why clearing this pointer at the
    // end cuts the controller off.
    plugIn.host = &host;
    // Twelve words are on offer but the payload has room for 8, so asking for too many would not
    // go unnoticed.
    plugIn.meterWords = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f };
    DspIOConnectionController controller(&plugIn);

    auto payloadOf = [](const DspMessage& message) {
        std::vector<float> words(static_cast<std::size_t>(message.getSizeInWords()));
        std::memcpy(words.data(), message.getData(), words.size() * 4);
        return words;
    };
    // Fills the payload with -1, which no meter word equals, so words the controller cleared
    // differ from words it left alone.
    auto prefilled = [](DspMessage& message) {
        const float junk = -1.0f;
        for (std::uint64_t i = 0; i < message.getSizeInWords(); ++i)
            std::memcpy(message.getData() + 4 * i, &junk, 4);
    };

    // The whole payload: the plug-in is asked for exactly its word count.
    DspMessage whole(1, 32);
    controller.readMeters(whole, 0, nullptr);
    EXPECT_EQ(payloadOf(whole), (std::vector<float>{ 1, 2, 3, 4, 5, 6, 7, 8 }));

    // Pairs: words outside every pair read 0; pairs are clipped to the payload or skipped.
    DspMessage paired(1, 32);
    prefilled(paired);
    // Each pair is a first word and a count, and each is a request of its own that gets the meter
    // words from 1 again. That is why words 6 and 7 read 1 and 2, not 6 and 7.
    const VekMeterReadRange pairs[] = {
        { 1, 2 },                                        // words 1, 2
        { 6, 10 },                                       // clipped to words 6, 7
        { -1, 3 },                                       // starts before the payload: skipped
        { 8, 1 },                                        // starts at its end: skipped
        { 4, 0 },                                        // empty: skipped
        { 3, std::numeric_limits<std::int32_t>::max() }, // clipped to words 3 .. 7 (read last)
    };
    // A count of 5 leaves the last pair out.
    controller.readMeters(paired, 5, pairs);
    EXPECT_EQ(payloadOf(paired), (std::vector<float>{ 0, 1, 2, 0, 0, 0, 1, 2 }));
    // The last start plus its count would overflow 32 bits, so the clip has to avoid that sum: 8 -
    // 3 = 5 words remain. They are read last and replace what the second pair put into words 6 and
    // 7.
    controller.readMeters(paired, 6, pairs);
    EXPECT_EQ(payloadOf(paired), (std::vector<float>{ 0, 1, 2, 1, 2, 3, 4, 5 }));

    // No coefficient target: the request reaches nothing and the payload keeps its zeroes.
    host.setRunsWithoutCoefficientTarget(true);
    DspMessage silent(1, 16);
    prefilled(silent);
    // The pair { 1, 2 } fits this 4-word payload, so the zeroes do not come from a skipped pair.
    controller.readMeters(silent, 1, pairs);
    EXPECT_EQ(payloadOf(silent), (std::vector<float>{ 0, 0, 0, 0 }));

    // Without a processing host nothing is touched.
    plugIn.host = nullptr;
    DspMessage detached(1, 8);
    prefilled(detached);
    controller.readMeters(detached, 0, nullptr);
    // The -1 words survive, so the host is looked up before the payload is cleared.
    EXPECT_EQ(payloadOf(detached), (std::vector<float>{ -1, -1 }));
}

TEST(BlockHeap, FreedBlocksMergeWithTheRangesTheyTouch)
{
    struct Case
    {
        const char* name;
        std::vector<int> freeOrder; // indices of the blocks A..D at offsets 0, 10, 20, 30
        std::vector<ZvBlockHeap::Range> ranges;
    };
    // Four blocks of 10 leave the tail { 40, 60 } free. In "between two", freeing the block at 30
    // joins the tail to { 30, 70 }, and freeing the one at 20 then closes the gap between { 10, 10
    // } and that range, giving { 10, 90 }.
    const Case cases[] = {
        { "alone", { 1 }, { { 10, 10 }, { 40, 60 } } },
        { "after a free range", { 1, 2 }, { { 10, 20 }, { 40, 60 } } },
        { "before a free range", { 2, 1 }, { { 10, 20 }, { 40, 60 } } },
        { "between two", { 1, 3, 2 }, { { 10, 90 } } },
        { "before the tail", { 3 }, { { 30, 70 } } },
        { "everything", { 0, 2, 3, 1 }, { { 0, 100 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZvBlockHeap heap("test", 0x1000, 100);
        std::uint32_t addresses[4];
        for (std::uint32_t& address : addresses)
            address = heap.allocate(10, "block");
        // Blocks are handed out back to back from the base address. Allocation and free work with
        // addresses, while the free ranges hold offsets from the base.
        ASSERT_EQ(addresses[3], 0x1000u + 30u);
        for (int index : c.freeOrder)
            heap.free(addresses[index]);
        const auto ranges = heap.getFreeRanges();
        ASSERT_EQ(ranges.size(), c.ranges.size());
        for (std::size_t i = 0; i < ranges.size(); ++i)
        {
            EXPECT_EQ(ranges[i].offset, c.ranges[i].offset) << i;
            EXPECT_EQ(ranges[i].size, c.ranges[i].size) << i;
        }
        EXPECT_EQ(heap.getNumBlocks(), 4 - c.freeOrder.size());
    }
}

TEST(BlockHeap, UnknownAddressesAreLoggedAndPendingFreesWaitForTheLastRelease)
{
    ZvBlockHeap heap("dsp", 0x2000, 64);
    const std::uint32_t block = heap.allocate(16, "coefficients");
    ASSERT_EQ(block, 0x2000u);
    // A request that does not fit returns 0, so 0 cannot stand for a block.
    EXPECT_EQ(heap.allocate(100, "too big"), 0u);

    {
        LogCapture log;
        // The address lies 8 bytes inside the live block; only a block's start address frees it.
        heap.free(0x2008);
        heap.free(0);
        EXPECT_NE(log.text().find("Error: Attempt to free an unallocated block from Heap[dsp] addr=0x2008\n"),
                  std::string::npos);
        EXPECT_EQ(heap.getNumBlocks(), 1u);
    }

    ZvShellPlugInProcessingHost host;
    heap.setPendingFreeHost(&host);
    // With two references held, the free below is only noted. The first release leaves one
    // reference and the block stays; the second reaches zero and carries the free out.
    host.addRef();
    host.addRef();
    heap.free(block);
    host.release();
    EXPECT_EQ(heap.getNumBlocks(), 1u);
    host.release();
    EXPECT_EQ(heap.getNumBlocks(), 0u);
    ASSERT_EQ(heap.getFreeRanges().size(), 1u);
    // A postponed free merges as well: 16 bytes and the remaining 48 form one range of 64.
    EXPECT_EQ(heap.getFreeRanges()[0].size, 64u);
    host.release(); // below zero: nothing
}
}
