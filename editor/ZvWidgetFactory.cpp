/*
 * Maps a descriptor's type code to a concrete widget in two stages. A switch builds the main
 * widget, with the fixed options that tell apart codes sharing one class; createWidget then adds
 * the companion readout and the property common to nearly all results. Style records reach the
 * constructors as untyped pointers that are cast by type code, so a code and its record must
 * agree. Nothing is bound, placed or kept here: the caller receives raw pointers and does the
 * rest.
 */
#include "editor/ZvWidgetFactory.h"

#include "editor/ZvUpdateCheckPlaceholder.h"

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

namespace
{
// The first two fields of the EQ and crossover displays' style record: the configuration word at +0 and
// the band records at +8.
struct ZvBandDisplayStyle
{
    // Code 13 passes the whole word on, code 35 just its low byte.
    std::uint32_t configuration;
    const std::int32_t* bands;
};

template <typename Style>
const Style* styleOf(const ZvWidgetDescriptor& d)
{
    // The cast is unchecked: the type code alone decides how the record is read, so a descriptor
    // whose code and style do not belong together is read as the wrong layout.
    return static_cast<const Style*>(d.style);
}

// Returns a new widget that the caller owns, or null. Codes 4, 5, 9, 10, 20, 24 and 25 have no
// case and end in the default branch.
ZvWidget* makeWidget(const ZvWidgetDescriptor& d)
{
    switch (d.type)
    {
        case 0: return new ZvKnobWidget(0);
        case 1:
        case 31: return new ZvKnobStripWidget(styleOf<ZvKnobStyleRecord>(d));
        case 2: return new ZvToggleButton(styleOf<ZvToggleButtonStyle>(d));
        case 3: return new ZvListenToggleButton();
        case 6: return new ZvLabelWidget();
        case 7: return new ZvEqFilterTypeSelectorWidget();
        case 8:
        case 16:
        case 47: return new ZvPopupMenuWidget();
        case 11: return new ZvDividerWidget();
        case 12: return new ZvBevelWidget();
        case 13:
        {
            const auto* style = styleOf<ZvBandDisplayStyle>(d);
            // The record's fields are read right here, so a null style has to stop before that.
            // The other codes that carry a style, except 35, hand the pointer on without reading
            // through it.
            if (style == nullptr)
                return nullptr;
            // The flat array is viewed as rows of four integers, so band 2 starts at element 8.
            return new ZvTransferFunctionWidget(style->configuration,
                                                reinterpret_cast<const std::int32_t(*)[4]>(style->bands));
        }
        case 14: return new ZvKneeDiagramWidget(styleOf<std::int32_t>(d));
        case 15: return new ZvGateKneeDiagramWidget(styleOf<std::int32_t>(d));
        case 17: return new ZvMeterWidget(nullptr, false);
        case 18: return new ZvImageWidget(styleOf<ZvImageRecord>(d));
        case 19: return new ZvMeterCalibrationWidget();
        case 21:
        case 50:
        {
            auto* fader = new ZvFaderWidget();
            fader->SetDrawnHandle(true);
            // Code 50 is the fader without a companion, so its text editing is switched off here;
            // code 21 gets the same call in createWidget, together with its readout.
            if (d.type == 50)
                fader->SetTextEditable(false);
            return fader;
        }
        case 22:
        case 23:
        {
            auto* menu = new ZvFlatPopupMenuWidget("");
            menu->SetFlatStyleFlag(true);
            // Code 23 is code 22 plus this alignment; the two share everything else in this
            // function.
            if (d.type == 23)
                menu->SetHorizontalAlignment(0);
            return menu;
        }
        case 26:
        {
            auto* readout = new ZvParameterReadoutWidget();
            readout->SetUseTextColor(true);
            return readout;
        }
        case 27: return new Zv3PaneButton();
        case 28: return new Zv3PaneButton_SML();
        case 29: return new Zv2PaneButton();
        case 30:
        {
            auto* history = new ZvMeterHistory(3.0);
            history->SetShowBackground(true);
            return history;
        }
        case 32: return new ZvHelpToggleButton();
        case 33: return new ZvUpdateCheckPlaceholder(styleOf<char>(d));
        case 34: return new ZvImpulseDisplayWidget();
        case 35:
        {
            const auto* style = styleOf<ZvBandDisplayStyle>(d);
            if (style == nullptr)
                return nullptr;
            // Only the low byte counts here: a configuration of 0x1203 arrives as 0x03. The bands
            // stay a flat pointer, unlike the rows of four used for code 13.
            return new ZvXoverTransferFunctionWidget(style->configuration & 0xFFu, style->bands);
        }
        case 36: return new ZvPitchHistory(3.0);
        case 37: return new ZvTextToggleButton();
        case 38:
        {
            auto* toggle = new ZvToggleButton(styleOf<ZvToggleButtonStyle>(d));
            // This call is the sole difference from code 2, which builds the same class from the
            // same style record.
            toggle->SetRevertOnRelease(true);
            return toggle;
        }
        case 39: return new ZvPresetPopupMenuWidget();
        case 40: return new ZvPresetCommandPopupMenuWidget();
        case 41: return new ZvHeaderBarWidget();
        case 42: return new ZvHeaderBarButtonWidget();
        case 43: return new ZvHeaderBarCompareButton();
        case 44: return new ZvPresetCycleButtonWidget();
        case 45:
        {
            auto* toggle = new ZvGraphicToggleButton();
            toggle->SetColorVariant(4);
            toggle->SetAbbreviateWhenSmall(false);
            return toggle;
        }
        case 46:
        {
            auto* pill = new ZvPillToggleButton();
            pill->SetColorIndex(4);
            pill->SetShowLabel(false);
            return pill;
        }
        case 48: return new ZvDetectorGainHistory(20.0);
        case 49: return new ZvRadioSelector();
        case 51:
        {
            auto* fader = new ZvHorizontalFaderWidget();
            fader->SetModifierToggles(false);
            return fader;
        }
        case 52: return new AMKneeDiagramWidget();
        case 53: return new ZvMultiFrameControl(nullptr);
        case 54: return new ZvFlatMenuGridWidget();
        case 55: return new ZvColorSwatchWidget(juce::Colour(0x00000000));
        case 56: return new ZvDotMatrixFontDrawerWidget(16, 2);
        case 57:
        {
            auto* bar = new ZvLEDBarGraph();
            bar->SetLEDCount(10);
            bar->SetLitMask(0xFFF);
            return bar;
        }
        default: return nullptr;
    }
}
} // namespace

void createWidget(IZvPlugInUI*, const ZvWidgetDescriptor* descriptor, ZvWidget*& widget, ZvWidget*& companion)
{
    // Both outputs are cleared before the first return, so a caller may pass uninitialised
    // pointers and test them afterwards whichever way the call ends.
    widget = nullptr;
    companion = nullptr;
    if (descriptor == nullptr || descriptor->type < 0 || descriptor->type > 57)
        return;
    widget = makeWidget(*descriptor);
    if (widget == nullptr)
        return;
    // The companion is made after the null check on the main widget, so a companion never comes
    // back alone. The main widget's own text editing goes off because the readout now shows the
    // value.
    if (descriptor->type == 21 || descriptor->type == 31)
    {
        auto* readout = new ZvParameterReadoutWidget();
        companion = readout;
        widget->SetTextEditable(false);
        if (descriptor->type == 31)
        {
            readout->SetUseTextColor(true);
            // The static cast holds because makeWidget builds a ZvKnobStripWidget for code 31;
            // changing that case means changing this line. Code 1 builds the same class but gets
            // neither a companion nor these options.
            static_cast<ZvKnobStripWidget*>(widget)->SetEphemeralReadoutOptions(false, true);
        }
    }
    // The companion needs its own mark, as the property is set per component and is not passed on
    // from the main widget.
    if (descriptor->type != 12)
    {
        const auto& editable = ZvWidgetSettings::editableComponentProperty();
        widget->getProperties().set(editable, true);
        if (companion != nullptr)
            companion->getProperties().set(editable, true);
    }
}
