/*
 * Checks what the EQ display computes and draws: note names, layout, handle positions, response
 * curves, the paint cache and the mode driven by an external filter model. Host values go into the
 * slots without notification, and the results are read from the band state, the gain functions or
 * a painted image. Frequencies are passed as fractions of the 44100 Hz sample rate and gains as
 * linear factors, so the checks convert both. Painting redesigns changed bands and clears the
 * dirty and pending flags, which makes the order of paints and checks matter.
 */
#include "EqTestSupport.h"

#include "displays/maths/EqBandResponse.h"
#include "displays/maths/FilterTypeTable.h"

#include <cmath>

using namespace eqtest;

using EqDrawing = EqFixture;

// The offset is 1200 * log2(f / note). For 1000 Hz the nearest note is B5 at 987.77 Hz, which
// gives +21.3 cents. At 4.2 Hz and below the text is empty.
TEST(EqNoteText, NamesCentsAndTheLowEnd)
{
    const struct
    {
        double hz;
        const char* text;
    } cases[] = {
        {261.63, "C4"},
        {440.0, "A4 (-0.0 cents)"},
        {1000.0, "B5 (+21.3 cents)"},
        {8.2, "C-1 (+5.1 cents)"},
        {8.0, "C-1 (-37.7 cents)"},
        {30.87, "B0 (+0.1 cents)"},
        {4.2, ""},
        {1.0, ""},
        // 4.2 to 8 Hz: named in the octave below -1 instead of indexing before the name table.
        {6.0, "G-2 (-35.7 cents)"},
        {7.9, "B-2 (+40.6 cents)"},
        {4.4, "C#-2 (+27.3 cents)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZvTransferFunctionWidget::formatNoteText(c.hz), juce::String(c.text)) << c.hz;
    // Here 1000 Hz is still written in Hz, unlike the band wheel, which shows "1.00k".
    EXPECT_EQ(ZvTransferFunctionWidget::formatReadoutFrequency(1000.0), "1000.0 Hz");
    EXPECT_EQ(ZvTransferFunctionWidget::formatReadoutFrequency(2500.0), "2.50 kHz");
}

TEST_F(EqDrawing, LayoutAndPlot)
{
    auto w = make(2);
    const auto font = w->getDisplayFont();
    // The margins come from the font, so they are measured and not fixed. The plot's right edge is
    // always 598, 2 pixels short of the 600 pixel width.
    const int left = static_cast<int>(std::ceil(font.getStringWidthFloat("+24+")));
    const int top = static_cast<int>(std::ceil(font.getHeight() * 1.2f));
    EXPECT_EQ(w->getPlotArea(), juce::Rectangle<int>(left, top, 598 - left, 300 - 2 - 2 * top));
    EXPECT_EQ(w->getBackgroundArea(), w->getPlotArea().expanded(2));
    const auto& p = w->getPlotter();
    // The axis limits are 10 Hz and 22050 Hz, stored as fractions of the sample rate.
    EXPECT_NEAR(p.pixelToX(p.getPlotRect().left) * 44100.0, 10.0, 1e-9);
    EXPECT_NEAR(p.pixelToX(p.getPlotRect().right) * 44100.0, 22050.0, 1e-9);
    // Gain range row 4: +-25 dB with lines every 12 dB from -24 dB.
    EXPECT_NEAR(20 * std::log10(p.yMax), 25.0, 1e-12);
    EXPECT_NEAR(20 * std::log10(p.yGridStart), -24.0, 1e-12);
    EXPECT_NEAR(20 * std::log10(p.yGridStep), 12.04, 0.01);
}

TEST_F(EqDrawing, HandlesEdgesAndCurves)
{
    auto w = make(3);
    setBand(*w, 0, 1, 12, 1000, 1, 0);
    setBand(*w, 1, 1, 0, 3000, 1, 3); // low-pass: no edge handles
    const auto& p = w->getPlotter();
    const auto& band = w->getBand(0);
    // Handles sit one pixel above the computed position, so the 0 dB reference needs the same
    // offset.
    const int y0 = static_cast<int>(p.yToPixel(1.0)) - 1;
    // 10 to the power 0.6 is the linear factor for 12 dB.
    EXPECT_EQ(band.y, static_cast<int>(p.yToPixel(std::pow(10.0, 0.6))) - 1);
    // The edge handles are halfway between the handle and the 0 dB line. A width of 1 puts them a
    // full octave to each side: 2000 and 500 Hz around 1000.
    EXPECT_EQ(band.upperY, (band.y + y0) / 2);
    EXPECT_EQ(band.upperX, static_cast<int>(p.xToPixel(2000.0 / 44100.0)));
    EXPECT_EQ(band.lowerX, static_cast<int>(p.xToPixel(500.0 / 44100.0)));

    // Both bands are selected so that edge circles would be drawn for either one if its type has
    // them.
    w->setBandSelected(0, true);
    w->setBandSelected(1, true);
    const auto image = displaytest::paintWidget(*w);
    const auto& pass = w->getBand(1);
    // Band 0's edge circle is painted in its colour; the low-pass band shows none.
    EXPECT_GT(image.getPixelAt(band.upperX, band.upperY + 3).getRed(), 150);
    // Band 1's colour is (80, 255, 80), so strong green with little red would mean a circle was
    // painted.
    const auto edge = image.getPixelAt(pass.upperX, pass.upperY + 3);
    EXPECT_FALSE(edge.getGreen() > 150 && edge.getRed() < 120) << edge.toString();
    // The total includes the low-pass at 3 kHz, which takes a little off at 1 kHz; the tolerance
    // allows for it.
    EXPECT_NEAR(w->computeGainAtFrequency(1000.0 / 44100.0), std::pow(10.0, 0.6), 0.03);
    // A low-pass of width 1 is 3 dB down at its own frequency, a factor of sqrt(0.5).
    EXPECT_NEAR(w->computeBandGainAtFrequency(1, 3000.0 / 44100.0), std::sqrt(0.5), 1e-9);
    EXPECT_FALSE(w->isCurveLayerDirty());
    EXPECT_FALSE(w->isRepaintPending());
}

TEST_F(EqDrawing, DisabledAndFirBands)
{
    auto w = make(2);
    setBand(*w, 0, 0, 12, 1000, 1, 0);
    // There is no paint here, so the changed band is redesigned by hand before its gain is read.
    // Disabled, it must give exactly 1 in spite of its 12 dB.
    w->redesignDirtyBands();
    EXPECT_DOUBLE_EQ(w->computeBandGainAtFrequency(0, 1000.0 / 44100.0), 1.0);

    // The mode bit travels in the same constructor argument as the band count. It brings a range
    // of 10 dB, 99 taps and an analyser that starts switched on.
    auto fir = make(1, ZvTransferFunctionWidget::kFirModeBit);
    EXPECT_NEAR(20 * std::log10(fir->getPlotter().yMax), 10.0, 1e-12);
    EXPECT_EQ(fir->getBand(0).fir->taps.size(), 99u);
    EXPECT_TRUE(fir->isAnalyzerOn());
    // The FIR curve is band 0's response although band 0 is disabled.
    EXPECT_NEAR(fir->computeGainAtFrequency(17500.0 / 44100.0), firMagnitude(17500.0 / 44100.0, *fir->getBand(0).fir),
                1e-15);
    EXPECT_GT(fir->computeGainAtFrequency(10000.0 / 44100.0), 0.9);
    displaytest::paintWidget(*fir);
}

TEST_F(EqDrawing, CacheRebuildsAtANewScaleAndRepaintsCoalesce)
{
    auto w = make(2);
    displaytest::paintWidget(*w);
    EXPECT_EQ(w->GetPaintCacheScale(), 1.0f);
    juce::Image doubled(juce::Image::ARGB, 1200, 600, true);
    {
        juce::Graphics g(doubled);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        w->paintEntireComponent(g, false);
    }
    EXPECT_EQ(w->GetPaintCacheScale(), 2.0f);
    // The cache is kept in physical pixels: 600 * 2 = 1200.
    EXPECT_EQ(w->GetPaintCache().getWidth(), 1200);

    // Two changes before a paint leave one pending repaint, and a single paint clears it.
    w->SetParameterValue(1, 3.0, false);
    w->SetParameterValue(2, 500.0, false);
    EXPECT_TRUE(w->isRepaintPending());
    EXPECT_TRUE(w->isCurveLayerDirty());
    displaytest::paintWidget(*w);
    EXPECT_FALSE(w->isRepaintPending());

    w->SetDeferUpdates(true);
    w->SetParameterValue(1, 6.0, false);
    EXPECT_FALSE(w->isRepaintPending()); // held while deferred
    // Ending the deferral must release the repaint for the change made meanwhile, or the display
    // would stay stale.
    w->SetDeferUpdates(false);
    EXPECT_TRUE(w->isRepaintPending());
}

// --- Model mode ---------------------------------------------------------------------------------------------------

class EqModel : public EqFixture
{
protected:
    // Band 0 "Hipass" at 100 Hz, band 1 "Parametric" +9 dB at 1 kHz (Q 2), one section each.
    void SetUp() override
    {
        EqFixture::SetUp();
        const struct
        {
            int32_t row;
            float hz, db, q;
        } rows[2] = {{3, 100.0f, 0.0f, 0.7f}, {0, 1000.0f, 9.0f, 2.0f}};
        for (int i = 0; i < 2; ++i)
        {
            // Each record points at its own section, and designFilter() writes the coefficients
            // there; 0 means success.
            records[i] = FilterDesignRecord{rows[i].row, rows[i].hz, rows[i].db, rows[i].q, 60.0f, 0.5f, 1, &sections[i]};
            ASSERT_EQ(designFilter(records[i], false), 0);
        }
        model.sectionCount = 2;
        model.sections = sections;
        model.bands = records;
        w = make(2);
        // Slots 4 and 9 hold the row number in this mode. Their limits, and the Q range of slot 8,
        // are set before the values, which would otherwise be clamped.
        w->SetMaxValue(20, 4);
        w->SetMaxValue(20, 9);
        w->SetMinValue(0.1, 8);
        w->SetMaxValue(10, 8);
        // The 12 dB has no effect on a "Hipass" row; the handle test relies on it being ignored.
        setBand(*w, 0, 1, 12, 100, 0.7, 3);
        setBand(*w, 1, 1, 9, 1000, 2, 0);
        w->setFilterDesignModel(&model, true);
        controller.values.clear();
    }
    // The model refers to these arrays and the widget to the model, so the widget is declared last
    // and destroyed first.
    ZvFilterModelSection sections[2];
    FilterDesignRecord records[2];
    ZvFilterDesignModel model;
    std::unique_ptr<ZvTransferFunctionWidget> w;
};

TEST_F(EqModel, CurvesComeFromTheInUseSections)
{
    // Each section alone, evaluated as a designed band record (the evaluation the SciPy tables check).
    const auto asBand = [](const FilterSection& s) {
        VekSectionRecord r;
        r.enabled = 1;
        r.denominatorCount = 2;
        r.numeratorCount = 3;
        r.b0 = s.b0, r.b1 = s.b1, r.b2 = s.b2, r.a1 = s.a1, r.a2 = s.a2;
        return r;
    };
    // The bands form a cascade, so the total is the product of both sections, and a span starting
    // at the second one is band 1 alone.
    const VekSectionRecord both[2] = {asBand(sections[0]), asBand(sections[1])};
    for (double hz : {30.0, 100.0, 1000.0, 8000.0})
    {
        const double x = hz / 44100.0;
        EXPECT_NEAR(w->computeGainAtFrequency(x), bandMagnitude(x, both), 1e-12) << hz;
        EXPECT_NEAR(w->computeBandGainAtFrequency(1, x), bandMagnitude(x, std::span(both + 1, 1)), 1e-12);
    }
    // Cleared directly in the model without telling the widget, which shows that the sections are
    // read at evaluation time. A band with no section in use has gain 1.
    sections[0].inUse = 0;
    EXPECT_NEAR(w->computeGainAtFrequency(30.0 / 44100.0), bandMagnitude(30.0 / 44100.0, std::span(both + 1, 1)),
                1e-12);
    EXPECT_NEAR(w->computeBandGainAtFrequency(0, 30.0 / 44100.0), 1.0, 1e-15);
}

TEST_F(EqModel, HandlesFollowTheRowFlags)
{
    const auto& p = w->getPlotter();
    const int zeroDb = static_cast<int>(p.yToPixel(1.0)) - 1;
    EXPECT_EQ(w->getBand(0).y, zeroDb); // "Hipass" uses no gain
    // Smaller y is higher on screen, so +9 dB lies above the 0 dB line.
    EXPECT_LT(w->getBand(1).y, zeroDb);
    // Q 2: edges half an octave either side.
    EXPECT_EQ(w->getBand(1).upperX, static_cast<int>(p.xToPixel(1000.0 * std::sqrt(2.0) / 44100.0)));
    EXPECT_EQ(w->getBand(1).lowerX, static_cast<int>(p.xToPixel(1000.0 / std::sqrt(2.0) / 44100.0)));
    // A row past the 21-row table has no flags.
    w->SetMaxValue(40, 9);
    w->SetParameterValue(9, 33, false);
    EXPECT_EQ(w->getBand(1).y, zeroDb);
    w->setBandSelected(1, true);
    displaytest::paintWidget(*w);
}

TEST_F(EqModel, BandwidthDragsWorkOnQ)
{
    w->setBandSelected(1, true);
    const auto& band = w->getBand(1);
    // Copied before the drag, because band is a reference and its edge position changes while
    // dragging.
    const juce::Point<int> upper(band.upperX, band.upperY);
    // The first whole pixel at or past 2000 Hz. Width in octaves is 1 / Q here, so one octave
    // should give a Q of about 1.
    const int octaveOut = static_cast<int>(std::ceil(w->getPlotter().xToPixel(2000.0 / 44100.0)));
    w->mouseDown(at(*w, upper));
    w->mouseDrag(at(*w, {octaveOut, upper.y}, {}, upper));
    w->mouseUp(at(*w, {octaveOut, upper.y}, {}, upper));
    const double octaves = std::log2(44100.0 * w->getPlotter().pixelToX(octaveOut) / 1000.0);
    EXPECT_NEAR(w->GetDisplayedValue(8), 1.0 / octaves, 1e-12);
    EXPECT_NEAR(w->GetDisplayedValue(8), 1.0, 0.02); // one pixel past the octave

    // Alt drag right by 10 pixels lowers Q by 0.1.
    w->SetParameterValue(8, 2.0, false);
    const auto h = handleOf(*w, 1);
    const auto alt = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    w->mouseDown(at(*w, h, alt));
    // This unmoved event sets the reference for the Alt drag; the next one, 10 pixels right, then
    // counts in full.
    w->mouseDrag(at(*w, h, alt, h));
    w->mouseDrag(at(*w, h + juce::Point<int>(10, 0), alt, h));
    w->mouseUp(at(*w, h + juce::Point<int>(10, 0), alt, h));
    EXPECT_NEAR(w->GetDisplayedValue(8), 1.9, 1e-6);

    // Ctrl drags no boost sweep: the gain under the mouse.
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
    w->mouseDown(at(*w, h));
    // Without a model, Ctrl would jump to 20 dB and switch the type. Here 30 pixels down simply
    // lowers the gain and slot 9 keeps its row.
    w->mouseDrag(at(*w, h + juce::Point<int>(0, 30), ctrl, h));
    EXPECT_LT(w->GetDisplayedValue(6), 9.0);
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(9), 0.0);
    w->mouseUp(at(*w, h + juce::Point<int>(0, 30), ctrl, h));
    EXPECT_TRUE(gesturesBalanced());
}
