/*
 * Drives the band wheel through a real EQ display rather than a fake one, covering both
 * directions: selecting a band fills the wheel, and clicking a sector changes the display's slots,
 * which then update the wheel's icons. The wheel exists only once it is allowed and a band is
 * selected.
 */
#include "displays/eq/ZvBandWheel.h"

#include "EqTestSupport.h"

#include <cmath>

namespace
{
using eqtest::EqFixture;
using displaytest::mouseAt;

class EqBandWheelWiring : public EqFixture
{
protected:
    // Sector i is centred at (i + 0.5) * 360 / 11 degrees, counted anticlockwise from the top, and
    // the click lands midway between the two radii.
    static void clickSector(ZvBandWheel& wheel, int i)
    {
        const double a = 3.141592653589793 / 11.0 + i * 2.0 * 3.141592653589793 / 11.0;
        const double m = (wheel.outerRadius() + wheel.innerRadius()) / 2.0;
        const auto c = wheel.getLocalBounds().getCentre();
        wheel.mouseDown(mouseAt(wheel, float(c.x - std::sin(a) * m), float(c.y - std::cos(a) * m)));
    }
};

TEST_F(EqBandWheelWiring, SelectedBandShowsInTheWheelAndTheWheelEditsIt)
{
    auto w = make(3);
    // Band 1 owns slots 5 to 9. It starts disabled, which is why the power icon is dark and the
    // first power click sends 1.
    setBand(*w, 1, 0.0, 6.0, 2500.0, 1.0, 3.0);
    w->selectBand(0);
    EXPECT_EQ(w->getBandWheel(), nullptr); // not allowed: no wheel
    w->selectBand(-1);

    w->setWheelAllowed(true);
    w->selectBand(1);
    ZvBandWheel* wheel = w->getBandWheel();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->getParentComponent(), w.get());
    EXPECT_TRUE(wheel->isVisible());
    EXPECT_EQ(wheel->getBand(), 1);
    EXPECT_EQ(wheel->frequencyText(), "2.50k");
    EXPECT_EQ(wheel->gainText(), "6.00");
    EXPECT_TRUE(wheel->isLit(ZvBandWheel::LopassIcon));
    EXPECT_FALSE(wheel->isLit(ZvBandWheel::PowerIcon));
    // Fifteen ticks complete the fade-in.
    for (int i = 0; i < 15; ++i)
        wheel->timerCallback();

    clickSector(*wheel, ZvBandWheel::PowerIcon);
    EXPECT_EQ(sent(5), 1.0);
    EXPECT_TRUE(wheel->isLit(ZvBandWheel::PowerIcon)); // the display pushed the new state back
    // The notch sector asks for type 7; the type slot's default maximum of 5 makes it a band-pass.
    clickSector(*wheel, ZvBandWheel::NotchIcon);
    EXPECT_EQ(sent(9), 5.0);
    EXPECT_TRUE(wheel->isLit(ZvBandWheel::BandIcon));
    clickSector(*wheel, ZvBandWheel::LockIcon);
    EXPECT_TRUE(w->frequencyLock);
    EXPECT_TRUE(wheel->isLit(ZvBandWheel::LockIcon));
    EXPECT_TRUE(gesturesBalanced());

    // Deselecting starts a fade and leaves the wheel object in place, so the pointer can still be
    // read.
    w->deselectAllBands();
    EXPECT_TRUE(wheel->isFadingOut());
}
}
