/*
 * Builds VST2 wrapper states byte by byte and checks what the reader makes of them. A test changes
 * fields of a Layout, build() turns it into bytes, and readFrom() wraps those in a memory stream,
 * calls the reader and checks that the stream's position is unchanged. The outcomes are kept
 * apart: ok, not a wrapper state at all, a sound state without a chunk, and a damaged one. The
 * last tests use a stream that cannot tell its end, where a declared size cannot be checked
 * beforehand.
 */
#include "platform/vst3/ZvVst3Platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Zv::Vst3::Vst2StateStatus;
using Zv::Vst3::Vst2WrapperState;

namespace
{
using Bytes = std::vector<uint8_t>;

// Writes the highest byte first, as the wrapper format stores its numbers: 8 becomes 0, 0, 0, 8.
void put(Bytes& b, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

// Copies exactly four characters without the terminating zero, so the text must not be shorter.
void put(Bytes& b, const char* fourCC) { b.insert(b.end(), fourCC, fourCC + 4); }

// Contains zero bytes and 0xFF, so treating the chunk as text or stopping at a zero would change
// it.
Bytes sampleChunk()
{
    Bytes b;
    const uint8_t bytes[] = {'Z', 'V', 0, 1, 2, 0xFF};
    b.assign(bytes, bytes + sizeof bytes);
    return b;
}

// The pieces of a wrapper state, changed by each case before it is put together.
struct Layout
{
    const char* wrapperId = "VstW";
    // Counts the header bytes that follow this field: four for the fixed 1 and four for the bypass
    // flag. It is not derived from headerExtra, so a case that adds bytes there has to raise it as
    // well.
    uint32_t headerSize = 8;
    uint32_t bypass = 1;
    Bytes headerExtra;
    const char* chunkMagic = "CcnK";
    const char* kind = "FBCh";
    uint32_t formatVersion = 2;
    uint32_t fxId = 0x5A767367;
    uint32_t currentProgram = 3;
    Bytes chunk = sampleChunk();
    // Wider than the 32-bit field it fills, so that a large unsigned size such as 0xFFFFFFF0 stays
    // positive and is not taken for the marker.
    int64_t declaredChunkSize = -1; // -1: the real size
    size_t cutAt = 0;               // 0: keep everything

    Bytes build() const
    {
        Bytes b;
        put(b, wrapperId);
        put(b, headerSize);
        put(b, 1);
        put(b, bypass);
        b.insert(b.end(), headerExtra.begin(), headerExtra.end());
        put(b, chunkMagic);
        put(b, uint32_t(160 + chunk.size()));
        put(b, kind);
        put(b, formatVersion);
        put(b, fxId);
        put(b, 7);  // fx version
        put(b, 16); // program or parameter count
        // These two kinds have the bank's fixed part: the current program and 124 zero bytes, 128
        // in all. Other kinds, unknown ones included, get the program's 28-byte name instead.
        const bool bank = std::string(kind, 4) == "FBCh" || std::string(kind, 4) == "FxBk";
        if (bank)
        {
            put(b, currentProgram);
            b.insert(b.end(), 124, 0);
        }
        else
            b.insert(b.end(), 28, 'n');
        put(b, declaredChunkSize < 0 ? uint32_t(chunk.size()) : uint32_t(declaredChunkSize));
        b.insert(b.end(), chunk.begin(), chunk.end());
        // Cutting comes last, so the size fields still describe the full state, as in a file that
        // lost its end.
        if (cutAt > 0 && cutAt < b.size())
            b.resize(cutAt);
        return b;
    }
};

// Checks the position for every outcome, refusals included, so that a caller can go on to read the
// same bytes as another format.
Vst2StateStatus readFrom(const Bytes& bytes, Vst2WrapperState& out, int64_t startAt = 0)
{
    Steinberg::MemoryStream stream(bytes.data(), Steinberg::int64(bytes.size()));
    stream.seek(startAt, Steinberg::IBStream::kIBSeekSet, nullptr);
    const Vst2StateStatus status = Zv::Vst3::tryReadVst2WrapperState(&stream, out);
    Steinberg::int64 pos = -1;
    stream.tell(&pos);
    EXPECT_EQ(pos, startAt) << "the reader must leave the stream where it found it";
    return status;
}

TEST(Vst3Vst2StateReader, ReadsTheChunkOfABankAndOfAProgram)
{
    Layout bank;
    Vst2WrapperState state;
    ASSERT_EQ(readFrom(bank.build(), state), Vst2StateStatus::ok);
    EXPECT_EQ(state.chunk, bank.chunk);
    EXPECT_TRUE(state.isBank);
    EXPECT_TRUE(state.bypassed);
    EXPECT_EQ(state.fxId, 0x5A767367);
    EXPECT_EQ(state.fxVersion, 7);
    EXPECT_EQ(state.currentProgram, 3);

    Layout program;
    program.kind = "FPCh";
    program.bypass = 0;
    // Four more header bytes with the size raised from 8 to 12: the reader has to skip by the
    // declared size, not by the fields it knows.
    program.headerExtra = {9, 9, 9, 9};
    program.headerSize = 12;
    Vst2WrapperState programState;
    ASSERT_EQ(readFrom(program.build(), programState), Vst2StateStatus::ok);
    EXPECT_EQ(programState.chunk, program.chunk);
    EXPECT_FALSE(programState.isBank);
    EXPECT_FALSE(programState.bypassed);

    Layout empty;
    empty.chunk.clear();
    Vst2WrapperState emptyState;
    // A chunk of zero length is a valid state, distinct from noChunk.
    EXPECT_EQ(readFrom(empty.build(), emptyState), Vst2StateStatus::ok);
    EXPECT_TRUE(emptyState.chunk.empty());
}

TEST(Vst3Vst2StateReader, ReadsFromTheStreamsCurrentPosition)
{
    Bytes bytes = {1, 2, 3};
    const Bytes state = Layout().build();
    bytes.insert(bytes.end(), state.begin(), state.end());
    Vst2WrapperState out;
    EXPECT_EQ(readFrom(bytes, out, 3), Vst2StateStatus::ok);
    // From position 0 the first four bytes are 1, 2, 3 and the id's first letter, which is no
    // wrapper id.
    EXPECT_EQ(readFrom(bytes, out, 0), Vst2StateStatus::notVst2State);
}

TEST(Vst3Vst2StateReader, RefusesEverythingElseWithoutTouchingTheResult)
{
    struct Case
    {
        const char* name;
        std::function<void(Layout&)> change;
        Vst2StateStatus expected;
    };
    // The cuts count from the start of a bank state. Four bytes leave only the id. 16 + 8 + 60
    // ends inside the bank's fixed fields. The chunk begins at 16 + 8 + 152 = 176, so three more
    // leave half of its six bytes. The size 0xFFFFFFF0 would be -16 as a signed 32-bit number.
    const Case cases[] = {
        {"own state, not a wrapper's", [](Layout& l) { l.wrapperId = "ZSG1"; }, Vst2StateStatus::notVst2State},
        {"header only", [](Layout& l) { l.cutAt = 4; }, Vst2StateStatus::damaged},
        {"header size below its fields", [](Layout& l) { l.headerSize = 4; }, Vst2StateStatus::damaged},
        {"header size beyond any header", [](Layout& l) { l.headerSize = 0x7FFFFFFF; }, Vst2StateStatus::damaged},
        {"no bank magic", [](Layout& l) { l.chunkMagic = "XXXX"; }, Vst2StateStatus::damaged},
        {"unknown bank kind", [](Layout& l) { l.kind = "FooB"; }, Vst2StateStatus::damaged},
        {"bank of parameter values", [](Layout& l) { l.kind = "FxBk"; }, Vst2StateStatus::noChunk},
        {"program of parameter values", [](Layout& l) { l.kind = "FxCk"; }, Vst2StateStatus::noChunk},
        {"bank fields cut short", [](Layout& l) { l.cutAt = 16 + 8 + 60; }, Vst2StateStatus::damaged},
        {"chunk cut short", [](Layout& l) { l.cutAt = 16 + 8 + 152 + 3; }, Vst2StateStatus::damaged},
        {"chunk size one past the stream", [](Layout& l) { l.declaredChunkSize = int64_t(l.chunk.size()) + 1; },
         Vst2StateStatus::damaged},
        {"chunk size of 2 GiB", [](Layout& l) { l.declaredChunkSize = 0x7FFFFFFF; }, Vst2StateStatus::damaged},
        {"negative chunk size", [](Layout& l) { l.declaredChunkSize = 0xFFFFFFF0u; }, Vst2StateStatus::damaged},
    };
    for (const auto& c : cases)
    {
        // Each case starts from a valid layout, so its one change alone explains the status.
        Layout layout;
        c.change(layout);
        Vst2WrapperState out;
        // A marker that must survive, showing that the result is not filled before the whole state
        // has been accepted.
        out.chunk = {42};
        EXPECT_EQ(readFrom(layout.build(), out), c.expected) << c.name;
        EXPECT_EQ(out.chunk, Bytes{42}) << c.name;
    }

    Vst2WrapperState out;
    // A null stream counts as not being a wrapper state, not as a damaged one.
    EXPECT_EQ(Zv::Vst3::tryReadVst2WrapperState(nullptr, out), Vst2StateStatus::notVst2State);
    EXPECT_STREQ(Zv::Vst3::describe(Vst2StateStatus::damaged), "damaged VST2 wrapper state");
}

// A stream that cannot seek: the reader still bounds what it allocates by what really arrives.
class ForwardOnlyStream final : public Steinberg::MemoryStream
{
public:
    using MemoryStream::MemoryStream;
    // Refuses only seeking from the end, the usual way to learn a stream's size. Other modes still
    // work, so the reader can return to where it started.
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        if (mode == kIBSeekEnd)
            return Steinberg::kNotImplemented;
        return MemoryStream::seek(pos, mode, result);
    }
};

TEST(Vst3Vst2StateReader, StreamWithoutSizeStillEndsAtItsLastByte)
{
    Layout layout;
    // Claims 2 GiB less one byte although six follow, and here the reader can notice that only
    // when the bytes run out.
    layout.declaredChunkSize = 0x7FFFFFFF;
    const Bytes bytes = layout.build();
    ForwardOnlyStream stream(bytes.data(), Steinberg::int64(bytes.size()));
    Vst2WrapperState out;
    EXPECT_EQ(Zv::Vst3::tryReadVst2WrapperState(&stream, out), Vst2StateStatus::damaged);

    const Bytes good = Layout().build();
    ForwardOnlyStream goodStream(good.data(), Steinberg::int64(good.size()));
    // Not knowing the size must not lead to refusing a sound state.
    EXPECT_EQ(Zv::Vst3::tryReadVst2WrapperState(&goodStream, out), Vst2StateStatus::ok);
}
}
