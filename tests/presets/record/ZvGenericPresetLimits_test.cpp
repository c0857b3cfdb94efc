/*
 * Shows that a length or count taken from a damaged record can't make the reader allocate much
 * memory, and that oversized records are refused up front. The global operator new is replaced for
 * the whole binary and notes the largest request while tracking is on. Each test switches tracking
 * on just around the read, then checks the refusal, the peak where it is meaningful, and that the
 * target record is unchanged.
 */
#include "presets/record/ZvGenericPreset.h"
#include "tests/presets/PresetTestBytes.h"

#include <atomic>
#include <cstdlib>
#include <new>

using namespace presettest;

// Records the largest single allocation while a read runs, to show that sizes taken from damaged
// records are checked against the stream before anything is allocated.
namespace
{
std::atomic<bool> tracking { false };
std::atomic<std::size_t> largest { 0 };

// Runs inside operator new, so it must not allocate itself.
void note(std::size_t size)
{
    if (!tracking.load(std::memory_order_relaxed))
        return;
    std::size_t seen = largest.load(std::memory_order_relaxed);
    // A failed exchange loads the current maximum into seen, so the loop ends once the size is
    // stored or another thread has put in one at least as large.
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed))
    {
    }
}

// Out of line, so that the compiler does not pair the malloc and free below with new and delete.
[[gnu::noinline]] void* obtain(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }
[[gnu::noinline]] void release(void* p) { std::free(p); }
}

void* operator new(std::size_t size)
{
    note(size);
    if (void* p = obtain(size))
        return p;
    throw std::bad_alloc();
}

// Both forms must end in free, as the memory comes from malloc and the compiler may pick the sized
// one.
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }

TEST(GenericPresetLimits, AbsurdSizesAreRefusedWithoutALargeAllocation)
{
    // 49 bytes: name length at 24, value count at 28, payload at 32, payload length at 37.
    const Bytes minimal = emptyRecordWithPayload(fromHex("C0"));
    auto patched = [&](std::size_t offset, const char* hex) {
        Bytes b = minimal;
        const Bytes patch = fromHex(hex);
        std::copy(patch.begin(), patch.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
        return b;
    };
    // 0xFFFFFFF0 plus the 16-byte trailer wraps to 0 in 32 bits and would pass a narrow check. One
    // value pair needs 12 bytes: 17 follow the count, but 16 are the trailer, so 1 is free. A
    // payload of 2 bytes would start at 49 - 16 - 2 = 31, inside the count.
    struct Case
    {
        const char* label;
        Bytes bytes;
    } cases[] = {
        { "name length", patched(24, "FF FF FF FF") },
        { "value count", patched(28, "FF FF FF FF") },
        { "value count just past the pairs", patched(28, "01 00 00 00") },
        { "payload length", patched(37, "F0 FF FF FF") },
        { "payload length past the start", patched(37, "02 00 00 00") },
        { "MessagePack array of 2^32 - 1", emptyRecordWithPayload(fromHex("DD FF FF FF FF")) },
        { "MessagePack map of 2^32 - 1", emptyRecordWithPayload(fromHex("DF FF FF FF FF")) },
        { "MessagePack string of 2^32 - 1", emptyRecordWithPayload(fromHex("DB FF FF FF FF 41")) },
        { "MessagePack binary of 2^32 - 1", emptyRecordWithPayload(fromHex("C6 FF FF FF FF 41")) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ZvGenericPreset p = sentinelRecord();
        MemoryStream stream(c.bytes.data(), c.bytes.size());
        // Record and stream are built before tracking starts, and it stops before the checks, so
        // their allocations don't count.
        largest = 0;
        tracking = true;
        const bool accepted = p.readFromStream(stream);
        tracking = false;
        EXPECT_FALSE(accepted);
        EXPECT_LT(largest.load(), 4096u);
        expectSameRecord(sentinelRecord(), p);
    }
}

namespace
{
// A record padded through its payload to exactly `size` bytes.
Bytes recordOfSize(std::size_t size)
{
    auto write = [](std::size_t pad) {
        ZvGenericPreset p;
        p.setValue(1, 0.5);
        p.setPayload({ { "pad", std::string(pad, 'x') } });
        MemoryStream out(1024);
        EXPECT_TRUE(p.writeToStream(out));
        return Bytes(out.getBuffer(), out.getBuffer() + out.length());
    };
    // MessagePack gives strings above 65535 bytes the same 5-byte head, so from this padding on,
    // one more byte of padding is one more byte of record, and the second write can correct by the
    // difference.
    const std::size_t base = 100000;
    const Bytes first = write(base);
    return write(base + size - first.size());
}
}

TEST(GenericPresetLimits, RecordsAboveOneMebibyteAreRefusedBeforeTheyAreRead)
{
    const Bytes atLimit = recordOfSize(ZvGenericPreset::kMaxRecordBytes);
    const Bytes aboveLimit = recordOfSize(ZvGenericPreset::kMaxRecordBytes + 1);
    ASSERT_EQ(atLimit.size(), std::size_t(ZvGenericPreset::kMaxRecordBytes));
    ASSERT_EQ(aboveLimit.size(), std::size_t(ZvGenericPreset::kMaxRecordBytes) + 1);
    {
        // Exactly the limit is still accepted; one byte more is refused below.
        ZvGenericPreset p;
        MemoryStream stream(atLimit.data(), atLimit.size());
        EXPECT_TRUE(p.readFromStream(stream));
        EXPECT_EQ(p.getValue(1), 0.5);
    }
    const std::string path = std::string(std::getenv("HOME")) + "/large.preset";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(aboveLimit.data(), 1, aboveLimit.size(), file), aboveLimit.size());
        std::fclose(file);
    }
    const struct
    {
        const char* label;
        bool (*read)(ZvGenericPreset&, const Bytes&, const std::string&);
    } reads[] = {
        { "whole record", [](ZvGenericPreset& p, const Bytes& b, const std::string&) {
              MemoryStream s(b.data(), b.size());
              const bool ok = p.readFromStream(s);
              EXPECT_EQ(s.tell(), 0u);
              return ok;
          } },
        { "header", [](ZvGenericPreset& p, const Bytes& b, const std::string&) {
              MemoryStream s(b.data(), b.size());
              return p.readHeaderFromStream(s);
          } },
        { "file", [](ZvGenericPreset& p, const Bytes&, const std::string& file) { return p.readFromFile(file); } },
    };
    for (const auto& r : reads)
    {
        SCOPED_TRACE(r.label);
        ZvGenericPreset p = sentinelRecord();
        largest = 0;
        tracking = true;
        const bool accepted = r.read(p, aboveLimit, path);
        tracking = false;
        EXPECT_FALSE(accepted);
        // The memory streams copy their bytes; only the file read shows what the refusal allocates.
        if (std::string(r.label) == "file")
        {
            EXPECT_LT(largest.load(), 4096u);
        }
        expectSameRecord(sentinelRecord(), p);
    }
}
