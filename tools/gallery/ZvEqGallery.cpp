// Gallery page of the EQ transfer-function display: bands selected, disabled and under the mouse, the FIR mode
// and the mode over a filter-design model.

#include "tools/gallery/ZvGallerySheet.h"

#include "displays/eq/ZvTransferFunctionWidget.h"
#include "displays/maths/FilterTypeTable.h"

#include <memory>

namespace
{
using zvgallery::pageFile;
using zvgallery::Sheet;

const int32_t kColours[6][4] = {{255, 96, 96, 255},  {96, 220, 255, 255}, {255, 210, 70, 255},
                                {190, 120, 255, 255}, {120, 255, 140, 255}, {255, 150, 60, 255}};

// The band count and the mode bits share one constructor argument, so the count must stay below
// the lowest mode bit in use. The FIR cell passes 1 combined with kFirModeBit.
std::unique_ptr<ZvTransferFunctionWidget> makeEq(int bands, uint32_t bits, const char* title)
{
    auto eq = std::make_unique<ZvTransferFunctionWidget>(static_cast<uint32_t>(bands) | bits, kColours);
    eq->setName(title);
    return eq;
}

// A band takes five consecutive slots in the order on, dB, Hz, bandwidth, type. Band 3 therefore
// starts at slot 15 and has its type in slot 19.
void band(ZvTransferFunctionWidget& eq, int b, double on, double db, double hz, double bw, double type)
{
    const auto s = static_cast<unsigned>(5 * b);
    eq.SetParameterValue(s, on, false);
    eq.SetParameterValue(s + 1, db, false);
    eq.SetParameterValue(s + 2, hz, false);
    eq.SetParameterValue(s + 3, bw, false);
    eq.SetParameterValue(s + 4, type, false);
}

// Three bands of the filter-design library: a high-pass, a parametric boost and a high shelf cut.
struct GalleryModel
{
    // The records and the model point into these sibling arrays, so an instance must not be copied
    // or moved: the copy would still point into the original.
    ZvFilterModelSection sections[3];
    FilterDesignRecord records[3];
    ZvFilterDesignModel model;
    GalleryModel()
    {
        const struct
        {
            int32_t row;
            float hz, db, q;
        } rows[3] = {{3, 60.0f, 0.0f, 0.7f}, {0, 900.0f, 9.0f, 1.5f}, {1, 6000.0f, -6.0f, 1.0f}};
        for (int i = 0; i < 3; ++i)
        {
            auto& r = records[i];
            r.type = rows[i].row;
            r.frequency = rows[i].hz;
            r.gain = rows[i].db;
            r.q = rows[i].q;
            r.enabled = 1;
            r.sections = &sections[i];
            // Runs last, once the record is filled in and its section pointer is set.
            designFilter(r, false);
        }
        model.sectionCount = 3;
        model.sections = sections;
        model.bands = records;
    }
};
} // namespace

bool writeEqPages(const juce::File& out, float scale)
{
    Sheet sheet(1260, 700);
    const juce::Rectangle<int> cells[4] = {{20, 20, 600, 300}, {640, 20, 600, 300}, {20, 360, 600, 300},
                                           {640, 360, 600, 300}};

    auto& bands = sheet.add(makeEq(5, 0, "Equaliser"), cells[0], "five bands, band 2 selected, band 4 disabled");
    band(bands, 0, 1, 0, 40, 1, 4);
    band(bands, 1, 1, 7.5, 250, 1.2, 0);
    band(bands, 2, 1, -6, 1800, 0.6, 0);
    band(bands, 3, 0, 9, 4500, 1, 0);
    band(bands, 4, 1, 4, 9000, 1, 2);
    bands.selectBand(1);
    bands.setBandSelected(1, true);

    auto& readout = sheet.add(makeEq(3, 0, "Live readout"), cells[1], "mouse over the plot, live readout on");
    band(readout, 0, 1, -9, 120, 1, 1);
    band(readout, 1, 1, 6, 1200, 0.4, 0);
    band(readout, 2, 1, 0, 12000, 1, 3);
    // The flags slot is found by counting back from the end, so it does not depend on the number
    // of bands.
    const auto flags = static_cast<unsigned>(readout.getSlotCount() - 4);
    // The range is widened to 31 before the value 23 is set.
    readout.SetMaxValue(31, flags);
    readout.SetParameterValue(flags, 16 + 7, false);
    readout.setAnalyzerOn(true);
    // A hand-made event places the pointer at (300, 120) inside the 600 by 300 plot, so the hover
    // state needs no real mouse.
    readout.mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {300.0f, 120.0f}, {}, 0, 0,
                                        0, 0, 0, &readout, &readout, juce::Time(), {300.0f, 120.0f}, juce::Time(), 1,
                                        false));

    auto& fir = sheet.add(makeEq(1, ZvTransferFunctionWidget::kFirModeBit, "FIR band"), cells[2],
                          "FIR mode, 99 taps, analyser on");
    // These slots do not follow the layout used by band(): slot 0 takes 2000 here, with its
    // maximum raised beforehand.
    fir.SetMaxValue(20000, 0);
    fir.SetMaxValue(4, 1);
    fir.SetParameterValue(0, 2000, false);
    fir.SetParameterValue(1, 1.5, false);

    // Static, so the model outlives the widget that is given its address, and the filters are
    // designed once although the page is written per scale.
    static GalleryModel model;
    auto& modelEq = sheet.add(makeEq(3, 0, "Filter-design model"), cells[3],
                              "model mode: high-pass, parametric, high shelf (band 2 selected)");
    // Raises the maximum of each band's type slot, here 4, 9 and 14, before the types are set.
    for (int b = 0; b < 3; ++b)
        modelEq.SetMaxValue(20, static_cast<unsigned>(5 * b + 4));
    // These three calls repeat the rows of GalleryModel value for value; edit both together so the
    // parameters and the model describe the same filters.
    band(modelEq, 0, 1, 0, 60, 0.7, 3);
    band(modelEq, 1, 1, 9, 900, 1.5, 0);
    band(modelEq, 2, 1, -6, 6000, 1.0, 1);
    modelEq.setFilterDesignModel(&model.model, true);
    modelEq.setBandSelected(1, true);

    return sheet.write(pageFile(out, "eq_display", scale), scale);
}
