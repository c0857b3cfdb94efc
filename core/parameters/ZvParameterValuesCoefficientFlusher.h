#pragma once

namespace Zv
{
class IZvParameterValues;

// Turns the pending changes of a parameter values object into DSP messages and delivers them.
// The values own their flusher. Called on the thread that changes the parameters (message thread).
class ZvParameterValuesCoefficientFlusher
{
public:
    virtual ~ZvParameterValuesCoefficientFlusher() = default;

    // Asks the values for their coefficient messages, delivers them and hands the list back.
    virtual void flush(IZvParameterValues& values) = 0;

    // The processing host's status word; 0 without a plug-in or host.
    virtual int getHostStatusWord(const IZvParameterValues& values) = 0;
};
}
