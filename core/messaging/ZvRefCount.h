#pragma once

#include <cstdint>

// A counter for nested begin/end brackets. Used on one thread (no synchronisation).
class ZvRefCount
{
public:
    void retain();
    // Counts down; true when the count reached 0. At 0 it throws std::underflow_error
    // ("ZvRefCount over-released") and stays 0.
    bool release();
    bool isHeld() const;

private:
    std::int32_t count = 0;
};
