/*
 * Checks the swatch grid, the colour picker and the colour swatch by calling their handlers and
 * steps directly, so no picker window opens. A pick travels from the grid through the picker,
 * which stores the colour and tells its current target, to the swatch, which reports it to its own
 * handler. Grid changes are delivered asynchronously, so those counts are read only after pump().
 * The swatch tests share one global picker whose life is tied to the live swatches, so each test
 * must leave neither swatches nor settings behind.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "tests/widgets/dialogs/DialogTestSupport.h"

#include "widgets/color/ZvColorSelector.h"
#include "widgets/color/ZvColorSwatchWidget.h"
#include "widgets/color/ZvHSVSwatchSelector.h"

#include "presets/ZvSettingsFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace zvwidgettest;
using zvdialogtest::pump;

namespace
{
// Stands in for a swatch and logs the picker's calls in order, so a test can check both which
// notifications came and that no extra ones did.
struct RecordingTarget : ZvColorSwatchInterface
{
    std::vector<std::string> calls;
    void colourPicked() override { calls.push_back("picked"); }
    void refresh() override { calls.push_back("refresh"); }
};

using Grid = ZvHSVSwatchSelector;
} // namespace

// Row 0 gives 0.9 ^ 0.4 = 0.958732 and row 9 gives 0.1 ^ 0.4 = 0.398107, so brightness falls from
// top to bottom and never reaches 1 or 0.
TEST(ZvHSVSwatchSelector, RowBrightnessesFollowThePowerCurve)
{
    // (0.1 + (1 - r / 9) * 0.8) ^ (1 / 2.5), computed with Python.
    const double expected[] = {0.958732, 0.919670, 0.877947, 0.833015, 0.784118,
                               0.730157, 0.669435, 0.599072, 0.513432, 0.398107};
    for (int r = 0; r < Grid::rows; ++r)
        EXPECT_NEAR(Grid::indexToBrightness(r), expected[r], 1e-5) << r;
    EXPECT_FLOAT_EQ(Grid::indexToBrightness(15), Grid::indexToBrightness(9)); // rows past the last read as the last
}

// Each cell's colour must select that same cell when it is set again, although a juce::Colour
// holds only 8 bits per channel. Rounding there must not push a hue or brightness into a
// neighbouring cell.
TEST(ZvHSVSwatchSelector, EveryCellColourMapsBackToItsCell)
{
    Grid grid;
    for (int c = 0; c < Grid::columns; ++c)
        for (int r = 0; r < Grid::rows; ++r)
        {
            // setColor prints to stdout as it works, so the call is wrapped to keep 120 rounds of
            // output out of the test log.
            captureStdout([&] { grid.setColor(Grid::cellColour(c, r)); });
            EXPECT_EQ(grid.getSelectedColumn(), c) << c << "," << r;
            EXPECT_EQ(grid.getSelectedRow(), r) << c << "," << r;
        }
}

// Colours that match no cell still need a valid mark. White and black have no hue and read as hue
// 0, hence column 0; hue 0.5 gives 0.5 * 12 = column 6, and brightness 0.87795 is that of row 2.
TEST(ZvHSVSwatchSelector, ExtremeBrightnessesAndHuesStayOnTheGrid)
{
    Grid grid;
    const struct
    {
        juce::Colour colour;
        int column, row;
    } cases[] = {
        {juce::Colours::white, 0, 0},                                 // brightness 1: limited to 0.9, the top row
        {juce::Colours::black, 0, 9},                                 // brightness 0: limited to 0.1, the bottom row
        {juce::Colour::fromHSV(0.99f, 1.0f, 1.0f, 1.0f), 11, 0},      // hue past 11/12 stays in the last column
        {juce::Colour::fromHSV(0.5f, 0.7f, 0.877950f, 1.0f), 6, 2},
    };
    for (const auto& c : cases)
    {
        const auto printed = captureStdout([&] { grid.setColor(c.colour); });
        EXPECT_EQ(grid.getSelectedColumn(), c.column) << c.colour.toString();
        EXPECT_EQ(grid.getSelectedRow(), c.row) << c.colour.toString();
        // rfind with start position 0 can match only at the very beginning, so this is a prefix
        // test on the printed text.
        EXPECT_EQ(printed.rfind("brightnessToIndex(", 0), 0u);
    }
}

TEST(ZvHSVSwatchSelector, ArrowsWrapAndSendAChangeOnlyWhenTheMarkMoves)
{
    Grid grid;
    struct Counter : juce::ChangeListener
    {
        int n = 0;
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++n; }
    } counter;
    // Registered before setColor, so a change message sent by setColor would be counted too.
    grid.addChangeListener(&counter);
    captureStdout([&] { grid.setColor(Grid::cellColour(11, 9)); });
    pump();
    EXPECT_EQ(counter.n, 0); // setting a colour sends nothing

    // From the corner (11, 9) each arrow crosses an edge: right to (0, 9), down to (0, 0), left to
    // (11, 0), up to (11, 9). The other coordinate stays put, and the mark ends where it began.
    EXPECT_TRUE(grid.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(grid.getSelectedColumn(), 0);
    EXPECT_EQ(grid.getSelectedRow(), 9);
    EXPECT_TRUE(grid.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(grid.getSelectedRow(), 0);
    EXPECT_TRUE(grid.keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(grid.getSelectedColumn(), 11);
    EXPECT_TRUE(grid.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(grid.getSelectedRow(), 9);
    pump();
    EXPECT_EQ(counter.n, 1); // change messages coalesce; one arrived

    // Returning false leaves the key unconsumed, so JUCE can offer Return, Escape and letters to
    // the parent components.
    EXPECT_FALSE(grid.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_FALSE(grid.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(grid.keyPressed(juce::KeyPress('x')));
    // counter is declared after grid and so is destroyed first; without this the grid would hold a
    // dangling listener.
    grid.removeChangeListener(&counter);
}

TEST(ZvHSVSwatchSelector, DraggingMarksTheCellUnderTheMouseAndIgnoresPositionsOutside)
{
    Grid grid; // 192 x 160: cells 16 x 16
    // The last pixel inside: 191 / 16 = 11 and 159 / 16 = 9. The next point, (40, 17), falls in
    // column 2, row 1 by the same division.
    grid.mouseDrag(mouseAt(grid, {191, 159}));
    EXPECT_EQ(grid.getSelectedColumn(), 11);
    EXPECT_EQ(grid.getSelectedRow(), 9);
    grid.mouseDrag(mouseAt(grid, {40, 17}));
    EXPECT_EQ(grid.getSelectedColumn(), 2);
    EXPECT_EQ(grid.getSelectedRow(), 1);
    // x = 200 would be column 12 and x = -1 lies left of the grid; both are dropped instead of
    // being limited to the nearest column, so the mark stays in column 2.
    grid.mouseDrag(mouseAt(grid, {200, 20}));
    grid.mouseDrag(mouseAt(grid, {-1, 20}));
    EXPECT_EQ(grid.getSelectedColumn(), 2);
    EXPECT_EQ(grid.getSelectedColumn(), 2);
}

TEST(ZvHSVSwatchSelector, PaintsCellsWithTheMarkOutlinedWhiteAndPrintsEachBrightness)
{
    Grid grid;
    // Captured apart from the paint below, so that the line setColor prints does not enter the
    // count of 120.
    captureStdout([&] { grid.setColor(Grid::cellColour(3, 4)); });
    juce::Image image;
    const auto printed = captureStdout([&] { image = paintToImage(grid); });
    // Cell (3, 4) starts at (48, 64). Its outline shows at (49, 65) and its own colour at (56,
    // 72), while the unmarked cell (0, 0) has a black outline.
    EXPECT_EQ(image.getPixelAt(1 + 3 * 16, 1 + 4 * 16), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(1, 1), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(1 + 3 * 16 + 7, 1 + 4 * 16 + 7), Grid::cellColour(3, 4));
    // One line per cell: 12 columns * 10 rows.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 120);
    EXPECT_NE(printed.find("indexToBrightness(9): 9 -> 0.398107\n"), std::string::npos);
}

// Setting a different kind replaces the implementation, and a kind with none leaves a null
// pointer. The picker must still store colours and accept show and close in that state, even with
// a null target.
TEST(ZvColorSelector, KindsChooseTheImplementationAndUnknownKindsLeaveNone)
{
    ZvColorSelector picker(0);
    EXPECT_NE(picker.getImplementation(), nullptr);
    const auto* first = picker.getImplementation();
    picker.setKind(0); // the same kind keeps it
    EXPECT_EQ(picker.getImplementation(), first);
    picker.setKind(2);
    EXPECT_NE(picker.getImplementation(), nullptr);
    picker.setKind(5);
    EXPECT_EQ(picker.getImplementation(), nullptr);
    picker.setColor(juce::Colours::red); // no implementation: stored only
    EXPECT_EQ(picker.getColor(), juce::Colours::red);
    picker.show({0, 0, 10, 10}, nullptr);
    picker.close();
}

// A target hears "refresh" when it loses the picker, whether to another target or through a
// detach, and "picked" when a colour arrives. The logs are compared whole, so the repeated
// setTarget(&a) is shown to add nothing.
TEST(ZvColorSelector, TargetProtocolRefreshesTheOldTargetAndForgetsOnClose)
{
    ZvColorSelector picker(3);
    RecordingTarget a, b;
    picker.setTarget(&a);
    picker.setTarget(&a); // the same target: nothing
    picker.setTarget(&b);
    EXPECT_EQ(a.calls, std::vector<std::string>{"refresh"});
    picker.colourChangedStep(juce::Colours::blue);
    EXPECT_EQ(picker.getColor(), juce::Colours::blue);
    EXPECT_EQ(b.calls, std::vector<std::string>{"picked"});
    picker.detachStep();
    EXPECT_EQ(b.calls, (std::vector<std::string>{"picked", "refresh"}));
    EXPECT_EQ(picker.getTarget(), nullptr);
    picker.colourChangedStep(juce::Colours::green); // no target: stored only
    EXPECT_EQ(b.calls.size(), 2u);
    // With the target already forgotten, a second detach has no one to refresh.
    picker.detachStep();
    EXPECT_EQ(b.calls.size(), 2u);
}

TEST(ZvColorSwatchWidget, PaintsTheColourAtItsAlphaWithShadedEdgesAndAnOptionalBorder)
{
    const juce::Colour colour(0xff3070c0);
    ZvColorSwatchWidget swatch(colour);
    swatch.setBounds(0, 0, 20, 10);
    // The edge lines lie over the fill, both at the fill alpha.
    const auto fill = juce::Colours::black.overlaidWith(colour.withAlpha(0.6f));
    // Blending rounds to 8 bits, so each channel may be off by one; alpha is not compared.
    const auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) <= 1 && std::abs(a.getGreen() - b.getGreen()) <= 1
               && std::abs(a.getBlue() - b.getBlue()) <= 1;
    };
    // On black, 0xff3070c0 at alpha 0.6 comes to about (29, 67, 115). The bottom row is then
    // covered by a darker line and the top row by a brighter one.
    auto image = paintToImage(swatch, 1.0f, juce::Colours::black);
    EXPECT_TRUE(near(image.getPixelAt(10, 5), fill));
    EXPECT_TRUE(near(image.getPixelAt(10, 9), fill.overlaidWith(colour.darker(0.4f).withAlpha(0.6f))));
    EXPECT_TRUE(near(image.getPixelAt(10, 0), fill.overlaidWith(colour.brighter(0.4f).withAlpha(0.6f))));
    swatch.SetCornerSize(1.0f);
    swatch.SetShowBorder(true);
    image = paintToImage(swatch, 1.0f, juce::Colours::black);
    // With the corner size and border set, the middle shows the colour at full strength instead of
    // alpha 0.6, and the left edge is light grey.
    EXPECT_EQ(image.getPixelAt(10, 5), colour);
    EXPECT_EQ(image.getPixelAt(0, 5), juce::Colour(0xffd3d3d3));
    EXPECT_FALSE(swatch.getWantsKeyboardFocus());
}

TEST(ZvColorSwatchWidget, TakesAPickOnlyWhenItDiffersAndReportsIt)
{
    ZvColorSwatchWidget swatch(juce::Colours::red);
    int reported = 0;
    swatch.SetColorChangedHandler([&](ZvColorSwatchWidget* s) {
        EXPECT_EQ(s, &swatch);
        ++reported;
    });
    // The reference holds only while a swatch is alive, because the last swatch to be destroyed
    // releases the shared picker.
    auto& picker = ZvColorSelector::getOrCreateShared();
    picker.setTarget(&swatch);
    picker.colourChangedStep(juce::Colours::red); // the same colour
    EXPECT_EQ(reported, 0);
    picker.colourChangedStep(juce::Colour(0x80112233)); // alpha counts
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(swatch.GetColor(), juce::Colour(0x80112233));
}

TEST(ZvColorSwatchWidget, TheLastSwatchToGoReleasesTheSharedPickerAndATargetGoingAwayIsForgotten)
{
    // A swatch left over from another test would keep the picker alive past b.reset(), so the test
    // stops here if there is one.
    ASSERT_EQ(ZvColorSwatchWidget::liveSwatchCount(), 0);
    auto a = std::make_unique<ZvColorSwatchWidget>(juce::Colours::red);
    auto b = std::make_unique<ZvColorSwatchWidget>(juce::Colours::blue);
    auto& picker = ZvColorSelector::getOrCreateShared();
    picker.setTarget(a.get());
    a.reset();
    // This has to be an ASSERT: had the picker been released with the first swatch, the next line
    // would read through a dangling reference.
    ASSERT_EQ(ZvColorSelector::getShared(), &picker);
    EXPECT_EQ(picker.getTarget(), nullptr);
    b.reset();
    EXPECT_EQ(ZvColorSelector::getShared(), nullptr);
}

// Settings 0 to 2 map to the kind of the same number, and values outside that range, here 5 and
// -1, fall back to kind 0, which has an implementation.
TEST(ZvColorSwatchWidget, TheSharedPickerTakesItsKindFromTheSetting)
{
    ZvColorSwatchWidget keep(juce::Colours::red);
    const struct
    {
        int setting, kind;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        getAppPreferences()->setValue("global_color_picker", c.setting);
        // Drops the picker made for the previous setting, so that getOrCreateShared builds a new
        // one from the value just stored.
        ZvColorSelector::releaseShared();
        EXPECT_EQ(ZvColorSelector::getOrCreateShared().getKind(), c.kind) << c.setting;
        EXPECT_NE(ZvColorSelector::getShared()->getImplementation(), nullptr);
    }
    // The setting and the picker both outlive the test, so both are cleared to keep later tests
    // from inheriting the last case.
    getAppPreferences()->removeValue("global_color_picker");
    ZvColorSelector::releaseShared();
}
