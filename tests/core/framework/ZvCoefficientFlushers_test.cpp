// The coefficient flushers: where each delivers the messages of a flush, that the values get their list
// back, that a flusher without a target does nothing, the host's status word and the packet dump.

#include "core/framework/ZvCoefficientFlushers.h"
#include "core/messaging/DspMessage.h"
#include "core/product/GroltCoefficients.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"
#include "tests/core/LogIntoTempFolder.h"
#include "tests/core/NullFrameworkObjects.h"
#include "tests/core/ValuesTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using hosttest::RecordingPlugIn;

// A native host that records what the outboard channel is asked to carry.
class RecordingHost : public ZvShellPlugInProcessingHost
{
public:
    // One record per call the host receives. The payload is reduced to its length in words and its
    // first word, so nothing here points into the sender's buffer after the call returns.
    struct Send
    {
        std::string channel;
        std::uint32_t words;
        std::uint32_t firstWord;
    };
    int sendCoefficients(int, IVekPlugIn*, VekSlotRecord, std::uint32_t words, const void* data) override
    {
        return record("coefficients", words, data);
    }
    int sendMessage(int, IVekPlugIn*, VekSlotRecord, std::uint32_t words, const void* data) override
    {
        return record("message", words, data);
    }
    int getStatusWord() const override { return statusWord; }

    std::vector<Send> sends;
    int statusWord = 0;

private:
    int record(const char* channel, std::uint32_t words, const void* data)
    {
        // Stays 0 for an empty payload, which reads the same as a first word of 0; the words field
        // tells the two apart. Copying with memcpy makes no demand on the alignment of data.
        std::uint32_t first = 0;
        if (words > 0)
            std::memcpy(&first, data, 4);
        sends.push_back({ channel, words, first });
        return 6;
    }
};

// The product's values, answering with scripted messages (kind, size in bytes; the first word is the
// message's position) and counting the list operations.
class ScriptedValues : public Zv::ZvGrolt_ParameterValues
{
public:
    explicit ScriptedValues(Zv::IZvParameterSet* set) : Zv::ZvGrolt_ParameterValues(set, 44100.0, 1) {}

    // Both compute overrides add the same scripted messages and differ just in the counter they
    // raise. That counter is how a test sees which of the two a flusher asked for.
    void computeCoefficients(DspMessageList& messages) override
    {
        ++computed;
        fill(messages);
    }
    void computeAuxiliaryMessages(DspMessageList& messages) override
    {
        ++computedAuxiliary;
        fill(messages);
    }
    void deleteMessages(DspMessageList& messages) override
    {
        // Counted before the clear, since the size is gone afterwards. The total grows over
        // several flushes.
        handedBack += messages.size();
        messages.clear();
    }

    // One message to produce: bytes is the payload size in bytes, whereas the recording host
    // counts in 4-byte words.
    struct Script
    {
        std::uint32_t kind;
        std::uint64_t bytes;
    };
    std::vector<Script> script;
    int computed = 0;
    int computedAuxiliary = 0;
    std::size_t handedBack = 0;

private:
    // Appends to the list without clearing it first. With three script entries the payloads begin
    // with 0, 1 and 2, so a recorded first word reveals which message arrived and in what order.
    void fill(DspMessageList& messages)
    {
        for (std::size_t i = 0; i < script.size(); ++i)
        {
            auto message = std::make_unique<DspMessage>(script[i].kind, script[i].bytes);
            const auto position = static_cast<std::uint32_t>(i);
            // A payload shorter than 4 bytes has no room for the position and is left as the
            // message constructor made it.
            if (script[i].bytes >= 4)
                std::memcpy(message->getData(), &position, 4);
            messages.push_back(std::move(message));
        }
    }
};

// Everything one flush needs, wired together. The order of the members matters: values is
// constructed with the address of set, so set has to come first and is destroyed after it.
struct FlushFixture
{
    valuestest::TestGroltSet set;
    ScriptedValues values{ &set };
    RecordingHost host;
    RecordingPlugIn plugIn;

    FlushFixture()
    {
        plugIn.host = &host;
        // The sizes 72, 16 and 8 bytes are 18, 4 and 2 words, all different. Kind 5 sits between
        // two of kind 0, so a flusher that grouped messages by kind would show up as a wrong
        // order.
        values.script = { { 0, 72 }, { 5, 16 }, { 0, 8 } };
    }
};

TEST(CoefficientFlushers, NativeFlushHandsOneProductSetToThePlugInAndNothingToTheHost)
{
    valuestest::TestGroltSet set;
    std::unique_ptr<Zv::IZvParameterValues> values(set.createParameterValues());
    RecordingHost host;
    RecordingPlugIn plugIn;
    plugIn.host = &host;
    values->setCoefficientFlusher(new ZvShellFlusher(&plugIn));

    // No flush is called here: setting the parameter is enough to make the values run their
    // flusher, and the one change has to yield exactly one coefficient block.
    values->setParameterValue(valuestest::kWetDry, 50.0, nullptr);
    ASSERT_EQ(plugIn.coefficients.size(), 1u);
    EXPECT_EQ(plugIn.coefficients[0].kind, DspMessage::kCoefficientBlock);
    EXPECT_EQ(plugIn.coefficients[0].payload.size(), sizeof(GroltCoefficients));
    EXPECT_TRUE(plugIn.messages.empty());
    EXPECT_TRUE(host.sends.empty());
}

TEST(CoefficientFlushers, EachFlusherDeliversInOrderThroughItsChannel)
{
    struct Case
    {
        const char* name;
        std::function<Zv::ZvParameterValuesCoefficientFlusher*(IVekPlugIn*)> make;
        // Tells which compute method the flusher must call: true for computeAuxiliaryMessages,
        // false for computeCoefficients.
        bool auxiliary;
        std::vector<std::string> sends; // "channel words first-word"
    };
    // The two outboard flushers differ in the middle message. The DSP one sends kind 5 through
    // sendMessage, while the SHARC one puts all three through sendCoefficients. For example, the
    // 16-byte message at position 1 becomes "message 4 1" in one and "coefficients 4 1" in the
    // other.
    const Case cases[] = {
        { "native", [](IVekPlugIn* p) { return new ZvShellFlusher(p); }, false, {} },
        { "outboard DSP", [](IVekPlugIn* p) { return new DspFlusher(p); }, false,
          { "coefficients 18 0", "message 4 1", "coefficients 2 2" } },
        { "outboard SHARC", [](IVekPlugIn* p) { return new VekSharcFlusher(p); }, true,
          { "coefficients 18 0", "coefficients 4 1", "coefficients 2 2" } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FlushFixture fixture;
        std::unique_ptr<Zv::ZvParameterValuesCoefficientFlusher> flusher(c.make(&fixture.plugIn));
        flusher->flush(fixture.values);

        EXPECT_EQ(fixture.values.computed, c.auxiliary ? 0 : 1);
        EXPECT_EQ(fixture.values.computedAuxiliary, c.auxiliary ? 1 : 0);
        // All three messages must return to the values through deleteMessages, whichever channel
        // carried them.
        EXPECT_EQ(fixture.values.handedBack, 3u);

        std::vector<std::string> sends;
        for (const auto& send : fixture.host.sends)
            sends.push_back(send.channel + " " + std::to_string(send.words) + " " + std::to_string(send.firstWord));
        EXPECT_EQ(sends, c.sends);

        // An empty list of expected sends marks the native case, whose messages go to the plug-in
        // itself and not to its host.
        if (c.sends.empty())
        {
            // The native flusher: kind 0 to receiveCoefficients, kind 5 to receiveMessage.
            ASSERT_EQ(fixture.plugIn.coefficients.size(), 2u);
            EXPECT_EQ(fixture.plugIn.coefficients[0].payload.size(), 72u);
            EXPECT_EQ(fixture.plugIn.coefficients[1].payload.size(), 8u);
            ASSERT_EQ(fixture.plugIn.messages.size(), 1u);
            EXPECT_EQ(fixture.plugIn.messages[0].kind, 5u);
        }
        else
        {
            EXPECT_TRUE(fixture.plugIn.coefficients.empty());
            EXPECT_TRUE(fixture.plugIn.messages.empty());
        }
    }
}

TEST(CoefficientFlushers, WithoutATargetNothingIsComputedOrDelivered)
{
    struct Case
    {
        const char* name;
        std::function<Zv::ZvParameterValuesCoefficientFlusher*(IVekPlugIn*)> make;
        bool bound; // bound to the plug-in (which has no host)
    };
    const Case cases[] = {
        { "native without a plug-in", [](IVekPlugIn*) { return new ZvShellFlusher(nullptr); }, false },
        { "outboard DSP without a host", [](IVekPlugIn* p) { return new DspFlusher(p); }, true },
        { "outboard SHARC without a host", [](IVekPlugIn* p) { return new VekSharcFlusher(p); }, true },
        { "outboard DSP without a plug-in", [](IVekPlugIn*) { return new DspFlusher(nullptr); }, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FlushFixture fixture;
        // Undoes the link the fixture's constructor made, so a flusher bound to this plug-in finds
        // no host behind it.
        fixture.plugIn.host = nullptr;
        std::unique_ptr<Zv::ZvParameterValuesCoefficientFlusher> flusher(c.make(&fixture.plugIn));
        flusher->flush(fixture.values);
        // Neither counter can go below 0, so a sum of 0 proves that both are 0.
        EXPECT_EQ(fixture.values.computed + fixture.values.computedAuxiliary, 0);
        EXPECT_TRUE(fixture.plugIn.coefficients.empty() && fixture.plugIn.messages.empty());
        EXPECT_EQ(flusher->getHostStatusWord(fixture.values), 0);
    }
}

TEST(CoefficientFlushers, StatusWordComesFromThePlugInsHost)
{
    FlushFixture fixture;
    // Any value but 0 would do, because 0 is also the answer of a flusher without a target.
    fixture.host.statusWord = 77;
    ZvShellFlusher native(&fixture.plugIn);
    DspFlusher dsp(&fixture.plugIn);
    VekSharcFlusher sharc(&fixture.plugIn);
    EXPECT_EQ(native.getHostStatusWord(fixture.values), 77);
    EXPECT_EQ(dsp.getHostStatusWord(fixture.values), 77);
    EXPECT_EQ(sharc.getHostStatusWord(fixture.values), 77);
    EXPECT_EQ(ZvShellFlusher(nullptr).getHostStatusWord(fixture.values), 0);
}

TEST(CoefficientFlushers, PacketDumpWritesEachPayloadOnlyWhileSwitchedOn)
{
    EXPECT_FALSE(isPacketDumpEnabled());
    // The threshold, the second output and the dump switch are shared by the whole process, so the
    // test puts them back before it checks the text.
    const int previous = setLogLevelThresholdForTesting(3);
    std::FILE* stream = std::tmpfile();
    setLogSecondOutput(stream, 0);

    FlushFixture fixture;
    fixture.values.script = { { 0, 16 }, { 5, 8 } };
    ZvShellFlusher flusher(&fixture.plugIn);
    flusher.flush(fixture.values);
    // The stream position after the first flush equals the bytes logged so far; 0 means that the
    // flush wrote nothing while the dump was off.
    const long quiet = std::ftell(stream);
    setPacketDumpEnabled(true);
    flusher.flush(fixture.values);
    setPacketDumpEnabled(false);

    // The log has to let go of the stream before it is read and closed here, or a later line would
    // go to a closed file.
    setLogSecondOutput(nullptr, 0);
    setLogLevelThresholdForTesting(previous);
    // Besides going back to the start, this is the repositioning that C requires between writing
    // to a stream and reading from it.
    std::rewind(stream);
    std::string text;
    char chunk[256];
    std::size_t got = 0;
    // The last chunk is usually short, so just the bytes really read are appended.
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0)
        text.append(chunk, got);
    std::fclose(stream);

    EXPECT_EQ(quiet, 0);
    // The second message's first word is its position, 1: "01 00 00 00" in the dump.
    EXPECT_NE(text.find("16"), std::string::npos) << text;
    EXPECT_NE(text.find("01 00 00 00"), std::string::npos) << text;
    // Both flushes delivered their two messages, so dumping a packet does not replace its
    // delivery.
    EXPECT_EQ(fixture.plugIn.coefficients.size(), 2u);
    EXPECT_EQ(fixture.plugIn.messages.size(), 2u);
}
}
