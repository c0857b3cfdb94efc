#pragma once

// Which display frames take a periodic tick: the first frame at or just before each step, the steps a fixed
// period apart, so that the ticks keep their rate on average whatever the display's rate (at 100 Hz a 30 Hz
// tick alternates between frames 30 and 40 ms apart). After a stall of more than a period the steps start
// again from the frame that ends it, with no burst of ticks to catch up.
//
// Threads: the caller's.

class ZvFrameTickGate
{
public:
    ZvFrameTickGate(double periodMs, double earlyMs) : period(periodMs), early(earlyMs) {}

    // The first frame ticks.
    void restart(double nowMs) { next = nowMs; }

    // A frame at `nowMs`: whether it takes a tick.
    bool frame(double nowMs)
    {
        if (nowMs + early < next)
            return false;
        next = nowMs - next > period ? nowMs + period : next + period;
        return true;
    }

private:
    double period, early, next = 0.0;
};
