#pragma once

// The value changes a plug-in makes itself (presets, snapshots, blend, undo, links, MIDI control), gathered
// for a shell to tell its host: one changed value as a single edit, more than one, or a whole state, as one
// report of every value that moved. A value the host itself is setting is not echoed back (HostSetScope), nor
// is a state the host restores (HostStateScope: a refresh without values).
//
// Threads: notices may arrive on any thread, the audio thread included: they store the shown value and mark
// it in pre-sized atomic flags (no allocation, no lock). flush() and the sink's reports run where the sink's
// canReportNow() says yes, which the shell also calls flush() from once it is safe to call the host.

#include "core/framework/VekParameterHandler.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>

class ZvShellHostNotices final : public VekParameterHandler
{
public:
    class Sink
    {
    public:
        virtual ~Sink() = default;
        // Any thread, real-time safe: the value the host reads for `index` becomes the plug-in's; false when
        // it already was (in single precision), so there is nothing to tell.
        virtual bool showValue(int index) = 0;
        // Whether the calling thread may call the host now.
        virtual bool canReportNow() = 0;
        // Message side: one value changed.
        virtual void reportSingleValue(int index) = 0;
        // Message side: several values, or a whole state, changed; `moved` lists, in ascending order, the
        // values the plug-in moved itself (empty when only a host's restore moved them).
        virtual void reportAllValues(std::span<const int> moved) = 0;
    };

    // Registers with the plug-in's environment (message thread), sized for its parameters now; the destructor
    // removes the registration.
    ZvShellHostNotices(IVekPlugIn* plugIn, Sink& sink);
    ~ZvShellHostNotices() override;

    void parameterChanged(int index, double value, std::uint8_t flag) override;
    void parametersChanged(int count, const std::int32_t* indices, const double* values, std::uint8_t flag) override;

    // Sends what waits, when the sink can report now.
    void flush();

    // While it lives, notices for `index` on this thread come from the host and are not reported.
    class HostSetScope
    {
    public:
        HostSetScope(ZvShellHostNotices* notices, int index);
        ~HostSetScope();
        HostSetScope(const HostSetScope&) = delete;
        HostSetScope& operator=(const HostSetScope&) = delete;

    private:
        ZvShellHostNotices* notices;
        int previousIndex = -1;
        std::thread::id previousThread;
    };

    // While it lives, notices on this thread come from a state the host restores: they are told as a refresh
    // with no values of their own.
    class HostStateScope
    {
    public:
        explicit HostStateScope(ZvShellHostNotices* notices);
        ~HostStateScope();
        HostStateScope(const HostStateScope&) = delete;
        HostStateScope& operator=(const HostStateScope&) = delete;

    private:
        ZvShellHostNotices* notices;
        std::thread::id previousThread;
    };

private:
    bool isHostSet(int index) const;

    Sink& sink;
    const int count;
    std::unique_ptr<std::atomic<bool>[]> pending;
    std::atomic<bool> anyPending{false};
    std::atomic<bool> wholeState{false};
    std::atomic<int> hostIndex{-1};
    std::atomic<std::thread::id> hostThread{};
    std::atomic<std::thread::id> hostStateThread{};
};
