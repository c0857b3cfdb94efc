/*
 * Feeds the widget factory with descriptors of every type code from -1 to 60 and checks which
 * class comes out, whether a companion readout comes with it and which settings the code brings
 * along. All calls but one go through make, which fills in a descriptor and takes ownership of
 * both results. One table lists the known codes; the codes it does not name are then swept and
 * must yield nothing. The last test relies on those classes when it casts widgets to read their
 * settings.
 */
#include "tests/editor/EditorTestSupport.h"

#include "editor/ZvUpdateCheckPlaceholder.h"
#include "editor/ZvWidgetFactory.h"

#include "displays/dynamics/ZvKneeDiagramWidget.h"
#include "displays/eq/ZvTransferFunctionWidget.h"
#include "displays/histories/ZvDetectorGainHistory.h"
#include "displays/histories/ZvMeterHistory.h"
#include "displays/histories/ZvPitchHistory.h"
#include "displays/impulse/ZvImpulseDisplayWidget.h"
#include "displays/meters/ZvMeterCalibrationWidget.h"
#include "displays/meters/ZvMeterWidget.h"
#include "displays/xover/ZvXoverTransferFunctionWidget.h"
#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/buttons/ZvGraphicToggleButton.h"
#include "widgets/buttons/ZvImageToggleButtons.h"
#include "widgets/buttons/ZvPaneButtons.h"
#include "widgets/buttons/ZvPillToggleButton.h"
#include "widgets/buttons/ZvRadioSelector.h"
#include "widgets/buttons/ZvToggleButton.h"
#include "widgets/color/ZvColorSwatchWidget.h"
#include "widgets/controls/ZvMultiFrameControl.h"
#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/decoration/ZvDecorationWidgets.h"
#include "widgets/decoration/ZvDotMatrixFontDrawerWidget.h"
#include "widgets/decoration/ZvLEDBarGraph.h"
#include "widgets/faders/ZvFaderWidget.h"
#include "widgets/faders/ZvHorizontalFaderWidget.h"
#include "widgets/header/ZvHeaderBarButtons.h"
#include "widgets/header/ZvHeaderBarWidget.h"
#include "widgets/header/ZvPresetCommandPopupMenuWidget.h"
#include "widgets/header/ZvPresetPopupMenuWidget.h"
#include "widgets/knobs/ZvKnobStripWidget.h"
#include "widgets/knobs/ZvKnobWidget.h"
#include "widgets/menus/ZvEqFilterTypeSelectorWidget.h"
#include "widgets/menus/ZvFlatMenuGridWidget.h"
#include "widgets/menus/ZvFlatPopupMenuWidget.h"
#include "widgets/menus/ZvPopupMenuWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

using namespace zveditortest;

namespace
{
template <typename T>
std::function<bool(ZvWidget*)> exactly()
{
    // Compares the exact dynamic type, so a subclass does not pass for its base, as dynamic_cast
    // would allow. The null test comes first because typeid on a dereferenced null pointer throws.
    return [](ZvWidget* w) { return w != nullptr && typeid(*w) == typeid(T); };
}

// Owns both results, so a test may drop them at any point, even when an assertion ends it early.
struct Made
{
    std::unique_ptr<ZvWidget> widget, companion;
};

Made make(int type, const void* style = nullptr)
{
    ZvWidgetDescriptor d{};
    d.id = fourCC("test");
    d.type = type;
    d.style = style;
    // Both outputs start as a non-null dummy, so a null result proves that the factory wrote it.
    // If it left one untouched, the unique_ptr would try to delete address 1.
    ZvWidget* w = reinterpret_cast<ZvWidget*>(1);
    ZvWidget* c = reinterpret_cast<ZvWidget*>(1);
    createWidget(nullptr, &d, w, c);
    return {std::unique_ptr<ZvWidget>(w), std::unique_ptr<ZvWidget>(c)};
}

bool editable(ZvWidget* w)
{
    // A property that was never set reads as false, so this also covers widgets the factory did
    // not mark.
    return static_cast<bool>(w->getProperties()[ZvWidgetSettings::editableComponentProperty()]);
}

const std::int32_t kBands[8][4] = {};
// The style goes to the factory as const void*, so the compiler checks neither its type nor its
// layout; the members must stay in the order the band displays read them.
struct BandStyle
{
    std::uint32_t configuration;
    const std::int32_t* bands;
} const kEqStyle{4, &kBands[0][0]}, kXoverStyle{0x103, &kBands[0][0]};
const std::int32_t kKneeStyle[16] = {};
const char kProduct[] = "Grolt";
} // namespace

TEST(ZvWidgetFactory, EveryCodeBuildsItsClass)
{
    using Check = std::function<bool(ZvWidget*)>;
    struct Row
    {
        int code;
        Check is;
        bool companion;
        const void* style;
    };
    // Several codes share a class and differ in other ways: 21 and 31 bring a companion, while 50
    // and 1 build the same classes without one. The displays 13, 14, 15 and 35 get a style record
    // here, and 33 gets the product name. A new code needs a row, or the sweep below will expect
    // it to build nothing.
    const Row rows[] = {
        {0, exactly<ZvKnobWidget>(), false, nullptr},
        {1, exactly<ZvKnobStripWidget>(), false, nullptr},
        {2, exactly<ZvToggleButton>(), false, nullptr},
        {3, exactly<ZvListenToggleButton>(), false, nullptr},
        {6, exactly<ZvLabelWidget>(), false, nullptr},
        {7, exactly<ZvEqFilterTypeSelectorWidget>(), false, nullptr},
        {8, exactly<ZvPopupMenuWidget>(), false, nullptr},
        {11, exactly<ZvDividerWidget>(), false, nullptr},
        {12, exactly<ZvBevelWidget>(), false, nullptr},
        {13, exactly<ZvTransferFunctionWidget>(), false, &kEqStyle},
        {14, exactly<ZvKneeDiagramWidget>(), false, kKneeStyle},
        {15, exactly<ZvGateKneeDiagramWidget>(), false, kKneeStyle},
        {16, exactly<ZvPopupMenuWidget>(), false, nullptr},
        {17, exactly<ZvMeterWidget>(), false, nullptr},
        {18, exactly<ZvImageWidget>(), false, nullptr},
        {19, exactly<ZvMeterCalibrationWidget>(), false, nullptr},
        {21, exactly<ZvFaderWidget>(), true, nullptr},
        {22, exactly<ZvFlatPopupMenuWidget>(), false, nullptr},
        {23, exactly<ZvFlatPopupMenuWidget>(), false, nullptr},
        {26, exactly<ZvParameterReadoutWidget>(), false, nullptr},
        {27, exactly<Zv3PaneButton>(), false, nullptr},
        {28, exactly<Zv3PaneButton_SML>(), false, nullptr},
        {29, exactly<Zv2PaneButton>(), false, nullptr},
        {30, exactly<ZvMeterHistory>(), false, nullptr},
        {31, exactly<ZvKnobStripWidget>(), true, nullptr},
        {32, exactly<ZvHelpToggleButton>(), false, nullptr},
        {33, exactly<ZvUpdateCheckPlaceholder>(), false, kProduct},
        {34, exactly<ZvImpulseDisplayWidget>(), false, nullptr},
        {35, exactly<ZvXoverTransferFunctionWidget>(), false, &kXoverStyle},
        {36, exactly<ZvPitchHistory>(), false, nullptr},
        {37, exactly<ZvTextToggleButton>(), false, nullptr},
        {38, exactly<ZvToggleButton>(), false, nullptr},
        {39, exactly<ZvPresetPopupMenuWidget>(), false, nullptr},
        {40, exactly<ZvPresetCommandPopupMenuWidget>(), false, nullptr},
        {41, exactly<ZvHeaderBarWidget>(), false, nullptr},
        {42, exactly<ZvHeaderBarButtonWidget>(), false, nullptr},
        {43, exactly<ZvHeaderBarCompareButton>(), false, nullptr},
        {44, exactly<ZvPresetCycleButtonWidget>(), false, nullptr},
        {45, exactly<ZvGraphicToggleButton>(), false, nullptr},
        {46, exactly<ZvPillToggleButton>(), false, nullptr},
        {47, exactly<ZvPopupMenuWidget>(), false, nullptr},
        {48, exactly<ZvDetectorGainHistory>(), false, nullptr},
        {49, exactly<ZvRadioSelector>(), false, nullptr},
        {50, exactly<ZvFaderWidget>(), false, nullptr},
        {51, exactly<ZvHorizontalFaderWidget>(), false, nullptr},
        {52, exactly<AMKneeDiagramWidget>(), false, nullptr},
        {53, exactly<ZvMultiFrameControl>(), false, nullptr},
        {54, exactly<ZvFlatMenuGridWidget>(), false, nullptr},
        {55, exactly<ZvColorSwatchWidget>(), false, nullptr},
        {56, exactly<ZvDotMatrixFontDrawerWidget>(), false, nullptr},
        {57, exactly<ZvLEDBarGraph>(), false, nullptr},
    };
    // Collects the codes of the table, so the sweep covers just the gaps, such as 4, 5, 9, 10, 20,
    // 24 and 25, and the values beyond both ends.
    std::set<int> built;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.code);
        built.insert(row.code);
        auto made = make(row.code, row.style);
        // Has to be an assertion that stops the test, as the lines after it dereference the
        // widget.
        ASSERT_TRUE(row.is(made.widget.get()));
        EXPECT_EQ(made.companion != nullptr, row.companion);
        if (made.companion != nullptr)
        {
            EXPECT_TRUE(exactly<ZvParameterReadoutWidget>()(made.companion.get()));
            EXPECT_TRUE(editable(made.companion.get()));
        }
        // Code 12, the bevel, is the one widget without the mark, which matches the editor giving
        // bevels no drag handle.
        EXPECT_EQ(editable(made.widget.get()), row.code != 12);
    }
    // Every other code from -1 to 60 yields nothing.
    for (int code = -1; code <= 60; ++code)
        if (built.count(code) == 0)
        {
            auto made = make(code);
            EXPECT_EQ(made.widget, nullptr) << code;
            EXPECT_EQ(made.companion, nullptr) << code;
        }
    // Calls the factory directly, because make always passes a descriptor. A null descriptor must
    // clear both outputs as well.
    ZvWidget* w = reinterpret_cast<ZvWidget*>(1);
    ZvWidget* c = reinterpret_cast<ZvWidget*>(1);
    createWidget(nullptr, nullptr, w, c);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(c, nullptr);
}

TEST(ZvWidgetFactory, BandDisplaysWithoutStyleRecordYieldNothing)
{
    // These are the two codes whose style in the table is a BandStyle; without it the factory must
    // build nothing rather than read through a null pointer.
    for (int code : {13, 35})
    {
        auto made = make(code, nullptr);
        EXPECT_EQ(made.widget, nullptr) << code;
        EXPECT_EQ(made.companion, nullptr) << code;
    }
}

TEST(ZvWidgetFactory, CodeSettings)
{
    // The meter history shows its black background from the start.
    auto history = make(30);
    // Without a size the widget would paint nothing and the canvas would stay transparent.
    history.widget->setBounds(0, 0, 100, 60);
    juce::Image canvas(juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g(canvas);
        history.widget->paintEntireComponent(g, false);
    }
    const auto centre = canvas.getPixelAt(50, 30);
    EXPECT_EQ(centre.getAlpha(), 255);
    // A limit instead of pure black leaves room for whatever else the history may draw at the
    // centre; the alpha above is what shows that a background was painted.
    EXPECT_LT(centre.getBrightness(), 0.2f);
    // Code 31 has a companion readout and does not edit text itself, while code 1 builds the same
    // class and does. Code 21, the fader with a companion, behaves like 31.
    auto knob = make(31);
    EXPECT_FALSE(knob.widget->CanEditText());
    auto plain = make(1);
    EXPECT_TRUE(plain.widget->CanEditText());
    auto fader = make(21);
    EXPECT_FALSE(fader.widget->CanEditText());
    auto graphic = make(45);
    // The cast relies on the table test, where code 45 gives exactly this class.
    EXPECT_EQ(static_cast<ZvGraphicToggleButton*>(graphic.widget.get())->GetColorVariant(), 4);
    EXPECT_FALSE(static_cast<ZvGraphicToggleButton*>(graphic.widget.get())->GetAbbreviateWhenSmall());
    auto bar = make(57);
    EXPECT_EQ(static_cast<ZvLEDBarGraph*>(bar.widget.get())->GetLEDCount(), 10);
    // The mask has twelve bits set, more than the ten LEDs counted above.
    EXPECT_EQ(static_cast<ZvLEDBarGraph*>(bar.widget.get())->GetLitMask(), 0xFFFu);
    auto update = make(33, kProduct);
    // The name comes from the style pointer, which this code takes as a plain string.
    EXPECT_EQ(static_cast<ZvUpdateCheckPlaceholder*>(update.widget.get())->GetProductName(), "Grolt");
}
