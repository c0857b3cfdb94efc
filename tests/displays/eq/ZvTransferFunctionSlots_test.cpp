#include "EqTestSupport.h"

#include <cmath>

using namespace eqtest;

using EqSlots = EqFixture;

TEST_F(EqSlots, ValuesReachTheBandsAndBoundSlotsReachTheController)
{
    auto w = make(4);
    EXPECT_EQ(w->getSlotCount(), 26);
    w->SetParameterValue(6, 6.0, false);
    EXPECT_NEAR(w->getBand(1).filter->gain, 1.9952623, 1e-7);
    w->SetParameterValue(7, 30000.0, true);
    EXPECT_DOUBLE_EQ(w->GetDisplayedValue(7), 20100.0);
    EXPECT_DOUBLE_EQ(sent(7), 20100.0);
    EXPECT_DOUBLE_EQ(w->getBand(1).filter->frequency, 20100.0);
}

TEST_F(EqSlots, PaintsCurveAndHandles)
{
    auto w = make(3);
    setBand(*w, 0, 1, 12, 1000, 1, 0);
    auto image = displaytest::paintWidget(*w);
    const auto h = handleOf(*w, 0);
    EXPECT_GT(image.getPixelAt(h.x, h.y).getRed(), 60); // unselected: darker, half alpha
}
