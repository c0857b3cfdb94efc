#pragma once

// Process-wide objects and constants of the module: the shared environment, the format texts, the release
// of first-use objects at module exit, and the constant tables of the editor and the signal displays.
//
// Lifetime: everything here is constant-initialised or built on first use (and touched once at load), so
// no static initialiser of another file can find it unbuilt. Objects built at load are destroyed by the
// static destructors at unload. Objects that need the toolkit (look and feel, command manager, MIDI event
// source, ...) register a release function when they are first made; every shell calls
// releaseModuleObjects() from its module exit, before the toolkit shuts down.

#include <cstdint>
#include <string>

class VekPlugInEnvironment;

// --- Process-wide objects ------------------------------------------------------------------------------

// Message thread: the one environment that the VST2 shells' processing hosts bind; built at load.
VekPlugInEnvironment& processEnvironment();

// Any thread: the running format, sent by the update check: "vst2", "vst3", "aax" ("" until a shell sets it).
std::string formatPlatformName();
// Any thread: the shells set it before their first instance. Texts longer than 15 bytes are cut.
void setFormatPlatformName(const char* text);
// Any thread: the format family read by the update-check widget: "aax" until a shell sets "vst" or "aax".
std::string formatFamilyName();
void setFormatFamilyName(const char* text);

// --- Release at module exit ----------------------------------------------------------------------------

using ZvModuleRelease = void (*)();

// Any thread: `release` runs at the next releaseModuleObjects (once, even when registered twice). False when
// the table (32 entries) is full. An object made again after a release registers again.
bool registerModuleRelease(ZvModuleRelease release);
// Module exit (the thread that unloads, before the toolkit shuts down): runs every registered release,
// the latest first, and forgets them. Safe to call again: a second call finds nothing to release.
// A release that throws is skipped; nothing escapes.
void releaseModuleObjects();

// --- The last live plug-in -------------------------------------------------------------------------------

// Any thread: `hook` runs each time the module's last live plug-in goes (once, even when registered twice);
// it stays registered. False when the table (8 entries) is full.
bool registerLastPlugInHook(ZvModuleRelease hook);
// The thread that makes or deletes a plug-in ([msg]): VekPlugIn counts itself; the hooks run on the
// deleting thread when the count reaches 0. A hook that throws is skipped.
void notePlugInCreated();
void notePlugInDestroyed();

// --- Constant texts and colours (ARGB) -----------------------------------------------------------------

inline constexpr const char* kEditableComponentIdentifier = "EditableComponent"; // a toolkit identifier's text
inline constexpr std::uint32_t kAccentColour = 0xFF518DCCu;
inline constexpr std::uint32_t kLightGrey = 0xFFD3D3D3u;
inline constexpr std::uint32_t kDarkGrey = 0xFF444444u;
inline constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

inline constexpr const char* kLogoViewPageNames[] = { "About", "Preferences", "Current Release Notes", "Tips",
                                                      "Update" };
inline constexpr const char* kAnyPortText = "Any";
inline constexpr const char* kPathSeparator = " > ";

inline constexpr std::uint32_t kRadioColours[] = { 0xFFFFFFFFu, 0xFFC00000u, 0xFF0000FFu, 0xFF00FF00u,
                                                   0xFFFFB000u, 0xFFC000FFu, 0xFF00FFFFu };
inline constexpr std::uint32_t kDisplayColours[] = { 0xFFFFFFFFu, 0xFFFFFF00u, 0xFFFF0000u, 0xFF0080FFu };
inline constexpr std::uint32_t kDisplayGreys[] = { 0xFF808080u, 0xFFC0C0C0u };

// The six display colours that their users set at run time; transparent (0) until then.
inline constexpr int kSettableDisplayColourCount = 6;
// Any thread: slot 0 .. 5; 0 for any other slot.
std::uint32_t getSettableDisplayColour(int slot);
// Any thread: ignored for a slot out of range.
void setSettableDisplayColour(int slot, std::uint32_t argb);

inline constexpr double kPi = 3.141592653589793;          // acos(-1)
inline constexpr double kSquareRootOf2 = 1.4142135623730951;

// --- Tables of the signal displays (built on first use; any thread; never change) ----------------------

// a = 10^-1.8 * 5243169 as a float (83098.625), b = 2^-13 / a.
struct ZvLevelConversion
{
    float a;
    float b;
};
inline constexpr int kLevelConversionCount = 2;
// nullptr for an index out of range.
const ZvLevelConversion* levelConversion(int index);

struct ZvBandRow
{
    float ratio;
    float level;
    std::uint8_t flag;
};
inline constexpr int kBandRowCount = 5;
// The five rows: (2, 0, 0), (2^(1/2), 10^-2.4, 1), (2^(1/4), 10^-1.2, 1), (2^(1/8), 10^-0.6, 1),
// (2^(1/16), 10^-0.3, 1).
const ZvBandRow* bandTable();

// One tick of a meter scale, listed from the top of the scale down; an empty label marks an unlabelled tick.
struct ZvMeterTick
{
    float level;
    const char* label;
};

// A meter scale: levels are powers of ten (10^(x/10) of the scale's dB rule).
struct ZvMeterScale
{
    const ZvMeterTick* ticks;
    std::int32_t flag;
    std::int32_t tickCount;
    double topLevel;
    double bottomLevel;
    double referenceLevel;
    const char* name;
};
inline constexpr int kMeterScaleCount = 9;
// The nine scales in their fixed order ("Vek Front Panel", "DIN PPM", "Digital PPM", "Digital PPM" with
// unsigned labels, "EBU PPM", "IEEE PPM", "IEEE VU", "Nordic PPM", "UK PPM"); nullptr out of range.
const ZvMeterScale* meterScale(int index);
// The first scale with that name; nullptr when none has it.
const ZvMeterScale* findMeterScale(const char* name);
