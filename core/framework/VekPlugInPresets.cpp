/*
 * Moves whole plug-in states in and out as generic presets or snapshots, and keeps the links
 * between parameters and their event sources. Applying a preset or snapshot through
 * parameterValues changes the values, calls parametersRestored, rebuilds the links from the
 * "parameterMap" property and then sends one notice with flag 1. Saving goes the other way: the
 * links are written into that property before the record is taken. Without parameterValues presets
 * are refused, while snapshots are built from and applied to ownValues.
 */
#include "core/framework/VekPlugIn.h"

#include "core/framework/IVekPlugInEnvironment.h"
#include "core/framework/IZvPlugInUI.h"
#include "core/framework/ZvPluginParameterTarget.h"
#include "core/log/ZvDebugLog.h"
#include "core/messaging/ZvPortableMessage.h"
#include "core/parameters/ParameterChangeList.h"
#include "core/text/ZvTextUtilities.h"

#include <cmath>
#include <exception>
#include <memory>
#include <numeric>

namespace
{
// Rethrows the held error to find out its type, so the argument must not be null. The text may
// belong to the exception object; use it while the error is still held, as the callers do by
// passing it straight to logMessage inside their catch block.
const char* exceptionText(const std::exception_ptr& error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "unknown exception";
    }
}
}

// --- Presets ------------------------------------------------------------------------------------------------

bool VekPlugIn::hasGenericPresets() const { return parameterValues && parameterValues->hasGenericPresets(); }
bool VekPlugIn::acceptsPresetData(const ZvGenericPreset& preset) const
{
    return parameterValues && parameterValues->acceptsPreset(preset);
}

// A throwing hook counts as not taken, but the restore steps still run because it may have changed
// something before it failed. The notice goes out only when the hook took the preset, and the
// current preset id is not set here.
bool VekPlugIn::applyPresetHook(const ZvGenericPreset& preset)
{
    if (!parameterValues)
        return false;
    ParameterChangeList changes;
    bool taken = false;
    try
    {
        taken = parameterValues->applyPresetHook(preset, &changes);
    }
    catch (...)
    {
        logMessage(1, "VekPlugIn: Error: preset hook failed: %s\n", exceptionText(std::current_exception()));
    }
    parametersRestored();
    updateParameterControllerMapFromProperty();
    if (taken)
        notifyChanges(changes, 1);
    return taken;
}

bool VekPlugIn::applyPreset(const ZvGenericPreset& preset)
{
    if (!parameterValues)
        return false;
    ParameterChangeList changes;
    bool applied = true;
    // Kept so that a record failing partway can be taken back as a whole.
    ZvGenericPreset previous;
    // Remembered apart from the record, because a locator can hold a "no preset" marker that an id
    // alone cannot express.
    const SettingLocator previousLocator = getCurrentPresetId();
    try
    {
        parameterValues->getCurrentPreset(previous, true);
        parameterValues->applyPreset(preset, &changes);
    }
    catch (...)
    {
        applied = false;
        logMessage(1, "VekPlugIn: Error: could not apply preset \"%s\": %s\n", preset.getName().c_str(),
                   exceptionText(std::current_exception()));
        // The rollback records no undo step, so undo and redo stay as the refused record found them.
        parameterValues->pauseUndoRecording();
        // The inner catch keeps a failing rollback from leaving this block, so resumeUndoRecording
        // is reached either way. Without it, undo recording would stay paused.
        try
        {
            parameterValues->applyPreset(previous, &changes);
            setCurrentPresetId(previousLocator);
        }
        catch (...)
        {
            logMessage(1, "VekPlugIn: Error: could not restore the previous state: %s\n",
                       exceptionText(std::current_exception()));
        }
        parameterValues->resumeUndoRecording();
    }
    parametersRestored();
    updateParameterControllerMapFromProperty();
    // Sent after a failure too, since the refused record and the rollback may both have touched
    // values that handlers show.
    notifyChanges(changes, 1);
    // Only a success moves the id to the new preset; after a refusal the rollback has already put
    // the earlier locator back.
    if (applied)
        setCurrentPresetId(SettingLocator::fromUID(preset.getUID()));
    return applied;
}

// acceptsPresetData is false without parameterValues, so the pointer can be used freely after this
// first test.
bool VekPlugIn::applyHostState(const ZvGenericPreset& state)
{
    if (!acceptsPresetData(state) || !applyPreset(state))
        return false;
    // applyPreset has already restored a map that has entries, but it leaves the existing sources
    // alone when the map is empty. Reading the property again catches that case: null, {} or []
    // clears every target's source.
    nlohmann::json map;
    try
    {
        parameterValues->getJsonProperty("parameterMap", map);
    }
    catch (...)
    {
        // The values are already applied at this point, so an unreadable map does not turn the
        // result into a failure.
        return true;
    }
    // A state saved without assignments has none: the ones made before it go.
    if (map.is_null() || ((map.is_object() || map.is_array()) && map.empty()))
        for (ZvPluginParameterTarget* target : parameterTargets)
            if (target != nullptr)
                target->setEventSource(nullptr);
    return true;
}

ZvGenericPreset VekPlugIn::getCurrentPreset(std::uint8_t withSnapshotState)
{
    ZvGenericPreset record;
    if (!parameterValues)
        return record;
    // Must come before the record is taken, or the record would carry the links as they were at an
    // earlier save.
    storeParameterControllerMap();
    parameterValues->getCurrentPreset(record, withSnapshotState != 0);
    // Set last, so that the id from the locator replaces whatever getCurrentPreset wrote into the
    // record.
    record.setUID(getCurrentPresetId().toUID());
    return record;
}

ZvGenericPreset VekPlugIn::getDefaultPreset()
{
    return parameterValues ? parameterValues->getDefaultPreset() : ZvGenericPreset();
}
ZvGenericPreset VekPlugIn::getInitialPreset() { return getDefaultPreset(); }

bool VekPlugIn::presetsEqual(const ZvGenericPreset& first, const ZvGenericPreset& second) const
{
    return parameterValues && parameterValues->presetsEqual(first, second);
}
bool VekPlugIn::presetEqualsCurrent(const ZvGenericPreset& preset) const
{
    return parameterValues && parameterValues->presetEqualsCurrent(preset);
}
void VekPlugIn::willApplyPreset(const ZvGenericPreset&) {}
double VekPlugIn::mapPresetValue(double value) { return value; }

// Keeps two copies in step: parameterValues gets the id, and the member keeps the full locator for
// the marker that the id cannot carry.
void VekPlugIn::setCurrentPresetId(const SettingLocator& locator)
{
    if (parameterValues)
        parameterValues->setCurrentPresetId(locator.toUID());
    currentPresetLocator = locator;
}

// A nonzero id in parameterValues wins over the member, so an id set there directly is seen. Only
// when the id is 0 and the member is invalid with a nonzero spare is the member returned.
SettingLocator VekPlugIn::getCurrentPresetId()
{
    if (!parameterValues)
        return currentPresetLocator;
    const std::uint64_t id = parameterValues->getCurrentPresetId();
    // The values keep an id only: "no preset" has none and lives in the locator.
    if (id == 0 && !currentPresetLocator.valid && currentPresetLocator.spare != 0)
        return currentPresetLocator;
    return SettingLocator::fromUID(id);
}

// Without generic presets the id is stored raw and the locator stays untouched. With them, two
// reserved ids become locators that name no preset: kUIDFlag gives the default one, and kUIDFlag +
// 1 the marked one that getCurrentPresetId recognises.
void VekPlugIn::setCurrentPresetUniqueId(std::uint64_t id)
{
    if (!parameterValues)
        return;
    if (!hasGenericPresets())
    {
        parameterValues->setCurrentPresetId(id);
        return;
    }
    if (id == ZvGenericPreset::kUIDFlag)
        setCurrentPresetId(SettingLocator{});
    else if (id == ZvGenericPreset::kUIDFlag + 1)
        setCurrentPresetId(SettingLocator{ 0, 0, false, 1 });
    else
        setCurrentPresetId(SettingLocator::fromUID(id));
}

std::uint64_t VekPlugIn::getCurrentPresetUniqueId()
{
    if (!parameterValues)
        return 0;
    if (!hasGenericPresets())
        return parameterValues->getCurrentPresetId();
    const SettingLocator locator = getCurrentPresetId();
    // An invalid locator is reported as 0, so callers of this method see 0 where there is no
    // preset to name.
    return locator.valid ? locator.toUID() : 0;
}

// --- Snapshots ----------------------------------------------------------------------------------------------

int VekPlugIn::getSnapshotVersion() const { return parameterValues ? parameterValues->getPresetVersion() : 0; }

bool VekPlugIn::acceptsSnapshot(const VekPlugInSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return false;
    if (parameterValues)
        return parameterValues->acceptsSnapshot(snapshot);
    // The value count is not compared here, which is why applySnapshot limits it itself. A foreign
    // snapshot is refused, so it has to be converted to native order before this test.
    return !VekPlugInSnapshot::isForeign(snapshot) && matchesManufacturer(snapshot->manufacturerId) &&
           matchesTypeCode(snapshot->productId) && matchesSnapshotVersion(snapshot->version);
}

// The caller owns the result, which may be nullptr. With parameterValues, the timestamp field
// carries the current preset's id, and the links are stored first so that the snapshot can include
// them. Without it, withSnapshotState has no effect and the values are copied from ownValues.
VekPlugInSnapshot* VekPlugIn::createSnapshot(std::uint8_t withSnapshotState)
{
    if (parameterValues)
    {
        storeParameterControllerMap();
        VekPlugInSnapshot* snapshot = parameterValues->createSnapshot(withSnapshotState != 0);
        if (snapshot != nullptr)
            VekPlugInSnapshot::setTimestamp(snapshot, getCurrentPresetUniqueId());
        return snapshot;
    }
    VekPlugInSnapshot* snapshot = VekPlugInSnapshot::create(ownValueCount);
    if (snapshot == nullptr)
        return nullptr;
    snapshot->byteOrder = 0;
    snapshot->manufacturerId = type->getGroupManufacturerCode();
    snapshot->productId = type->getTypeCode();
    snapshot->version = static_cast<std::uint16_t>(getSnapshotVersion());
    snapshot->reserved20 = 0;
    for (int i = 0; i < ownValueCount; ++i)
        snapshot->values()[i] = ownValues[static_cast<std::size_t>(i)];
    return snapshot;
}

void VekPlugIn::applySnapshot(const VekPlugInSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return;
    if (parameterValues)
    {
        // A generic preset record may stand where a snapshot is expected; its tag tells them apart.
        const auto* preset = reinterpret_cast<const ZvGenericPreset*>(snapshot);
        // hasGenericPresets comes first, so the bytes are read as a preset only in plug-ins that
        // have presets. A tagged record without values is still handled as a snapshot.
        if (hasGenericPresets() && preset->getTag() == ZvGenericPreset::kTag && preset->getValueCount() != 0)
        {
            applyPreset(*preset);
            return;
        }
        ParameterChangeList changes;
        try
        {
            parameterValues->applySnapshot(snapshot, &changes);
        }
        catch (...)
        {
            // Unlike applyPreset, there is no rollback: the steps below still run, and the notice
            // reports the changes gathered up to the failure.
            logMessage(1, "VekPlugIn: Error: could not apply snapshot: %s\n", exceptionText(std::current_exception()));
        }
        parametersRestored();
        updateParameterControllerMapFromProperty();
        notifyChanges(changes, 1);
        return;
    }
    std::unique_ptr<VekPlugInSnapshot> copy(copySnapshotToNativeOrder(snapshot));
    // The test order matters: a failed copy must not be dereferenced, and vetoesSnapshot is asked
    // only about a snapshot that has been accepted.
    if (!copy || !acceptsSnapshot(copy.get()) || vetoesSnapshot(copy.get()))
        return;
    // Takes the smaller count, compared as long long so that the signed and unsigned counts both
    // fit. With 10 own values and 6 in the snapshot, indices 0 to 5 are set and the last four keep
    // their values; with 4 own values, the snapshot's surplus is ignored.
    const int count = std::min<long long>(ownValueCount, copy->count);
    std::vector<std::int32_t> indices(static_cast<std::size_t>(count));
    std::iota(indices.begin(), indices.end(), 0);
    // Announces with flag 0, whereas the parameterValues path above uses 1.
    setParameterValues(count, indices.data(), copy->values());
}

VekPlugInSnapshot* VekPlugIn::createReferenceSnapshot()
{
    if (parameterValues)
        return createSnapshotWithHostInfo();
    // Taken once, on the first call, and kept: later calls return those same values even if the
    // parameters have moved since. The caller gets its own copy, so it cannot change or free the
    // cached one.
    if (!referenceSnapshot)
        referenceSnapshot.reset(createSnapshot(0));
    return referenceSnapshot ? VekPlugInSnapshot::copyToNative(referenceSnapshot.get()) : nullptr;
}

VekPlugInSnapshot* VekPlugIn::createSnapshotWithHostInfo()
{
    if (parameterValues)
        return parameterValues->createDefaultSnapshot();
    VekPlugInSnapshot* snapshot = createSnapshot(0);
    if (snapshot == nullptr)
        return nullptr;
    // createSnapshot supplies the header and the size; the current values it copied are then
    // replaced by the type's defaults.
    for (int i = 0; i < ownValueCount; ++i)
        snapshot->values()[i] = type->getDefault(i);
    snapshot->byteOrder = processingHost ? static_cast<std::uint32_t>(processingHost->getByteOrder()) : 0u;
    return snapshot;
}

// The comparison without parameterValues is not symmetric: only the values of the first record
// count. With 3 values against 5, the first three decide; with 5 against 3, the answer is false.
// Values must match exactly, apart from the bypass parameter, which is skipped.
bool VekPlugIn::snapshotsEqualExceptBypass(const VekPlugInSnapshot* first, const VekPlugInSnapshot* second)
{
    if (first == nullptr || second == nullptr)
        return false;
    if (parameterValues)
        return parameterValues->snapshotsEqual(first, second);
    std::unique_ptr<VekPlugInSnapshot> a(copySnapshotToNativeOrder(first));
    std::unique_ptr<VekPlugInSnapshot> b(copySnapshotToNativeOrder(second));
    // A second record with fewer values is not equal.
    if (!a || !b || b->count < a->count)
        return false;
    const int bypass = getBypassIndex();
    for (std::uint32_t i = 0; i < a->count; ++i)
        if (static_cast<int>(i) != bypass && a->values()[i] != b->values()[i])
            return false;
    return true;
}

// Without parameterValues the counts must match exactly, and the snapshot is read as it stands, so
// it must already be in native order.
bool VekPlugIn::snapshotEqualsCurrent(const VekPlugInSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return false;
    if (parameterValues)
        return parameterValues->snapshotEqualsCurrent(snapshot);
    if (static_cast<std::int64_t>(snapshot->count) != ownValueCount)
        return false;
    const int bypass = getBypassIndex();
    // Differences below 1e-4 are tolerated: 0.50005 equals 0.5, but 0.5002 does not. The negated
    // test also makes a NaN count as different, which a plain >= would miss.
    for (int i = 0; i < ownValueCount; ++i)
        if (i != bypass && !(std::fabs(snapshot->values()[i] - ownValues[static_cast<std::size_t>(i)]) < 1e-4))
            return false;
    return true;
}

void VekPlugIn::setNumSnapshots(int count)
{
    if (parameterValues)
        parameterValues->setNumSnapshots(count);
}
int VekPlugIn::getNumSnapshots() { return parameterValues ? parameterValues->getNumSnapshots() : 0; }
bool VekPlugIn::isSnapshotPopulated(int index) { return parameterValues && parameterValues->isSnapshotPopulated(index); }
int VekPlugIn::getActiveSnapshot() { return parameterValues ? parameterValues->getActiveSnapshot() : -1; }

void VekPlugIn::selectSnapshot(int index, int mode)
{
    if (!parameterValues)
        return;
    ParameterChangeList changes;
    parameterValues->selectSnapshot(index, mode, &changes);
    notifyChanges(changes, 0);
}

void VekPlugIn::storeSnapshot(int index, const ZvGenericPreset& preset)
{
    if (!parameterValues)
        return;
    ParameterChangeList changes;
    parameterValues->storeSnapshot(index, preset, &changes);
    notifyChanges(changes, 1);
}

void VekPlugIn::copySnapshot(int from, int to)
{
    if (!parameterValues)
        return;
    ParameterChangeList changes;
    parameterValues->copySnapshot(from, to, &changes);
    notifyChanges(changes, 1);
}

void VekPlugIn::setSnapshotBlend(float x, float y)
{
    if (!parameterValues)
        return;
    ParameterChangeList changes;
    parameterValues->setSnapshotBlend(x, y, &changes);
    notifyChanges(changes, 0);
}

float VekPlugIn::getSnapshotBlend(int which) { return parameterValues ? parameterValues->getSnapshotBlend(which) : 0.5f; }

// --- Undo-handler face --------------------------------------------------------------------------------------

void VekPlugIn::parameterReapplied(int index, double value)
{
    // Replays the value through the editor as a gesture instead of setting it here, so nothing
    // happens while no editor is open.
    if (editor != nullptr)
        editor->SetParameterValueAsGesture(index, value);
}

void VekPlugIn::presetReapplied(const ZvGenericPreset& preset)
{
    if (editor == nullptr)
        return;
    editor->ApplyPreset(preset);
    editor->SetCurrentPresetLocator(SettingLocator::fromUID(preset.getUID()));
}

// One number drives both axes: 0.3 becomes the blend point (0.3, 0.3).
void VekPlugIn::blendReapplied(float blend) { setSnapshotBlend(blend, blend); }

// --- Parameter targets and the MIDI map ----------------------------------------------------------------------

void VekPlugIn::deleteParameterTargets()
{
    for (ZvPluginParameterTarget* target : parameterTargets)
        delete target;
    parameterTargets.clear();
}

// Creates targets on demand; the plug-in owns them. The list is fitted to the current parameter
// count on every valid call, and targets beyond it are deleted before the resize drops their
// pointers: shrinking from 8 to 5 deletes entries 5, 6 and 7. The remaining targets keep their
// addresses, because the vector holds only pointers.
ZvPluginParameterTarget* VekPlugIn::getParameterTarget(int index)
{
    const int n = getNumParameters();
    if (index < 0 || index >= n)
        return nullptr;
    const auto size = static_cast<std::size_t>(n);
    for (std::size_t i = size; i < parameterTargets.size(); ++i)
        delete parameterTargets[i];
    parameterTargets.resize(size, nullptr);
    // A reference into the vector, so the assignment below fills the slot. It has to be taken
    // after the resize, which may move the storage.
    ZvPluginParameterTarget*& entry = parameterTargets[static_cast<std::size_t>(index)];
    if (entry == nullptr)
        entry = new ZvPluginParameterTarget(this, index);
    return entry;
}

ZvPluginParameterTarget* VekPlugIn::getParameterTargetById(std::uint32_t id)
{
    const int index = getParameterIndex(id);
    return index < 0 ? nullptr : getParameterTarget(index);
}

void VekPlugIn::storeParameterControllerMap()
{
    if (!parameterValues)
        return;
    nlohmann::json map;
    try
    {
        // Only targets with a source get an entry, keyed by their parameter id text. With none,
        // map stays null and the property is removed, so links from an earlier save do not linger.
        // A failure is only logged, and the save goes on.
        for (ZvPluginParameterTarget* target : parameterTargets)
            if (target != nullptr && target->getEventSourceSlot() != nullptr)
                map[target->getParameterIdText()] = target->getEventSourceSlot()->toJson();
        if (map.is_null() || map.empty())
            parameterValues->removeJsonProperty("parameterMap");
        else
            parameterValues->setJsonProperty("parameterMap", map);
    }
    catch (...)
    {
        logMessage(1, "VekPlugIn: Error: could not store the parameter map: %s\n",
                   exceptionText(std::current_exception()));
    }
}

void VekPlugIn::updateParameterControllerMapFromProperty()
{
    if (!parameterValues)
        return;
    nlohmann::json map;
    try
    {
        parameterValues->getJsonProperty("parameterMap", map);
    }
    catch (...)
    {
        logMessage(1, "VekPlugIn: Error: unreadable parameter map: %s\n", exceptionText(std::current_exception()));
        // Returning before any source is cleared leaves the present links in force when the
        // property cannot be read.
        return;
    }
    // An empty map leaves the present sources in place; applyHostState is the caller that clears
    // them.
    if (map.is_null() || ((map.is_object() || map.is_array()) && map.empty()))
        return;
    // The targets stay (widgets hold them); only their sources are replaced. A source that goes revokes every
    // message still queued for its events.
    for (ZvPluginParameterTarget* target : parameterTargets)
        if (target != nullptr)
            target->setEventSource(nullptr);
    // Rebuilds one link. An entry whose id matches no parameter, or whose configuration yields no
    // source, is skipped without affecting the others.
    const auto restore = [this](const std::string& name, const nlohmann::json& configuration) {
        ZvPluginParameterTarget* target = getParameterTargetById(parameterIdFromName(name.c_str()));
        if (target == nullptr)
            return;
        std::unique_ptr<ZvGenericEventSource> source = createEventSource(configuration);
        if (!source)
            return;
        // Zero-filled, so the description is valid, empty text even if getParameterName writes
        // nothing.
        char parameterName[256] = {};
        getParameterName(target->getParameterIndex(), parameterName, static_cast<int>(sizeof parameterName));
        source->setDescription(parameterName);
        source->setEventListener(
            [target, token = source->getLifetimeToken()](ZvGenericEventSource::EventType eventType, double value) {
                // The event is posted as a message, so handleEvent runs when the message is
                // delivered and not inside the source's callback. The message holds a raw target
                // pointer, and the token ties it to the lifetime of this source.
                postPortableMessage(new ZvAsyncPortableLambdaMessage(
                    token, [target, eventType, value] { target->handleEvent(eventType, value); }));
            },
            "VekPlugIn::updateParameterControllerMapFromProperty::EventListener");
        // Handed over last, once the description and listener are set; after the move, source is
        // empty.
        target->setEventSource(std::move(source));
    };
    try
    {
        // Object entries are restored by key and array entries by position, so the element at
        // position 3 is looked up under the name "3". Any exception ends the loop, but links
        // restored before it remain.
        if (map.is_object())
            for (const auto& [name, configuration] : map.items())
                restore(name, configuration);
        else if (map.is_array())
            for (std::size_t i = 0; i < map.size(); ++i)
                restore(std::to_string(i), map[i]);
        else
            restore(std::string(), map);
    }
    catch (...)
    {
        logMessage(1, "VekPlugIn: Error: could not restore the parameter map: %s\n",
                   exceptionText(std::current_exception()));
    }
}
