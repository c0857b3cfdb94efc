// A VST3 host process that makes instances without editors and leaves them idle: what the module costs the
// process while nothing happens, and what it keeps once they are gone.
// Usage: idle_instances_probe <module .so> <instances> <seconds> <host-loop | no-loop>
// host-loop offers a run loop in the host context that fires timers at their periods and serves descriptors,
// as Linux hosts do; no-loop offers none (the module's own thread serves the toolkit).
// Prints one line: CPU seconds of the process over the idle interval, its wall seconds, host timer callbacks
// per second, then the resident megabytes and the heap's megabytes in use, each before the module was loaded,
// with the instances open, after the last was released and after the module's exit and unload.
#include "tests/shells/hosts/RawVst3Host.h"

#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using Clock = std::chrono::steady_clock;

namespace
{
class TimedRunLoop final : public Linux::IRunLoop
{
public:
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        handler->addRef();
        handlers.push_back({fd, handler});
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        const auto found = std::find_if(handlers.begin(), handlers.end(), [&](const auto& h) { return h.handler == handler; });
        if (found == handlers.end())
            return kInvalidArgument;
        handlers.erase(found);
        handler->release();
        return kResultTrue;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        handler->addRef();
        timers.push_back({handler, std::chrono::milliseconds(std::max<Linux::TimerInterval>(ms, 1)), Clock::now()});
        timers.back().due += timers.back().period;
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        const auto found = std::find_if(timers.begin(), timers.end(), [&](const auto& t) { return t.handler == handler; });
        if (found == timers.end())
            return kInvalidArgument;
        timers.erase(found);
        handler->release();
        return kResultTrue;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop_iid) || FUnknownPrivate::iidEqual(iid, FUnknown_iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

    // Serves timers and descriptors until `end`.
    void runUntil(Clock::time_point end)
    {
        for (Clock::time_point now = Clock::now(); now < end; now = Clock::now())
        {
            Clock::time_point next = end;
            for (const Timer& t : timers)
                next = std::min(next, t.due);
            std::vector<pollfd> fds;
            for (const Handler& h : handlers)
                fds.push_back({h.fd, POLLIN, 0});
            // Rounded up: a wait of 0 ms for a timer due within the millisecond would spin.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
            if (::poll(fds.data(), fds.size(), int(std::max<long long>(wait, 0))) > 0)
                for (const pollfd& p : fds)
                    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                        for (const Handler& h : std::vector<Handler>(handlers))
                            if (h.fd == p.fd && registered(h.handler))
                                h.handler->onFDIsSet(p.fd);
            now = Clock::now();
            for (const Timer& t : std::vector<Timer>(timers))
            {
                const auto found =
                    std::find_if(timers.begin(), timers.end(), [&](const Timer& r) { return r.handler == t.handler; });
                if (found == timers.end() || found->due > now)
                    continue;
                found->due = now + found->period;
                ++timerCalls;
                t.handler->onTimer();
            }
        }
    }

    long long timerCalls = 0;

private:
    struct Handler
    {
        int fd;
        Linux::IEventHandler* handler;
    };
    struct Timer
    {
        Linux::ITimerHandler* handler;
        Clock::duration period;
        Clock::time_point due;
    };
    bool registered(Linux::IEventHandler* handler) const
    {
        return std::any_of(handlers.begin(), handlers.end(), [&](const Handler& h) { return h.handler == handler; });
    }
    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double heapMegabytes()
{
    const auto m = mallinfo2();
    return (double(m.uordblks) + double(m.hblkhd)) / (1024.0 * 1024.0);
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void idle(TimedRunLoop* loop, double seconds)
{
    const auto end = Clock::now() + std::chrono::microseconds(long(seconds * 1e6));
    if (loop != nullptr)
        loop->runUntil(end);
    else
        std::this_thread::sleep_until(end);
}
}

int main(int argc, char** argv)
{
    if (argc != 5)
        return 64;
    const std::string module = argv[1];
    const int count = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    const bool withLoop = std::strcmp(argv[4], "host-loop") == 0;
    TimedRunLoop runLoop;
    rawhost::HostContext context(withLoop ? &runLoop : nullptr);
    TimedRunLoop* loop = withLoop ? &runLoop : nullptr;

    const double before = residentMegabytes();
    const double heapBefore = heapMegabytes();
    std::vector<std::unique_ptr<rawhost::Instance>> instances;
    for (int i = 0; i < count; ++i)
    {
        instances.push_back(std::make_unique<rawhost::Instance>(module, &context));
        if (!instances.back()->ok())
        {
            std::fprintf(stderr, "instance %d: %s\n", i, instances.back()->error().c_str());
            return 2;
        }
    }
    // What the first seconds start (warm-ups, first timers) is not idle.
    idle(loop, 2.0);
    const double open = residentMegabytes();
    const double heapOpen = heapMegabytes();
    const long long callsBefore = runLoop.timerCalls;
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = Clock::now();
    idle(loop, seconds);
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    const double callsPerSecond = double(runLoop.timerCalls - callsBefore) / wall;

    for (auto& instance : instances)
        instance->close();
    idle(loop, 1.0);
    const double released = residentMegabytes();
    const double heapReleased = heapMegabytes();
    instances.clear();
    const double unloaded = residentMegabytes();
    const double heapUnloaded = heapMegabytes();
    std::printf("%.4f %.3f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", cpu, wall, callsPerSecond, before, open,
                released, unloaded, heapBefore, heapOpen, heapReleased, heapUnloaded);
    return 0;
}
