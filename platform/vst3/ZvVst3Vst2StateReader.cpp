/*
 * Recovers the plug-in chunk from a state that a VST2 wrapper saved. tryReadVst2WrapperState notes
 * the stream position, measures what is left and gives a Reader that count; parse then takes the
 * fields in stream order and stops at the first one that fails. Reader charges each successful
 * read against the count, so a length field that claims too much is refused early. The result
 * grows in a local state and is moved to the caller only on success.
 */
#include "platform/vst3/ZvVst3Vst2StateReader.h"

#include <algorithm>

namespace Zv::Vst3
{
namespace
{
using Steinberg::IBStream;
using Steinberg::int32;
using Steinberg::int64;

// The step through uint8_t matters where char is signed: a byte of 0x80 or more would otherwise
// widen with its upper bits set and spoil its neighbours. 'V', 's', 't', 'W' gives 0x56737457,
// just what word returns for those four bytes.
constexpr uint32_t fourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8)
         | uint32_t(uint8_t(d));
}

constexpr uint32_t kWrapperId = fourCC('V', 's', 't', 'W');
constexpr uint32_t kChunkMagic = fourCC('C', 'c', 'n', 'K');
constexpr uint32_t kBankChunk = fourCC('F', 'B', 'C', 'h');
constexpr uint32_t kProgramChunk = fourCC('F', 'P', 'C', 'h');
constexpr uint32_t kBankValues = fourCC('F', 'x', 'B', 'k');
constexpr uint32_t kProgramValues = fourCC('F', 'x', 'C', 'k');

// Largest wrapper header we skip over; the wrapper writes 8 bytes after the size word.
constexpr int32 kMaxHeaderSize = 4096;
// Bytes a bank holds between its format version and the chunk size: id, version, program count, current
// program (or reserved) and 124 reserved bytes.
constexpr int kBankFieldsAfterVersion = 4 + 4 + 4 + 4 + 124;
// The same for a program: id, version, parameter count and the 28-byte name.
constexpr int kProgramFieldsAfterVersion = 4 + 4 + 4 + 28;
// Pieces in which a chunk is read, so that a stream without a known size cannot make us allocate more
// than it really delivers.
constexpr int32 kReadPiece = 1 << 16;

class Reader
{
public:
    explicit Reader(IBStream& s, int64 remainingBytes) : stream(s), remaining(remainingBytes) {}

    bool bytes(void* out, int32 n)
    {
        // A known size turns an excessive request away before the stream is touched; with
        // remaining at -1 only the read itself can tell.
        if (n < 0 || (remaining >= 0 && n > remaining))
            return false;
        int32 got = 0;
        // A short read fails even when the stream reports success.
        if (stream.read(out, n, &got) != Steinberg::kResultOk || got != n)
            return false;
        if (remaining >= 0)
            remaining -= n;
        return true;
    }

    bool word(uint32_t& out)
    {
        uint8_t b[4];
        if (!bytes(b, 4))
            return false;
        out = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
        return true;
    }

    bool signedWord(int32_t& out)
    {
        uint32_t w = 0;
        if (!word(w))
            return false;
        // A word with its top bit set turns negative, which parse refuses for each size field.
        out = int32_t(w);
        return true;
    }

    bool skip(int32 n)
    {
        uint8_t scratch[256];
        // Reads instead of seeking, so skipped bytes count against remaining and an early end is
        // noticed.
        while (n > 0)
        {
            const int32 piece = std::min<int32>(n, int32(sizeof scratch));
            if (!bytes(scratch, piece))
                return false;
            n -= piece;
        }
        return true;
    }

    bool block(std::vector<uint8_t>& out, int32 n)
    {
        if (n < 0 || (remaining >= 0 && n > remaining))
            return false;
        out.clear();
        while (int32(out.size()) < n)
        {
            // 150000 bytes arrive as 65536, 65536 and 18928, so a stream that runs dry has made
            // the vector at most one piece longer than what it delivered.
            const int32 piece = std::min<int32>(n - int32(out.size()), kReadPiece);
            const size_t at = out.size();
            out.resize(at + size_t(piece));
            if (!bytes(out.data() + at, piece))
                return false;
        }
        return true;
    }

private:
    IBStream& stream;
    int64 remaining; // -1 when the stream cannot tell its size
};

// Bytes between the position and the end, or -1 when the stream cannot seek to its end.
int64 bytesLeft(IBStream& stream, int64 start)
{
    int64 end = 0;
    if (stream.seek(0, IBStream::kIBSeekEnd, &end) != Steinberg::kResultOk)
        return -1;
    int64 back = 0;
    // -2 means the position is lost: no read could start in the right place, so the caller gives
    // up.
    if (stream.seek(start, IBStream::kIBSeekSet, &back) != Steinberg::kResultOk || back != start)
        return -2;
    return end >= start ? end - start : 0;
}

Vst2StateStatus parse(Reader& in, Vst2WrapperState& state)
{
    uint32_t id = 0;
    if (!in.word(id) || id != kWrapperId)
        return Vst2StateStatus::notVst2State;

    int32_t headerSize = 0;
    int32_t version = 0;
    int32_t bypass = 0;
    // The size does not count itself. Version and bypass take 8 of its bytes, hence the lower
    // limit and the headerSize - 8 skipped below.
    if (!in.signedWord(headerSize) || headerSize < 8 || headerSize > kMaxHeaderSize)
        return Vst2StateStatus::damaged;
    if (!in.signedWord(version) || !in.signedWord(bypass) || !in.skip(headerSize - 8))
        return Vst2StateStatus::damaged;
    state.bypassed = bypass != 0;

    uint32_t magic = 0;
    int32_t byteSize = 0;
    uint32_t kind = 0;
    int32_t formatVersion = 0;
    // byteSize only has to be non-negative; how much is read depends on chunkSize further down.
    if (!in.word(magic) || magic != kChunkMagic || !in.signedWord(byteSize) || byteSize < 0 || !in.word(kind)
        || !in.signedWord(formatVersion))
        return Vst2StateStatus::damaged;

    if (kind == kBankValues || kind == kProgramValues)
        return Vst2StateStatus::noChunk;
    if (kind != kBankChunk && kind != kProgramChunk)
        return Vst2StateStatus::damaged;

    state.isBank = kind == kBankChunk;
    int32_t count = 0;
    if (!in.signedWord(state.fxId) || !in.signedWord(state.fxVersion) || !in.signedWord(count))
        return Vst2StateStatus::damaged;
    // Three words are read by now. A bank adds the current program, 16 of its 140 bytes, and skips
    // 124; a program skips the 28 bytes of its name, 40 - 12.
    if (state.isBank)
    {
        int32_t current = 0;
        if (!in.signedWord(current) || !in.skip(kBankFieldsAfterVersion - 16))
            return Vst2StateStatus::damaged;
        state.currentProgram = formatVersion >= 2 ? current : 0;
    }
    else if (!in.skip(kProgramFieldsAfterVersion - 12))
        return Vst2StateStatus::damaged;

    // A size of 0 is valid and gives ok with an empty chunk.
    int32_t chunkSize = 0;
    if (!in.signedWord(chunkSize) || chunkSize < 0 || !in.block(state.chunk, chunkSize))
        return Vst2StateStatus::damaged;
    return Vst2StateStatus::ok;
}
}

Vst2StateStatus tryReadVst2WrapperState(Steinberg::IBStream* stream, Vst2WrapperState& out) noexcept
{
    if (stream == nullptr)
        return Vst2StateStatus::notVst2State;
    int64 start = 0;
    // Without a start position the stream could not be put back afterwards, so nothing is read.
    if (stream->tell(&start) != Steinberg::kResultOk)
        return Vst2StateStatus::notVst2State;
    Vst2StateStatus status = Vst2StateStatus::damaged;
    // Growing the chunk can throw, and an exception leaving this noexcept function would end the
    // process.
    try
    {
        const int64 left = bytesLeft(*stream, start);
        if (left == -2)
            return Vst2StateStatus::notVst2State;
        Reader reader(*stream, left);
        Vst2WrapperState state;
        status = parse(reader, state);
        if (status == Vst2StateStatus::ok)
            out = std::move(state);
    }
    catch (...)
    {
        status = Vst2StateStatus::damaged;
    }
    stream->seek(start, IBStream::kIBSeekSet, nullptr);
    return status;
}

const char* describe(Vst2StateStatus status) noexcept
{
    switch (status)
    {
    case Vst2StateStatus::ok:
        return "VST2 wrapper state with a chunk";
    case Vst2StateStatus::notVst2State:
        return "not a VST2 wrapper state";
    case Vst2StateStatus::noChunk:
        return "VST2 wrapper state without a chunk";
    case Vst2StateStatus::damaged:
        return "damaged VST2 wrapper state";
    }
    return "unknown";
}
}
