/*
 * Tests the band wheel alone against a fake display that writes every slot change, gesture and
 * type request into one ordered log. Clicks and typed text go in through the wheel, and the log
 * shows what it asked of its owner. The owner's answers do not come back by themselves, except for
 * the three toggles, which return their new state. Fades and dimming are stepped by calling
 * timerCallback() directly, so they depend on tick counts and not on elapsed time.
 */
#include "displays/eq/ZvBandWheel.h"

#include "../SolidResourceImages.h"
#include "../WidgetTestSupport.h"

#include <cmath>

namespace
{
using namespace displaytest;

// The display side: records slot writes and gestures and answers the toggles.
class FakeDisplay : public ZvWidget, public ZvBandWheelOwner
{
public:
    FakeDisplay()
    {
        // Band 2 uses slots 10 to 14, so 16 slots cover it.
        SetSlotCount(16);
        SetTouchHandler([this](ZvWidget*, bool on, unsigned int slot) {
            log.push_back((on ? "begin " : "end ") + std::to_string(slot));
        });
    }
    // Logs the write without storing it or telling the wheel. A write with notify false gains the
    // suffix "quiet", so the expected logs also prove that the wheel notifies.
    void SetParameterValue(unsigned int slot, double value, bool notify) override
    {
        log.push_back("set " + std::to_string(slot) + " " + juce::String(value, 3).toStdString()
                      + (notify ? "" : " quiet"));
    }
    ZvWidget& wheelDisplay() override { return *this; }
    // Type changes arrive here and not as a slot write, which leaves the clamping and any extra
    // work to the display.
    void setBandType(int band, int type) override
    {
        log.push_back("type " + std::to_string(band) + " " + std::to_string(type));
    }
    // Each flip returns the new state, which the wheel uses to light or darken the icon.
    bool flipBoostSweep() override { return sweep = !sweep; }
    bool flipBandwidthDrag() override { return drag = !drag; }
    bool flipFrequencyLock() override { return lock = !lock; }

    std::vector<std::string> log;
    bool sweep = false, drag = false, lock = false;
};

class BandWheel : public GuiTest
{
protected:
    // Brings the wheel to full opacity on band 2 before each test; 15 ticks finish the fade.
    BandWheel()
    {
        wheel.setBounds(0, 0, 150, 150);
        wheel.setBand(2);
        wheel.fadeIn();
        for (int i = 0; i < 15; ++i)
            wheel.timerCallback();
    }
    // Centre of sector i, anticlockwise from the top. With radii 73 and 51.1 the middle is 62.05,
    // so sector 0 at 16.4 degrees gives about (57.5, 15.5).
    juce::Point<float> iconCentre(int i) const
    {
        const double a = 3.141592653589793 / 11.0 + i * 2.0 * 3.141592653589793 / 11.0;
        const double m = (wheel.outerRadius() + wheel.innerRadius()) / 2.0;
        return { float(75.0 - std::sin(a) * m), float(75.0 - std::cos(a) * m) };
    }
    void click(juce::Point<float> p) { wheel.mouseDown(mouseAt(wheel, p.x, p.y)); }

    // The display must be declared before the wheel, which takes a reference to it on construction
    // and is destroyed first.
    FakeDisplay display;
    ZvBandWheel wheel{ display };
};

TEST_F(BandWheel, GeometryAndSectors)
{
    EXPECT_FLOAT_EQ(wheel.getAlpha(), 1.0f);
    // For a 150 pixel square, 73 is half the side less 2, and 51.1 is 0.7 of that.
    EXPECT_NEAR(wheel.outerRadius(), 73.0, 1e-9);
    EXPECT_NEAR(wheel.innerRadius(), 51.1, 1e-9);
    for (int i = 0; i < ZvBandWheel::kIcons; ++i)
    {
        const auto p = iconCentre(i);
        EXPECT_EQ(wheel.sectorAt(p.x, p.y), i) << i;
        // Truncating to whole pixels moves the point by less than one pixel each way, far less
        // than the ring's width of about 22.
        EXPECT_TRUE(wheel.hitTest(int(p.x), int(p.y))) << i;
    }
    // The centre between the read-outs, and outside the ring, pass to the display below.
    EXPECT_FALSE(wheel.hitTest(75, 75));
    // This corner is about 103 pixels from the centre, beyond the outer radius of 73.
    EXPECT_FALSE(wheel.hitTest(2, 2));
    EXPECT_TRUE(wheel.frequencyBounds().contains(75, 50));
    // Only 25 pixels from the centre, so inside the hole, but the frequency read-out is there and
    // takes the mouse.
    EXPECT_TRUE(wheel.hitTest(75, 50));
}

TEST_F(BandWheel, TypeIcons)
{
    // Indexed by filter type. Types 6 and 8 have no icon of their own and light the bell.
    const int icons[] = { ZvBandWheel::BellIcon,    ZvBandWheel::LoshelfIcon, ZvBandWheel::HishelfIcon,
                          ZvBandWheel::LopassIcon,  ZvBandWheel::HipassIcon,  ZvBandWheel::BandIcon,
                          ZvBandWheel::BellIcon,    ZvBandWheel::NotchIcon,   ZvBandWheel::BellIcon };
    EXPECT_TRUE(wheel.isLit(ZvBandWheel::BellIcon)); // the starting type 0
    // Type 1 comes before 0 so that setting 0 is a real change from the starting type.
    for (int type : { 1, 0, 2, 3, 4, 5, 6, 7, 8 })
    {
        wheel.setFilterType(type);
        // Covers the run of type icons, so exactly one of them may be lit for each type.
        for (int i = ZvBandWheel::NotchIcon; i <= ZvBandWheel::BandIcon; ++i)
            EXPECT_EQ(wheel.isLit(i), i == icons[type]) << "type " << type << " icon " << i;
    }
}

TEST_F(BandWheel, SectorClicks)
{
    // Expected log per sector: "type 2 7" is band 2 asking for type 7, while power writes slot 5 *
    // 2 + 0 = 10 inside a begin and end pair.
    const struct
    {
        int sector;
        std::vector<std::string> log;
    } cases[] = {
        { 2, { "type 2 7" } }, { 3, { "type 2 4" } }, { 4, { "type 2 1" } }, { 5, { "type 2 0" } },
        { 6, { "type 2 2" } }, { 7, { "type 2 3" } }, { 8, { "type 2 5" } },
        { 10, { "begin 10", "set 10 1.000", "end 10" } },
    };
    for (const auto& c : cases)
    {
        display.log.clear();
        click(iconCentre(c.sector));
        EXPECT_EQ(display.log, c.log) << c.sector;
    }
    // The fake display does not report the new power state, so it is set by hand; the next click
    // must then send 0.
    wheel.setPower(true);
    display.log.clear();
    click(iconCentre(10));
    EXPECT_EQ(display.log, (std::vector<std::string>{ "begin 10", "set 10 0.000", "end 10" }));
    // The toggles flip on the display and light their icons.
    click(iconCentre(0));
    click(iconCentre(1));
    click(iconCentre(9));
    EXPECT_TRUE(display.sweep && display.drag && display.lock);
    EXPECT_TRUE(wheel.isLit(ZvBandWheel::SweepIcon) && wheel.isLit(ZvBandWheel::BandwidthIcon)
                && wheel.isLit(ZvBandWheel::LockIcon));
    // A second click flips the display's flag back to false, and the icon follows the returned
    // value.
    click(iconCentre(0));
    EXPECT_FALSE(wheel.isLit(ZvBandWheel::SweepIcon));
    // Without a band nothing is taken.
    wheel.setBand(-1);
    display.log.clear();
    click(iconCentre(5));
    EXPECT_TRUE(display.log.empty());
}

TEST_F(BandWheel, ReadoutsAndTypedEntry)
{
    const struct
    {
        float hz;
        const char* text;
    } texts[] = { { 2500.0f, "2.50k" }, { 999.0f, "999.00" }, { 1000.0f, "1.00k" } };
    // The switch to the "k" form already applies at 1000 itself.
    for (const auto& t : texts)
    {
        wheel.setFrequency(t.hz);
        EXPECT_EQ(wheel.frequencyText(), t.text);
    }
    // setGain() takes a linear factor and shows decibels: 20 * log10(2) = 6.02. Typed gains are
    // decibels already and are sent unchanged.
    wheel.setGain(2.0f);
    EXPECT_EQ(wheel.gainText(), "6.02");

    // A trailing "k" multiplies by 1000. Text without a number is sent as 0, leaving the slot's
    // owner to limit it.
    const struct
    {
        juce::Point<int> at;
        const char* typed;
        std::vector<std::string> log;
    } entries[] = {
        { wheel.frequencyBounds().getCentre(), "2.5k", { "begin 12", "set 12 2500.000", "end 12" } },
        { wheel.frequencyBounds().getCentre(), "2500", { "begin 12", "set 12 2500.000", "end 12" } },
        { wheel.frequencyBounds().getCentre(), "abc", { "begin 12", "set 12 0.000", "end 12" } },
        { wheel.gainBounds().getCentre(), "-3.5", { "begin 11", "set 11 -3.500", "end 11" } },
    };
    for (const auto& e : entries)
    {
        // The read-outs share one editor label, and the click decides which slot the text goes to.
        // The log is cleared after it, so the begin, set and end seen below all come from the
        // commit.
        click(e.at.toFloat());
        display.log.clear();
        // Synchronous notification makes the commit finish before the log is compared.
        wheel.editorLabel().setText(e.typed, juce::sendNotificationSync);
        EXPECT_EQ(display.log, e.log) << e.typed;
    }
    // The editor opens with the wheel's own gain. The -3.5 typed above reached only the log, so
    // the text is still 6.02.
    click(wheel.gainBounds().getCentre().toFloat());
    EXPECT_EQ(wheel.editorLabel().getText(), "6.02");
}

TEST_F(BandWheel, FadesAndDims)
{
    EXPECT_TRUE(wheel.isVisible());
    EXPECT_TRUE(wheel.isTimerRunning());
    // Outside the ring for 61 ticks: the dim target turns on, then the wheel dims.
    wheel.mouseMove(mouseAt(wheel, 1.0f, 1.0f));
    // The target must stay off through tick 60 and turn on at tick 61.
    for (int tick = 1; tick <= 61; ++tick)
    {
        wheel.timerCallback();
        EXPECT_EQ(wheel.getDimTarget(), tick == 61) << tick;
    }
    // The dim level then ramps over 15 ticks of its own.
    for (int i = 0; i < 15; ++i)
        wheel.timerCallback();
    EXPECT_FLOAT_EQ(wheel.getDimLevel(), 1.0f);
    // Back inside: undimmed.
    wheel.mouseMove(mouseAt(wheel, 75.0f, 10.0f));
    EXPECT_FALSE(wheel.getDimTarget());
    // A fade-out takes 15 ticks, hides the wheel and stops its timer.
    wheel.fadeOut();
    for (int i = 0; i < 14; ++i)
        wheel.timerCallback();
    EXPECT_TRUE(wheel.isVisible());
    wheel.timerCallback();
    EXPECT_FLOAT_EQ(wheel.getAlpha(), 0.0f);
    EXPECT_FALSE(wheel.isVisible());
    EXPECT_FALSE(wheel.isTimerRunning());
    // Fading in again has to restart the timer that the finished fade-out stopped.
    wheel.fadeIn();
    EXPECT_TRUE(wheel.isTimerRunning());
    EXPECT_FALSE(wheel.isFadingOut());
}

TEST_F(BandWheel, PaintsLitSectorsAndSilhouettes)
{
    // Both icons become plain opaque blue while the band colour is red, so blue means the image
    // itself was drawn and red means only its shape was used.
    SolidResourceImages images({ { "Bell.png", 0xff0000ff }, { "Lopass.png", 0xff0000ff } });
    FakeDisplay other;
    ZvBandWheel painted(other);
    painted.setBounds(0, 0, 150, 150);
    painted.setColour(juce::Colour(255, 0, 0));
    painted.fadeIn();
    for (int i = 0; i < 15; ++i)
        painted.timerCallback();
    painted.setFilterType(3); // low-pass lit, bell not
    const juce::Image image = paintWidget(painted);
    // Same geometry as iconCentre(), which reads the fixture's wheel and not this one.
    const auto centreOf = [&](int i) {
        const double a = 3.141592653589793 / 11.0 + i * 2.0 * 3.141592653589793 / 11.0;
        const double m = (painted.outerRadius() + painted.innerRadius()) / 2.0;
        return juce::Point<int>(int(75.0 - std::sin(a) * m), int(75.0 - std::cos(a) * m));
    };
    const auto lit = centreOf(ZvBandWheel::LopassIcon), unlit = centreOf(ZvBandWheel::BellIcon);
    EXPECT_GT(image.getPixelAt(lit.x, lit.y).getBlue(), 200); // the icon in its own colours
    const auto silhouette = image.getPixelAt(unlit.x, unlit.y);
    EXPECT_GT(silhouette.getRed(), 100); // drawn in the band colour
    EXPECT_LT(silhouette.getBlue(), 60);
}
}
