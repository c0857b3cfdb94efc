/*
 * Replaces the program's global `operator new` and `operator delete` with versions over malloc and
 * free that can note the largest request. The test switches the noting on just around each read of
 * a damaged record, then checks that the read was refused, that no request reached 4096 bytes and
 * that the target record is unchanged.
 */
#include "presets/ZvGenericPreset.h"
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

// Runs inside `operator new`, so it must not allocate. A failed exchange reloads `seen`: with
// `size` 300 and another thread having just stored 500, the loop ends and 500 stays.
void note(std::size_t size)
{
    if (!tracking.load(std::memory_order_relaxed))
        return;
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed))
    {
    }
}

// Out of line, so that the compiler does not pair the malloc and free below with new and delete.
[[gnu::noinline]] void* obtain(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }
[[gnu::noinline]] void release(void* p) { std::free(p); }
}

// The default array form calls this one too, so container buffers are counted.
void* operator new(std::size_t size)
{
    note(size);
    if (void* p = obtain(size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }

TEST(GenericPresetLimits, AbsurdSizesAreRefusedWithoutALargeAllocation)
{
    // The record is 49 bytes: name length at 24, value count at 28, the payload byte at 32, its
    // tag at 33 and the payload length at 37. A payload length of 2, counted back from the tag,
    // would start at 31, inside the header.
    const Bytes minimal = emptyRecordWithPayload(fromHex("C0"));
    auto patched = [&](std::size_t offset, const char* hex) {
        Bytes b = minimal;
        const Bytes patch = fromHex(hex);
        std::copy(patch.begin(), patch.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
        return b;
    };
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
        // Reset for each case, and after the record and stream are built, so that only the read
        // itself is measured.
        largest = 0;
        tracking = true;
        const bool accepted = p.readFromStream(stream);
        // Switched off before the checks, whose own allocations would otherwise count.
        tracking = false;
        EXPECT_FALSE(accepted);
        EXPECT_LT(largest.load(), 4096u);
        expectSameRecord(sentinelRecord(), p);
    }
}
