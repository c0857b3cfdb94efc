/*
 * Paints the impulse display into an image and counts green pixels in single columns to see what
 * was drawn. A small in-memory source supplies the samples and records the last parameter it
 * receives, which shows what the widget passes on. Bounds and source are set before the column
 * figures are read, because those follow from plot width and sample count. The last test destroys
 * a display whose update worker has been started.
 */
#include "../WidgetTestSupport.h"

#include "displays/impulse/ZvImpulseDisplayWidget.h"

#include <vector>

using namespace displaytest;

namespace
{
// samples() ignores its argument and returns a pointer into data, so data must not be resized
// while a widget may still read it.
class FixedSource : public ImpulseSource
{
public:
    explicit FixedSource(std::vector<float> s) : data(std::move(s)) {}
    const float* samples(int) override { return data.data(); }
    void update() override { ++updates; }
    std::size_t sampleCount() override { return data.size(); }
    void setParameter(int index, double value, bool) override { last = { index, value }; }
    std::vector<float> data;
    int updates = 0;
    std::pair<int, double> last{ -1, 0.0 };
};

// The red limit keeps white and grey pixels, which are also high in green, out of the count.
int greenRows(const juce::Image& image, int x)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        n += image.getPixelAt(x, y).getGreen() > 100 && image.getPixelAt(x, y).getRed() < 100 ? 1 : 0;
    return n;
}
}

using ImpulseDisplayTest = GuiTest;

TEST_F(ImpulseDisplayTest, EnvelopeAndWaveformColumns)
{
    ZvImpulseDisplayWidget display;
    display.setBounds(0, 0, 300, 160);
    const juce::Rectangle<int> plot = display.getPlotBounds();
    const int width = plot.getWidth();
    std::vector<float> samples(std::size_t(width) * 441, 0.0f);
    samples[441 * 10] = 1.0f;  // full scale in column 10
    samples[441 * 20] = -0.5f; // the waveform's negative peak in column 20
    // The display takes ownership below, so this raw pointer is valid just as long as the display
    // keeps the source.
    auto* source = new FixedSource(samples);
    display.SetSource(std::unique_ptr<ImpulseSource>(source));
    EXPECT_EQ(display.samplesPerColumn(), 441);
    EXPECT_EQ(display.columnsPerTenth(), 10);

    juce::Image image = paintWidget(display);
    EXPECT_EQ(greenRows(image, plot.getX() + 11), plot.getHeight()); // column 10 is drawn at x = left + 11
    EXPECT_EQ(greenRows(image, plot.getX() + 31), 0);                // a silent column has no line

    // The click selects mode 0, where a sample of +1 reaches from the centre line to one edge, so
    // about half the plot height is green; the -1 allows for rounding.
    display.mouseDown(mouseAt(display, 50, 50));
    EXPECT_EQ(display.getDisplayMode(), 0);
    image = paintWidget(display);
    EXPECT_GE(greenRows(image, plot.getX() + 11), plot.getHeight() / 2 - 1);

    // With a maximum of 10 set for parameter 3, the request for 99 must reach the source as 10.
    display.SetMaxValue(10.0, 3);
    display.SetParameterValue(3, 99.0, false);
    EXPECT_EQ(source->last, std::make_pair(3, 10.0));
}

TEST_F(ImpulseDisplayTest, ShortSilentAndMissingSourcesDrawWithoutFault)
{
    ZvImpulseDisplayWidget display;
    display.setBounds(0, 0, 300, 160);
    paintWidget(display); // no source: bezel and name only
    display.SetSource(std::make_unique<FixedSource>(std::vector<float>(5, 0.0f))); // fewer samples than columns
    EXPECT_EQ(display.samplesPerColumn(), 1);
    paintWidget(display);
    display.setDisplayMode(0); // all-zero waveform: centre line only
    const juce::Image image = paintWidget(display);
    EXPECT_EQ(greenRows(image, display.getPlotBounds().getX() + 2), 0);
}

TEST_F(ImpulseDisplayTest, DestructionStopsARunningWorker)
{
    {
        auto display = std::make_unique<ZvImpulseDisplayWidget>();
        display->setBounds(0, 0, 100, 80);
        display->SetSource(std::make_unique<FixedSource>(std::vector<float>(100, 0.5f)));
        display->startUpdates(1);
        display->SetParameterValue(0, 0.5, false);
        display.reset(); // returns although no paint ever follows the worker's request
    }
    SUCCEED();
}
