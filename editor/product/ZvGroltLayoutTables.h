#pragma once

// The product editor's fixed layout as plain data: the control areas of the stereo and the mono editor (in units
// of the unscaled 775 x 679 editor), the widget descriptors, the help texts and the style records they point at.
// Every table ends with one all-zero row, which its size includes. The rows keep the field order of the
// table-built editor's records, so that the editor can take them over one to one.
//
// Threads: constant data, read on the message thread.

#include <cstdint>

namespace grolt
{
constexpr std::uint32_t id(const char (&code)[5])
{
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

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
    { id("bkgd"), 0, 0, 220, 679 }, { id("bkgd"), 0, 220, 270, 290 }, { id("bkgd"), 0, 490, 285, 290 },         \
        { id("bkgd"), 290, 220, 555, 236 }, { id("bkgd"), 526, 220, 555, 153 }, { id("logo"), 546, 251, 492, 108 }, \
        { id("UPDT"), 663, 436, 255, 12 }
#define ZV_GROLT_SHARED_MIDDLE                                                                                   \
    { id("envl"), 36, 241, 16, 124 }, { id("pitl"), 156, 241, 16, 124 }, { id("wndl"), 306, 246, 502, 16 },       \
        { id("wind"), 330, 246, 502, 173 }, { id("mg1L"), 380, 10, 100, 12 }, { id("mg2L"), 380, 110, 100, 12 },  \
        { id("afre"), 60, 20, 80, 100 }, { id("sfre"), 180, 20, 80, 100 }, { id("osc1"), 276, 30, 60, 60 },       \
        { id("mgan"), 360, 20, 80, 304 }, { id("dafr"), 60, 120, 80, 100 }, { id("dsfr"), 180, 120, 80, 100 },    \
        { id("osc2"), 276, 130, 60, 60 }, { id("dmgn"), 360, 120, 80, 304 }, { id("attk"), 60, 265, 80, 100 },    \
        { id("rlse"), 60, 365, 80, 100 }, { id("patt"), 180, 265, 80, 100 }, { id("prls"), 180, 365, 80, 100 },   \
        { id("wetd"), 60, 545, 80, 100 }, { id("gain"), 180, 545, 80, 100 }, { id("help"), 264, 674, 21, 21 },    \
        { id("smlB"), 264, 699, 21, 21 }

// Used when the plug-in has exactly two outputs: two meters with the calibration strip between them.
constexpr Area kStereoAreas[37] = {
    ZV_GROLT_SHARED_TOP,
    { id("osl1"), 12, 20, 80, 16 }, { id("osl2"), 12, 120, 80, 16 }, { id("foll"), 12, 265, 180, 16 },
    { id("outl"), 12, 490, 285, 16 },
    ZV_GROLT_SHARED_MIDDLE,
    { id("mtcb"), 36, 687, 20, 220 }, { id("metr"), 36, 676, 14, 220 }, { id("mtr2"), 36, 704, 14, 220 },
    { 0, 0, 0, 0, 0 },
};

// Every other output count: one meter between two calibration strips.
constexpr Area kMonoAreas[37] = {
    ZV_GROLT_SHARED_TOP,
    { id("foll"), 12, 265, 180, 16 }, { id("outl"), 12, 490, 285, 16 }, { id("osl1"), 12, 20, 80, 16 },
    { id("osl2"), 12, 120, 80, 16 },
    ZV_GROLT_SHARED_MIDDLE,
    { id("mtcb"), 36, 673, 20, 220 }, { id("mtcb"), 36, 701, 20, 220 }, { id("metr"), 36, 690, 14, 220 },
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
    { id("afre"), kKnobStrip, "Atk. Freq", Style::knobA, id("afre"), 0 },
    { id("sfre"), kKnobStrip, "Sust. Freq", Style::knobA, id("sfre"), 0 },
    { id("osc1"), kToggle, "Ena", Style::toggle, id("osc1"), 0 },
    { id("mg1L"), kLabel, "Mix (dB)", Style::none, 0, 0 },
    { id("mg2L"), kLabel, "Mix (dB)", Style::none, 0, 0 },
    { id("mgan"), kFader, "Mix (dB)", Style::none, id("mgan"), 0 },
    { id("dafr"), kKnobStrip, "Atk. Freq", Style::knobB, id("dafr"), 0 },
    { id("dsfr"), kKnobStrip, "Sust. Freq", Style::knobB, id("dsfr"), 0 },
    { id("osc2"), kToggle, "Ena", Style::toggle, id("osc2"), 0 },
    { id("dmgn"), kFader, "Mix (dB)", Style::none, id("dmgn"), 0 },
    { id("gain"), kKnobStrip, "Out Gain (dB)", Style::knobC, id("gain"), 0 },
    { id("attk"), kKnobStrip, "Env Atk.", Style::knobA, id("attk"), 0 },
    { id("rlse"), kKnobStrip, "Env Sust.", Style::knobA, id("rlse"), 0 },
    { id("patt"), kKnobStrip, "Pitch Atk.", Style::knobA, id("patt"), 0 },
    { id("prls"), kKnobStrip, "Pitch Sust.", Style::knobA, id("prls"), 0 },
    { id("wetd"), kKnobStrip, "Wet/Dry Mix", Style::knobC, id("wetd"), 0 },
    { id("osl1"), kLabel, "Osc 1", Style::none, 0, 0 },
    { id("osl2"), kLabel, "Osc 2", Style::none, 0, 0 },
    { id("foll"), kLabel, "Amplitude Followers", Style::none, 0, 0 },
    { id("outl"), kLabel, "Output", Style::none, 0, 0 },
    { id("wndl"), kLabel, "Oscillator Pitch History", Style::none, 0, 0 },
    { id("envl"), kLabel, "Envelope", Style::none, 0, 0 },
    { id("pitl"), kLabel, "Pitch", Style::none, 0, 0 },
    { id("metr"), kMeter, "Output", Style::none, 0, id("out ") },
    { id("mtr2"), kMeter, "Output2", Style::none, 0, id("out2") },
    { id("mtcb"), kMeterCalibration, "Meters Cal", Style::none, 0, 0 },
    { id("wind"), kPitchHistory, "Grolt Readout", Style::unread, 0, id("ptch") },
    { id("logo"), kImage, "ZvGrolt", Style::logoImage, 0, 0 },
    { id("bkgd"), kBevel, "Bevel", Style::none, 0, 0 },
    { id("UPDT"), kUpdateCheck, "Update Check", Style::updateCheck, 0, 0 },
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
    { id("afre"), "Sets the frequency of Oscillator 1 when the pitch envelop detector is at the maximum level." ZV_GROLT_TAIL },
    { id("sfre"), "Sets the frequency of Oscillator 1 when the pitch envelop detector is at the minimum level." ZV_GROLT_TAIL },
    { id("osc1"), "Enables Oscillator 1. Click to toggle." },
    { id("mgan"), "Sets the mix level for Oscillator 1." ZV_GROLT_TAIL },
    { id("dafr"), "Sets the frequency of Oscillator 2 when the pitch envelop detector is at the maximum level." ZV_GROLT_TAIL },
    { id("dsfr"), "Sets the frequency of Oscillator 2 when the pitch envelop detector is at the minimum level." ZV_GROLT_TAIL },
    { id("osc2"), "Enables Oscillator 2. Click to toggle." },
    { id("dmgn"), "Sets the mix level for Oscillator 2." ZV_GROLT_TAIL },
    { id("gain"), "Sets the overall output gain of the processor." ZV_GROLT_TAIL },
    { id("attk"), "Sets the attack time (in ms) for the level envelope detector that is used to envelope the output of "
                  "the oscillators." ZV_GROLT_TAIL },
    { id("rlse"), "Sets the release time (in ms) for the level envelope detector that is used to envelope the output "
                  "of the oscillators." ZV_GROLT_TAIL },
    { id("patt"), "Sets the attack time (in ms) for the level envelope detector that is used to drive the pitch of the "
                  "oscillators." ZV_GROLT_TAIL },
    { id("prls"), "Sets the release time (in ms) for the level envelope detector that is used to drive the pitch of "
                  "the oscillators." ZV_GROLT_TAIL },
    { id("wetd"), "Sets wet/dry mix of the processor. When set to 0% only the input signal is passed. When set to 100% "
                  "only the synthesized signal is passed." ZV_GROLT_TAIL },
    { id("wind"), "Shows the history of the pitch and gain of the synth oscillators." },
    { id("metr"), "Output meter for Left Channel." },
    { id("mtr2"), "Output meter for Right Channel." },
    { id("help"), "Help Button: When enabled, tooltips will be displayed for elements that have help available. You can "
                  "also hold the ? or Help button on your keyboard at any time to pop help up for the element under the "
                  "mouse pointer." },
    { id("smlB"), "UI Size Selector: Click to choose between small, medium and large UI." },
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
