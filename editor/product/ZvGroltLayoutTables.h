#pragma once

// The product editor's fixed layout as plain data: the control areas of the stereo and the mono editor (in units
// of the unscaled 775 x 679 editor), the widget descriptors, the help texts and the style records they point at.
// Every table ends with one all-zero row, which its size includes. The rows keep the field order of the
// table-built editor's records, so that the editor can take them over one to one.
//
// Threads: constant data, read on the message thread.

#include "core/text/ZvTextUtilities.h"

#include <cstdint>

namespace grolt
{

constexpr int kEditorWidth = 775;
constexpr int kEditorHeight = 679;
constexpr double kInitialScale = 1.2;
constexpr int kDefaultPercent = 120;
// The stored small-UI index 0, 1, 2 as a scale.
constexpr float kSizeTable[3] = { 0.720339f, 0.8474576f, 1.0f };

struct Area
{
    std::uint32_t id;
    std::int32_t top;
    std::int32_t left;
    std::int32_t width;
    std::int32_t height;
};

#define ZV_GROLT_SHARED_TOP                                                                                      \
    { fourCC("bkgd"), 0, 0, 220, 679 }, { fourCC("bkgd"), 0, 220, 270, 290 }, { fourCC("bkgd"), 0, 490, 285, 290 },         \
        { fourCC("bkgd"), 290, 220, 555, 236 }, { fourCC("bkgd"), 526, 220, 555, 153 }, { fourCC("logo"), 546, 251, 492, 108 }, \
        { fourCC("UPDT"), 663, 436, 255, 12 }
#define ZV_GROLT_SHARED_MIDDLE                                                                                   \
    { fourCC("envl"), 36, 241, 16, 124 }, { fourCC("pitl"), 156, 241, 16, 124 }, { fourCC("wndl"), 306, 246, 502, 16 },       \
        { fourCC("wind"), 330, 246, 502, 173 }, { fourCC("mg1L"), 380, 10, 100, 12 }, { fourCC("mg2L"), 380, 110, 100, 12 },  \
        { fourCC("afre"), 60, 20, 80, 100 }, { fourCC("sfre"), 180, 20, 80, 100 }, { fourCC("osc1"), 276, 30, 60, 60 },       \
        { fourCC("mgan"), 360, 20, 80, 304 }, { fourCC("dafr"), 60, 120, 80, 100 }, { fourCC("dsfr"), 180, 120, 80, 100 },    \
        { fourCC("osc2"), 276, 130, 60, 60 }, { fourCC("dmgn"), 360, 120, 80, 304 }, { fourCC("attk"), 60, 265, 80, 100 },    \
        { fourCC("rlse"), 60, 365, 80, 100 }, { fourCC("patt"), 180, 265, 80, 100 }, { fourCC("prls"), 180, 365, 80, 100 },   \
        { fourCC("wetd"), 60, 545, 80, 100 }, { fourCC("gain"), 180, 545, 80, 100 }, { fourCC("help"), 264, 674, 21, 21 },    \
        { fourCC("smlB"), 264, 699, 21, 21 }

// Used when the plug-in has exactly two outputs: two meters with the calibration strip between them.
constexpr Area kStereoAreas[37] = {
    ZV_GROLT_SHARED_TOP,
    { fourCC("osl1"), 12, 20, 80, 16 }, { fourCC("osl2"), 12, 120, 80, 16 }, { fourCC("foll"), 12, 265, 180, 16 },
    { fourCC("outl"), 12, 490, 285, 16 },
    ZV_GROLT_SHARED_MIDDLE,
    { fourCC("mtcb"), 36, 687, 20, 220 }, { fourCC("metr"), 36, 676, 14, 220 }, { fourCC("mtr2"), 36, 704, 14, 220 },
    { 0, 0, 0, 0, 0 },
};

// Every other output count: one meter between two calibration strips.
constexpr Area kMonoAreas[37] = {
    ZV_GROLT_SHARED_TOP,
    { fourCC("foll"), 12, 265, 180, 16 }, { fourCC("outl"), 12, 490, 285, 16 }, { fourCC("osl1"), 12, 20, 80, 16 },
    { fourCC("osl2"), 12, 120, 80, 16 },
    ZV_GROLT_SHARED_MIDDLE,
    { fourCC("mtcb"), 36, 673, 20, 220 }, { fourCC("mtcb"), 36, 701, 20, 220 }, { fourCC("metr"), 36, 690, 14, 220 },
    { 0, 0, 0, 0, 0 },
};

#undef ZV_GROLT_SHARED_TOP
#undef ZV_GROLT_SHARED_MIDDLE

// The knob strip's style record: style index, a flag, colour, two floats, label position, curve mode, field mask.
struct KnobStyle
{
    std::int32_t style;
    std::int32_t flag;
    std::int32_t red, green, blue, alpha;
    float thickness;
    float gap;
    std::int32_t labelPosition;
    std::int32_t curveMode;
    std::int32_t fieldMask;
};
constexpr KnobStyle kKnobStyleA = { 8, 1, 0, 0, 0, 0, 0.0f, 0.0f, 2, 1, 127 };
constexpr KnobStyle kKnobStyleB = kKnobStyleA;
constexpr KnobStyle kKnobStyleC = { 8, 1, 0, 0, 0, 0, 0.0f, 0.0f, 2, 0, 127 };

// The enable toggles' lit colour, then two zero words.
constexpr std::uint32_t kToggleStyle[6] = { 255, 192, 64, 255, 0, 0 };
// The update check widget's style record: the product's name.
constexpr const char* kUpdateCheckStyle = "Grolt";

// The widget factory's type codes used by this editor.
enum WidgetType : std::int32_t
{
    kToggle = 2,
    kLabel = 6,
    kBevel = 12,
    kMeter = 17,
    kImage = 18,
    kMeterCalibration = 19,
    kFader = 21,
    kKnobStrip = 31,
    kUpdateCheck = 33,
    kPitchHistory = 36,
};

// Which style record a descriptor points at.
enum class Style : std::int32_t
{
    none,
    knobA,
    knobB,
    knobC,
    toggle,
    logoImage,  // the embedded logo picture
    unread,     // a record the factory does not read for the type
    updateCheck,
};

struct Widget
{
    std::uint32_t id;
    std::int32_t type;
    const char* label;
    Style style;
    std::uint32_t parameter; // 0: none
    std::uint32_t meter;     // 0: none
};

constexpr Widget kWidgets[31] = {
    { fourCC("afre"), kKnobStrip, "Atk. Freq", Style::knobA, fourCC("afre"), 0 },
    { fourCC("sfre"), kKnobStrip, "Sust. Freq", Style::knobA, fourCC("sfre"), 0 },
    { fourCC("osc1"), kToggle, "Ena", Style::toggle, fourCC("osc1"), 0 },
    { fourCC("mg1L"), kLabel, "Mix (dB)", Style::none, 0, 0 },
    { fourCC("mg2L"), kLabel, "Mix (dB)", Style::none, 0, 0 },
    { fourCC("mgan"), kFader, "Mix (dB)", Style::none, fourCC("mgan"), 0 },
    { fourCC("dafr"), kKnobStrip, "Atk. Freq", Style::knobB, fourCC("dafr"), 0 },
    { fourCC("dsfr"), kKnobStrip, "Sust. Freq", Style::knobB, fourCC("dsfr"), 0 },
    { fourCC("osc2"), kToggle, "Ena", Style::toggle, fourCC("osc2"), 0 },
    { fourCC("dmgn"), kFader, "Mix (dB)", Style::none, fourCC("dmgn"), 0 },
    { fourCC("gain"), kKnobStrip, "Out Gain (dB)", Style::knobC, fourCC("gain"), 0 },
    { fourCC("attk"), kKnobStrip, "Env Atk.", Style::knobA, fourCC("attk"), 0 },
    { fourCC("rlse"), kKnobStrip, "Env Sust.", Style::knobA, fourCC("rlse"), 0 },
    { fourCC("patt"), kKnobStrip, "Pitch Atk.", Style::knobA, fourCC("patt"), 0 },
    { fourCC("prls"), kKnobStrip, "Pitch Sust.", Style::knobA, fourCC("prls"), 0 },
    { fourCC("wetd"), kKnobStrip, "Wet/Dry Mix", Style::knobC, fourCC("wetd"), 0 },
    { fourCC("osl1"), kLabel, "Osc 1", Style::none, 0, 0 },
    { fourCC("osl2"), kLabel, "Osc 2", Style::none, 0, 0 },
    { fourCC("foll"), kLabel, "Amplitude Followers", Style::none, 0, 0 },
    { fourCC("outl"), kLabel, "Output", Style::none, 0, 0 },
    { fourCC("wndl"), kLabel, "Oscillator Pitch History", Style::none, 0, 0 },
    { fourCC("envl"), kLabel, "Envelope", Style::none, 0, 0 },
    { fourCC("pitl"), kLabel, "Pitch", Style::none, 0, 0 },
    { fourCC("metr"), kMeter, "Output", Style::none, 0, fourCC("out ") },
    { fourCC("mtr2"), kMeter, "Output2", Style::none, 0, fourCC("out2") },
    { fourCC("mtcb"), kMeterCalibration, "Meters Cal", Style::none, 0, 0 },
    { fourCC("wind"), kPitchHistory, "Grolt Readout", Style::unread, 0, fourCC("ptch") },
    { fourCC("logo"), kImage, "ZvGrolt", Style::logoImage, 0, 0 },
    { fourCC("bkgd"), kBevel, "Bevel", Style::none, 0, 0 },
    { fourCC("UPDT"), kUpdateCheck, "Update Check", Style::updateCheck, 0, 0 },
    { 0, 0, nullptr, Style::none, 0, 0 },
};

struct HelpText
{
    std::uint32_t id;
    const char* text;
};

#define ZV_GROLT_TAIL                                                                                              \
    " Click and drag to change. Alt-Click or double-click to reset to default. Control-click and drag for "        \
    "fine-adjust mode. You may also use the scroll-wheel or scroll-gesture to adjust. Click on the readout window " \
    "to change value by entering text."

constexpr HelpText kHelpTexts[20] = {
    { fourCC("afre"), "Sets the frequency of Oscillator 1 when the pitch envelop detector is at the maximum level." ZV_GROLT_TAIL },
    { fourCC("sfre"), "Sets the frequency of Oscillator 1 when the pitch envelop detector is at the minimum level." ZV_GROLT_TAIL },
    { fourCC("osc1"), "Enables Oscillator 1. Click to toggle." },
    { fourCC("mgan"), "Sets the mix level for Oscillator 1." ZV_GROLT_TAIL },
    { fourCC("dafr"), "Sets the frequency of Oscillator 2 when the pitch envelop detector is at the maximum level." ZV_GROLT_TAIL },
    { fourCC("dsfr"), "Sets the frequency of Oscillator 2 when the pitch envelop detector is at the minimum level." ZV_GROLT_TAIL },
    { fourCC("osc2"), "Enables Oscillator 2. Click to toggle." },
    { fourCC("dmgn"), "Sets the mix level for Oscillator 2." ZV_GROLT_TAIL },
    { fourCC("gain"), "Sets the overall output gain of the processor." ZV_GROLT_TAIL },
    { fourCC("attk"), "Sets the attack time (in ms) for the level envelope detector that is used to envelope the output of "
                  "the oscillators." ZV_GROLT_TAIL },
    { fourCC("rlse"), "Sets the release time (in ms) for the level envelope detector that is used to envelope the output "
                  "of the oscillators." ZV_GROLT_TAIL },
    { fourCC("patt"), "Sets the attack time (in ms) for the level envelope detector that is used to drive the pitch of the "
                  "oscillators." ZV_GROLT_TAIL },
    { fourCC("prls"), "Sets the release time (in ms) for the level envelope detector that is used to drive the pitch of "
                  "the oscillators." ZV_GROLT_TAIL },
    { fourCC("wetd"), "Sets wet/dry mix of the processor. When set to 0% only the input signal is passed. When set to 100% "
                  "only the synthesized signal is passed." ZV_GROLT_TAIL },
    { fourCC("wind"), "Shows the history of the pitch and gain of the synth oscillators." },
    { fourCC("metr"), "Output meter for Left Channel." },
    { fourCC("mtr2"), "Output meter for Right Channel." },
    { fourCC("help"), "Help Button: When enabled, tooltips will be displayed for elements that have help available. You can "
                  "also hold the ? or Help button on your keyboard at any time to pop help up for the element under the "
                  "mouse pointer." },
    { fourCC("smlB"), "UI Size Selector: Click to choose between small, medium and large UI." },
    { 0, nullptr },
};

#undef ZV_GROLT_TAIL

// The faders' readout rectangle from their area: 0.57 of the width, centred and moved 3 right, 12 down.
constexpr Area faderReadoutBounds(const Area& area)
{
    const int w = static_cast<int>(area.width * 0.57);
    return { area.id, area.top + 12, area.left + (area.width - w) / 2 + 3, w, area.height };
}
} // namespace grolt
