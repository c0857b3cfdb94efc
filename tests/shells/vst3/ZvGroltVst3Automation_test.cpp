// Automation from a host that sends it only as points in process(), over the built bundle: heard in the block
// that carries it, in real time as offline, bit for bit, whether the host runs a loop for the plug-in or not;
// with nothing allocated on the audio thread. And the host's point of a value from before a change of the
// plug-in's own: refused while the host has not heard of the change, applied once it has.
// Of the shared helpers this file uses a few.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "tests/shells/HostNoticeTestSupport.h"
#pragma GCC diagnostic pop
#include "tests/shells/hosts/Vst3PlainHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// ---- Allocations on the armed thread ----
//
// The whole process's malloc family, counted while the calling thread is armed. The sanitizers bring their own.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define ZV_COUNTS_ALLOCATIONS 1
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

namespace
{
thread_local bool armed = false;
std::atomic<long> armedAllocations{0};

void note()
{
    if (armed)
        armedAllocations.fetch_add(1, std::memory_order_relaxed);
}
}

extern "C" void* malloc(std::size_t size)
{
    note();
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size)
{
    note();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, std::size_t size)
{
    note();
    return __libc_realloc(p, size);
}
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    note();
    *out = __libc_memalign(alignment, size);
    return *out == nullptr ? 12 : 0;
}
#endif

namespace
{
using namespace Steinberg;
using plainhost::Changes;
using plainhost::Module;
using plainhost::Plugin;

constexpr int32 kBlock = 512;

// The plug-in behind an instance of the test module, and work on the module's message thread.
struct TestEntries
{
    explicit TestEntries(const Module& module)
        : plugInOf(reinterpret_cast<IVekPlugIn* (*)(Vst::IComponent*)>(module.symbol("zvTestVst3PlugIn"))),
          onMessageThread(reinterpret_cast<void (*)(void (*)(void*), void*)>(module.symbol("zvTestOnMessageThread")))
    {
    }
    void run(const std::function<void()>& work) const
    {
        onMessageThread([](void* w) { (*static_cast<const std::function<void()>*>(w))(); },
                        const_cast<std::function<void()>*>(&work));
    }

    IVekPlugIn* (*plugInOf)(Vst::IComponent*);
    void (*onMessageThread)(void (*)(void*), void*);
};

// Points of one block: parameter (by four-character id), normalized value, offset.
struct Point
{
    int block;
    const char* id;
    double value;
    int32 offset;
};

bool sameOutput(const Plugin& a, const Plugin& b, int channels, int32 frames)
{
    for (int c = 0; c < channels; ++c)
        if (std::memcmp(a.output(c), b.output(c), sizeof(float) * std::size_t(frames)) != 0)
            return false;
    return true;
}

ZV_ACROSS_MODULE Vst::ParamID idOf(IVekPlugIn& p, const char* id)
{
    return Vst::ParamID(hostnotice::indexOf(p, id));
}
}

TEST(ZvGroltVst3Automation, RealTimeHearsEachPointInItsBlockAsOfflineDoes)
{
    Module module(ZV_HOST_NOTICE_MODULE);
    ASSERT_TRUE(module.ok()) << module.error();
    TestEntries entries(module);
    ASSERT_NE(entries.plugInOf, nullptr);
    // Gain 0.9 -> 0.2, a mix, an oscillator switch, two points in one queue (the last counts), a block of odd
    // length, and a point of the value already playing.
    const std::vector<Point> points = {
        {3, "gain", 0.9, 0},  {6, "gain", 0.2, 0},  {6, "wetd", 0.35, 0}, {9, "mgan", 0.8, 100},
        {9, "mgan", 0.4, 300}, {12, "osc1", 0.0, 0}, {14, "gain", 0.2, 0}, {15, "dafr", 0.6, 17},
    };
    const int blocks = 18;
    plainhost::IdleRunLoop busyLoop;
    const struct
    {
        const char* host;
        Linux::IRunLoop* loop;
    } hosts[] = {{"no run loop", nullptr}, {"a run loop the host never runs", &busyLoop}};
    for (const auto& host : hosts)
        for (const int channels : {1, 2})
        {
            SCOPED_TRACE(std::string(host.host) + (channels == 1 ? ", mono" : ", stereo"));
            plainhost::Context context(host.loop);
            Plugin live(module, &context, channels, Vst::kRealtime);
            Plugin offline(module, &context, channels, Vst::kOffline);
            Plugin silent(module, &context, channels, Vst::kRealtime);
            ASSERT_TRUE(live.ok() && offline.ok() && silent.ok());
            IVekPlugIn* plugIn = entries.plugInOf(live.component);
            ASSERT_NE(plugIn, nullptr);
#ifdef ZV_COUNTS_ALLOCATIONS
            armedAllocations.store(0);
#endif
            Changes changes;
            for (int b = 0; b < blocks; ++b)
            {
                changes.clear();
                for (const Point& p : points)
                    if (p.block == b)
                        changes.add(idOf(*plugIn, p.id), p.value, p.offset);
                const int32 frames = b == 10 ? 301 : kBlock;
#ifdef ZV_COUNTS_ALLOCATIONS
                armed = b > 0;
#endif
                ASSERT_TRUE(live.process(frames, Vst::kRealtime, &changes));
#ifdef ZV_COUNTS_ALLOCATIONS
                armed = false;
#endif
                ASSERT_TRUE(offline.process(frames, Vst::kOffline, &changes));
                ASSERT_TRUE(silent.process(frames, Vst::kRealtime));
                EXPECT_TRUE(sameOutput(live, offline, channels, frames)) << "block " << b;
                // Each change is heard in the block that carries it: before the first, nothing differs.
                EXPECT_EQ(sameOutput(live, silent, channels, frames), b < 3) << "block " << b;
            }
#ifdef ZV_COUNTS_ALLOCATIONS
            EXPECT_EQ(armedAllocations.load(), 0) << "the audio thread allocated";
#endif
            // The model, and the host's view, follow.
            const int gain = hostnotice::indexOf(*plugIn, "gain");
            EXPECT_FLOAT_EQ(float(live.controller->getParamNormalized(Vst::ParamID(gain))), 0.2f);
            entries.run([&] { EXPECT_FLOAT_EQ(hostnotice::normalizedValues(*plugIn)[std::size_t(gain)], 0.2f); });
        }
}

// A preset load moves Wet/Dry to 80 %; the host then sends a point of its old 20 %. Once the host has read the
// values back, the point is its own: applied at once, as offline. Before, it is the value the host held from
// before the load, and the load stays.
TEST(ZvGroltVst3Automation, APointOfTheOldValueRightAfterAPresetLoadCountsOnceTheHostHeardOfIt)
{
    Module module(ZV_HOST_NOTICE_MODULE);
    ASSERT_TRUE(module.ok()) << module.error();
    TestEntries entries(module);
    for (const bool readBack : {true, false})
        for (const int channels : {1, 2})
        {
            SCOPED_TRACE(std::string(readBack ? "read back" : "not read back") + (channels == 1 ? ", mono" : ", stereo"));
            plainhost::Context context;
            Plugin live(module, &context, channels, Vst::kRealtime);
            Plugin offline(module, &context, channels, Vst::kOffline);
            ASSERT_TRUE(live.ok() && offline.ok());
            live.handler.readBack = readBack;
            IVekPlugIn* plugIns[] = {entries.plugInOf(live.component), entries.plugInOf(offline.component)};
            const int wet = hostnotice::indexOf(*plugIns[0], "wetd");
            Changes changes;
            changes.add(Vst::ParamID(wet), 0.2);
            ASSERT_TRUE(live.process(kBlock, Vst::kRealtime, &changes));
            ASSERT_TRUE(offline.process(kBlock, Vst::kOffline, &changes));
            for (IVekPlugIn* p : plugIns)
                entries.run([&] { hostnotice::loadPreset(*p, hostnotice::presetWith(*p, "Eighty", {{"wetd", 80.0}})); });
            EXPECT_GT(live.handler.restarts, 0);

            ASSERT_TRUE(live.process(kBlock, Vst::kRealtime, &changes));
            if (readBack)
                ASSERT_TRUE(offline.process(kBlock, Vst::kOffline, &changes));
            else
                ASSERT_TRUE(offline.process(kBlock, Vst::kOffline));
            EXPECT_TRUE(sameOutput(live, offline, channels, kBlock));
            const float expected = readBack ? 0.2f : 0.8f;
            EXPECT_FLOAT_EQ(float(live.controller->getParamNormalized(Vst::ParamID(wet))), expected);
            entries.run([&] { EXPECT_FLOAT_EQ(hostnotice::normalizedValues(*plugIns[0])[std::size_t(wet)], expected); });
        }
}
