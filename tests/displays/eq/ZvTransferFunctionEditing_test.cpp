/*
 * Plays mouse and key input into a display with three bands and checks the slots it changes, the
 * values sent to the controller, the selection and the drag mode. Events are passed straight to
 * the mouse handlers, each carrying its own modifiers, and held letters come from the scripted key
 * state. A band's slots are 5 * b plus 0 to 4 for enable, gain, frequency, width and type. Edits
 * must come as matched begin and end gestures, while selecting alone sends nothing.
 */
#include "EqTestSupport.h"

#include "tests/support/TestSupport.h"
#include "widgets/resources/ZvResources.h"

#include <cmath>

using namespace eqtest;

namespace
{
const auto kCtrl = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
const auto kAlt = juce::ModifierKeys(juce::ModifierKeys::altModifier);
const auto kShift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
const auto kRight = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
} // namespace

class EqEditing : public EqFixture
{
protected:
    // Three enabled bells: +6 dB at 200 Hz, 0 dB at 1 kHz, -6 dB at 5 kHz, one octave wide.
    void SetUp() override
    {
        EqFixture::SetUp();
        w = make(3);
        setBand(*w, 0, 1, 6, 200, 1, 0);
        setBand(*w, 1, 1, 0, 1000, 1, 0);
        setBand(*w, 2, 1, -6, 5000, 1, 0);
        // Clears the values so that sent() reports only what a test caused. Gesture events are
        // kept.
        controller.values.clear();
    }
    void click(juce::Point<int> p, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        w->mouseDown(at(*w, p, mods, p, clicks));
        w->mouseUp(at(*w, p, mods, p, clicks));
    }
    // A single drag event between press and release; its down position stays at the start, as in a
    // real drag.
    void drag(juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = {})
    {
        w->mouseDown(at(*w, from, mods));
        w->mouseDrag(at(*w, to, mods, from));
        w->mouseUp(at(*w, to, mods, from));
    }
    double frequencyAt(int x) const { return 44100.0 * w->getPlotter().pixelToX(x); }
    // Belongs to the derived fixture, so it is destroyed before the controller and the key sources
    // it uses.
    std::unique_ptr<ZvTransferFunctionWidget> w;
};

TEST_F(EqEditing, ClickSelectsOneBandAndDragMovesTheSelection)
{
    w->setBandSelected(0, true);
    w->setBandSelected(1, true);
    // A plain click on an unselected handle replaces the selection.
    click(handleOf(*w, 2));
    EXPECT_FALSE(w->isBandSelected(0));
    EXPECT_FALSE(w->isBandSelected(1));
    EXPECT_TRUE(w->isBandSelected(2));
    EXPECT_EQ(w->getWheelBand(), 2);

    // Bands 0 and 2 are now selected. Pressing a handle that is already selected keeps the group,
    // so both bands move.
    w->setBandSelected(0, true);
    const auto h = handleOf(*w, 0);
    // Stored as copies, since the drag changes the filters in place.
    const auto f0 = w->getBand(0).filter->frequency, f2 = w->getBand(2).filter->frequency;
    drag(h, h + juce::Point<int>(40, -20));
    EXPECT_GT(w->getBand(0).filter->frequency, f0 * 1.2);
    EXPECT_GT(w->getBand(2).filter->frequency, f2 * 1.2);
    EXPECT_GT(w->GetDisplayedValue(1), 6.0);
    EXPECT_NEAR(w->GetDisplayedValue(6), 0.0, 1e-12); // band 1 was not selected
    EXPECT_TRUE(gesturesBalanced());
    EXPECT_FALSE(w->IsTouched(99));
}

TEST_F(EqEditing, AnUnmovedClickKeepsEveryGain)
{
    w->setBandSelected(2, true);
    click(handleOf(*w, 0), kShift); // Shift: band 0 joins the selection, nothing moves
    EXPECT_TRUE(w->isBandSelected(2));
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(1), 6.0);
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(11), -6.0);
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(3), 1.0);
    // NaN means the controller never received a value for the slot, which is stricter than finding
    // the old value there.
    EXPECT_TRUE(std::isnan(sent(1)));
    EXPECT_TRUE(std::isnan(sent(11)));
    EXPECT_TRUE(gesturesBalanced());
}

TEST_F(EqEditing, EdgeDragsSetTheBandwidth)
{
    w->setBandSelected(1, true);
    w->updateBandHandles(1, 7);
    const auto& band = w->getBand(1);
    const int twice = static_cast<int>(w->getPlotter().xToPixel(2000.0 / 44100.0));
    EXPECT_EQ(band.upperX, twice);
    EXPECT_EQ(band.lowerX, static_cast<int>(w->getPlotter().xToPixel(500.0 / 44100.0)));
    // Band 1 is at 0 dB, so handle and reference line coincide and the edges are level with the
    // handle.
    EXPECT_EQ(band.upperY, (band.y + static_cast<int>(w->getPlotter().yToPixel(1.0)) - 1) / 2);

    const juce::Point<int> upper(band.upperX, band.upperY);
    drag(upper, upper + juce::Point<int>(30, 0));
    // The width is the distance from the centre in octaves, log2(f / 1000), taken at the mouse
    // position.
    EXPECT_NEAR(w->GetDisplayedValue(8), std::log2(frequencyAt(twice + 30) / 1000.0), 1e-12);
    // Read again because the first drag moved the handle.
    const juce::Point<int> moved(w->getBand(1).upperX, w->getBand(1).upperY);
    drag(moved, {w->getBand(1).x - 40, moved.y}); // below the centre: the smallest width
    EXPECT_NEAR(w->GetDisplayedValue(8), 0.1, 1e-12); // 0.01 octave, raised to the slot's minimum
    EXPECT_NEAR(sent(8), 0.1, 1e-12);
    EXPECT_TRUE(gesturesBalanced());
    // One gesture per drag, however the value changes within it.
    EXPECT_EQ(begins(8), 2);
}

TEST_F(EqEditing, ClickChordsChangeTypeAndEnable)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        std::set<int> letters;
        double type, maximum;
        unsigned slot;
        double expected;
    } cases[] = {
        {"C + Alt cycles the type", kAlt, {'c'}, 5, 5, 9, 0},
        {"Ctrl + Shift on a notch", kCtrl.withFlags(juce::ModifierKeys::shiftModifier), {}, 7, 7, 9, 0},
        {"Ctrl + Shift asks for a notch, clamped", kCtrl.withFlags(juce::ModifierKeys::shiftModifier), {}, 3, 5, 9, 5},
        {"Z + V are Ctrl + Shift", {}, {'Z', 'v'}, 3, 7, 9, 7},
        {"C toggles the enable", {}, {'C'}, 0, 5, 5, 0},
    };
    for (const auto& c : cases)
    {
        // Builds a new display for each case, so no type, limit or enable state carries over.
        SetUp();
        // The limit comes first, or a type of 7 would be cut to the default maximum of 5.
        w->SetMaxValue(c.maximum, 9);
        w->SetParameterValue(9, c.type, false);
        keys.down = c.letters;
        click(handleOf(*w, 1), c.mods);
        EXPECT_DOUBLE_EQ(w->GetDisplayedValue(c.slot), c.expected) << c.what;
        EXPECT_DOUBLE_EQ(sent(c.slot), c.expected) << c.what;
        EXPECT_TRUE(gesturesBalanced()) << c.what;
        EXPECT_FALSE(w->isDragging());
    }
    keys.down.clear();
    click(handleOf(*w, 1), {}, 2); // a double click toggles the enable (the C case left it off)
    EXPECT_DOUBLE_EQ(sent(5), 1.0);
    click(handleOf(*w, 1), {}, 2);
    EXPECT_DOUBLE_EQ(sent(5), 0.0);
}

TEST_F(EqEditing, CtrlDuringADragBoostsAndSweeps)
{
    w->SetMaxValue(7, 9);
    // A width other than the default makes the later restore visible.
    w->SetParameterValue(8, 1.5, false);
    const auto h = handleOf(*w, 1);
    w->mouseDown(at(*w, h));
    // While Ctrl is held the gain is fixed at 20 dB and the width at its minimum; the 30 pixels
    // downwards have no effect.
    w->mouseDrag(at(*w, h + juce::Point<int>(10, 30), kCtrl, h));
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(6), 20.0);
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(8), 0.1);
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(9), 7.0); // the analog-model slot is bound
    w->mouseDrag(at(*w, h + juce::Point<int>(40, 30), kCtrl, h));
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(6), 20.0); // only the frequency follows
    EXPECT_NEAR(w->GetDisplayedValue(7), frequencyAt(h.x + 40), 1e-9);
    // Releasing Ctrl within the drag restores the width of 1.5 and type 0, but the gain goes to
    // the mouse position and not back to its old value.
    w->mouseDrag(at(*w, h + juce::Point<int>(40, 30), {}, h));
    const auto [f, g] = w->pixelToFrequencyAndGain(h + juce::Point<int>(40, 30));
    juce::ignoreUnused(f);
    EXPECT_NEAR(w->GetDisplayedValue(6), 20.0 * std::log10(g), 1e-9);
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(8), 1.5);
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(9), 0.0);
    w->mouseUp(at(*w, h + juce::Point<int>(40, 30), {}, h));
    EXPECT_TRUE(gesturesBalanced());
}

TEST_F(EqEditing, ShiftFreezesTheFrequencyWithoutAJumpAfterwards)
{
    const auto h = handleOf(*w, 1);
    w->mouseDown(at(*w, h));
    w->mouseDrag(at(*w, h + juce::Point<int>(20, 0), {}, h));
    const double held = w->GetDisplayedValue(7);
    // Moves 40 pixels further with Shift held; the frequency must not follow.
    w->mouseDrag(at(*w, h + juce::Point<int>(60, 0), kShift, h));
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(7), held);
    // The same position without Shift. The drag has to take this point as its new origin,
    // otherwise the 40 pixels would be applied at once.
    w->mouseDrag(at(*w, h + juce::Point<int>(60, 0), {}, h)); // released: continues from here
    EXPECT_NEAR(w->GetDisplayedValue(7), held, held * 1e-9);
    w->mouseDrag(at(*w, h + juce::Point<int>(70, 0), {}, h));
    EXPECT_GT(w->GetDisplayedValue(7), held);
    w->mouseUp(at(*w, h + juce::Point<int>(70, 0), {}, h));
    EXPECT_TRUE(gesturesBalanced());
}

TEST_F(EqEditing, AltDragChangesTheWidth)
{
    const auto h = handleOf(*w, 1);
    w->mouseDown(at(*w, h, kAlt));
    w->mouseDrag(at(*w, h + juce::Point<int>(2, 0), kAlt, h)); // the first drag event sets the reference
    w->mouseDrag(at(*w, h + juce::Point<int>(12, -5), kAlt, h));
    w->mouseUp(at(*w, h + juce::Point<int>(12, -5), kAlt, h));
    // From the reference at (2, 0) the mouse goes 10 right and 5 up, at 0.01 per pixel: 1 + 0.10 +
    // 0.05 = 1.15.
    EXPECT_NEAR(w->GetDisplayedValue(8), 1.15, 1e-6);
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(7), 1000.0);
    EXPECT_TRUE(gesturesBalanced());
}

TEST_F(EqEditing, HideChordHidesABandAndBringsItBack)
{
    const unsigned visible = static_cast<unsigned>(w->getSlotCount() - 2);
    // This slot is a bit mask with one bit per band. The range is widened first so that the mask
    // is not clamped.
    w->SetMinValue(0, visible);
    w->SetMaxValue(0x7FFFFF, visible);
    w->SetParameterValue(visible, 0x7FFFFF, false);
    keys.down = {'c'};
    const auto chord = kCtrl.withFlags(juce::ModifierKeys::altModifier);
    testing::internal::CaptureStdout();
    click(handleOf(*w, 1), chord);
    EXPECT_TRUE(w->isBandHidden(1));
    EXPECT_DOUBLE_EQ(sent(5), 0.0);
    // Hiding band 1 clears bit 1: 0x7FFFFF - 2 = 0x7FFFFD.
    EXPECT_DOUBLE_EQ(sent(visible), 0x7FFFFD);
    // A hidden band's handle is parked outside the display, where no click can reach it.
    EXPECT_EQ(handleOf(*w, 1), juce::Point<int>(-10, -10));

    const juce::Point<int> spot(400, 60);
    // The same chord on an empty spot returns the hidden band there: enabled, selected, type 0,
    // one octave wide, with frequency and gain taken from the spot.
    click(spot, chord);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(w->isBandHidden(1));
    EXPECT_DOUBLE_EQ(sent(visible), 0x7FFFFF);
    EXPECT_DOUBLE_EQ(sent(5), 1.0);
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(9), 0.0);
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(8), 1.0);
    const auto [f, g] = w->pixelToFrequencyAndGain(spot);
    EXPECT_NEAR(sent(7), f, 1e-9);
    EXPECT_NEAR(sent(6), 20.0 * std::log10(g), 1e-9);
    EXPECT_TRUE(w->isBandSelected(1));
    EXPECT_TRUE(gesturesBalanced());

    // No band hidden: the chord on an empty spot starts a lasso.
    const juce::Point<int> empty(560, 40);
    w->mouseDown(at(*w, empty, chord));
    EXPECT_EQ(w->getDragMode(), ZvTransferFunctionWidget::DragMode::lasso);
    w->mouseUp(at(*w, empty, chord));
}

TEST_F(EqEditing, LassoSelectsTheHandlesInside)
{
    const auto a = handleOf(*w, 1), b = handleOf(*w, 2);
    // Extends 15 pixels past both handles. Minimum and maximum are needed because band 2, at -6
    // dB, is lower than band 1.
    const juce::Point<int> from(a.x - 15, std::min(a.y, b.y) - 15), to(b.x + 15, std::max(a.y, b.y) + 15);
    w->mouseDown(at(*w, from));
    w->mouseDrag(at(*w, to, {}, from));
    EXPECT_EQ(w->getLassoRectangle(), juce::Rectangle<int>(from, to));
    EXPECT_FALSE(w->isBandSelected(0));
    EXPECT_TRUE(w->isBandSelected(1));
    EXPECT_TRUE(w->isBandSelected(2));
    w->mouseUp(at(*w, to, {}, from));
    EXPECT_EQ(w->getDragMode(), ZvTransferFunctionWidget::DragMode::idle);
    // A lasso changes only the selection, so no gesture may begin.
    EXPECT_TRUE(controller.events.empty());
}

TEST_F(EqEditing, LogoAndPopupClicks)
{
    zvtest::TempFolder folder;
    const juce::File dir(folder.path().string());
    for (const char* name : {"LumiscopeLogoGlow.png", "LumiscopeLogoNoGlow.png"})
    {
        // The stream closes at the end of each pass, so the image is complete on disk before the
        // display loads it.
        juce::FileOutputStream out(dir.getChildFile(name));
        juce::PNGImageFormat().writeImageToStream(juce::Image(juce::Image::ARGB, 100, 24, true), out);
    }
    setResourceFolderOverride(dir);
    // The display is rebuilt while the override is active, since it loads the logo during
    // construction. The override can be removed straight after.
    w = make(3);
    setResourceFolderOverride({});
    // The new display has none of the values set in SetUp().
    setBand(*w, 1, 1, 0, 1000, 1, 0);
    const auto logo = w->getLogoArea();
    ASSERT_EQ(logo.getWidth(), 100);
    EXPECT_EQ(logo.getRight(), w->getPlotArea().getRight() - 2);

    int toggled = 0;
    w->onAnalyzerToggled = [&toggled] { ++toggled; };
    click(logo.getCentre());
    EXPECT_TRUE(w->isAnalyzerOn());
    EXPECT_EQ(toggled, 1);
    {
        displaytest::ScriptedMenu menu(7);
        click(logo.getCentre(), kRight);
        EXPECT_EQ(menu.shown, 1);
        // Item 6 identifies the analyser menu, as item 14 does the options menu below.
        EXPECT_NE(menu.item(6), nullptr); // the analyser menu
        EXPECT_FALSE(w->showAverage);
        EXPECT_TRUE(w->isAnalyzerOn()); // a menu click does not switch the analyser
    }
    {
        displaytest::ScriptedMenu menu(0);
        click({logo.getX() - 100, logo.getBottom() + 40}, kRight);
        EXPECT_NE(menu.item(14), nullptr); // the options menu
        // A right click on the plot must not leave a lasso running behind the menu.
        EXPECT_EQ(w->getDragMode(), ZvTransferFunctionWidget::DragMode::idle);
    }
}

TEST_F(EqEditing, LetterKeysAreModifiers)
{
    // Returning true claims the key. Other keys return false, so they stay available to the parent
    // or host.
    for (int code : {'C', 'X', 'Z', 'V', 'c', 'x', 'z', 'v'})
        EXPECT_TRUE(w->keyPressed(juce::KeyPress(code)));
    EXPECT_FALSE(w->keyPressed(juce::KeyPress('a')));
    EXPECT_FALSE(w->keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    // The answer depends on the scripted key state and not on the argument: nothing is held here,
    // then V is.
    EXPECT_FALSE(w->keyStateChanged(true));
    keys.down = {'V'};
    EXPECT_TRUE(w->keyStateChanged(true));
}
