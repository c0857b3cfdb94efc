#pragma once

// Runs a host-facing operation of the AAX shell: an exception is logged at level 1 and answered with
// AAX_ERROR_NULL_OBJECT, so nothing escapes into the host.

#include "core/log/ZvDebugLog.h"
#include "platform/aax/AAX_Types.h"

#include <exception>

template <class Fn>
AAX_Result zvAaxHostCall(const char* operation, Fn&& fn) noexcept
{
    try
    {
        return fn();
    }
    catch (const std::exception& e)
    {
        try
        {
            logMessage(1, "ZvShell_EffectParameters::%s : exception: %s\n", operation, e.what());
        }
        catch (...)
        {
        }
    }
    catch (...)
    {
        try
        {
            logMessage(1, "ZvShell_EffectParameters::%s : exception\n", operation);
        }
        catch (...)
        {
        }
    }
    return AAX_ERROR_NULL_OBJECT;
}
