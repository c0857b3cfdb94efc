/*
 * Holds the current values of a parameter set together with their dirty bits, links, undo history,
 * snapshot blend and named properties. Ordinary writes pass through setValueUnflushed, which
 * clamps, copies into the active snapshot and marks the parameter dirty; flush() then hands the
 * object to the flusher unless an accumulation is open. Names, ranges and ids come from the
 * parameter set. Edits must be bracketed by beginParameterEdit and endParameterEdit, which open
 * and close the undo group. Presets are checked and parsed before the first value changes, then
 * applied inside one accumulation.
 */
#include "core/parameters/ZvParameterValues.h"

#include "core/log/ZvDebugLog.h"
#include "core/parameters/ParameterChangeList.h"
#include "core/parameters/VekPlugInSnapshot.h"
#include "core/parameters/ZvUndoCommands.h"
#include "core/text/ZvTextUtilities.h"
#include "presets/record/ZvGenericPreset.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Zv
{
namespace
{
constexpr std::uint32_t kBypassId = fourCC("mbyp");
constexpr std::uint32_t kBlendId = fourCC("abBl");
constexpr std::uint32_t kAnyType = fourCC("****");
constexpr double kMinSampleRate = 44100.0;
constexpr double kMaxSampleRate = 768000.0;

// NaN and both infinities give the minimum, not the maximum, since the finite test comes first.
// 22050 gives 44100, and 1000000 gives 768000.
double clampSampleRate(double rate)
{
    if (!std::isfinite(rate) || rate < kMinSampleRate)
        return kMinSampleRate;
    return std::min(rate, kMaxSampleRate);
}

// The three prefixes keep the kinds apart inside one JSON object, so "a" can exist as "j_a", "s_a"
// and "d_a" at once.
const std::string jsonKey(const std::string& name)
{
    return "j_" + name;
}
const std::string stringKey(const std::string& name)
{
    return "s_" + name;
}
const std::string dataKey(const std::string& name)
{
    return "d_" + name;
}
}

// A null set, or one that reports a negative count, gives an object with no parameters.
ZvParameterValues::ZvParameterValues(IZvParameterSet* set, double rate)
    : parameterSet(set), numParameters(set ? std::max(0, set->getNumParameters()) : 0),
      sampleRate(clampSampleRate(rate))
{
    currentValues.resize(std::size_t(numParameters));
    for (int i = 0; i < numParameters; ++i)
        currentValues[std::size_t(i)] = parameterSet->getDefault(i);
    // Every parameter starts dirty, because nothing has been passed to a flusher yet.
    dirtyBits.assign(std::size_t(numParameters), true);
    touchCounts.assign(std::size_t(numParameters), 0);
    setNumSnapshots(2);
    blendIndex = parameterSet ? parameterSet->getParameterIndex(kBlendId) : -1;
    // setParameterValue indexes currentValues with blendIndex unchecked, so an index past the end
    // is turned into -1 here. It rejects negative indexes first, so -1 can never match there.
    if (blendIndex >= numParameters)
        blendIndex = -1;
}

ZvParameterValues::~ZvParameterValues()
{
    // Links, flusher and undo commands are released by hand while the other members still exist;
    // the commands were created with a pointer to this object.
    linkManagers.clear();
    flusher.reset();
    undoManager.clear();
}

const BlendLists& ZvParameterValues::getBlendLists() const
{
    // The static empty list gives the returned reference something lasting to refer to when there
    // is no set.
    static const BlendLists none;
    return parameterSet ? parameterSet->getBlendLists() : none;
}

// ---- Property store ----

void ZvParameterValues::setJsonProperty(const std::string& name, const nlohmann::json& value)
{
    // Whatever is not an object, such as the null of an unused store, is replaced by an empty
    // object, because the key access below works on objects.
    if (!propertyStore.is_object())
        propertyStore = nlohmann::json::object();
    propertyStore[jsonKey(name)] = value;
}

void ZvParameterValues::setDataProperty(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    if (!propertyStore.is_object())
        propertyStore = nlohmann::json::object();
    // The bytes are stored as a JSON array of numbers, which getDataProperty checks element by
    // element when it reads them back.
    propertyStore[dataKey(name)] = bytes;
}

void ZvParameterValues::setStringProperty(const std::string& name, const std::string& text)
{
    if (!propertyStore.is_object())
        propertyStore = nlohmann::json::object();
    propertyStore[stringKey(name)] = text;
}

void ZvParameterValues::removeStringProperty(const std::string& name)
{
    if (propertyStore.is_object())
        propertyStore.erase(stringKey(name));
}

void ZvParameterValues::removeDataProperty(const std::string& name)
{
    if (propertyStore.is_object())
        propertyStore.erase(dataKey(name));
}

void ZvParameterValues::removeJsonProperty(const std::string& name)
{
    if (propertyStore.is_object())
        propertyStore.erase(jsonKey(name));
}

bool ZvParameterValues::getJsonProperty(const std::string& name, nlohmann::json& out) const
{
    if (propertyStore.is_object())
    {
        const auto it = propertyStore.find(jsonKey(name));
        if (it != propertyStore.end())
        {
            out = *it;
            return true;
        }
    }
    // On a miss the result is cleared. For JSON that empties the value but keeps its type, so
    // callers must go by the return value and not test for null.
    out.clear();
    return false;
}

bool ZvParameterValues::getStringProperty(const std::string& name, std::string& out) const
{
    if (propertyStore.is_object())
    {
        const auto it = propertyStore.find(stringKey(name));
        if (it != propertyStore.end())
        {
            // Throws the library's type error if the stored entry is not a string; only an absent
            // key returns false.
            out = it->get<std::string>();
            return true;
        }
    }
    out.clear();
    return false;
}

bool ZvParameterValues::getDataProperty(const std::string& name, std::vector<std::uint8_t>& out) const
{
    if (propertyStore.is_object())
    {
        const auto it = propertyStore.find(dataKey(name));
        if (it != propertyStore.end())
        {
            if (!it->is_array())
                (void)it->get<std::vector<std::uint8_t>>(); // the library's "type must be array" error
            // Collected in a local vector, so out receives either the whole list or nothing. The
            // failures differ: a wrong JSON type throws, while a number that is no byte returns
            // false.
            std::vector<std::uint8_t> bytes;
            bytes.reserve(it->size());
            for (const auto& element : *it)
            {
                if (!element.is_number())
                    (void)element.get<int>(); // the library's "type must be number" error
                const double v = element.get<double>();
                // Accepts whole numbers from 0 to 255, also when stored as 255.0; -1, 256 and 1.5
                // are refused. The negated range test catches NaN as well.
                if (!(v >= 0.0 && v <= 255.0) || v != std::floor(v))
                {
                    // A damaged byte list reads as missing.
                    out.clear();
                    return false;
                }
                bytes.push_back(std::uint8_t(v));
            }
            out = std::move(bytes);
            return true;
        }
    }
    out.clear();
    return false;
}

// ---- Messages and flush ----

void ZvParameterValues::flush()
{
    // While an accumulation is open this does nothing and the dirty bits stay set; the
    // endAccumulate that brings the depth to 0 does the flush.
    if (accumulationDepth == 0 && flusher)
        flusher->flush(*this);
}

void ZvParameterValues::setCoefficientFlusher(ZvParameterValuesCoefficientFlusher* newFlusher)
{
    // The object takes ownership. Without this test, passing the current flusher again would
    // delete it and keep a dangling pointer.
    if (newFlusher != flusher.get())
        flusher.reset(newFlusher);
}

std::int32_t ZvParameterValues::nextCoefficientSequence()
{
    const std::int32_t sequence = coefficientSequence;
    // Adding as unsigned lets the counter pass the largest int32 without signed overflow. The
    // caller gets the number from before the step.
    coefficientSequence = std::int32_t(std::uint32_t(sequence) + 1u);
    return sequence;
}

// ---- Metadata ----

void ZvParameterValues::getParameterName(int index, char* buffer, int length) const
{
    // This and the forwarding calls below need a parameter set, and they pass the index on as it
    // is.
    parameterSet->getParameterName(index, buffer, length);
}
const char* ZvParameterValues::getParameterNamePtr(int index) const
{
    return parameterSet->getParameterNamePtr(index);
}
const char* ZvParameterValues::getParameterUnitPtr(int index) const
{
    return parameterSet->getParameterUnitPtr(index);
}
void ZvParameterValues::getParameterUnit(int index, char* buffer, int length) const
{
    parameterSet->getParameterUnit(index, buffer, length);
}
bool ZvParameterValues::isAutomatable(int index) const
{
    return parameterSet->isAutomatable(index);
}
int ZvParameterValues::getDisplayStyle(int index) const
{
    return parameterSet->getDisplayStyle(index);
}
const char* const* ZvParameterValues::getValueNames(int index) const
{
    return parameterSet->getValueNames(index);
}
VekParseValueCallback ZvParameterValues::getUserData(int index) const
{
    return parameterSet->getUserData(index);
}
VekFormatValueCallback ZvParameterValues::getFormatCallback(int index) const
{
    return parameterSet->getFormatCallback(index);
}
VekFormatValueCallback ZvParameterValues::getFormatWithUnitCallback(int index) const
{
    return parameterSet->getFormatWithUnitCallback(index);
}
double ZvParameterValues::getSkew(int index) const
{
    return parameterSet->getSkew(index);
}
std::uint8_t ZvParameterValues::getFlag(int index) const
{
    return parameterSet->getFlag(index);
}
int ZvParameterValues::getGroup(int index) const
{
    return parameterSet->getGroup(index);
}
int ZvParameterValues::getGroupItem(int index) const
{
    return parameterSet->getGroupItem(index);
}
double ZvParameterValues::normalizedToValue(int index, double x) const
{
    return parameterSet->normalizedToValue(index, x);
}
double ZvParameterValues::valueToNormalized(int index, double v) const
{
    return parameterSet->valueToNormalized(index, v);
}
double ZvParameterValues::getMaximum(int index) const
{
    return parameterSet->getMaximum(index);
}
double ZvParameterValues::getMinimum(int index) const
{
    return parameterSet->getMinimum(index);
}
double ZvParameterValues::getDefault(int index) const
{
    return parameterSet->getDefault(index);
}
void ZvParameterValues::setDefault(int index, double value)
{
    parameterSet->setDefault(index, value);
}
int ZvParameterValues::getTaper(int index) const
{
    return parameterSet->getTaper(index);
}
double ZvParameterValues::getFineStep(int index) const
{
    return parameterSet->getFineStep(index);
}
double ZvParameterValues::getCoarseStep(int index) const
{
    return parameterSet->getCoarseStep(index);
}
std::uint32_t ZvParameterValues::getParameterId(int index) const
{
    return parameterSet->getParameterId(index);
}
int ZvParameterValues::getParameterIndex(std::uint32_t id) const
{
    return parameterSet->getParameterIndex(id);
}
bool ZvParameterValues::hasGenericPresets() const
{
    return parameterSet->hasGenericPresets();
}
bool ZvParameterValues::isManufacturer(std::uint32_t id) const
{
    return id == parameterSet->getManufacturerId();
}
bool ZvParameterValues::isProduct(std::uint32_t id) const
{
    return id == parameterSet->getProductId();
}

// ---- Values ----

double ZvParameterValues::getParameterValue(int index) const
{
    // An index out of range reads as 0.0, so the lookup by id also gives 0.0 when the id has no
    // valid index.
    return validIndex(index) ? currentValues[std::size_t(index)] : 0.0;
}

double ZvParameterValues::getParameterValueById(std::uint32_t id) const
{
    return getParameterValue(getParameterIndex(id));
}

// The common step of the value setters. It leaves flushing to the caller, so that a batch can
// flush once, and reports through changed whether the stored value moved.
void ZvParameterValues::setValueUnflushed(int index, double value, bool& changed)
{
    changed = false;
    // Non-finite values (damaged automation or state) would latch NaN audio; the value stays.
    if (!validIndex(index) || !std::isfinite(value))
        return;
    // With a range of 0 to 1, a value of 1.7 is stored as 1 and -0.2 as 0.
    const double v = std::max(getMinimum(index), std::min(getMaximum(index), value));
    // The active snapshot follows the live value even if that value does not change, so this runs
    // before the comparison. Negative values of activeSnapshot stand for states without a snapshot
    // to write to.
    if (activeSnapshot >= 0 && activeSnapshot < getNumSnapshots())
        snapshots[std::size_t(activeSnapshot)][std::size_t(index)] = v;
    double& current = currentValues[std::size_t(index)];
    // Setting the same value again neither marks the parameter dirty nor counts as a change.
    if (!(v == current))
    {
        current = v;
        dirtyBits[std::size_t(index)] = true;
        changed = true;
    }
}

void ZvParameterValues::setValue(int index, double value)
{
    bool changed = false;
    setValueUnflushed(index, value, changed);
    // Not tied to changed, so bits marked earlier by other calls are offered to the flusher too.
    flush();
}

void ZvParameterValues::setValues(int count, const int* indexes, const double* values,
                                  ParameterChangeList* changes)
{
    ChangeListScope scope(*this, changes);
    if (indexes && values)
    {
        for (int i = 0; i < count; ++i)
        {
            bool changed = false;
            setValueUnflushed(indexes[i], values[i], changed);
            // Only real changes are listed, with the stored value after clamping. A bad index
            // never sets changed, so the lookup here stays in range.
            if (changed && changes)
                changes->append(indexes[i], currentValues[std::size_t(indexes[i])]);
        }
    }
    flush();
}

void ZvParameterValues::setValueRange(int first, const double* values, int count)
{
    // The range is taken whole or not at all. With 10 parameters and a count of 4, a first index
    // of 6 passes and 7 is refused. Subtracting count avoids the overflow that first + count could
    // have.
    if (!values || first < 0 || count < 0 || first > numParameters - count)
        return;
    // setValue flushes on every call; the open accumulation holds these back so that the range
    // goes out together at the end.
    AccumulationScope accumulation(*this);
    for (int i = 0; i < count; ++i)
        setValue(first + i, values[i]);
    accumulation.end();
}

void ZvParameterValues::flushAll()
{
    // The marks are set first so that the flush sees them. Inside an accumulation they simply wait
    // for its end.
    markAllDirty();
    flush();
}

void ZvParameterValues::endAccumulate()
{
    // Tested before the decrement, so an unbalanced call throws and leaves the depth at 0.
    if (accumulationDepth < 1)
        throw std::out_of_range("Unbalanced Accumulate/Flush Parameter Updates");
    // Only the outermost end flushes: going from 2 to 1 does nothing, going from 1 to 0 sends the
    // collected changes.
    if (--accumulationDepth == 0)
        flush();
}

// Takes one of two paths. The blend parameter moves the snapshot blend and does not reach the link
// managers from here; another parameter is stored, listed and then announced to them.
void ZvParameterValues::setParameterValue(int index, double value, ParameterChangeList* changes)
{
    if (index < 0)
        return;
    if (index == blendIndex)
    {
        // Dropped before anything is stored or listed, so a blend in progress is not restarted
        // from within and a non-finite position never reaches it.
        if (blending || !std::isfinite(value))
            return;
        // Written directly: the blend position skips the clamping, the dirty bit and the copy into
        // the active snapshot that setValueUnflushed does.
        currentValues[std::size_t(index)] = value;
        if (changes)
            changes->append(index, value);
        setSnapshotBlend(float(value), float(value), changes);
        return;
    }
    ChangeListScope scope(*this, changes);
    setValue(index, value);
    // Listed even when the value did not move, unlike in setValues. The entry holds what was
    // stored, so a request of 1.5 in a range of 0 to 1 is listed as 1.
    if (changes && index < numParameters)
        changes->append(index, currentValues[std::size_t(index)]);
    // Runs after the value is stored, so a manager that reads it back sees the new one. The
    // managers receive the requested value, not the clamped one.
    for (auto& manager : linkManagers)
        manager->parameterChanged(index, value, false);
}

void ZvParameterValues::setParameterValues(int count, const int* indexes, const double* values,
                                           ParameterChangeList* changes)
{
    ChangeListScope scope(*this, changes);
    setValues(count, indexes, values, nullptr);
    if (!indexes || !values)
        return;
    // The whole batch is stored before the first manager is told, so no link works from a
    // half-updated set.
    for (auto& manager : linkManagers)
        for (int i = 0; i < count; ++i)
            manager->parameterChanged(indexes[i], values[i], false);
}

// Differs from setParameterValue in passing true to the managers, in taking no change list and in
// treating the blend parameter like any other.
void ZvParameterValues::setValueWithLinks(int index, double value)
{
    setValue(index, value);
    for (auto& manager : linkManagers)
        manager->parameterChanged(index, value, true);
}

void ZvParameterValues::setValuesWithLinks(int count, const int* indexes, const double* values)
{
    setValues(count, indexes, values, nullptr);
    if (!indexes || !values)
        return;
    for (auto& manager : linkManagers)
        for (int i = 0; i < count; ++i)
            manager->parameterChanged(indexes[i], values[i], true);
}

void ZvParameterValues::addLinkManager(std::unique_ptr<LinkManager> manager)
{
    if (manager)
        linkManagers.push_back(std::move(manager));
}

int ZvParameterValues::lookupBypassIndex() const
{
    // -2 means not looked up yet and -1 means there is no bypass parameter. The answer is kept, so
    // the set is asked once.
    if (bypassIndex == -2)
    {
        const int index = parameterSet ? parameterSet->getParameterIndex(kBypassId) : -1;
        bypassIndex = validIndex(index) ? index : -1;
    }
    return bypassIndex;
}

void ZvParameterValues::setBypass(bool on, ParameterChangeList* changes)
{
    const int index = getBypassIndex();
    // Goes through setParameterValue, so a bypass change is listed and reaches the links like any
    // other. Without a bypass parameter nothing happens.
    if (index >= 0)
        setParameterValue(index, on ? 1.0 : 0.0, changes);
}

bool ZvParameterValues::isBypassed()
{
    const int index = getBypassIndex();
    // Any value other than 0 counts as bypassed. The index was checked when it was looked up, so
    // it can be used directly.
    return index >= 0 && currentValues[std::size_t(index)] != 0.0;
}

int ZvParameterValues::getBypassIndex()
{
    return lookupBypassIndex();
}

void ZvParameterValues::setSampleRate(double rate, ParameterChangeList*)
{
    // Clamped before the comparison: asking for 22050 while running at 44100 is no change and
    // causes no flush.
    const double clamped = clampSampleRate(rate);
    if (clamped == sampleRate)
        return;
    // The new rate must be in place before flush(), because the flusher reads its state from this
    // object.
    sampleRate = clamped;
    allDirty = 1;
    markAllDirty();
    flush();
}

// ---- Dirty bits ----

bool ZvParameterValues::isDirtyById(std::uint32_t id) const
{
    return isDirty(getParameterIndex(id));
}
bool ZvParameterValues::isDirty(int index) const
{
    // An index out of range reads as not dirty, and the mark and clear calls ignore it, so the
    // variants by id need no check of their own.
    return validIndex(index) && dirtyBits[std::size_t(index)];
}
void ZvParameterValues::clearDirtyById(std::uint32_t id)
{
    clearDirty(getParameterIndex(id));
}
void ZvParameterValues::clearDirty(int index)
{
    if (validIndex(index))
        dirtyBits[std::size_t(index)] = false;
}
void ZvParameterValues::markDirtyById(std::uint32_t id)
{
    markDirty(getParameterIndex(id));
}
void ZvParameterValues::markDirty(int index)
{
    if (validIndex(index))
        dirtyBits[std::size_t(index)] = true;
}
void ZvParameterValues::markAllDirty()
{
    for (int i = 0; i < numParameters; ++i)
        markDirty(i);
}
// Clears the bits per parameter only; the separate allDirty member that setSampleRate sets is left
// as it is.
void ZvParameterValues::clearAllDirtyBits()
{
    for (int i = 0; i < numParameters; ++i)
        clearDirty(i);
}

int ZvParameterValues::getFlusherLimit() const
{
    // Without a flusher the stored default answers.
    return flusher ? flusher->getHostStatusWord(*this) : flusherLimitDefault;
}

// ---- Gestures and undo ----

void ZvParameterValues::beginParameterEdit(int index)
{
    if (!validIndex(index))
        return;
    int& touches = touchCounts[std::size_t(index)];
    // Only the first of several overlapping touches records undo, while the value is still the one
    // from before the edit. A second touch just raises the count.
    if (touches == 0)
        recordParameterUndo(index);
    ++touches;
}

void ZvParameterValues::endParameterEdit(int index)
{
    if (!validIndex(index))
        return;
    int& touches = touchCounts[std::size_t(index)];
    // A release without a touch must not push the count below zero (undo would stop recording).
    if (touches == 0)
        return;
    // The last release closes the group that the first touch opened in recordParameterUndo. With
    // two touches, the first release only lowers the count.
    if (touches == 1)
        endUndoGroup();
    --touches;
}

bool ZvParameterValues::isParameterTouched(int index) const
{
    return validIndex(index) && touchCounts[std::size_t(index)] > 0;
}

// Leaves the undo group open on return; endParameterEdit closes it.
void ZvParameterValues::recordParameterUndo(int index)
{
    beginUndoGroup();
    // Here -2 is the blended state. Editing a single parameter leaves it, so a blend command goes
    // into the same group. It is created before activeSnapshot becomes -1, while the object still
    // shows the blended state.
    if (activeSnapshot == -2 && !blending)
    {
        undoManager.addCommand(std::make_unique<ZvSetSnapshotBlendCommand>(this));
        activeSnapshot = -1;
    }
    // Must run before the edit writes anything, because the current value is what undo brings
    // back.
    undoManager.addCommand(std::make_unique<ZvSetPluginParameterCommand>(this, index, getParameterValue(index)));
}

void ZvParameterValues::beginUndoGroup()
{
    undoManager.beginGroup();
    // Lets the next blend move record a step of its own instead of counting as part of an earlier
    // one.
    recordNextBlend = true;
}

std::string ZvParameterValues::getUndoTitle() const
{
    // Stays as the title if the undo manager does not replace it.
    std::string title = "Unknown";
    undoManager.getUndoTitle(title);
    return title;
}

std::string ZvParameterValues::getRedoTitle() const
{
    std::string title = "Unknown";
    undoManager.getRedoTitle(title);
    return title;
}

void ZvParameterValues::reapplyParameter(int index, double value)
{
    // Only tells the handler; the value is not stored here, and without a handler nothing happens.
    if (undoHandler)
        undoHandler->parameterReapplied(index, value);
}

void ZvParameterValues::reapplyPreset(const ZvGenericPreset& preset)
{
    if (undoHandler)
        undoHandler->presetReapplied(preset);
}

void ZvParameterValues::undo(ParameterChangeList* changes)
{
    // Undo steps receive no change list as an argument; reapplyBlendState takes it from
    // currentChanges, so the scope has to surround the whole call. The same holds for redo.
    ChangeListScope scope(*this, changes);
    undoManager.undo();
}

void ZvParameterValues::redo(ParameterChangeList* changes)
{
    ChangeListScope scope(*this, changes);
    undoManager.redo();
}

void ZvParameterValues::reapplyBlendState(int active, float x, float y, const std::vector<double>& values)
{
    // Created before anything is overwritten, so the state being left can be reached again by the
    // opposite step.
    undoManager.addCommand(std::make_unique<ZvSetSnapshotBlendCommand>(this));
    applyValueVector(values, currentChanges);
    blendX = x;
    blendY = y;
    // The recorded state may no longer exist. Blended is kept only if its snapshots are populated,
    // and an index past the present count becomes -1: with 2 snapshots, 3 gives -1 and 1 stays 1.
    activeSnapshot = (active == -2 && !isSnapshotPopulated(-2)) || active >= getNumSnapshots() ? -1 : active;
    // "AB Blend" as it was: the position while blended, else its value then.
    if (activeSnapshot == -2)
        setBlendParameter(double(x), currentChanges);
    else if (validIndex(blendIndex) && std::size_t(blendIndex) < values.size())
        setBlendParameter(values[std::size_t(blendIndex)], currentChanges);
    // The next move after this one starts a step of its own.
    recordNextBlend = true;
}

void ZvParameterValues::reapplyBlend(float x)
{
    recordNextBlend = true;
    if (undoHandler)
        undoHandler->blendReapplied(x);
}

// Must be called before the preset changes any value, since the command is built from this
// object's present state.
void ZvParameterValues::addPresetUndoCommand()
{
    undoManager.addCommand(std::make_unique<ZvSetPluginPresetCommand>(this));
}

// ---- Preset records ----

bool ZvParameterValues::acceptsPreset(const ZvGenericPreset& preset) const
{
    // Manufacturer, product and version must all be accepted. The version sits in header word 0,
    // where getCurrentPreset writes it.
    return parameterSet->isCompatibleProduct(preset.getManufacturerCode(), preset.getProductCode())
           && acceptsVersion(std::int64_t(preset.getHeaderWord0()));
}

// Turns a preset into index and value pairs without touching the current values. Returns false
// with an empty list if the preset is not accepted.
bool ZvParameterValues::collectPresetValues(const ZvGenericPreset& preset,
                                            std::vector<std::pair<int, double>>& out) const
{
    out.clear();
    if (!acceptsPreset(preset))
        return false;
    std::vector<bool> given(std::size_t(numParameters), false);
    for (auto it = preset.valuesBegin(); it != preset.valuesEnd(); ++it)
    {
        // Ids that this set does not know are passed over, so they do not make the preset fail.
        const int index = getParameterIndex(it->first);
        if (!validIndex(index))
            continue;
        // Marked before the finite test, so a parameter with a NaN entry is not given its default
        // by the loop below.
        given[std::size_t(index)] = true;
        // A non-finite stored value is ignored: the parameter keeps what it has.
        if (std::isfinite(it->second))
            out.emplace_back(index, it->second);
    }
    // Parameters the preset does not mention go to their defaults, so the result does not depend
    // on what was set before.
    for (int i = 0; i < numParameters; ++i)
        if (!given[std::size_t(i)])
            out.emplace_back(i, getDefault(i));
    return true;
}

void ZvParameterValues::applyPreset(const ZvGenericPreset& preset, ParameterChangeList* changes)
{
    std::vector<std::pair<int, double>> list;
    if (!collectPresetValues(preset, list) || list.empty())
        return;

    // The payload is checked whole before anything changes: a wrong kind throws here.
    nlohmann::json store = preset.getPayload().is_object() ? preset.getPayload() : nlohmann::json();
    // The snapshot state must be read before its keys are erased; what remains in store is the
    // plain property store.
    SnapshotState state = parseSnapshotState(store);
    eraseSnapshotKeys(store);

    // Holds back the flushes of the single setters, so the flusher does not run on a half-applied
    // preset.
    AccumulationScope accumulation(*this);
    // Comes after parsing, so a throw there leaves no undo step behind, and before the first
    // write, so the command sees the old state.
    addPresetUndoCommand();
    {
        ChangeListScope scope(*this, changes);
        // Setting the blend parameter this way would start a blend and overwrite values just
        // loaded, so it is handled separately below.
        for (const auto& [index, value] : list)
            if (index != blendIndex)
                setParameterValue(index, value, changes);
        // Replaces the store and does not merge: properties missing from the preset are gone
        // afterwards.
        propertyStore = std::move(store);
        commitSnapshotState(state);
        // The blend parameter reads the record's value again; the blend itself does not run.
        for (const auto& [index, value] : list)
            if (index == blendIndex)
            {
                currentValues[std::size_t(index)] = std::clamp(value, getMinimum(index), getMaximum(index));
                if (changes)
                    changes->append(index, currentValues[std::size_t(index)]);
            }
        // Done before the accumulation ends, so its changes go out in the same flush.
        settleBlendAfterState(state, changes);
        accumulation.end();
    }
    // Reached only when the preset was applied; a refused one leaves the previous id in place.
    setCurrentPresetId(preset.getUID());
}

void ZvParameterValues::getCurrentPreset(ZvGenericPreset& out, bool withSnapshotState) const
{
    // Starts from an empty preset, so values left in out from earlier use do not survive.
    out = ZvGenericPreset();
    out.setHeaderWord0(std::uint32_t(getPresetVersion()));
    // An override of 0 means none is set, and the code of the parameter set is used.
    out.setManufacturerCode(manufacturerOverride ? manufacturerOverride : parameterSet->getManufacturerId());
    out.setProductCode(productOverride ? productOverride : parameterSet->getProductId());
    out.setTypeCode(kAnyType);
    for (int i = 0; i < numParameters; ++i)
        out.setValue(getParameterId(i), currentValues[std::size_t(i)]);
    // A copy, because writeSnapshotState adds snapshot data that must not end up in the live
    // property store.
    nlohmann::json payload = propertyStore;
    if (withSnapshotState)
        writeSnapshotState(payload);
    // With no properties and no snapshot data the preset keeps its initial payload.
    if (!payload.empty())
        out.setPayload(payload);
}

// Like getCurrentPreset but with default values, and without properties or snapshot state.
void ZvParameterValues::getDefaultPreset(ZvGenericPreset& out) const
{
    out = ZvGenericPreset();
    out.setHeaderWord0(std::uint32_t(getPresetVersion()));
    out.setManufacturerCode(manufacturerOverride ? manufacturerOverride : parameterSet->getManufacturerId());
    out.setProductCode(productOverride ? productOverride : parameterSet->getProductId());
    out.setTypeCode(kAnyType);
    for (int i = 0; i < numParameters; ++i)
        out.setValue(getParameterId(i), getDefault(i));
}

ZvGenericPreset ZvParameterValues::getDefaultPreset() const
{
    ZvGenericPreset preset;
    getDefaultPreset(preset);
    return preset;
}

void ZvParameterValues::resetComparisonExclusions()
{
    // Throws away exclusions added earlier. Both comparisons start here and then add the blend, so
    // bypass and blend never decide whether presets match.
    comparisonExclusions = { kBypassId };
}

bool ZvParameterValues::sameValueForHosts(std::uint32_t id, double a, double b) const
{
    // A host keeps a normalized value in single precision, or writes it with six significant digits: a
    // value it sets back lies up to 5e-7 of the travel away. A millionth of the travel is finer than any
    // fine step an edit makes.
    constexpr double kHostResolution = 1e-6;
    const int index = getParameterIndex(id);
    // Compares positions in the travel, not raw values. On a linear range of 0 to 100, 50 and
    // 50.00005 lie 5e-7 apart and match, while 50.001 lies 1e-5 away and does not. An id without
    // an index never matches.
    return index >= 0 && std::abs(valueToNormalized(index, a) - valueToNormalized(index, b)) <= kHostResolution;
}

bool ZvParameterValues::presetsEqual(const ZvGenericPreset& a, const ZvGenericPreset& b)
{
    resetComparisonExclusions();
    addComparisonExclusion(kBlendId);
    return a.equals(b, &comparisonExclusions,
                    [this](std::uint32_t id, double x, double y) { return sameValueForHosts(id, x, y); });
}

bool ZvParameterValues::presetEqualsCurrent(const ZvGenericPreset& preset)
{
    ZvGenericPreset current;
    // Built without snapshot state, so its payload holds at most the property store.
    getCurrentPreset(current, false);
    resetComparisonExclusions();
    addComparisonExclusion(kBlendId);
    return current.equals(preset, &comparisonExclusions,
                          [this](std::uint32_t id, double x, double y) { return sameValueForHosts(id, x, y); });
}

void ZvParameterValues::copyPreset(ZvGenericPreset& out, const ZvGenericPreset& in) const
{
    out = in;
}

// ---- Diagnostics ----

void ZvParameterValues::dumpAsTable(const char* name, std::FILE* file) const
{
    std::FILE* out = file ? file : stderr;
    if (name)
    {
        std::fprintf(out, "// parameters for %s \n", name);
        std::fprintf(out, "static VekPlugInParameter k%s[] =  {\n\t", name);
    }
    else
    {
        std::fprintf(out, "static VekPlugInParameter kDefaultValues[] =  {\n\t");
    }
    for (int i = 0; i < numParameters; ++i)
    {
        // Four characters of the id and the terminator.
        char id[5];
        fourCCToText(getParameterId(i), id);
        const char* parameterName = getParameterNamePtr(i);
        // The last row leaves out the comma. Both formats take the same arguments in the same
        // order, so a change to one must be made in the other.
        std::fprintf(out, i + 1 < numParameters ? "\t%14.8f,\t// %d '%s' '%s'\n\t" : "\t%14.8f \t// %d '%s' '%s'\n\t",
                     currentValues[std::size_t(i)], i, id, parameterName ? parameterName : "");
    }
    std::fprintf(out, "\n};\n");
}

void ZvParameterValues::dumpToLog() const
{
    logMessage(1, "==================================\n");
    for (int i = 0; i < numParameters; ++i)
    {
        char id[5];
        fourCCToText(getParameterId(i), id);
        const char* parameterName = getParameterNamePtr(i);
        // A null name is printed as empty text, since %s must not be given a null pointer. %g
        // shows six significant digits, where dumpAsTable writes eight decimals.
        logMessage(1, "\t %d \t %s \t %s \t %g \n", i, id, parameterName ? parameterName : "",
                   currentValues[std::size_t(i)]);
    }
}
}
