/*
 * Default listener for one plug-in's notices: every single notice is ignored, and a batch is split
 * into single changes, so a derived handler that overrides only parameterChanged still receives
 * each pair of a batch.
 */
#include "core/framework/VekParameterHandler.h"

VekParameterHandler::VekParameterHandler(IVekPlugIn* p) : plugIn(p) {}

VekParameterHandler::~VekParameterHandler() = default;

IVekPlugIn* VekParameterHandler::getPlugIn() const
{
    return plugIn;
}

void VekParameterHandler::sampleRateChanged(const double&) {}

void VekParameterHandler::plugInGoingAway() {}

void VekParameterHandler::parameterTouched(int) {}

void VekParameterHandler::parameterReleased(int) {}

void VekParameterHandler::parameterChanged(int, double, std::uint8_t) {}

void VekParameterHandler::parametersChanged(int count, const std::int32_t* indices, const double* values, std::uint8_t flag)
{
    // With a count of zero or less neither array is read.
    for (int i = 0; i < count; ++i)
        parameterChanged(indices[i], values[i], flag);
}

void VekParameterHandler::blockSizeChanged(int) {}

std::unique_ptr<VekParameterHandler> createParameterHandler(IVekPlugIn* plugIn)
{
    return std::make_unique<VekParameterHandler>(plugIn);
}
