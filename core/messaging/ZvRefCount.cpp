/*
 * Counts nested holds: after two retains, only the second release returns true.
 */
#include "core/messaging/ZvRefCount.h"

#include <stdexcept>

void ZvRefCount::retain()
{
    ++count;
}

bool ZvRefCount::release()
{
    // Checked before decrementing, so a throw changes nothing.
    if (count == 0)
        throw std::underflow_error("ZvRefCount over-released");
    return --count == 0;
}

bool ZvRefCount::isHeld() const
{
    return count != 0;
}
