// The EQ display's analyser overlay: source, block copy, traces written into a copy of the curve layer.

#include "displays/eq/ZvTransferFunctionWidget.h"

#include <algorithm>
#include <cstring>

// Lays analyser traces over the EQ curves without touching the cached curve layer. Setting a
// source sizes one block copy per channel and the traces; each parameter change then refreshes
// those copies from the source, and painting calls analyzerStep, which reads only the copies. The
// source pointer is kept, not its contents, so the blocks must outlive their use here.
void ZvTransferFunctionWidget::setAnalyzerSource(int32_t channelCount, const void* blocks)
{
    const int32_t count = blocks != nullptr ? std::max(channelCount, 0) : 0;
    analyzerSource = {count, count > 0 ? blocks : nullptr};
    analyzerBlockCopy.assign(static_cast<size_t>(count), ZvAnalyserRingBlock{});
    analyzerTraces->setChannelCount(count);
    resizeAnalyzerTraces();
}

void ZvTransferFunctionWidget::resetAnalyzerChannels() { analyzerTraces->resetAverages(); }

void ZvTransferFunctionWidget::resizeAnalyzerTraces()
{
    // Room for the plot's right edge at two pixels per unit, the same value as right in
    // analyzerStep when s is 2. A negative plot width gives size 0.
    analyzerTraces->resize(std::max(0, 2 * (getPlotArea().getX() + getPlotArea().getWidth())));
}

void ZvTransferFunctionWidget::ParameterChanged()
{
    if (!analyzerOn || analyzerBlockCopy.empty() || analyzerSource.blocks == nullptr)
        return;
    ZvAnalyserRing::copyBlocks(static_cast<const ZvAnalyserRingBlock*>(analyzerSource.blocks),
                               analyzerBlockCopy.data(), analyzerSource.channelCount);
    ParameterStateChanged();
}

const juce::Image& ZvTransferFunctionWidget::analyzerStep(const juce::Image& curve)
{
    const juce::Rectangle<int> plot = getPlotArea();
    if (!analyzerOn || analyzerBlockCopy.empty() || plot.getWidth() <= 0 || !curve.isValid())
        return curve;
    if (analyzerLayer.getWidth() != curve.getWidth() || analyzerLayer.getHeight() != curve.getHeight())
    {
        analyzerLayer = juce::Image(juce::Image::ARGB, curve.getWidth(), curve.getHeight(), false);
        analyzerLayer.getProperties()->set("opaque", true);
    }
    {
        // The lock covers just the row copy; the traces are drawn into analyzerLayer, which
        // belongs to this step.
        std::lock_guard<std::mutex> lock(curveLayerLock);
        const juce::Image::BitmapData from(curve, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to(analyzerLayer, juce::Image::BitmapData::writeOnly);
        // The two images may pad their rows differently, so the shorter stride bounds the copy.
        const auto rowBytes = static_cast<size_t>(std::min(from.lineStride, to.lineStride));
        for (int y = 0; y < to.height; ++y)
            std::memcpy(to.getLinePointer(y), from.getLinePointer(y), rowBytes);
    }
    // Whole pixels per layout unit: a 900 pixel layer over a 400 unit plot gives 2.
    const int s = analyzerLayer.getWidth() / plot.getWidth();
    if (s <= 0)
        return analyzerLayer;
    const int left = plot.getX() * s, right = (plot.getX() + plot.getWidth()) * s;
    const int height = plot.getHeight() * s;
    const int top = plot.getY() * s, bottom = (plot.getY() + plot.getHeight() - 2) * s;
    const std::uint8_t alpha = selection.any() ? 128 : 255;
    juce::Image::BitmapData pixels(analyzerLayer, juce::Image::BitmapData::readWrite);
    for (int ch = 0; ch < std::min(2, analyzerSource.channelCount); ++ch)
    {
        if ((ch == 0 && !showLeft) || (ch == 1 && !showRight))
            continue;
        analyzerTraces->compute(ch, analyzerBlockCopy[static_cast<size_t>(ch)], plotter, s, left, right, height,
                                analyzerRateRatio);
        analyzerTraces->draw(pixels, ch, showInstantaneous, showAverage, alpha, top, bottom, left, right - 1);
    }
    return analyzerLayer;
}
