/*
 * Keeps the module's shared state and builds its constant display tables. Meter scales start as
 * lists of exponents, which are turned once into linear levels and then handed out as pointers
 * into a static object that is not modified afterwards. Release functions and last-plug-in hooks
 * sit in fixed arrays under one mutex; they are copied out under the lock and run after it is
 * dropped, so they may call back into the registration functions. The two format texts have a
 * mutex of their own, while the plug-in count and the settable colours are atomics.
 */
#include "core/framework/ZvModuleConstants.h"

#include "core/framework/VekPlugInEnvironment.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// --- Format texts -------------------------------------------------------------------------------------

struct FormatText
{
    char text[16];
};
// Guards both format texts. Constant initialisation lets another file's static initialiser use
// them before this file's dynamic initialisation has run.
constinit std::mutex formatTextMutex;
constinit FormatText platformName { "" };
constinit FormatText familyName { "aax" };

std::string readFormatText(const FormatText& source)
{
    // The string is built before the lock is released, so the caller gets its own copy and cannot
    // see a half-written text.
    std::lock_guard<std::mutex> lock(formatTextMutex);
    return source.text;
}

void writeFormatText(FormatText& target, const char* text)
{
    std::lock_guard<std::mutex> lock(formatTextMutex);
    // Clearing all 16 bytes and then copying at most 15 keeps the last byte zero, which strncpy
    // alone would not ensure for a long text. A null pointer leaves the text empty.
    std::memset(target.text, 0, sizeof target.text);
    if (text != nullptr)
        std::strncpy(target.text, text, sizeof target.text - 1);
}

// --- Release table ------------------------------------------------------------------------------------

constexpr int kMaxReleases = 32;
// Guards the release table, the hook table and both of their counts.
constinit std::mutex releaseMutex;
constinit ZvModuleRelease releases[kMaxReleases] = {};

constexpr int kMaxLastPlugInHooks = 8;
constinit ZvModuleRelease lastPlugInHooks[kMaxLastPlugInHooks] = {};
constinit int lastPlugInHookCount = 0;
// Counted without the mutex; the atomic decrement alone decides which thread runs the hooks.
constinit std::atomic<int> livePlugIns{0};

// With releaseMutex held.
bool addOnce(ZvModuleRelease* table, int& count, int capacity, ZvModuleRelease entry)
{
    if (entry == nullptr)
        return false;
    // Looking for a duplicate comes before the capacity test, so registering an entry again
    // succeeds even when the table is full.
    if (std::find(table, table + count, entry) != table + count)
        return true;
    if (count == capacity)
        return false;
    table[count++] = entry;
    return true;
}

// Without the lock; a function that throws is skipped.
void runEach(const ZvModuleRelease* list, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The try block sits inside the loop so that one throwing function does not keep the later
        // ones from running.
        try
        {
            list[i]();
        }
        catch (...)
        {
        }
    }
}
// Entries at or beyond this count are stale and must not be read; a release resets the count
// without clearing the array.
constinit int releaseCount = 0;

// --- Display colours ----------------------------------------------------------------------------------

constinit std::atomic<std::uint32_t> settableDisplayColours[kSettableDisplayColourCount] = {};

// --- Tables -------------------------------------------------------------------------------------------

float powerOfTen(float exponent)
{
    return std::pow(10.0f, exponent);
}

// A tick given by its exponent in tenths: level 10^(tenths / 10).
struct TickDefinition
{
    // For example, 7 stands for 10^0.7, a level of about 5.01.
    int tenths;
    const char* label;
};

// The three exponents below are whole powers while the ticks are in tenths: a top of 1.1 and a
// tick of 11 give the same level.
struct ScaleDefinition
{
    const char* name;
    std::int32_t flag;
    float top;       // exponents
    float bottom;
    float reference;
    std::vector<TickDefinition> ticks;
};

std::vector<ScaleDefinition> scaleDefinitions()
{
    std::vector<ScaleDefinition> definitions;

    // Labels in dB below full scale: 10^(-label / 10).
    ScaleDefinition front { "Vek Front Panel", 1, 0.0f, -6.0f, -0.857f, {} };
    // The table holds positive values and the sign is turned on insertion: "18" is stored as -18,
    // a level of about 0.0158.
    for (const TickDefinition t : { TickDefinition { 0, "0" }, { 3, "3" }, { 6, "6" }, { 9, "9" }, { 12, "12" }, { 18, "18" },
                              { 24, "24" }, { 30, "30" }, { 36, "36" }, { 42, "42" }, { 48, "48" }, { 54, "54" } })
        front.ticks.push_back({ -t.tenths, t.label });
    definitions.push_back(front);

    // Every dB from +5 to -10, every 5 dB to -40, then -50; level 10^((dB + 6) / 10).
    ScaleDefinition din { "DIN PPM", 0, 1.1f, -4.4f, -0.857f, {} };
    for (int dB = 5; dB >= -10; --dB)
    {
        // The unlabelled steps get an empty text, not a null pointer. The labels are string
        // literals, so the pointers kept in the finished ticks stay valid after this function
        // returns.
        const char* label = dB == 5 ? "5" : dB == 0 ? "0" : dB == -5 ? "-5" : dB == -10 ? "-10" : "";
        din.ticks.push_back({ dB + 6, label });
    }
    for (const TickDefinition t : { TickDefinition { -15, "" }, { -20, "-20" }, { -25, "" }, { -30, "-30" }, { -35, "" },
                              { -40, "-40" }, { -50, "-50" } })
        din.ticks.push_back({ t.tenths + 6, t.label });
    definitions.push_back(din);

    // Every dB from 0 to -20, then as labelled; level 10^(dB / 10). The second scale drops the signs.
    ScaleDefinition digital { "Digital PPM", 1, 0.0f, -6.0f, -0.857f, {} };
    ScaleDefinition digitalUnsigned { "Digital PPM", 1, 0.0f, -6.0f, -0.857f, {} };
    static const char* const marks[] = { "0", "-5", "-10", "-15", "-20" };
    static const char* const unsignedMarks[] = { "0", "5", "10", "15", "20" };
    for (int dB = 0; dB >= -20; --dB)
    {
        // Only multiples of five index the label arrays: -15 gives index 3, which is "-15" in one
        // and "15" in the other.
        const bool marked = dB % 5 == 0;
        digital.ticks.push_back({ dB, marked ? marks[-dB / 5] : "" });
        digitalUnsigned.ticks.push_back({ dB, marked ? unsignedMarks[-dB / 5] : "" });
    }
    const struct
    {
        int dB;
        const char* label;
        const char* unsignedLabel;
    } digitalTail[] = { { -25, "-25", "25" }, { -30, "-30", "30" }, { -35, "-35", "35" },
                        { -40, "-40", "40" }, { -50, "-50", "50" }, { -60, "-60", "60" } };
    for (const auto& row : digitalTail)
    {
        digital.ticks.push_back({ row.dB, row.label });
        digitalUnsigned.ticks.push_back({ row.dB, row.unsignedLabel });
    }
    definitions.push_back(digital);
    // Shares its name with the scale before it, so a search by name stops at the signed one; this
    // one is reached by index.
    definitions.push_back(digitalUnsigned);

    // Here a label equals its tenths, with "Test" at 0, which is level 1.
    definitions.push_back({ "EBU PPM", 0, 1.4f, -1.4f, -1.1764706f,
                      { { 12, "12" }, { 8, "8" }, { 4, "4" }, { 0, "Test" }, { -4, "-4" }, { -8, "-8" },
                        { -12, "-12" } } });

    // Every 2 dB from 10^1.4 down to 10^-1.4; label L at 10^((L + 8) / 10).
    ScaleDefinition ieeePpm { "IEEE PPM", 0, 1.6f, -1.6f, -0.857f, {} };
    static const char* const ieeePpmLabels[] = { "", "4", "", "0", "", "-4", "", "Test",
                                                 "", "-12", "", "-16", "", "-20", "" };
    // The label array runs in step with the loop: i = 1 gives 12 tenths and the label "4",
    // matching (4 + 8). Its length must stay 15.
    for (int i = 0; i < 15; ++i)
        ieeePpm.ticks.push_back({ 14 - 2 * i, ieeePpmLabels[i] });
    definitions.push_back(ieeePpm);

    // Label L sits at 10^((L + 4) / 10): "0" is 4 tenths and "-20" is -16. The unlabelled first
    // and last ticks fall on the scale's top and bottom.
    definitions.push_back({ "IEEE VU", 0, 0.8f, -1.8f, -0.857f,
                      { { 8, "" }, { 7, "3" }, { 6, "" }, { 5, "" }, { 4, "0" }, { 3, "" }, { 2, "" }, { 1, "-3" },
                        { -1, "-5" }, { -3, "-7" }, { -6, "-10" }, { -16, "-20" }, { -18, "" } } });

    // Every 3 dB from 10^1.8 down to 10^-3.6; label L at 10^((L + 6) / 10).
    ScaleDefinition nordic { "Nordic PPM", 0, 1.8f, -3.6f, -0.857f, {} };
    static const char* const nordicLabels[] = { "12",  "", "6",   "", "Test", "", "-6",  "", "-12", "",
                                                "-18", "", "-24", "", "-30",  "", "-36", "", "-42" };
    // i = 4 gives 6 tenths, where "Test" stands in the place of label 0. The array must keep 19
    // entries.
    for (int i = 0; i < 19; ++i)
        nordic.ticks.push_back({ 18 - 3 * i, nordicLabels[i] });
    definitions.push_back(nordic);

    // Mark M at 10^((M - 4) * 0.4).
    ScaleDefinition uk { "UK PPM", 0, 1.4f, -1.4f, -1.1764706f, {} };
    static const char* const ukLabels[] = { "7", "6", "5", "4", "3", "2", "1" };
    // One mark is 4 tenths, so mark 7 lies at 12, mark 4 at 0 and mark 1 at -12.
    for (int mark = 7; mark >= 1; --mark)
        uk.ticks.push_back({ (mark - 4) * 4, ukLabels[7 - mark] });
    definitions.push_back(uk);

    return definitions;
}

// The scales hold pointers into the tick vectors of the same object. Moving it keeps those
// buffers, but a copy's scales would still point into the source.
struct Tables
{
    std::array<ZvLevelConversion, kLevelConversionCount> conversions {};
    std::array<ZvBandRow, kBandRowCount> bands {};
    std::array<std::vector<ZvMeterTick>, kMeterScaleCount> ticks;
    std::array<ZvMeterScale, kMeterScaleCount> scales {};
};

const Tables& tables()
{
    // A function-local static is initialised once even if several threads arrive together, so
    // readers need no lock afterwards.
    static const Tables built = [] {
        Tables t;
        const float a = float(std::pow(10.0, -1.8) * 5243169.0);
        for (auto& conversion : t.conversions)
            conversion = { a, std::ldexp(1.0f, -13) / a };

        // From the second row on, each row halves both exponents of the one before: 1/2 and -2.4,
        // then 1/4 and -1.2.
        t.bands = { { { 2.0f, 0.0f, 0 },
                      { std::sqrt(2.0f), powerOfTen(-2.4f), 1 },
                      { std::pow(2.0f, 0.25f), powerOfTen(-1.2f), 1 },
                      { std::pow(2.0f, 0.125f), powerOfTen(-0.6f), 1 },
                      { std::pow(2.0f, 0.0625f), powerOfTen(-0.3f), 1 } } };

        const std::vector<ScaleDefinition> definitions = scaleDefinitions();
        // The position in the definition list becomes the public index, so reordering the
        // definitions changes what callers get for a given number.
        for (std::size_t s = 0; s < definitions.size() && s < t.scales.size(); ++s)
        {
            const ScaleDefinition& scale = definitions[s];
            for (const TickDefinition& tick : scale.ticks)
                t.ticks[s].push_back({ powerOfTen(float(tick.tenths) / 10.0f), tick.label });
            // The data pointer is taken only after the last tick is added, because growth of the
            // vector could move its storage.
            t.scales[s] = { t.ticks[s].data(),
                            scale.flag,
                            std::int32_t(t.ticks[s].size()),
                            double(powerOfTen(scale.top)),
                            double(powerOfTen(scale.bottom)),
                            double(powerOfTen(scale.reference)),
                            scale.name };
        }
        return t;
    }();
    return built;
}

// Built at load rather than at first use.
[[maybe_unused]] const Tables& tablesAtLoad = tables();
[[maybe_unused]] VekPlugInEnvironment& environmentAtLoad = processEnvironment();
}

VekPlugInEnvironment& processEnvironment()
{
    static VekPlugInEnvironment environment;
    return environment;
}

std::string formatPlatformName()
{
    return readFormatText(platformName);
}

void setFormatPlatformName(const char* text)
{
    writeFormatText(platformName, text);
}

std::string formatFamilyName()
{
    return readFormatText(familyName);
}

void setFormatFamilyName(const char* text)
{
    writeFormatText(familyName, text);
}

bool registerModuleRelease(ZvModuleRelease release)
{
    std::lock_guard<std::mutex> lock(releaseMutex);
    return addOnce(releases, releaseCount, kMaxReleases, release);
}

void releaseModuleObjects()
{
    ZvModuleRelease pending[kMaxReleases] = {};
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(releaseMutex);
        count = releaseCount;
        std::copy(releases, releases + count, pending);
        // Emptied before the functions run, so anything registered during the run is kept for the
        // next call instead of being wiped.
        releaseCount = 0;
    }
    // The lock is not held while releasing: a release may make or register something.
    std::reverse(pending, pending + count);
    // After the reversal, functions registered as A, B, C run as C, B, A, so an object made later
    // goes before those made earlier.
    runEach(pending, count);
}

bool registerLastPlugInHook(ZvModuleRelease hook)
{
    std::lock_guard<std::mutex> lock(releaseMutex);
    return addOnce(lastPlugInHooks, lastPlugInHookCount, kMaxLastPlugInHooks, hook);
}

void notePlugInCreated()
{
    livePlugIns.fetch_add(1);
}

void notePlugInDestroyed()
{
    // fetch_sub returns the value before the subtraction, so 1 means this call reached zero. Going
    // from 2 to 1 returns 2 and runs nothing.
    if (livePlugIns.fetch_sub(1) != 1)
        return;
    ZvModuleRelease pending[kMaxLastPlugInHooks] = {};
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(releaseMutex);
        count = lastPlugInHookCount;
        // The count is left alone, unlike in the module release, so the same hooks run again the
        // next time the count drops to zero. They run in registration order.
        std::copy(lastPlugInHooks, lastPlugInHooks + count, pending);
    }
    runEach(pending, count);
}

std::uint32_t getSettableDisplayColour(int slot)
{
    return slot >= 0 && slot < kSettableDisplayColourCount ? settableDisplayColours[slot].load() : 0;
}

void setSettableDisplayColour(int slot, std::uint32_t argb)
{
    if (slot >= 0 && slot < kSettableDisplayColourCount)
        settableDisplayColours[slot].store(argb);
}

const ZvLevelConversion* levelConversion(int index)
{
    // The pointer refers to the static table, so the caller does not own it and must not free it.
    return index >= 0 && index < kLevelConversionCount ? &tables().conversions[std::size_t(index)] : nullptr;
}

const ZvBandRow* bandTable()
{
    return tables().bands.data();
}

const ZvMeterScale* meterScale(int index)
{
    return index >= 0 && index < kMeterScaleCount ? &tables().scales[std::size_t(index)] : nullptr;
}

const ZvMeterScale* findMeterScale(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Scans in index order with an exact, case-sensitive comparison. The null test covers a slot
    // that no definition filled.
    for (const ZvMeterScale& scale : tables().scales)
        if (scale.name != nullptr && std::strcmp(scale.name, name) == 0)
            return &scale;
    return nullptr;
}
