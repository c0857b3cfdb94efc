#pragma once

// The coefficient flushers a plug-in makes for its processing host's architecture. Each asks the values
// for their messages, delivers them in order (dumping each payload to the debug log while the packet-dump
// switch is on) and hands the list back to the values, which delete the messages.
// Thread contract: flush and getHostStatusWord run on the thread that changes the parameters (the message
// thread, or the host's automation thread); never on the audio thread. Each flusher holds the plug-in it
// serves (not owned; null for a native host without a delivery target).

#include "core/parameters/ZvParameterValuesCoefficientFlusher.h"

class IVekPlugIn;

// Any thread: the process-wide packet-dump switch (off at start; nothing in the product turns it on).
void setPacketDumpEnabled(bool on);
bool isPacketDumpEnabled();

// Native shell: kind 0 to the plug-in's receiveCoefficients, any other kind to its receiveMessage.
// Without a plug-in a flush does nothing at all (the values are not asked for messages).
class ZvShellFlusher : public Zv::ZvParameterValuesCoefficientFlusher
{
public:
    explicit ZvShellFlusher(IVekPlugIn* plugIn) : plugIn(plugIn) {}

    void flush(Zv::IZvParameterValues& values) override;
    int getHostStatusWord(const Zv::IZvParameterValues& values) override;

    IVekPlugIn* getPlugIn() const { return plugIn; }

private:
    IVekPlugIn* plugIn;
};

// Outboard DSP: kind 0 through the host's coefficient send, any other kind through its message send.
// Does nothing while the plug-in has no processing host.
class DspFlusher : public Zv::ZvParameterValuesCoefficientFlusher
{
public:
    explicit DspFlusher(IVekPlugIn* plugIn) : plugIn(plugIn) {}

    void flush(Zv::IZvParameterValues& values) override;
    int getHostStatusWord(const Zv::IZvParameterValues& values) override;

    IVekPlugIn* getPlugIn() const { return plugIn; }

private:
    IVekPlugIn* plugIn;
};

// Outboard SHARC: the values' auxiliary messages, every kind through the host's coefficient send.
// Does nothing while the plug-in has no processing host.
class VekSharcFlusher : public Zv::ZvParameterValuesCoefficientFlusher
{
public:
    explicit VekSharcFlusher(IVekPlugIn* plugIn) : plugIn(plugIn) {}

    void flush(Zv::IZvParameterValues& values) override;
    int getHostStatusWord(const Zv::IZvParameterValues& values) override;

    IVekPlugIn* getPlugIn() const { return plugIn; }

private:
    IVekPlugIn* plugIn;
};
