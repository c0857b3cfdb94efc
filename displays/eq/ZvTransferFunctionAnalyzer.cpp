// The EQ display's analyser overlay: source, trace arrays and the layer paint draws.

#include "displays/eq/ZvTransferFunctionWidget.h"

#include <algorithm>

void ZvTransferFunctionWidget::setAnalyzerSource(int32_t channelCount, const void* blocks)
{
    const int32_t count = blocks != nullptr ? std::max(channelCount, 0) : 0;
    analyzerSource = {count, count > 0 ? blocks : nullptr};
    analyzerBlockCopy.assign(static_cast<size_t>(count) * kRingBlockBytes, 0);
    resizeAnalyzerTraces();
}

void ZvTransferFunctionWidget::resetAnalyzerChannels()
{
    std::fill(analyzerReset.begin(), analyzerReset.end(), true);
}

void ZvTransferFunctionWidget::resizeAnalyzerTraces()
{
    const auto channels = static_cast<size_t>(std::max(analyzerSource.channelCount, 0));
    const auto columns = static_cast<size_t>(std::max(0, 2 * (getPlotArea().getX() + getPlotArea().getWidth())));
    analyzerAverage.resize(channels);
    analyzerInstant.resize(channels);
    for (size_t c = 0; c < channels; ++c)
    {
        analyzerAverage[c].resize(columns, 0.0f);
        analyzerInstant[c].resize(columns, 0.0f);
    }
    analyzerReset.assign(channels, true);
}

void ZvTransferFunctionWidget::ParameterChanged() {}

const juce::Image& ZvTransferFunctionWidget::analyzerStep(const juce::Image& curve) { return curve; }
